// One record stream from a sound source, read in whole blocks in the format asked for (the
// server converts from the source's own). The server hands over about one block at a time, so a
// reader waits no longer than a block's duration for each. Thread: Open, Read and the
// destructor on the owner's thread (or one reading thread); Interrupt from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/av/Microphones.h"
#include "platform/base/Result.h"

namespace platform::av {

struct SoundFormat {
  int channels = 2;
  int rate = 44100;
  SampleKind sample = SampleKind::S16;  // U8, S16, S32 or Float32
};

class PulseSource {
 public:
  // sourceName empty: the default source, followed wherever the server moves it. A named
  // source is kept: when it goes away (unplugged, its module unloaded) the stream fails
  // rather than carry on with another. blockBytes: the size Read is normally called with.
  static Result<std::unique_ptr<PulseSource>> Open(const std::string& sourceName, const SoundFormat& format,
                                                   std::size_t blockBytes, const char* streamName);
  ~PulseSource();
  PulseSource(const PulseSource&) = delete;
  PulseSource& operator=(const PulseSource&) = delete;

  // Failed: the stream ended under the reader (its source went away, the server killed it or
  // the connection broke); every later read fails as well.
  enum class ReadStatus { Ok, Interrupted, Failed };
  // Fills the whole buffer, waiting for the source as long as it takes. Gaps the server reports
  // in the recording are filled with silence so that time keeps its length. capturedUs, when
  // given, receives when the buffer's first sample was captured, in microseconds of
  // std::chrono::steady_clock: the server's latency (the source's buffer, the transport and
  // what waits in the stream) is taken off the time the buffer was read.
  ReadStatus Read(std::uint8_t* data, std::size_t bytes, std::int64_t* capturedUs = nullptr);
  // Makes the Read under way, and every later one, answer Interrupted at once.
  void Interrupt();

  // The source the server connected the stream to.
  const std::string& SourceName() const { return m_sourceName; }
  int BytesPerFrame() const { return m_bytesPerFrame; }

 private:
  struct Impl;
  explicit PulseSource(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> m_impl;
  std::string m_sourceName;
  int m_bytesPerFrame = 0;
};

}  // namespace platform::av
