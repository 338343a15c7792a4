// The skinned dialog as a window: hit testing against the skin, caption anchors pressed and
// released with the mouse, tool tips, region, transparency, sizes, auto-close and owner-drawn
// list items.
#include "skin/frame/ZBDialogFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/controls/ZBButton.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/skin/TestSkin.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

// The three templates are registered in SetUpTestSuite. They differ only in a child button with a
// font and in WS_SYSMENU, so the numbers must stay distinct.
constexpr UINT kTemplate = 5101;
constexpr UINT kTemplateWithButton = 5102;
constexpr UINT kTemplateWithSystemMenu = 5103;
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Must equal the Height value in DialogSkin, because the expected window sizes and child positions
// are computed from it.
constexpr int kCaption = 30;

// A dialog that records the system commands and notifications that reach it and does not
// act on the commands, so that it stays to be looked at.
class TestDialog : public ZBDialogFrame {
 public:
  using ZBDialogFrame::ZBDialogFrame;
  std::vector<UINT> commands;
  std::vector<NMHDR> notes;

 protected:
  // The low four bits of a system command are used by Windows itself, so they are masked off
  // before comparing with the SC_ constants. The base class is not called, which is why SC_CLOSE
  // leaves the dialog open.
  void OnSysCommand(UINT id, LPARAM) override { commands.push_back(id & 0xFFF0); }
  // The header is copied because the sender's structure need not outlive the call.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    notes.push_back(*reinterpret_cast<NMHDR*>(lParam));
    return TRUE;
  }
};

// The text starts with a blank so that it can follow another attribute directly.
std::string Sprite() { return std::string(" Normal=\"") + kSpriteNormal + "\" Hover=\"" + kSpriteHover + "\""; }

// Caption anchors at the right (Help, Minimize, Maximize/Restore, Close), System at the
// left, a user anchor in the caption, one in the client area and a label.
std::string DialogSkin(const std::string& extra = "") {
  // A negative x counts from the right edge: Close at -44 covers x 356 to 375 in a window 400
  // wide. Maximize and Restore share one place, as only one of them applies at a time. Menu and
  // Link are the seventh and eighth anchors, which are the numbers the tests expect, so keep the
  // order. The extra text goes in between Border and Caption.
  return "<WindowSkin><Skin Name=\"d\" Class=\"ZBFrame\"><Image Name=\"[sheet]\"/>"
         "<BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>"
         "<Border Style=\"Resizing\" Color=\"[line]\" Left=\"4\" Top=\"4\" Right=\"4\" Bottom=\"4\"/>" +
         extra +
         "<Caption><Height Value=\"30\"/><Title><Font Name=\"[f12]\"/><Color Value=\"255,255,255\"/></Title>"
         "<Anchors Align=\"Center\">"
         "<Anchor Name=\"System\" Rect=\"4,4,20,20\"" + Sprite() + "/>"
         "<Anchor Name=\"Help\" Rect=\"-110,4,20,20\"" + Sprite() + "/>"
         "<Anchor Name=\"Minimize\" Rect=\"-88,4,20,20\"" + Sprite() + "/>"
         "<Anchor Name=\"Maximize\" Rect=\"-66,4,20,20\"" + Sprite() + "/>"
         "<Anchor Name=\"Restore\" Rect=\"-66,4,20,20\"" + Sprite() + "/>"
         "<Anchor Name=\"Close\" Rect=\"-44,4,20,20\"" + Sprite() + " Cursor=\"Hand\"/>"
         "<Anchor Name=\"Menu\" Rect=\"-140,4,20,20\" Tip=\"Settings\"" + Sprite() + "/>"
         "<Anchor Name=\"Link\" Rect=\"20,60,40,20\"" + Sprite() + "/>"
         "<Anchor Name=\"Label\" Rect=\"70,60,40,20\" Style=\"Label\"" + Sprite() + "/>"
         "</Anchors></Caption></Skin></WindowSkin>";
}

class DialogFrameTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::EnsureUiRuntime();
    // The plain template has no system caption, so the skin's caption has to be added on top of
    // its 300 pixels.
    DialogTemplate plain;
    plain.style = WS_POPUP;
    plain.rect = RECT{100, 100, 100 + kWidth, 100 + kHeight};
    RegisterDialogTemplate(kTemplate, plain);
    DialogTemplate withButton = plain;
    withButton.fontFace = "Arial";
    withButton.fontSize = 12;
    // The item's rectangle does not allow for the caption; a test checks that the button is moved
    // down by it.
    withButton.items.push_back(DialogItemTemplate{"Button", 1001, RECT{10, 10, 90, 34}, WS_VISIBLE | WS_TABSTOP, 0, "Go"});
    RegisterDialogTemplate(kTemplateWithButton, withButton);
    DialogTemplate withSystemMenu = plain;
    withSystemMenu.style |= WS_SYSMENU;
    RegisterDialogTemplate(kTemplateWithSystemMenu, withSystemMenu);
  }
  // The dialog is a member, so it has to be destroyed here before the live windows are counted.
  void TearDown() override {
    m_dialog.reset();
    ui::MouseAway();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  // Makes and shows the dialog "d" of a skin.
  TestDialog& Open(const std::string& windowSkins, UINT templateId = kTemplate) {
    m_loader = LoadTestSkin(windowSkins);
    m_dialog = std::make_unique<TestDialog>(m_loader.get(), "d", templateId);
    // EXPECT is used because a function that returns a reference cannot leave through ASSERT.
    EXPECT_TRUE(m_dialog->IsLoaded());
    EXPECT_TRUE(m_dialog->Create(templateId));
    m_dialog->SetWindowText("Dialog");
    m_dialog->ShowWindow(SW_SHOW);
    // Lets the dialog handle its pending messages, so that tests start from a window that is laid
    // out and painted.
    ui::ProcessMessages();
    return *m_dialog;
  }
  // A screen point from window coordinates of the dialog.
  POINT At(int x, int y) {
    // The place is read on each call, because tests maximize the dialog and open new ones.
    CRect window;
    m_dialog->GetWindowRect(&window);
    return POINT{window.left + x, window.top + y};
  }
  CSize WindowSize() {
    CRect window;
    m_dialog->GetWindowRect(&window);
    return window.Size();
  }

  // The dialog is built with a plain pointer to this loader. Members are destroyed in reverse
  // order, so declaring the loader first makes it outlive the dialog.
  std::unique_ptr<ZBSkinLoader> m_loader;
  std::unique_ptr<TestDialog> m_dialog;
};

