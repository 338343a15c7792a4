// The skinned frame window: its size from the skin, its caption anchors, what it leaves to
// the system, and the main frame's look with the shipped skin.
#include "skin/frame/ZBWndFrameT.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/TestSkin.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

// A frame that records what reaches it.
class Frame : public ZBWndFrameT<> {
 public:
  using ZBWndFrameT::ZBWndFrameT;
  // Codes of the notifications that reached the frame, in order. A click on a user anchor shows up
  // here as the anchor's id.
  std::vector<UINT> notified;
  std::vector<UINT> commands;

 protected:
  // Records the code and ends the handling here: the base is not called and the result is left
  // untouched.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    notified.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    return TRUE;
  }
  void OnSysCommand(UINT id, LPARAM lParam) override {
    // The system uses the low four bits of a system command itself, so they are masked off before
    // comparing: 0xF022 is recorded as 0xF020, SC_MINIMIZE.
    commands.push_back(id & 0xFFF0);
    // The base still runs, so a recorded command also takes its normal course.
    ZBWndFrameT::OnSysCommand(id, lParam);
  }
};

class FrameTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  // Runs after the test body's own frames have been destroyed. Messages still queued are handled
  // first, then no window may be left, so a test that leaks one fails here.
  void TearDown() override {
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  // A skin "f" of a frame 200 wide: caption 30 high, borders 2, Minimize, Maximize, Restore
  // and Close at the right, a user anchor in the caption.
  static std::unique_ptr<ZBSkinLoader> Loader(const std::string& extra = "") {
    const std::string sprite = std::string("Normal=\"") + kSpriteNormal + "\"";
    // A negative x counts from the right edge: in a frame 400 wide, Close at -22 covers 378 to
    // 398, just inside the right border of 2. Maximize and Restore share one place. The extra text
    // lands between the minimum size and the caption.
    return LoadTestSkin("<WindowSkin><Skin Name=\"f\" Class=\"ZBFrame\"><Image Name=\"[sheet]\"/>"
                        "<BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>"
                        "<Border Style=\"Resizing\" Color=\"[line]\" Left=\"2\" Top=\"2\" Right=\"2\" Bottom=\"2\"/>"
                        "<MinSize Size=\"300,200\"/>" + extra +
                        "<Caption><Height Value=\"30\" Color=\"[back]\"/>"
                        "<Title><Font Name=\"[f12]\"/><Color Value=\"255,255,255\"/></Title>"
                        "<Anchors Align=\"Center\">"
                        "<Anchor Name=\"Minimize\" Rect=\"-66,2,20,20\" " + sprite + "/>"
                        "<Anchor Name=\"Maximize\" Rect=\"-44,2,20,20\" " + sprite + "/>"
                        "<Anchor Name=\"Restore\" Rect=\"-44,2,20,20\" " + sprite + "/>"
                        "<Anchor Name=\"Close\" Rect=\"-22,2,20,20\" " + sprite + "/>"
                        "<Anchor Name=\"Menu\" Rect=\"-100,2,20,20\" Tip=\"Settings\" " + sprite + "/>"
                        "</Anchors></Caption></Skin></WindowSkin>");
  }
};

TEST_F(FrameTest, TakesTheSizeItsSkinWants) {
  struct Case {
    const char* name;
    std::string extra;
    RECT requested;
    SIZE want;
  };
  // The first request measures 410 - 10 by 330 - 10 and is kept. The second has no width or
  // height, so the skin's MinSize of 300 by 200 steps in.
  const Case kCases[] = {
      {"the request", "", RECT{10, 10, 410, 330}, SIZE{400, 320}},
      {"no request: the minimum size", "", RECT{10, 10, 10, 10}, SIZE{300, 200}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto loader = Loader(c.extra);
    Frame frame(loader.get(), "f");
    ASSERT_TRUE(frame.IsLoaded());
    ASSERT_TRUE(frame.Create("Frame", WS_POPUP | WS_THICKFRAME, c.requested));
    CRect window;
    frame.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(c.want));
    // None of these three styles was passed to Create; the frame adds them itself.
    EXPECT_TRUE(frame.GetStyle() & WS_CLIPCHILDREN);
    EXPECT_TRUE(frame.GetStyle() & WS_MINIMIZEBOX);
    EXPECT_TRUE(frame.GetStyle() & WS_MAXIMIZEBOX);
  }
}

TEST_F(FrameTest, SizingEdgesOnlyWithAThickFrame) {
  auto loader = Loader();
  for (const DWORD style : {static_cast<DWORD>(WS_POPUP), static_cast<DWORD>(WS_POPUP | WS_THICKFRAME)}) {
    SCOPED_TRACE(style);
    Frame frame(loader.get(), "f");
    ASSERT_TRUE(frame.Create("Frame", style, CRect(0, 0, 400, 320)));
    const bool thick = style & WS_THICKFRAME;
    CRect window;
    frame.GetWindowRect(&window);
    // The skin's border style is Resizing; only the window style counts for a frame.
    EXPECT_EQ(frame.NcHitTest(window.left + 1, window.top + 150), thick ? HTLEFT : HTCLIENT);
    // Right and bottom lie just outside the window, so minus 1 gives the last pixel of the corner.
    EXPECT_EQ(frame.NcHitTest(window.right - 1, window.bottom - 1), thick ? HTBOTTOMRIGHT : HTCLIENT);
    // With a width of 400 this is x 388, inside Close (378 to 398).
    EXPECT_EQ(frame.NcHitTest(window.right - 12, window.top + 10), HTCLOSE);
    // x 150 is well left of the leftmost anchor, which starts at 300, so bare caption is hit.
    EXPECT_EQ(frame.NcHitTest(window.left + 150, window.top + 10), HTCAPTION);
    if (!thick) continue;
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    ui::ProcessMessages();
    frame.GetWindowRect(&window);
    // Maximized, the same edge no longer sizes, although the window still has its thick frame. The
    // rectangle had to be read again because the window moved.
    EXPECT_EQ(frame.NcHitTest(window.left + 1, window.top + 150), HTCLIENT);
  }
}

