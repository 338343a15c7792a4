// The capture rectangles the recording controller asks of the main window. Thread: the
// application thread.
#pragma once

#include "record/RecordController.h"

class CAppRecordHost : public CRecordHost {
 public:
  // The centre window's screen rectangle; the whole screen while there is no main frame.
  RECT GetCenterCaptureRect() override;
  // The main frame's rectangle to record (the custom region when it is active).
  BOOL GetCustomCaptureRect(RECT& rect) override;
};
