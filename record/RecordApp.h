// A recording engine as the rest of the program drives it. The OBS engine and the FFmpeg
// command-line engine derive from it; the base engine records nothing and ignores the
// recorder's reports.
//
// Thread: the application thread creates and drives an engine; OnTimingEvent is also called
// from the socket server's thread when OBS reports.
#pragma once

#include "platform/base/WinTypes.h"

class CRecordApp {
 public:
  enum State : int { kIdle = 0, kRecording = 1, kPaused = 2 };

  virtual ~CRecordApp() = default;

  // The OBS engine keeps its recording clock with these events (RecorderTimingEvent): 0 starts
  // the clock, 1 adds the running time, 4 says OBS is ready.
  virtual void OnTimingEvent(int event);

  virtual State GetState() const { return kIdle; }
  BOOL IsRecordingOrPaused() const { return GetState() != kIdle ? TRUE : FALSE; }
};
