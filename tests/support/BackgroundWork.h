// What the tests need around work that the suite does on background threads.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/av/codecs/CodecLibraries.h"

namespace testing_support {

// Background threads run at nice 10: beside a load of twice the processors such a thread gets
// about a tenth of a busy thread's share, so a second's work can take most of a minute.
inline constexpr int kBackgroundWorkLimitMs = 60000;

// Waits that long at most for `done`, looking every 10 ms without handling messages.
inline bool WaitForBackgroundWork(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBackgroundWorkLimitMs);
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// The codec libraries open at their first use, on whichever thread comes first; a background
// thread at nice 10 on a loaded machine took from ten seconds to over a minute for it. Tests
// whose subject is not that first use open them here, at the test's own priority.
inline void OpenCodecLibraries() {
  platform::av::FindCodecFunction(platform::av::CodecLibrary::Format, "avformat_open_input");
  platform::av::FindCodecFunction(platform::av::CodecLibrary::Codec, "avcodec_open2");
}

}  // namespace testing_support
