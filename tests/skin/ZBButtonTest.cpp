// The skinned push button: its four looks drawn from the shipped sprites, clicks, the
// disabled title, shaping by a picture, and the windowless skin inside a host window.
#include "skin/controls/ZBButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/skin/TestSkin.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

// A window that hosts buttons and records the commands and repaint requests it gets.
class Host : public CWnd {
 public:
  // The host is 320x200 pixels and exists as soon as the object does, so tests can create or
  // attach buttons at once.
  Host() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(100, 100, 420, 300), nullptr, 0); }
  // Messages are recorded first and still passed on, so the window behaves as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(wParam);
    if (message == WM_SKIN_INVALIDATE) repaints.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<WPARAM> commands;
  std::vector<std::pair<WPARAM, LPARAM>> repaints;
};

// The colour of a shipped sprite's centre.
COLORREF SpriteCentre(ZBSkinLoader& loader, const char* rectName) {
  RECT rect;
  EXPECT_TRUE(loader.GetRect(rectName, rect));
  _ZB_IMAGEEX* sheet = nullptr;
  EXPECT_TRUE(loader.GetImage("skin", sheet));
  // One source pixel goes to a one-pixel canvas without a colour key. The expected colour
  // therefore comes from the shipped sheet itself and follows it when the artwork changes.
  MemoryCanvas canvas(1, 1, kCanvas);
  sheet->image->DrawPart(canvas.Dc(), 0, 0, 1, 1, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, kNoColor,
                         kNoColor);
  return canvas.At(0, 0);
}

// A windowless button skin whose draw state tests set, and which records its title.
class SkinProbe : public ZBButtonSkin {
 public:
  // Sets the state directly, so a look can be drawn without a button window or mouse input.
  void SetDrawState(UINT state) { m_drawState = state; }
  // Notes what the skin passes for the title and then draws it through the base class, so the
  // picture stays complete.
  BOOL DrawSkinText(CDC* dc, const std::string& text, const RECT* rect, HFONT font, COLORREF color, int hAlign,
                    int vAlign, BOOL prefix) override {
    lastColor = color;
    lastPrefix = prefix;
    lastRect = *rect;
    return ZBButtonSkin::DrawSkinText(dc, text, rect, font, color, hAlign, vAlign, prefix);
  }
  COLORREF lastColor = CLR_INVALID;
  BOOL lastPrefix = FALSE;
  CRect lastRect;
};

class ButtonTest : public testing::Test {
 protected:
  // The shipped skin is loaded once and shared by the tests of this suite. The UI runtime has to
  // be up first.
  static void SetUpTestSuite() {
    ui::EnsureUiRuntime();
    s_shipped = std::make_unique<ZBSkinLoader>();
    ASSERT_TRUE(s_shipped->LoadFromResource(AfxGetInstanceHandle(), 129));
  }
  static void TearDownTestSuite() { s_shipped.reset(); }
  // Buttons and hosts that are locals of a test are already destroyed here, so a window still
  // counted was left behind. Moving the mouse away keeps one test's hover from reaching the next.
  void TearDown() override {
    ui::MouseAway();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  static void Settle() { ui::ProcessMessages(); }

  static std::unique_ptr<ZBSkinLoader> s_shipped;
};
std::unique_ptr<ZBSkinLoader> ButtonTest::s_shipped;

TEST_F(ButtonTest, FourLooksComeFromTheirSprites) {
  Host host;
  ZBButton button;
  ASSERT_TRUE(button.LoadSkin(s_shipped.get(), "button_ok"));
  ASSERT_TRUE(button.Create("确定", WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 96, 38), &host, IDOK));
  // Create was not given an owner-draw style, so the button adds it itself.
  EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
  ui::MouseAway();
  Settle();
  // The button is 86x28, so y 14 is half its height. The sample stays at x 8 while the mouse acts
  // at x 40. Call Settle first, or the pixel may still show the former look.
  auto face = [&] { return ui::SurfacePixel(button.m_hWnd, 8, 14); };
  EXPECT_EQ(face(), SpriteCentre(*s_shipped, "btn_ok_Middle"));

  ui::MouseMove(ui::ScreenPoint(button.m_hWnd, 40, 14));
  Settle();
  EXPECT_EQ(face(), SpriteCentre(*s_shipped, "btn_ok_hot_Middle"));

