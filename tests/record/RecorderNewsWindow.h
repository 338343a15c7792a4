// The status window as far as the recorder's news goes, for tests that record through the
// controller: it hands the microphone's loss to the controller and counts the recorder
// failures it would show. Thread: the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/TextConvert.h"
#include "platform/base/Tick.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/Wnd.h"
#include "record/RecordController.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/support/TestHome.h"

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

// What a recording that lost its microphone "USB-Mic" must have told: one warning naming the
// device, no recorder failure, and the line in the day's log.
inline void ExpectTheMicrophoneLossTold(const RecorderNewsWindow& news, const RecordWindowsHost& host,
                                        const std::filesystem::path& logFolder) {
  EXPECT_EQ(news.failures, 0) << "the loss is not a recorder failure";
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0].first, kMicrophoneGoneWarning);
  EXPECT_NE(host.warnings[0].second.find("USB-Mic"), std::string::npos) << host.warnings[0].second;
  bool logged = false;
  for (const auto& entry : std::filesystem::directory_iterator(logFolder / "log")) {
    const std::string text = Utf16LeBytesToUtf8(ReadFileBytes(entry.path()));
    logged = logged || text.find("麦克风“USB-Mic”已断开，录音改用默认麦克风") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

}  // namespace testing_support
