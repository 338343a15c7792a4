// Probing a media file and building its key-frame index. The engine opens files by path, so
// each input is written to one temporary file of this process first.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "media/src/SourceHandlerTable.h"
#include "media/src/decode/Decoder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

std::filesystem::path MakeInputPath() {
  std::random_device random;
  return std::filesystem::temp_directory_path() / ("velmar-fuzz-media-" + std::to_string(random()));
}

// Declared before its remover, so that it is destroyed after it at exit.
const std::filesystem::path s_input = MakeInputPath();

struct RemoveAtExit {
  ~RemoveAtExit() {
    std::error_code ec;
    std::filesystem::remove(s_input, ec);
  }
} s_removeAtExit;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(s_input, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::unique_ptr<tramino::IDecoder> decoder;
  // Synchronous: the index is built before OpenSource returns.
  if (tramino::OpenSource(s_input.string().c_str(), true, nullptr, &decoder) == 0 && decoder) {
    decoder->GetMediaInfo();
    tramino::DestroyDecoder(decoder);
  }
  return 0;
}
