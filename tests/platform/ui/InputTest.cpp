// Input: clicks and double clicks, the wheel, capture, hover and leave tracking, keys with
// virtual-key codes, characters and input-method text, cursors, and synthetic messages.
#include "platform/base/Utf.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WindowClass.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::CommitText;
using platform::ui::testing::DoubleClick;
using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::MouseAway;
using platform::ui::testing::MouseDown;
using platform::ui::testing::MouseMove;
using platform::ui::testing::MouseUp;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::RunFor;
using platform::ui::testing::TypeText;
using platform::ui::testing::WaitFor;
using platform::ui::testing::Wheel;
using platform::ui::testing::WindowSystemClick;

const std::initializer_list<UINT> kButtons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};

class InputTest : public UiTest {};

TEST_F(InputTest, ClicksCarryClientCoordinatesAndButtonState) {
  RecordingWnd window;
  ASSERT_TRUE(CreatePopup(window, 100, 50, 200, 100));
  window.Clear();
  MouseDown(POINT{130, 70});
  const MSG down = window.details.back();
  EXPECT_EQ(down.message, WM_LBUTTONDOWN);
  EXPECT_EQ(CPoint(PointFromLParam(down.lParam)), CPoint(30, 20));
  EXPECT_EQ(down.wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0) << "down while the message is handled";
  MouseUp(POINT{130, 70});
  EXPECT_EQ(window.details.back().message, WM_LBUTTONUP);
  EXPECT_EQ(window.details.back().wParam & MK_LBUTTON, 0u);
  Click(POINT{130, 70}, platform::ui::testing::Button::Right);
  EXPECT_EQ(window.Only({WM_RBUTTONDOWN, WM_RBUTTONUP}), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyle) {
  for (const bool dblclks : {true, false}) {
    SCOPED_TRACE(dblclks);
    WNDCLASS wc;
    wc.style = dblclks ? CS_DBLCLKS : 0;
    wc.lpszClassName = dblclks ? "InputTestDbl" : "InputTestNoDbl";
    AfxRegisterClass(&wc);
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    window.Clear();
    DoubleClick(POINT{50, 50});
    Click(POINT{50, 50});  // a third click starts anew
    const UINT second = dblclks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    EXPECT_EQ(window.Only(kButtons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP,
                                                        WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // The window system's clicks: the toolkit turns the second press into a double click of
    // its own, which must still arrive, once.
    WindowSystemClick(POINT{50, 50}, platform::ui::testing::Button::Right);  // no double with the clicks above
    window.Clear();
    WindowSystemClick(POINT{50, 50});
    WindowSystemClick(POINT{50, 50});
    WindowSystemClick(POINT{50, 50});
    EXPECT_EQ(window.Only(kButtons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP,
                                                        WM_LBUTTONDOWN, WM_LBUTTONUP}));
  }
}

class WheelWnd : public RecordingWnd {
 public:
  short delta = 0;

 protected:
  BOOL OnMouseWheel(UINT, short d, CPoint) override {
    delta = d;
    return TRUE;
  }
};

TEST_F(InputTest, AnUnhandledWheelGoesUpToTheParent) {
  WheelWnd parent;
  ASSERT_TRUE(CreatePopup(parent, 0, 0, 200, 200));
  RecordingWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 100), &parent, 1));
  Wheel(POINT{50, 50}, -120);
  EXPECT_TRUE(child.Saw(WM_MOUSEWHEEL));
  EXPECT_EQ(parent.delta, -120);
  const MSG& wheel = child.details.back();
  EXPECT_EQ(CPoint(PointFromLParam(wheel.lParam)), CPoint(50, 50)) << "screen coordinates";
}

TEST_F(InputTest, CaptureTakesTheMouseUntilReleased) {
  RecordingWnd a;
  RecordingWnd b;
  ASSERT_TRUE(CreatePopup(a, 0, 0, 100, 100));
  ASSERT_TRUE(CreatePopup(b, 200, 0, 100, 100));
  a.SetCapture();
  EXPECT_EQ(CWnd::GetCapture(), &a);
  a.Clear();
  b.Clear();
  MouseMove(POINT{250, 50});
  EXPECT_FALSE(b.Saw(WM_MOUSEMOVE));
  ASSERT_TRUE(a.Saw(WM_MOUSEMOVE));
  EXPECT_EQ(CPoint(PointFromLParam(a.details.back().lParam)), CPoint(250, 50)) << "relative to the capturing window";
  ReleaseCapture();
  EXPECT_TRUE(a.Saw(WM_CAPTURECHANGED));
  MouseMove(POINT{251, 50});
  EXPECT_TRUE(b.Saw(WM_MOUSEMOVE));
}

// Asks for hover and leave on each mouse move, as the skinned controls do.
class TrackingWnd : public RecordingWnd {
 public:
  bool nonClientArea = false;

 protected:
  void OnMouseMove(UINT, CPoint) override {
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = m_hWnd;
    TrackMouseEvent(&track);
  }
  void OnNcMouseMove(UINT, CPoint) override {
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE | TME_NONCLIENT;
    track.hwndTrack = m_hWnd;
    TrackMouseEvent(&track);
  }
  LRESULT OnNcHitTest(CPoint point) override {
    CRect rect;
    GetWindowRect(&rect);
    return point.y < rect.top + 20 ? HTCAPTION : HTCLIENT;
  }
};

