// The status window as far as the recorder's news goes, for tests that record through the
// controller: it hands the microphone's loss to the controller and counts the recorder
// failures it would show. Thread: the UI thread.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/base/Tick.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/Wnd.h"
#include "record/RecordController.h"

namespace testing_support {

class RecorderNewsWindow : public CWnd {
 public:
  explicit RecorderNewsWindow(CRecordController& controller) : m_controller(controller) {}
  int failures = 0;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_RECORD_MICROPHONE_GONE) {
      m_controller.OnMicrophoneGone(reinterpret_cast<std::string*>(lParam), wParam != 0);
      return TRUE;
    }
    if (message == WM_RECORD_CAPTURE_FAILED) ++failures;
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }

 private:
  CRecordController& m_controller;
};

// Waits while the windows' messages are handled.
inline void PumpFor(int ms) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ms);
  while (GetTickCount64() < until) {
    platform::ui::testing::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace testing_support
