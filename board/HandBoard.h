// A pen tablet as the teaching board takes its input: one binding per tablet model, opened
// once the model is known. Between SetTarget and ClearTarget the binding posts the pen's
// samples to the target canvas as WM_HANDBOARD_DATA (wParam kHandBoardSampleTag, lParam a
// HandBoardSample the receiver deletes); the tablet's keys go to the main frame as key
// commands. Thread: the UI thread.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

// One pen sample, in tablet units until MapPoint turns x and y into screen pixels; pressure
// 0 (pen up) to 10.
struct HandBoardSample {
  int32_t x = 0;
  int32_t y = 0;
  int32_t pressure = 0;
  int32_t reserved = 0;
};

constexpr WPARAM kHandBoardSampleTag = 1076;

class CHandBoard {
 public:
  virtual ~CHandBoard() = default;
  // Connects to the tablet; FALSE when no tablet of this model can be used.
  virtual BOOL Open() { return FALSE; }
  virtual void Close() {}
  // Samples go to `target` from now on.
  virtual void SetTarget(HWND target) { (void)target; }
  // Tablet units to screen pixels.
  virtual void MapPoint(HandBoardSample* sample) { (void)sample; }
  // No more samples; the pen moves the pointer again.
  virtual void ClearTarget() {}
};

// The binding the application chose at start-up; null without a tablet.
CHandBoard* GetHandBoard();
void SetHandBoard(CHandBoard* board);
