#include "platform/av/codecs/CodecLibraries.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/av/codecs/LazyLibrary.h"
#include "platform/base/Diagnostic.h"
#include "platform/base/Thread.h"

namespace platform::av {
namespace {

// The sonames of the libraries this build linked its headers against (CMakeLists.txt).
// Constant-initialised, so they outlive the preload thread below, which is joined before them.
constinit LazyLibrary s_codec(VELMAR_AVCODEC_SONAME);
constinit LazyLibrary s_format(VELMAR_AVFORMAT_SONAME);

std::once_flag s_preloadStarted;
// Joined at exit: the process never ends while the thread is inside the dynamic loader.
std::jthread s_preload;

LazyLibrary& Library(CodecLibrary library) { return library == CodecLibrary::Codec ? s_codec : s_format; }

}  // namespace

void* FindCodecFunction(CodecLibrary library, const char* name) { return Library(library).Find(name); }

void PreloadCodecs() {
  std::call_once(s_preloadStarted, [] {
    s_preload = StartThread("codec-preload", ThreadPriority::Background, [](std::stop_token) {
      const auto start = std::chrono::steady_clock::now();
      // The container library brings the codec library with it: loaded in that order, the
      // second costs nothing.
      const bool format = s_format.Load();
      const bool codec = s_codec.Load();
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (format && codec) {
        Diagnose(DiagnosticLevel::Info, "codec libraries loaded ahead in %lld ms", static_cast<long long>(took.count()));
      }
    });
  });
}

}  // namespace platform::av
