// What the application core asks of the main window and of the recording subsystem. Those
// subsystems implement it; the core's threads (command channel, socket, monitor) only call
// through it. Every function may be called from any thread unless it says otherwise: an
// implementation brings window work to the UI thread (posting, or sending where the caller
// must wait) and never touches a window on the caller's thread.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// Messages of the main program that the core's callers and the main window agree on.
inline constexpr UINT WM_CPU_USAGE = 0x2B11;        // to the bottom bar; wParam load 0..99
inline constexpr UINT WM_TOGGLE_PORTRAIT = 0x81CB;  // to the main frame; no parameters
inline constexpr UINT WM_CMD_QUEUED = 0xA766;       // thread message to the application thread

// Events of the recorder's clock, as the OBS engine counts them.
enum RecorderTimingEvent : int {
  kTimingStartClock = 0,
  kTimingAddRunningTime = 1,
  kTimingRecorderReady = 4,
  // The recorder could not start the segment: the Wayland desktop (or the teacher) refused the
  // screen, or the desktop has no working ScreenCast portal. No segment follows.
  kTimingScreenRefused = 5,
  kTimingNoScreenCast = 6,
};

// What OBS reported, for the status window.
enum class StatusWindowChange {
  // When the status window exists: timer 4 killed, timer 3 set to 200 ms, timer 2 to 1000 ms.
  RecordingStarted,
  // When the status window exists: timers 4, 3 and 2 killed, then the camera light switched
  // on through VelmarDog (RunVelmarDogLed with TRUE).
  RecordingEnded,
  // The recorder reported that the desktop lets no screen be recorded: the waiting ends and
  // the recording is stopped by its owner, which shows why.
  RecordingRefused,
};

class AppServices {
 public:
  virtual ~AppServices() = default;

  // Main window.
  // True once the main frame exists and its window is alive.
  virtual bool HasMainWindow() = 0;
  // The portrait-key enabled flag of the application object.
  virtual bool IsPortraitKeyEnabled() = 0;
  // Shows the portrait window when hidden, hides it when shown (WM_TOGGLE_PORTRAIT to the main
  // frame); returns once the main frame has handled it.
  virtual void TogglePortraitWindow() = 0;
  // Ends the message loop (WM_QUIT), so that the program leaves through its exit routine.
  virtual void QuitApplication() = 0;
  // Adds the warning to the bottom bar's ticker or replaces the text of the same id.
  virtual void SetWarning(int id, const std::string& text) = 0;
  // Posts WM_CPU_USAGE with the load to the bottom bar.
  virtual void PostCpuUsage(int load) = 0;
  // The skin text of a key; empty while no skin is loaded.
  virtual std::string GetSkinText(const std::string& key) = 0;

  // Recording.
  // True while a recording runs or is paused; such a recording refuses the program's exit.
  virtual bool IsRecordingOrPaused() = 0;
  // The recording engine's OnTimingEvent when an engine exists; nothing otherwise.
  virtual void OnRecorderTimingEvent(int event) = 0;
  // Applies the change to the status window on the UI thread; returns at once.
  virtual void PostStatusWindowChange(StatusWindowChange change) = 0;
  // The recorder's debug trace.
  virtual void RecordDebugLog(const std::string& text) = 0;
};
