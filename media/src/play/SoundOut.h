// CSoundOut: plays a renderer's sound (16-bit stereo at 44.1 kHz) on the default sound
// device, keeping at most 20 chunks queued: a write blocks while 20 are queued, which holds
// the drawing thread to the pace of the sound card. Every wait is bounded, so a sound server
// that stops answering never holds up playback or a stop; without a server the renderer plays
// silently. Thread: the renderer's drawing thread writes; start and close under the
// renderer's lock.
#pragma once

#include <cstdint>

#include "platform/av/SoundOutput.h"

namespace tramino {

class CSoundOut {
 public:
  static constexpr int kQueuedChunks = 20;

  // 14 when the device cannot be opened (logged once per process).
  int StartPlay();
  bool Write(const std::uint8_t* data, int bytes);
  // Waits until the queued sound has played (bounded).
  void WaitDone();
  void Close();

 private:
  platform::av::SoundOutput m_output;
  bool m_open = false;
};

}  // namespace tramino