  ui::MouseDown(ui::ScreenPoint(button.m_hWnd, 40, 14));
  Settle();
  EXPECT_EQ(face(), SpriteCentre(*s_shipped, "btn_ok_down_Middle"));
  ui::MouseUp(ui::ScreenPoint(button.m_hWnd, 40, 14));
  Settle();
  // One press and release must give exactly one command, with the control number in the low word
  // and BN_CLICKED in the high word.
  EXPECT_EQ(host.commands, std::vector<WPARAM>{MAKEWPARAM(IDOK, BN_CLICKED)});

  // Disabled, even under the mouse: the disabled look, never the hot one, and no clicks.
  button.EnableButton(FALSE);
  Settle();
  EXPECT_EQ(face(), SpriteCentre(*s_shipped, "btn_ok_off_Middle"));
  ui::Click(ui::ScreenPoint(button.m_hWnd, 40, 14));
  Settle();
  // The count is still 1 from the click made while the button was enabled.
  EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(ButtonTest, TitleTakesPrefixesAndTheDisabledColour) {
  SkinProbe skin;
  ASSERT_TRUE(skin.LoadSkin(s_shipped.get(), "button_cancel"));
  MemoryCanvas canvas(86, 28, kCanvas);
  Host host;
  const CRect place(0, 0, 86, 28);
  ASSERT_TRUE(skin.AttachHost("取消(&C)", &place, host.m_hWnd, 5));
  // With state 0 the title must take the skin's own title colour, with ODS_DISABLED the fixed
  // disabled colour.
  for (const UINT state : {0u, static_cast<UINT>(ODS_DISABLED)}) {
    SCOPED_TRACE(state);
    skin.SetDrawState(state);
    ASSERT_TRUE(skin.DrawSelf(&canvas.Dc()));
    EXPECT_TRUE(skin.lastPrefix);
    EXPECT_EQ(skin.lastColor, state ? ZBButtonSkin::kDisabledTextColor : skin.GetTitleColor());
    EXPECT_EQ(skin.lastRect, CRect(8, 0, 86, 28));  // after the title indent
  }
}

TEST_F(ButtonTest, EnablingBeforeTheWindowOnlyChangesTheDrawState) {
  Host host;
  ZBButton button;
  ASSERT_TRUE(button.LoadSkin(s_shipped.get(), "button"));
  button.EnableButton(FALSE);
  EXPECT_TRUE(button.GetDrawState() & ODS_DISABLED);
  button.EnableButton(TRUE);
  EXPECT_FALSE(button.GetDrawState() & ODS_DISABLED);
  // The flag is left set on purpose before Create, so that the checks below show whether the new
  // window takes it over.
  button.EnableButton(FALSE);
  ASSERT_TRUE(button.Create("Go", WS_VISIBLE, CRect(10, 10, 96, 38), &host, 3));
  ui::MouseAway();
  Settle();
  // The window is enabled, and the item state it draws with says so.
  EXPECT_TRUE(button.IsWindowEnabled());
  EXPECT_FALSE(button.GetDrawState() & ODS_DISABLED);
}

TEST_F(ButtonTest, APictureBackgroundShapesAndSizesTheButton) {
  // The picture is 40x30 and transparent at (0,0), (1,0) and (0,1).
  auto loader = LoadTestSkin("<WindowSkin><Skin Name=\"b\" Class=\"ZBButton\"><Image Name=\"[sheet]\"/>"
                             "<BackGround Type=\"Image\"><Image Name=\"[picture]\"/></BackGround></Skin></WindowSkin>");
  Host host;
  ZBButton button;
  ASSERT_TRUE(button.LoadSkin(loader.get(), "b"));
  // The rectangle asks for 100x100, but the size of the picture wins.
  ASSERT_TRUE(button.Create("", WS_VISIBLE, CRect(10, 10, 110, 110), &host, 3));
  CRect window;
  button.GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(40, 30));
  CRgn region;
  // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(button.GetWindowRgn(region), 0);
  EXPECT_FALSE(region.PtInRegion(0, 0));
  // (1,1) is the first opaque pixel on the diagonal, and (39,29) is the last pixel of the picture.
  EXPECT_TRUE(region.PtInRegion(1, 1));
  EXPECT_TRUE(region.PtInRegion(39, 29));
}

