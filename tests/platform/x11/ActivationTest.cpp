// Window activation against the test's private X server: the X server reports each activation
// the program asked for later, and a report that comes after the program moved on to another
// window must not take the activation back. A frame activated and at once a box it shows (as a
// question asked from a timer) stay so, and the box's button takes a click.
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/AvSession.h"

namespace {

using testing_support::AvSession;
namespace ui = platform::ui::testing;

constexpr int kButtonId = 7;

// Counts its activations and the clicks of its button.
class CountingWnd : public CWnd {
 public:
  int activations = 0;
  int clicks = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ++activations;
    if (message == WM_COMMAND && LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) ++clicks;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(ActivationOnX, TwoActivationsInARowLeaveTheLastWindowActiveAndItsButtonTakesAClick) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  {
    CountingWnd frame, box;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    ASSERT_TRUE(box.CreateEx(0, nullptr, "box", WS_POPUP, CRect(200, 200, 500, 400), nullptr, 0));
    CButton yes;
    ASSERT_TRUE(yes.Create("Yes", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 120, 120, 170), &box, kButtonId));
    // Both asked for before the server answered either.
    frame.SetActiveWindow();
    box.ShowWindow(SW_SHOW);
    box.SetActiveWindow();
    ui::RunFor(1500);
    EXPECT_EQ(::GetActiveWindow(), box.m_hWnd);
    const int frameActivations = frame.activations, boxActivations = box.activations;
    EXPECT_LE(frameActivations, 1);
    ui::RunFor(500);
    EXPECT_EQ(frame.activations, frameActivations) << "the activation goes back and forth";
    EXPECT_EQ(box.activations, boxActivations);

    AvSession& session = AvSession::Get();
    session.MovePointer(265, 345);
    ui::RunFor(200);
    session.SetButton(1, true);
    ui::RunFor(100);
    session.SetButton(1, false);
    EXPECT_TRUE(ui::WaitFor([&] { return box.clicks == 1; }, 3000)) << "the button took no click";
    yes.DestroyWindow();
    box.DestroyWindow();
    frame.DestroyWindow();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

}  // namespace
