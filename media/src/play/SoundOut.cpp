#include "media/src/play/SoundOut.h"

#include <atomic>
#include <chrono>

#include "media/Tramino.h"
#include "media/src/EngineLog.h"

namespace tramino {

int CSoundOut::StartPlay() {
  Close();
  platform::av::SoundOutput::Options options;
  options.maxQueued = kQueuedChunks;
  Result<void> opened = m_output.Open(options);
  if (!opened) {
    // A computer without sound plays every clip silently; saying so once is enough.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) LogLine(kLogError, "sound output not opened (%s); playing without sound.", opened.error().text.c_str());
    return TRAMINO_E_WAVE_OUT;
  }
  m_open = true;
  return TRAMINO_OK;
}

bool CSoundOut::Write(const std::uint8_t* data, int bytes) {
  if (!m_open || !data || bytes <= 0) return false;
  return m_output.Write(data, static_cast<std::size_t>(bytes));
}

void CSoundOut::WaitDone() {
  // 20 chunks of 1152 samples are about half a second of sound.
  if (m_open) m_output.WaitDone(std::chrono::milliseconds(1500));
}

void CSoundOut::Close() {
  if (!m_open) return;
  WaitDone();
  m_output.Close();
  m_open = false;
}

}  // namespace tramino
