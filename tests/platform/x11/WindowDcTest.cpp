// Drawing through a window DC on a real X server, looked at from outside: it reaches the screen
// with the toolkit's next paint, and at once when GdiFlush is called. The recording's countdown
// relies on that to know when the teacher sees its last number gone.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/x11/XDisplay.h"
#include "tests/support/AvSession.h"

namespace {

namespace ui = platform::ui::testing;
using platform::x11::XDisplay;
using testing_support::AvSession;

constexpr COLORREF kBefore = RGB(0, 160, 0);
constexpr COLORREF kDrawn = RGB(255, 0, 0);
const CRect kPlace(120, 80, 320, 200);

class FilledWnd : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBefore);
  }
};

std::uint32_t ScreenColour(COLORREF colour) {
  return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

TEST(WindowDc, WhatADcDrewIsOnTheScreenWhenGdiFlushReturns) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  Result<XDisplay> display = XDisplay::Open();
  ASSERT_TRUE(display) << display.error().text;
  const auto centre = [&]() -> std::uint32_t {
    const RECT probe{kPlace.CenterPoint().x, kPlace.CenterPoint().y, kPlace.CenterPoint().x + 1,
                     kPlace.CenterPoint().y + 1};
    auto pixels = display->ReadPixels(probe);
    return pixels && !pixels->empty() ? pixels->front() & 0xFFFFFF : 0xFFFFFFFF;
  };
  FilledWnd window;
  ASSERT_TRUE(window.CreateEx(WS_EX_TOPMOST, nullptr, "dc", WS_POPUP | WS_VISIBLE, kPlace, nullptr, 0));
  ASSERT_TRUE(ui::WaitFor([&] { return centre() == ScreenColour(kBefore); }));

  for (const bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "flushed" : "left to the next paint");
    const COLORREF colour = flush ? kDrawn : RGB(0, 0, 255);
    {
      CClientDC dc(&window);
      CRect client;
      window.GetClientRect(&client);
      dc.FillSolidRect(&client, colour);
    }
    // No event is handled between the drawing and the look.
    if (flush) {
      EXPECT_TRUE(GdiFlush());
      EXPECT_EQ(centre(), ScreenColour(colour));
    } else {
      EXPECT_NE(centre(), ScreenColour(colour)) << "a window DC's drawing waits for the next paint";
      ASSERT_TRUE(ui::WaitFor([&] { return centre() == ScreenColour(colour); }));
    }
  }
  window.DestroyWindow();
  ui::ProcessMessages();
}

}  // namespace