TEST_F(FrameTest, TheSystemFrameMakesWayForTheSkins) {
  auto loader = Loader();
  Frame frame(loader.get(), "f");
  ASSERT_TRUE(frame.Create("Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 320)));
  CRect window;
  frame.GetWindowRect(&window);
  POINT origin{0, 0};
  frame.ClientToScreen(&origin);
  EXPECT_EQ(origin.x - window.left, 2);   // the skin's left border
  // The caption's 30 already includes the top border; its 2 are not added.
  EXPECT_EQ(origin.y - window.top, 30);   // the skin's caption
  CRect client;
  frame.GetClientRect(&client);
  // Both side borders come off the width, giving 396; caption and bottom border come off the
  // height, giving 288.
  EXPECT_EQ(client.Size(), CSize(400 - 4, 320 - 30 - 2));
}

TEST_F(FrameTest, CaptionAnchorsActAndTheSystemAnchorIsLeftToTheSystem) {
  auto loader = Loader();
  Frame frame(loader.get(), "f");
  ASSERT_TRUE(frame.Create("Frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 320)));
  ui::ProcessMessages();
  CRect window;
  frame.GetWindowRect(&window);
  // x 344 falls in Minimize (334 to 354), and x 310 below falls in Menu (300 to 320). Both points
  // come from the rectangle read before the minimize command is carried out.
  ui::Click(POINT{window.right - 56, window.top + 10});  // Minimize
  ui::Click(POINT{window.right - 90, window.top + 10});  // "Menu", a user anchor
  ui::ProcessMessages();
  EXPECT_EQ(frame.commands, std::vector<UINT>{SC_MINIMIZE});
  // Only the user anchor notifies, and its code is its id, 7; Minimize goes out as a system
  // command instead.
  EXPECT_EQ(frame.notified, std::vector<UINT>{7});
  // FALSE leaves the press to the system, yet the frame still remembers the system anchor as
  // pressed.
  EXPECT_FALSE(frame.NcButtonDown(HTSYSMENU, window.left + 5, window.top + 5));
  EXPECT_EQ(frame.GetPressedId(), _ZB_ANCHOR::kSystem);
}

// The frame paints its caption and borders whatever its children cover of its client area;
// a client area they cover wholly (the main frame's, under its panes) leaves the frame's own
// paint of it nothing to show.
TEST_F(FrameTest, PaintsCaptionAndBordersWhateverItsChildrenCover) {
  // These two must match the colours the test skin puts in for [back] and [line].
  constexpr COLORREF kBack = RGB(10, 20, 30);
  constexpr COLORREF kLine = RGB(200, 100, 50);
  struct Case {
    const char* name;
    RECT child;  // client coordinates; empty for no child
  };
  // The client area is 396 by 288 here, so 198 is half its width and the last case covers it
  // exactly.
  const Case kCases[] = {
      {"no child", RECT{}},
      {"a child over the left half", RECT{0, 0, 198, 288}},
      {"a child over the whole client area", RECT{0, 0, 396, 288}},
  };
  auto loader = Loader();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Frame frame(loader.get(), "f");
    ASSERT_TRUE(frame.Create("Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 320)));
    CWnd child;
    if (!CRect(c.child).IsRectEmpty()) {
      ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, c.child, &frame, 1));
    }
    // Shown only now, so that the child is already in place at the first paint.
    frame.ShowWindow(SW_SHOW);
    for (const char* paint : {"the first paint", "a full repaint"}) {
      SCOPED_TRACE(paint);
      // Comparing through string_view compares the text; two plain char pointers would compare
      // addresses.
      if (std::string_view(paint) == "a full repaint") {
        // RDW_FRAME is needed to have the caption and borders painted again, as they lie outside
        // the client area.
        frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
      }
      frame.UpdateWindow();
      EXPECT_EQ(ui::SurfacePixel(frame.m_hWnd, 150, 15), kBack);   // the caption
      EXPECT_EQ(ui::SurfacePixel(frame.m_hWnd, 0, 150), kLine);    // the left border
      // Pixels count from the window's corner, not the client's: row 319 is the last of 320.
      EXPECT_EQ(ui::SurfacePixel(frame.m_hWnd, 200, 319), kLine);  // the bottom border
    }
    // The first case never creates the child, so its handle is null.
    if (child.m_hWnd) child.DestroyWindow();
    frame.DestroyWindow();
  }
}

TEST_F(FrameTest, PictureOfTheMainFrame) {
  ZBSkinLoader loader;
  ASSERT_TRUE(loader.LoadFromResource(AfxGetInstanceHandle(), 129));
  Frame frame(&loader, "main");
  ASSERT_TRUE(frame.IsLoaded());
  ASSERT_TRUE(frame.Create(loader.GetString("str_title").c_str(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 1024, 680)));
  frame.ShowWindow(SW_SHOW);
  ui::ProcessMessages();
  // No pixel is compared: the test passes once the picture is written, whatever it shows.
  EXPECT_TRUE(ui::SaveWindow(frame.m_hWnd, TestOutputDir("skin") / "main_frame.png"));
  frame.DestroyWindow();
}

}  // namespace
