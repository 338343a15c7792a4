// The countdown and recording-status window shown while a recording runs. The application
// object holds one from the start; its window exists only while a recording is shown.
// Thread: the UI thread.
#pragma once

#include "platform/ui/Wnd.h"

class CSeekerWnd : public CWnd {
 public:
  // Timers that drive the display; OBS's start and end reports switch them.
  enum TimerId : UINT_PTR {
    kTimerSecond = 2,   // every 1000 ms while recording
    kTimerBlink = 3,    // every 200 ms while recording
    kTimerWaiting = 4,  // while waiting for the recorder to start
  };

  CSeekerWnd() = default;
};
