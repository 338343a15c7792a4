// A stand-in for the application's main window that counts the region frame's reports to it.
// Thread: the UI thread.
#pragma once

#include "platform/ui/window/Wnd.h"
#include "record/SizingSeeker.h"

class RegionReportsWindow : public CWnd {
 public:
  int saves = 0;
  int confirms = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SAVE_CUSTOM_REGION) ++saves;
    if (message == WM_CONFIRM_CUSTOM_REGION) ++confirms;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