TEST_F(ButtonTest, WithoutASkinTheButtonStillLooksLikeOne) {
  Host host;
  ZBButton button;
  ASSERT_TRUE(button.Create("Plain", WS_VISIBLE, CRect(10, 10, 96, 38), &host, 3));
  Settle();
  EXPECT_EQ(ui::SurfacePixel(button.m_hWnd, 8, 14), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonTest, WindowlessButtonClicksThroughItsHost) {
  auto loader = LoadTestSkin("<WindowSkin><Skin Name=\"b\" Class=\"ZBButton\"><Image Name=\"[sheet]\"/></Skin></WindowSkin>");
  Host host;
  ZBButtonSkin button;
  // Hands a message straight to the skin, as a host would from its own message handling, and tells
  // whether the skin consumed it. The coordinates are in the host's client area.
  auto send = [&](UINT message, int x, int y) {
    MSG msg;
    msg.hwnd = host.m_hWnd;
    msg.message = message;
    msg.lParam = MakePointLParam(POINT{x, y});
    return button.HandleMessage(&msg) != FALSE;
  };
  // The button covers x 10 to 59 and y 10 to 29, so (20,20) is inside while (70,20) and (5,5) are
  // outside.
  const CRect place(10, 10, 60, 30);
  ASSERT_TRUE(button.AttachHost("Go", &place, host.m_hWnd, 42));
  EXPECT_FALSE(send(WM_LBUTTONDOWN, 20, 20));  // no skin yet: not consumed
  ASSERT_TRUE(button.LoadSkin(loader.get(), "b"));

  // The skin was loaded after AttachHost, and the place given then still holds.
  send(WM_MOUSEMOVE, 20, 20);
  EXPECT_TRUE(button.GetDrawState() & ODS_HOTLIGHT);
  send(WM_MOUSEMOVE, 70, 20);
  EXPECT_FALSE(button.GetDrawState() & ODS_HOTLIGHT);

  EXPECT_FALSE(send(WM_LBUTTONDOWN, 5, 5));  // outside: left to the host
  EXPECT_TRUE(send(WM_LBUTTONDOWN, 20, 20));
  EXPECT_FALSE(send(WM_LBUTTONUP, 70, 20));  // released outside: nothing yet
  // Messages are pumped before the list is read, so a command that was posted would show up.
  Settle();
  EXPECT_TRUE(host.commands.empty());
  EXPECT_TRUE(send(WM_LBUTTONUP, 20, 20));  // still armed: a release inside clicks
  Settle();
  EXPECT_EQ(host.commands, std::vector<WPARAM>{MAKEWPARAM(42, BN_CLICKED)});
  EXPECT_TRUE(send(WM_LBUTTONUP, 20, 20));  // no second click without a press
  Settle();
  EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(ButtonTest, PictureOfEveryLook) {
  const char* skins[] = {"button_ok", "button_cancel", "button"};
  const UINT states[] = {0, ODS_HOTLIGHT, ODS_SELECTED, ODS_DISABLED};
  const char* labels[] = {"确定", "取消", "是(&Y)"};
  // Columns are 100 apart and rows 40, with a margin of 10. The cell in row 1, column 2 starts at
  // (210,50) and holds an 86x28 button.
  MemoryCanvas canvas(4 * 100 + 10, 3 * 40 + 10, RGB(49, 49, 49));
  Host host;
  for (int row = 0; row < 3; ++row) {
    SkinProbe skin;
    ASSERT_TRUE(skin.LoadSkin(s_shipped.get(), skins[row]));
    for (int column = 0; column < 4; ++column) {
      const CRect place(10 + column * 100, 10 + row * 40, 10 + column * 100 + 86, 10 + row * 40 + 28);
      // The same skin object is attached again for each cell, which moves it to the next place.
      skin.AttachHost(labels[row], &place, host.m_hWnd, 1);
      skin.SetDrawState(states[column]);
      ASSERT_TRUE(skin.DrawSelf(&canvas.Dc()));
    }
  }
  // Only the saving is checked; whether the looks are right is for a person to see in the picture.
  EXPECT_TRUE(canvas.Save(TestOutputDir("skin") / "buttons.png"));
}

}  // namespace
