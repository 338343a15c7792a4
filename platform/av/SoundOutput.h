// Plays interleaved 16-bit PCM on the default PulseAudio sink. At most maxQueued buffers are
// queued at a time (a buffer counts until the sink has played it): Write blocks while that many
// are queued, which holds a writer to the pace of the sound card.
//
// Every wait is bounded: a sound server that is missing fails Open at once, one that stops
// answering fails Open, Write and WaitDone after the limits below, and from then on the output
// drops everything it is given. Close never waits for the server.
//
// Thread: one writer at a time; Open, WaitDone and Close on the writer's thread or after it
// has stopped writing. PulseAudio's own thread runs inside.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/base/Result.h"

namespace platform::av {

// What an error number of SoundOutput::Open means to a user.
enum class SoundOpenFailure { NoServer, FormatRefused, Other };
SoundOpenFailure ClassifySoundOpenError(int code);

class SoundOutput {
 public:
  struct Options {
    int sampleRate = 44100;
    int channels = 2;
    int maxQueued = 20;
    // How long the server may keep Open waiting, and how long the sound may stand still
    // while Write waits for room before the output gives up.
    std::chrono::milliseconds connectLimit{2000};
    std::chrono::milliseconds stallLimit{1500};
  };

  SoundOutput();
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Connects to the server (never starting one) and opens a playback stream; an open output
  // is closed first. The error's code is the sound server's error number (ClassifySoundOpenError
  // tells its kind); its text names the step that failed.
  Result<void> Open(const Options& options);
  bool IsOpen() const;
  // Queues one buffer (copied). False when the output is closed or has given up; the buffer
  // is then lost.
  bool Write(const std::uint8_t* data, std::size_t bytes);
  // Buffers written and not yet played.
  int QueuedBuffers() const;
  // Waits until everything written has been played, at most limit; false when it had not.
  bool WaitDone(std::chrono::milliseconds limit);
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::av