TEST_F(DialogFrameTest, HitTestsAnchorsBordersAndCaption) {
  TestDialog& dlg = Open(DialogSkin());
  ASSERT_EQ(WindowSize(), CSize(kWidth, kHeight + kCaption));  // no system caption: the skin's on top
  const int w = kWidth;
  const int h = kHeight + kCaption;
  struct Case {
    const char* name;
    int x, y;
    LRESULT hit;
  };
  // The points follow from DialogSkin. Help, for example, starts at 400 - 110 = 290 and is 20
  // wide, so w - 100 = 300 lies inside it. The borders are 4 pixels wide: (3, h - 3) is within
  // both the left and the bottom one and so counts as a corner.
  const Case kCases[] = {
      {"system", 10, 10, HTSYSMENU},
      {"help", w - 100, 10, HTHELP},
      {"minimize", w - 80, 10, HTMINBUTTON},
      {"maximize", w - 60, 10, HTMAXBUTTON},
      {"close", w - 40, 10, HTCLOSE},
      {"a user anchor in the caption is caption", w - 130, 10, HTCAPTION},
      {"bare caption", 150, 20, HTCAPTION},
      {"left edge", 1, 150, HTLEFT},
      {"top-left corner", 1, 1, HTTOPLEFT},
      {"top edge", 150, 1, HTTOP},
      {"top-right corner", w - 2, 2, HTTOPRIGHT},
      {"right edge", w - 1, 150, HTRIGHT},
      {"bottom-right corner", w - 1, h - 1, HTBOTTOMRIGHT},
      {"bottom edge", 150, h - 2, HTBOTTOM},
      {"bottom-left corner", 3, h - 3, HTBOTTOMLEFT},
      {"client", 200, 150, HTCLIENT},
      {"a user anchor in the client is client", 30, 65, HTCLIENT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const POINT p = At(c.x, c.y);
    // NcHitTest takes screen coordinates, hence At, while HitTestUserAnchor below takes window
    // coordinates.
    EXPECT_EQ(dlg.NcHitTest(p.x, p.y), c.hit);
  }
  // The results are anchor numbers, with 0 for none. Menu covers x 260 to 279, so w - 130 = 270
  // hits it.
  EXPECT_EQ(dlg.HitTestUserAnchor(w - 130, 10), 7);
  EXPECT_EQ(dlg.HitTestUserAnchor(30, 65), 8);
  EXPECT_EQ(dlg.HitTestUserAnchor(80, 65), 0);  // a label takes no clicks

  // Maximized: no sizing edges, and the Maximize place restores.
  dlg.ShowWindow(SW_SHOWMAXIMIZED);
  ui::ProcessMessages();
  ASSERT_TRUE(dlg.IsZoomed());
  // The maximized size depends on the screen, so it is measured and the points are taken from it.
  // Anchors with a negative x move along with the right edge.
  const CSize max = WindowSize();
  POINT p = At(1, 150);
  EXPECT_EQ(dlg.NcHitTest(p.x, p.y), HTCLIENT);
  p = At(max.cx - 1, max.cy - 1);
  EXPECT_EQ(dlg.NcHitTest(p.x, p.y), HTCLIENT);
  p = At(max.cx - 60, 10);
  EXPECT_EQ(dlg.NcHitTest(p.x, p.y), HTMAXBUTTON);
  ui::Click(p);
  ui::ProcessMessages();
  // The place still reports HTMAXBUTTON when maximized, but a click on it must send SC_RESTORE.
  EXPECT_EQ(dlg.commands, std::vector<UINT>{SC_RESTORE});
}

TEST_F(DialogFrameTest, CaptionAnchorsActWhenReleasedWhereTheyWerePressed) {
  TestDialog& dlg = Open(DialogSkin());
  const int w = kWidth;
  struct Case {
    const char* name;
    // In window coordinates; At turns them into screen coordinates just before the click.
    POINT at;
    UINT command;
  };
  const Case kCases[] = {
      {"help", {w - 100, 10}, SC_CONTEXTHELP},
      {"minimize", {w - 80, 10}, SC_MINIMIZE},
      {"maximize", {w - 60, 10}, SC_MAXIMIZE},
      {"close", {w - 40, 10}, SC_CLOSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without clearing, each row would also see the commands of the rows before it.
    dlg.commands.clear();
    ui::Click(At(c.at.x, c.at.y));
    ui::ProcessMessages();
    EXPECT_EQ(dlg.commands, std::vector<UINT>{c.command});
  }

  // Pressed on Close, released elsewhere: nothing; the pressed look comes back over it.
  dlg.commands.clear();
  // Pumps messages after every single input, so that the pressed and armed numbers are up to date
  // when they are checked.
  auto input = [](auto action, POINT p) {
    action(p);
    ui::ProcessMessages();
  };
  auto move = [](POINT p) { ui::MouseMove(p); };
  auto down = [](POINT p) { ui::MouseDown(p); };
  auto up = [](POINT p) { ui::MouseUp(p); };
  // Away from where the last click was, so that this press is not a double click.
  const POINT close = At(w - 30, 20);
  // The mouse starts on bare caption and then enters the anchor, as it would before a real press.
  input(move, At(150, 20));
  input(move, close);
  input(down, close);
  EXPECT_EQ(dlg.GetPressedId(), _ZB_ANCHOR::kClose);
  // Close is the one anchor in the skin with a Cursor attribute, and "Hand" selects the system's
  // hand.
  EXPECT_EQ(dlg.GetCurrentCursor(), LoadCursor(nullptr, IDC_HAND));
  input(move, At(150, 20));
  // The pressed number follows the mouse and drops to 0 off the anchor. The press itself is
  // remembered, as coming back restores the pressed look without a new button press.
  EXPECT_EQ(dlg.GetPressedId(), 0);
  input(move, close);
  EXPECT_EQ(dlg.GetPressedId(), _ZB_ANCHOR::kClose);
  input(move, At(150, 20));
  input(up, At(150, 20));
  EXPECT_TRUE(dlg.commands.empty());
  // The release ends the press even though it happened off the anchor, so a later move over Close
  // cannot revive it.
  EXPECT_EQ(dlg.GetArmedId(), 0);
}

TEST_F(DialogFrameTest, TheSystemAnchorOpensTheSystemMenu) {
  // Without a system menu the press only shows.
  TestDialog& plain = Open(DialogSkin());
  // Press and release are sent apart here, so that the pressed look can be checked in between.
  ui::MouseDown(At(10, 10));
  ui::ProcessMessages();
  EXPECT_EQ(plain.GetPressedId(), _ZB_ANCHOR::kSystem);
  ui::MouseUp(At(10, 10));
  ui::ProcessMessages();
  // The dialog still gets SC_MOUSEMENU without WS_SYSMENU; only the menu is lacking.
  EXPECT_EQ(plain.commands, std::vector<UINT>{SC_MOUSEMENU});

  // This replaces the first dialog, so "plain" must not be used from here on.
  TestDialog& dlg = Open(DialogSkin(), kTemplateWithSystemMenu);
  // A command chosen from the menu is posted.
  ui::WhenMenuOpens([](HMENU) { ui::ChooseMenuItem(SC_MINIMIZE); });
  // The callback above must be set before this click, because it acts while the click has the menu
  // open.
  ui::Click(At(12, 12));
  ui::ProcessMessages();
  EXPECT_EQ(dlg.commands, std::vector<UINT>{SC_MINIMIZE});
  // The mouse button went up while the menu was open, and the anchor must not stay pressed after
  // it closes.
  EXPECT_EQ(dlg.GetPressedId(), 0);

  // Dismissed at once with the mouse still on the anchor: a double click, which closes.
  dlg.commands.clear();
  // The last click was only two pixels away. Waiting longer than the double-click time keeps the
  // next click from being paired with it, so SC_CLOSE can come only from the menu being dismissed.
  ui::RunFor(static_cast<int>(GetDoubleClickTime()) + 50);
  ui::WhenMenuOpens([](HMENU) { EndMenu(); });
  ui::Click(At(14, 14));
  ui::ProcessMessages();
  // The single click must give SC_CLOSE and nothing else.
  EXPECT_EQ(dlg.commands, std::vector<UINT>{SC_CLOSE});
}

TEST_F(DialogFrameTest, UserAnchorsNotifyTheDialog) {
  TestDialog& dlg = Open(DialogSkin());
  ui::Click(At(kWidth - 130, 10));  // "Menu" in the caption
  ui::Click(At(30, 65));            // "Link" in the client
  ui::Click(At(80, 65));            // the label: nothing
  ui::ProcessMessages();
  // Two notes for three clicks, in the order of the clicks.
  ASSERT_EQ(dlg.notes.size(), 2u);
  EXPECT_EQ(dlg.notes[0].code, 7u);
  // The anchor's number travels in the code field, while idFrom stays 0.
  EXPECT_EQ(dlg.notes[1].code, 8u);
  EXPECT_EQ(dlg.notes[1].hwndFrom, dlg.m_hWnd);
  EXPECT_EQ(dlg.notes[1].idFrom, 0u);
  // User anchors speak only through notifications, even the one that hit testing reports as
  // caption.
  EXPECT_TRUE(dlg.commands.empty());
}

TEST_F(DialogFrameTest, ToolTipsForEveryUserAnchorInClientCoordinates) {
  TestDialog& dlg = Open(DialogSkin());
  CToolTipCtrl& tips = dlg.ToolTipCtrl();
  struct Tool {
    UINT_PTR id;
    CRect rect;
    std::string text;
  };
  std::vector<Tool> tools;
  TOOLINFO info;
  // The index runs until the control reports no further tool, so the loop needs no count in
  // advance.
  for (UINT i = 0; tips.SendMessage(TTM_ENUMTOOLS, i, reinterpret_cast<LPARAM>(&info)); ++i) {
    std::string text;
    tips.GetText(text, &dlg, info.uId);
    tools.push_back({info.uId, CRect(info.rect), text});
  }
  // Menu, Link and Label each have a tool. The label is included although it takes no clicks.
  ASSERT_EQ(tools.size(), 3u);
  EXPECT_EQ(tools[0].id, 7u);
  EXPECT_EQ(tools[0].text, "Settings");
  // The client starts inside the 4-pixel border.
  EXPECT_EQ(tools[0].rect, CRect(kWidth - 140 - 4, 0, kWidth - 120 - 4, 20));
  EXPECT_EQ(tools[1].text, "");  // an empty tip still has its tool
  // Link lies at (20,60) in the window and is 40x20. Less the 4-pixel border on the left and top
  // this gives 16, 56 to 56, 76.
  EXPECT_EQ(tools[1].rect, CRect(16, 56, 56, 76));
  // The tip shows once the mouse rests on its anchor.
  ui::MouseMove(At(kWidth - 130, 10));
  // The tip appears only after a delay, so the test polls for it instead of reading once.
  ASSERT_TRUE(ui::WaitFor([&] { return tips.GetCurrentTool(&info) != FALSE; }));
  EXPECT_EQ(info.uId, 7u);
  // This point is in the client area, away from all anchors, so no tool may stay current.
  ui::MouseMove(At(150, 200));
  EXPECT_FALSE(tips.GetCurrentTool(&info));
}

TEST_F(DialogFrameTest, MaximumSizeAndPlaceFollowTheWorkArea) {
  TestDialog& dlg = Open(DialogSkin("<MinSize Size=\"200,150\"/>"));
  CRect work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  MINMAXINFO info;
  dlg.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxSize.x, work.Width());
  // The maximized height is one pixel less than the work area, while sizing by hand may use all of
  // it, as the next check shows.
  EXPECT_EQ(info.ptMaxSize.y, work.Height() - 1);
  EXPECT_EQ(info.ptMaxTrackSize.y, work.Height());
  // The smallest size comes straight from the MinSize element passed to DialogSkin.
  EXPECT_EQ(info.ptMinTrackSize.x, 200);
  EXPECT_EQ(info.ptMinTrackSize.y, 150);

  // Pushed above and left of the work area while covering it: put back on it.
  dlg.SetWindowPos(nullptr, work.left - 10, work.top - 10, work.Width() + 20, work.Height() + 20,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  CRect window;
  dlg.GetWindowRect(&window);
  // Only the top-left corner is checked here, not the size.
  EXPECT_EQ(window.TopLeft(), work.TopLeft());
}

TEST_F(DialogFrameTest, TemplateWithoutSystemCaptionGrowsByTheSkinsCaption) {
  // This template has a child button and a font, so the move of the children and the font can be
  // checked as well.
  TestDialog& dlg = Open(DialogSkin(), kTemplateWithButton);
  EXPECT_EQ(WindowSize(), CSize(kWidth, kHeight + kCaption));
  CWnd* button = dlg.GetDlgItem(1001);
  ASSERT_NE(button, nullptr);
  CRect rect;
  button->GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates, and the comparison needs the dialog's client
  // coordinates.
  dlg.ScreenToClient(&rect);
  // Only y changes, by the 30 pixels of the caption: the button goes from 10..34 to 40..64.
  EXPECT_EQ(rect, CRect(10, 10 + kCaption, 90, 34 + kCaption));
  ASSERT_NE(dlg.GetFont(), nullptr);
  // The handles are equal, so the child uses the dialog's own font and not a second one made
  // alike.
  EXPECT_EQ(button->GetFont()->GetSafeHandle(), dlg.GetFont()->GetSafeHandle());
  // The template asks for WS_POPUP only, so these two styles are added by the frame.
  EXPECT_TRUE(dlg.GetStyle() & WS_MINIMIZEBOX);
  EXPECT_TRUE(dlg.GetStyle() & WS_MAXIMIZEBOX);
  EXPECT_FALSE(dlg.GetExcludeClient());
}

TEST_F(DialogFrameTest, CornerSpritesCutTheRegion) {
  // The picture's corner has three fully transparent pixels at its top-left.
  const std::string corners =
      "<Parts><Part Name=\"TopLeft\" Rect=\"64,0,3,3\"/><Part Name=\"TopRight\" Rect=\"64,0,3,3\"/></Parts>";
  // Both corners use the same 3x3 piece of the picture. It is not mirrored, so at the right its
  // transparent pixels start at w - 3 and the outermost pixel, w - 1, stays.
  TestDialog& dlg = Open(DialogSkin(corners));
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(dlg.GetWindowRgn(region), 0);
  const int w = kWidth;
  EXPECT_FALSE(region.PtInRegion(0, 0));
  EXPECT_FALSE(region.PtInRegion(1, 0));
  EXPECT_FALSE(region.PtInRegion(0, 1));
  EXPECT_TRUE(region.PtInRegion(1, 1));
  EXPECT_FALSE(region.PtInRegion(w - 3, 0));
  EXPECT_TRUE(region.PtInRegion(w - 1, 0));
  // The skin names no parts for the bottom, so these corners keep their full square shape.
  EXPECT_TRUE(region.PtInRegion(0, kHeight + kCaption - 1));  // bottom corners stay
}

TEST_F(DialogFrameTest, PartialTransparencyDrawsThroughTheLayeredPicture) {
  TestDialog& dlg = Open(DialogSkin("<Transparency Type=\"Partial\" Value=\"200\"/>"));
  EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);
  // SetAlpha returns the former value, here the 200 from the skin document.
  EXPECT_EQ(dlg.SetAlpha(120), 200);
  EXPECT_EQ(dlg.GetTransparency(), 120);
  // The surface keeps the plain background and border colours. The alpha of 120 is not mixed into
  // them.
  EXPECT_EQ(ui::SurfacePixel(dlg.m_hWnd, 200, 150), RGB(10, 20, 30));
  EXPECT_EQ(ui::SurfacePixel(dlg.m_hWnd, 1, 150), RGB(200, 100, 50));
}

TEST_F(DialogFrameTest, AutoCloseCountsSecondsAndWaitsForTheMouseToLeave) {
  TestDialog& dlg = Open(DialogSkin("<AutoClose Seconds=\"1\"/>"));
  ui::MouseAway();
  // 200 ms is well short of one second but far more than one millisecond, so a value taken in the
  // wrong unit would show here.
  ui::RunFor(200);
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));  // a second, not a millisecond
  EXPECT_TRUE(ui::WaitFor([&] { return !::IsWindow(dlg.m_hWnd); }, 3000));

  // The first dialog's window is already gone, and the countdown has to start afresh for this one.
  TestDialog& again = Open(DialogSkin("<AutoClose Seconds=\"1\"/>"));
  ui::MouseMove(At(200, 150));
  // Longer than the one second of the skin, so the time has run out while the mouse still holds
  // the dialog open.
  ui::RunFor(1300);
  EXPECT_TRUE(::IsWindow(again.m_hWnd));  // the mouse is over it: it waits
  ui::MouseAway();
  // Once the mouse has left, the dialog has to close without any further input.
  EXPECT_TRUE(ui::WaitFor([&] { return !::IsWindow(again.m_hWnd); }));
}

