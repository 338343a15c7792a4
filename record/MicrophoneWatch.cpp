#include "record/MicrophoneWatch.h"

#include <algorithm>

#include "platform/av/Microphones.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"

CMicrophoneWatch::~CMicrophoneWatch() { Stop(); }

void CMicrophoneWatch::SetCallback(GoneCallback callback) {
  std::lock_guard lock(m_lock);
  m_callback = std::move(callback);
}

bool CMicrophoneWatch::IsGone(const std::string& microphone) {
  // A sound server that does not answer says nothing about the microphone.
  const auto sources = platform::av::ListSoundSources();
  if (!sources) return false;
  return std::none_of(sources->begin(), sources->end(), [&](const platform::av::SoundSourceInfo& s) {
    return s.name == microphone || s.description == microphone;
  });
}

void CMicrophoneWatch::Report(const std::string& microphone, bool recorderEnded) {
  m_gone = true;
  GoneCallback notify;
  {
    std::lock_guard lock(m_lock);
    notify = m_callback;
  }
  if (notify) notify(microphone, recorderEnded);
}

void CMicrophoneWatch::Start(const std::string& microphone) {
  Stop();
  if (microphone.empty() || m_gone) return;
  m_thread = platform::StartThread("rec-mic-watch", [this, microphone](std::stop_token stop) {
    // Half a second between looks, in steps that let a pause end the watch at once.
    constexpr int kSteps = 5;
    constexpr DWORD kStepMs = 100;
    while (!stop.stop_requested()) {
      for (int i = 0; i < kSteps && !stop.stop_requested(); ++i) Sleep(kStepMs);
      if (stop.stop_requested()) break;
      if (IsGone(microphone)) {
        Report(microphone, false);
        return;
      }
    }
  });
}

void CMicrophoneWatch::Stop() {
  if (!m_thread.joinable()) return;
  m_thread.request_stop();
  // The watch's own report may end the segment it watches: it never waits for itself.
  if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
  else m_thread.join();
}