TEST_F(InputTest, HoverComesOnceAfterRestingAndLeaveWhenTheMouseGoes) {
  TrackingWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 100));
  TrackingWnd other;
  ASSERT_TRUE(CreatePopup(other, 200, 0, 100, 100));
  MouseMove(POINT{50, 50});
  ProcessMessages();
  EXPECT_FALSE(window.Saw(WM_MOUSEHOVER)) << "not at once";
  ASSERT_TRUE(WaitFor([&] { return window.Saw(WM_MOUSEHOVER); }, 1000));
  RunFor(400);
  EXPECT_EQ(window.Count(WM_MOUSEHOVER), 1u);
  // Into the window's own caption: the client area is left.
  MouseMove(POINT{50, 10});
  ProcessMessages();
  EXPECT_EQ(window.Count(WM_MOUSELEAVE), 1u);
  MouseMove(POINT{250, 50});
  ProcessMessages();
  EXPECT_EQ(window.Count(WM_NCMOUSELEAVE), 1u);
  MouseAway();
  ProcessMessages();
  EXPECT_EQ(other.Count(WM_MOUSELEAVE), 1u);
  // Asking while the mouse is elsewhere brings the leave at once.
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window.m_hWnd;
  TrackMouseEvent(&track);
  ProcessMessages();
  EXPECT_EQ(window.Count(WM_MOUSELEAVE), 2u);
}

class TypingWnd : public RecordingWnd {
 public:
  std::u32string typed;
  std::vector<std::pair<UINT, LPARAM>> keys;
  SHORT shiftWhileHandled = 0;

 protected:
  void OnChar(UINT ch, UINT, UINT) override { typed.push_back(static_cast<char32_t>(ch)); }
  void OnKeyDown(UINT key, UINT, UINT) override {
    keys.emplace_back(key, GetCurrentMessage()->lParam);
    if (key == 'A') shiftWhileHandled = GetKeyState(VK_SHIFT);
  }
};

TEST_F(InputTest, KeysArriveAsVirtualKeysAndCharacters) {
  TypingWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 100));
  window.SetFocus();
  KeyDown('A', true);
  KeyUp('A', true);
  KeyDown('B');
  KeyUp('B');
  KeyDown(VK_RETURN);
  KeyDown(VK_LEFT);
  EXPECT_EQ(window.typed, U"Ab\r");
  ASSERT_EQ(window.keys.size(), 4u);
  EXPECT_EQ(window.keys[0].first, static_cast<UINT>('A'));
  EXPECT_LT(window.shiftWhileHandled, 0);
  EXPECT_EQ(window.keys[2].first, static_cast<UINT>(VK_RETURN));
  EXPECT_EQ(window.keys[3].first, static_cast<UINT>(VK_LEFT));
  EXPECT_TRUE(window.keys[3].second & (1 << 24)) << "arrows are extended keys";
  EXPECT_FALSE(window.keys[1].second & (1u << 31)) << "a key-down";
  EXPECT_TRUE(window.Saw(WM_KEYUP));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "released";
}

TEST_F(InputTest, InputMethodTextArrivesAsCharacters) {
  TypingWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 100));
  window.SetFocus();
  CommitText("微课录制");
  TypeText("ok");
  CommitText("𠀀");  // beyond 16 bits: one character, whole
  EXPECT_EQ(window.typed, U"微课录制ok𠀀");
}

TEST_F(InputTest, AltF4ClosesATopLevelWindow) {
  auto window = std::make_unique<TypingWnd>();
  ASSERT_TRUE(CreatePopup(*window, 0, 0, 100, 100));
  const HWND hwnd = window->m_hWnd;
  window->SetFocus();
  KeyDown(VK_F4, false, false, true);
  EXPECT_TRUE(window->Saw(WM_SYSKEYDOWN));
  ProcessMessages();
  EXPECT_FALSE(IsWindow(hwnd));
}

class CursorWnd : public CWnd {
 protected:
  BOOL OnSetCursor(CWnd*, UINT hit, UINT) override {
    if (hit != HTCLIENT) return static_cast<BOOL>(Default());
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
};

TEST_F(InputTest, WmSetCursorChoosesTheCursor) {
  WNDCLASS wc;
  wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
  wc.lpszClassName = "InputTestCross";
  AfxRegisterClass(&wc);
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, "InputTestCross", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  CursorWnd hand;
  ASSERT_TRUE(CreatePopup(hand, 200, 0, 100, 100));
  MouseMove(POINT{50, 50});
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS)) << "the class cursor";
  MouseMove(POINT{250, 50});
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  POINT at;
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(CPoint(at), CPoint(250, 50));
}

TEST_F(InputTest, DisabledWindowsTakeNoInputAndMessagesStillWork) {
  RecordingWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 100));
  window.EnableWindow(FALSE);
  window.Clear();
  Click(POINT{50, 50});
  EXPECT_FALSE(window.Saw(WM_LBUTTONDOWN));
  // Input given as messages reaches the window whatever its state.
  window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  window.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  ProcessMessages();
  EXPECT_EQ(window.Only(kButtons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

}  // namespace
}  // namespace uitest
