// The chosen microphone of a recording, looked for on the sound server while a segment records,
// so that an engine learns when it goes away (a USB microphone unplugged mid-lesson) and can go
// on with the server's default source. Both recording engines own one.
//
// Thread: the engine's threads start and stop the watch; the callback runs on the watch's own
// thread, or on the thread that calls Report. The flag and the callback may be read anywhere.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CMicrophoneWatch {
 public:
  // `recorderEnded`: the recorder of the segment ended with the microphone (the engine is
  // paused then) rather than being found without it by the watch.
  using GoneCallback = std::function<void(const std::string& microphone, bool recorderEnded)>;

  CMicrophoneWatch() = default;
  ~CMicrophoneWatch();
  CMicrophoneWatch(const CMicrophoneWatch&) = delete;
  CMicrophoneWatch& operator=(const CMicrophoneWatch&) = delete;

  void SetCallback(GoneCallback callback);
  // Looks for the microphone every half second until Stop or until it is gone. Nothing when
  // the name is empty or the microphone went away already.
  void Start(const std::string& microphone);
  // Returns once the watch ended (at once when called from the watch's own report).
  void Stop();
  // Notes the loss and tells the callback.
  void Report(const std::string& microphone, bool recorderEnded);
  // True once the microphone went away: the segments record the default source.
  bool Gone() const { return m_gone; }
  // The next recording looks for the chosen microphone again.
  void Reset() { m_gone = false; }

  // True when the sound server answers and has no source of that name or description.
  static bool IsGone(const std::string& microphone);

 private:
  std::atomic<bool> m_gone{false};
  std::jthread m_thread;
  std::mutex m_lock;
  // Guarded by m_lock:
  GoneCallback m_callback;
};
