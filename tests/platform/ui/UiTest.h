// The fixture of the UI layer's tests: the runtime on the offscreen platform, and a check
// that no window outlives its test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/TestHome.h"

namespace uitest {

class UiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  void TearDown() override {
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u) << "a window outlived its test";
    EXPECT_EQ(platform::ui::testing::LiveWidgetCount(), 0u) << "a widget outlived its window";
  }
  static std::filesystem::path Png(const std::string& name) {
    return testing_support::TestOutputDir("ui") / (name + ".png");
  }
};

// A window that writes down the messages it gets (before handling them as CWnd does).
class RecordingWnd : public CWnd {
 public:
  std::vector<UINT> messages;
  std::vector<MSG> details;

  bool Saw(UINT message) const;
  std::size_t Count(UINT message) const;
  // The recorded messages that are one of these, in order.
  std::vector<UINT> Only(std::initializer_list<UINT> wanted) const;
  void Clear() {
    messages.clear();
    details.clear();
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The box around every pixel of the bitmap that is not the background colour.
CRect InkBox(HBITMAP bitmap, int width, int height, COLORREF background = RGB(255, 255, 255));

// Creates a visible top-level popup window of the given client size at (x, y).
bool CreatePopup(CWnd& window, int x, int y, int width, int height, DWORD exStyle = 0,
                 DWORD style = WS_POPUP | WS_VISIBLE);

}  // namespace uitest