// A list box that keeps its items' texts, or only caller data.
class FakeList : public CWnd {
 public:
  // Answers the two text messages from the item's index alone, so item 3 reads "Item 3" whatever
  // data the caller has attached. Other messages go to the base class.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const std::string text = "Item " + std::to_string(wParam);
    if (message == 0x018A) return static_cast<LRESULT>(text.size());  // LB_GETTEXTLEN
    if (message == 0x0189) {                                           // LB_GETTEXT
      text.copy(reinterpret_cast<char*>(lParam), text.size());
      return static_cast<LRESULT>(text.size());
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(DialogFrameTest, OwnerDrawnListItemsTakeTheirTextFromTheControl) {
  TestDialog& dlg = Open(DialogSkin());
  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_LISTBOX;
  dlg.SendMessage(WM_MEASUREITEM, 1, reinterpret_cast<LPARAM>(&measure));
  // The height comes from the frame's constant, because the structure was sent without one.
  EXPECT_EQ(measure.itemHeight, ZBDialogFrame::kItemHeight);

  struct Case {
    const char* name;
    DWORD style;
    UINT state;
    bool text;
  };
  // The style bit 0x0040 stands for a list that keeps strings. Without it the frame may not ask
  // for text, and the item must show only its background.
  const Case kCases[] = {
      {"strings kept, selected", 0x0040, ODS_SELECTED, true},
      {"strings kept, plain", 0x0040, 0, true},
      {"caller data is not text", 0, ODS_SELECTED, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeList list;
    // The list is a child of the dialog with the number 77, the same number that WM_DRAWITEM
    // passes below.
    ASSERT_TRUE(list.Create(nullptr, "", WS_CHILD | c.style, CRect(0, 0, 100, 40), &dlg, 77));
    // A new canvas for each row, so ink from the row before cannot be counted again.
    MemoryCanvas canvas(100, 20, kCanvas);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_LISTBOX;
    item.itemID = 3;
    item.itemState = c.state;
    item.hwndItem = list.m_hWnd;
    item.hDC = canvas.Dc();
    item.rcItem = RECT{0, 0, 100, 20};
    item.itemData = 0x10;  // not a pointer to anything
    dlg.SendMessage(WM_DRAWITEM, 77, reinterpret_cast<LPARAM>(&item));
    const COLORREF fill = GetSysColor(c.state & ODS_SELECTED ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    // x 2 is left of the range scanned for text, so this pixel shows the pure background.
    EXPECT_EQ(canvas.At(2, 10), fill);
    // Counts the pixels that differ from the background. The exact shapes depend on the font, so
    // the test asks only whether there is any ink at all.
    int inked = 0;
    for (int x = 5; x < 60; ++x) {
      for (int y = 0; y < 20; ++y) inked += canvas.At(x, y) != fill;
    }
    EXPECT_EQ(inked > 0, c.text);
    // Destroyed inside the loop, so that the next row can create its own list with the number 77.
    list.DestroyWindow();
  }
}

TEST_F(DialogFrameTest, WithoutItsSkinItIsAPlainDialog) {
  m_loader = LoadTestSkin(DialogSkin());
  // The skin document is valid but has no entry of this name. The frame must notice that in the
  // constructor and still be usable.
  m_dialog = std::make_unique<TestDialog>(m_loader.get(), "missing", kTemplate);
  EXPECT_FALSE(m_dialog->IsLoaded());
  ASSERT_TRUE(m_dialog->Create(kTemplate));
  m_dialog->ShowWindow(SW_SHOW);
  ui::ProcessMessages();
  // No skin means no caption of its own, so the window keeps the template's 300 pixels.
  EXPECT_EQ(WindowSize(), CSize(kWidth, kHeight));
  // With the skin loaded this same point is the System anchor and gives HTSYSMENU.
  const POINT p = At(10, 10);
  EXPECT_EQ(m_dialog->SendMessage(WM_NCHITTEST, 0, MakePointLParam(p)), HTCLIENT);
  // The tool tip window is not created without a skin, so callers have to expect a null handle
  // here.
  EXPECT_EQ(m_dialog->ToolTipCtrl().GetSafeHwnd(), nullptr);
}

TEST_F(DialogFrameTest, PictureOfADialogWithCaptionAnchors) {
  auto loader = std::make_unique<ZBSkinLoader>();
  ASSERT_TRUE(loader->LoadFromResource(AfxGetInstanceHandle(), 129));
  // The member must hold the loader before the dialog is built, because the dialog gets its
  // pointer from there.
  m_loader = std::move(loader);
  m_dialog = std::make_unique<TestDialog>(m_loader.get(), "main", kTemplate);
  ASSERT_TRUE(m_dialog->IsLoaded());
  ASSERT_TRUE(m_dialog->Create(kTemplate));
  m_dialog->SetWindowText(m_loader->GetString("str_title"));
  // The client area is read after Create, when the frame has its final size, so the buttons can be
  // placed from its lower right corner.
  CRect client;
  m_dialog->GetClientRect(&client);
  // These locals are destroyed when the test body ends, before TearDown destroys their parent
  // dialog.
  ZBButton ok, cancel;
  ok.LoadSkin(m_loader.get(), "button_ok");
  cancel.LoadSkin(m_loader.get(), "button_cancel");
  // Each button is 86x28. Starting 44 above the bottom leaves 16 pixels below, the same as at the
  // right of Cancel, and the gap between the two is 8.
  const int top = client.bottom - 44;
  ok.Create("确定", WS_VISIBLE | WS_TABSTOP, CRect(client.right - 196, top, client.right - 110, top + 28), m_dialog.get(),
            IDOK);
  cancel.Create("取消", WS_VISIBLE | WS_TABSTOP, CRect(client.right - 102, top, client.right - 16, top + 28),
                m_dialog.get(), IDCANCEL);
  m_dialog->ShowWindow(SW_SHOW);
  ui::MouseMove(At(kWidth - 115, 20));  // over Minimize: its hover look
  ui::ProcessMessages();
  // As with the button picture, only the saving is checked and the look is left to the eye.
  EXPECT_TRUE(ui::SaveWindow(m_dialog->m_hWnd, TestOutputDir("skin") / "dialog_caption.png"));
}

}  // namespace
