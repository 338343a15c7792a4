// The skinned tool bar: which item a click reaches, toggles and radio groups, the hot item,
// tool tips and the title, item texts and places, its looks, and the messages it hands up.
#include "skin/controls/ZBToolBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/window/ScrollInfo.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/TestSkin.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

constexpr int kBarId = 10210;

std::string Item(const char* name, const char* rect, const std::string& extra = {}) {
  return std::string("<Anchor Name=\"") + name + "\" Rect=\"" + rect + "\" Normal=\"" + kSpriteNormal +
         "\" Hover=\"" + kSpriteHover + "\" Down=\"" + kSpriteDown + "\" Disable=\"" + kSpriteDisable + "\" " + extra +
         "/>";
}

// Items 7 (Pause) and 8 (Resume) share one place; 13 counts from the right edge.
std::string BarSkin() {
  return "<WindowSkin><Skin Name=\"bar\" Class=\"ZBToolBar\"><Image Name=\"[sheet]\"/>"
         "<BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>"
         "<Title><Align Value=\"Left\"/><Font Name=\"[f12]\"/><Color Value=\"255,255,255\"/></Title>"
         "<Layout Size=\"300,30\"/>"
         "<Anchors Align=\"Center\">" +
         Item("Pause", "120,5,20,20") + Item("Resume", "120,5,20,20") +
         Item("Pen", "150,5,20,20", "Style=\"Pushdown\"") + Item("Tab1", "180,5,20,20", "Style=\"TabButton\" Tip=\"One\"") +
         Item("Tab2", "210,5,20,20", "Style=\"TabButton\" Tip=\"Two\"") + Item("Label", "240,5,20,20", "Style=\"Label\"") +
         Item("Right", "-30,5,20,20", "Tip=\"Right\" Cursor=\"Hand\"") +
         "</Anchors></Skin>"
         "<Skin Name=\"grow\" Class=\"ZBToolBar\"><Image Name=\"[sheet]\"/><Layout Size=\"300,30\"/><Anchors>" +
         Item("Moving", "100,5,20,20", "LayoutMode=\"OffsetX\" LayoutValue=\"100\"") +
         "</Anchors></Skin></WindowSkin>";
}

// The bar's parent: records click codes with the item's pushed state at that moment, the hot
// items reported, and what the bar hands up.
class Owner : public CWnd {
 public:
  Owner() { CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(50, 50, 450, 250), nullptr, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == TTN_GETDISPINFO) return 77;
      if (header->code == 500) return 55;
      EXPECT_EQ(wParam, static_cast<WPARAM>(expectedId));
      EXPECT_EQ(header->idFrom, static_cast<UINT_PTR>(expectedId));
      clicks.push_back(static_cast<int>(header->code));
      const _ZB_ANCHOR* anchor = bar ? bar->GetAnchor(static_cast<int>(header->code)) : nullptr;
      pushedWhenNotified.push_back(anchor && (anchor->state & _ZB_ANCHOR::kPushed));
      if (barWindow && lookAt.x >= 0) shownWhenNotified.push_back(ui::SurfacePixel(barWindow, lookAt.x, lookAt.y));
      return 0;
    }
    if (message == WM_TOOLBAR_HOTITEM) {
      EXPECT_EQ(lParam, kBarId);
      hot.push_back(static_cast<int>(wParam));
    }
    if (message == WM_SKIN_INVALIDATE) ++repaints;
    if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_KEYDOWN) handedUp.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  ZBToolBarSkin* bar = nullptr;
  std::vector<int> clicks;
  std::vector<bool> pushedWhenNotified;
  HWND barWindow = nullptr;
  POINT lookAt{-1, -1};  // a pixel of the bar's window to read when a click is heard
  std::vector<COLORREF> shownWhenNotified;
  std::vector<int> hot;
  std::vector<UINT> handedUp;
  int repaints = 0;
  int expectedId = kBarId;
};

class ToolBar : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override { m_loader = LoadTestSkin(BarSkin()); }
  void TearDown() override {
    m_bar.reset();
    m_owner.reset();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  template <typename Bar = ZBToolBar>
  Bar& Make(const char* skinName = "bar", const char* title = "Title") {
    m_owner = std::make_unique<Owner>();
    auto bar = std::make_unique<Bar>();
    EXPECT_TRUE(bar->LoadSkin(m_loader.get(), skinName));
    EXPECT_TRUE(bar->Create(nullptr, title, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 30), m_owner.get(), kBarId));
    Bar& ref = *bar;
    m_owner->bar = bar.get();
    m_owner->barWindow = bar->m_hWnd;
    m_bar = std::move(bar);
    ui::ProcessMessages();
    return ref;
  }
  POINT At(int x, int y) { return ui::ScreenPoint(m_bar->m_hWnd, x, y); }
  // Clicks land a few pixels apart in turn, so that two in a row are not a double click.
  void Click(int x, int y) {
    m_jitter = -m_jitter;
    ui::Click(At(x + m_jitter, y));
    ui::ProcessMessages();
  }

  std::unique_ptr<ZBSkinLoader> m_loader;
  std::unique_ptr<Owner> m_owner;
  std::unique_ptr<ZBToolBar> m_bar;
  int m_jitter = 6;
};

TEST_F(ToolBar, AClickReachesTheItemUnderTheMouse) {
  struct Case {
    const char* name;
    std::function<void(ZBToolBar&)> prepare;
    POINT down, up;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {"overlapping items: the higher id wins", nullptr, {130, 15}, {130, 15}, {8}},
      {"the hidden one lets the other through", [](ZBToolBar& b) { b.ShowItem(8, FALSE); }, {130, 15}, {130, 15}, {7}},
      {"a disabled item takes no click", [](ZBToolBar& b) { b.SetItemState(9, nullptr, 0, _ZB_ANCHOR::kEnabled); },
       {160, 15}, {160, 15}, {}},
      {"a label takes no click", nullptr, {250, 15}, {250, 15}, {}},
      {"counted from the right edge", nullptr, {280, 15}, {280, 15}, {13}},
      {"pressed on one, released on another", nullptr, {160, 15}, {190, 15}, {}},
      {"pressed on one, released outside the bar", nullptr, {160, 15}, {160, 60}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZBToolBar& bar = Make();
    if (c.prepare) c.prepare(bar);
    ui::MouseDown(At(c.down.x, c.down.y));
    ui::MouseUp(At(c.up.x, c.up.y));
    ui::ProcessMessages();
    EXPECT_EQ(m_owner->clicks, c.want);
    EXPECT_EQ(bar.GetPressedId(), 0);
  }
}

TEST_F(ToolBar, TogglesChangeAfterTheOwnerHeardOfTheClick) {
  ZBToolBar& bar = Make();
  bar.AddRadioGroup(10, 11);
  auto pushed = [&](int id) { return (bar.GetAnchor(id)->state & _ZB_ANCHOR::kPushed) != 0; };

  Click(160, 15);  // Pushdown: pushed after the notification
  Click(160, 15);  // and released again by the next click
  EXPECT_EQ(m_owner->clicks, (std::vector<int>{9, 9}));
  EXPECT_EQ(m_owner->pushedWhenNotified, (std::vector<bool>{false, true}));
  EXPECT_FALSE(pushed(9));

  Click(190, 15);  // Tab1 pushed
  Click(220, 15);  // Tab2 pushed, Tab1 released by the group
  EXPECT_TRUE(pushed(11));
  EXPECT_FALSE(pushed(10));
  Click(220, 15);  // a pushed tab notifies again and stays pushed
  EXPECT_EQ(m_owner->clicks.back(), 11);
  EXPECT_TRUE(pushed(11));

  bar.SelectInGroup(9);  // not in a group: nothing changes
  EXPECT_TRUE(pushed(11));
  bar.SelectInGroup(10);
  EXPECT_TRUE(pushed(10));
  EXPECT_FALSE(pushed(11));
  bar.UncheckItem(10);
  EXPECT_FALSE(pushed(10));
  EXPECT_FALSE(bar.CheckItem(40));  // no such item
}

// The owner may open a window that takes a picture of the screen (the region overlay does):
// by then the clicked item is drawn released, hot under the pointer, not pressed.
TEST_F(ToolBar, TheOwnerHearsOfAClickWithTheItemDrawnReleased) {
  ZBToolBar& bar = Make("bar", "");
  bar.AddRadioGroup(10, 11);
  bar.SelectInGroup(10);
  m_owner->lookAt = POINT{160, 15};
  Click(160, 15);  // a Pushdown item: released when heard, pushed only afterwards
  m_owner->lookAt = POINT{220, 15};
  Click(220, 15);  // a tab of the group
  EXPECT_EQ(m_owner->clicks, (std::vector<int>{9, 11}));
  EXPECT_EQ(m_owner->shownWhenNotified, (std::vector<COLORREF>{kYellow, kYellow}));
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 190, 15), kGreen) << "the group's earlier choice let go";
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 220, 15), kBlue);
}

TEST_F(ToolBar, TheTipBarReportsTheHotItem) {
  ZBToolBar& bar = Make<ZBToolBar4Tip>();
  ui::MouseMove(At(160, 15));
  ui::MouseMove(At(162, 16));  // the same item: no second report
  ui::ProcessMessages();
  EXPECT_EQ(m_owner->hot, (std::vector<int>{9}));
  EXPECT_EQ(bar.GetCurrentCursor(), nullptr);
  ui::MouseMove(At(280, 15));
  ui::ProcessMessages();
  EXPECT_NE(bar.GetCurrentCursor(), nullptr);  // the item's own cursor
  ui::MouseAway();
  ui::ProcessMessages();
  EXPECT_EQ(m_owner->hot, (std::vector<int>{9, 13, 0}));
  EXPECT_EQ(bar.GetHotId(), 0);

  // A release over an empty spot clears the hot item without a report.
  m_owner->hot.clear();
  ui::MouseMove(At(160, 15));
  ui::MouseDown(At(160, 15));
  ui::MouseUp(At(60, 15));
  ui::ProcessMessages();
  EXPECT_EQ(bar.GetHotId(), 0);
  EXPECT_EQ(m_owner->hot, (std::vector<int>{9, 9}));  // hovered, then pressed
  EXPECT_TRUE(m_owner->clicks.empty());
}

TEST_F(ToolBar, HiddenItemsLoseTheirTipsAndLeaveRoomToTheTitle) {
  ZBToolBar& bar = Make();
  ASSERT_NE(bar.GetToolTip(), nullptr);
  EXPECT_EQ(bar.GetToolTip()->GetToolCount(), 3);  // One, Two, Right
  EXPECT_EQ(CRect(bar.GetTitleRect()), CRect(10, 0, 110, 30));
  bar.ShowItem(7, FALSE);
  bar.ShowItem(8, FALSE);
  EXPECT_EQ(CRect(bar.GetTitleRect()), CRect(10, 0, 140, 30));
  bar.ShowItem(10, FALSE);
  EXPECT_EQ(bar.GetToolTip()->GetToolCount(), 2);
  std::string text;
  bar.GetToolTip()->GetText(text, &bar, 1);
  EXPECT_EQ(text, "Two");
}

TEST_F(ToolBar, ItemTextsAndPlaces) {
  ZBToolBar& bar = Make();
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  const std::string ascii100(100, 'a');
  const std::string wide = std::string(78, 'b') + "\xF0\xA0\x80\x80";  // a character of two UTF-16 units at 79
  const std::vector<Case> cases = {
      {"100 characters keep 79", ascii100, std::string(79, 'a')},
      {"never inside a character", wide, std::string(78, 'b')},
      {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar.SetItemText(9, c.text.c_str());
    EXPECT_EQ(bar.GetAnchor(9)->text, c.want);
  }
  bar.SetItemText(9, nullptr);
  EXPECT_TRUE(bar.GetAnchor(9)->text.empty());

  RECT r;
  bar.GetItemRect(13, &r);
  EXPECT_EQ(CRect(r), CRect(270, 5, 290, 25));
  bar.GetItemRect(40, &r);
  EXPECT_TRUE(CRect(r).IsRectEmpty());

  // A new place shows only when the bar is painted next.
  ui::ProcessMessages();
  const COLORREF back = ui::SurfacePixel(bar.m_hWnd, 60, 15);
  bar.SetItemRect(9, CRect(50, 5, 70, 25));
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 60, 15), back);
  bar.Invalidate();
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 60, 15), kGreen);
  Click(60, 15);
  EXPECT_EQ(m_owner->clicks, (std::vector<int>{9}));
}

TEST_F(ToolBar, ItemsShowTheirState) {
  ZBToolBar& bar = Make("bar", "");
  auto face = [&] { return ui::SurfacePixel(bar.m_hWnd, 160, 15); };
  EXPECT_EQ(face(), kGreen);
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 5, 5), RGB(10, 20, 30));
  ui::MouseMove(At(160, 15));
  ui::ProcessMessages();
  EXPECT_EQ(face(), kYellow);
  bar.CheckItem(9);
  ui::ProcessMessages();
  EXPECT_EQ(face(), kBlue);
  bar.SetItemState(9, nullptr, 0, _ZB_ANCHOR::kEnabled);
  ui::ProcessMessages();
  EXPECT_EQ(face(), kGrey);
  bar.SetItemImages(10, CRect(48, 16, 64, 32), CRect(16, 16, 32, 32));
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 190, 15), kGrey);
}

TEST_F(ToolBar, LaidOutItemsFollowTheBarSize) {
  ZBToolBar& bar = Make("grow");
  bar.MoveWindow(0, 0, 400, 30);
  ui::ProcessMessages();
  EXPECT_EQ(CRect(bar.GetAnchor(7)->rect), CRect(200, 5, 220, 25));
  Click(210, 15);
  EXPECT_EQ(m_owner->clicks, (std::vector<int>{7}));
}

TEST_F(ToolBar, HandsItsChildrensMessagesUp) {
  ZBToolBar& bar = Make();
  CButton child;
  ASSERT_TRUE(child.Create("x", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 10, 10), &bar, 5));
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd));
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(5, 0xFFFF), reinterpret_cast<LPARAM>(child.m_hWnd));  // reflected: kept
  bar.SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
  bar.SendMessage(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(m_owner->handedUp, (std::vector<UINT>{WM_COMMAND, WM_HSCROLL, WM_KEYDOWN}));

  NMHDR other{child.m_hWnd, 5, 500};
  EXPECT_EQ(bar.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&other)), 55);
  // A tip text the owner leaves empty goes to the bar's own processing, not the owner's answer.
  NMTTDISPINFO tip;
  tip.hdr = NMHDR{child.m_hWnd, 5, TTN_GETDISPINFO};
  EXPECT_NE(bar.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&tip)), 77);
  tip.lpszText = const_cast<char*>("text");
  EXPECT_EQ(bar.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&tip)), 77);
}

TEST_F(ToolBar, APopUpBarNotifiesItsOwner) {
  m_owner = std::make_unique<Owner>();
  m_bar = std::make_unique<ZBToolBar>();
  m_owner->bar = m_bar.get();
  m_owner->expectedId = 0;  // a pop-up window has no control id
  ASSERT_TRUE(m_bar->LoadSkin(m_loader.get(), "bar"));
  ASSERT_TRUE(m_bar->CreateEx(0, "#32770", nullptr, WS_POPUP | WS_VISIBLE, CRect(60, 300, 360, 330), m_owner.get(), kBarId));
  EXPECT_EQ(m_bar->GetClassName(), "ZBToolBar");
  ui::ProcessMessages();
  Click(280, 15);
  EXPECT_EQ(m_owner->clicks, (std::vector<int>{13}));
}

TEST_F(ToolBar, AWindowlessSkinAsksItsHostToRepaint) {
  ZBToolBarSkin skin;
  MSG msg;
  msg.message = WM_LBUTTONDOWN;
  msg.lParam = MakePointLParam(POINT{130, 15});
  EXPECT_FALSE(skin.HandleMessage(&msg));  // without a skin the mouse is ignored
  ASSERT_TRUE(skin.LoadSkin(m_loader.get(), "bar"));
  m_owner = std::make_unique<Owner>();
  const CRect rect(0, 0, 300, 30);
  ASSERT_TRUE(skin.AttachHost("", &rect, m_owner->m_hWnd, kBarId));
  EXPECT_TRUE(skin.HandleMessage(&msg));
  ui::ProcessMessages();
  EXPECT_GE(m_owner->repaints, 1);  // the pressed look
  msg.message = WM_LBUTTONUP;
  EXPECT_TRUE(skin.HandleMessage(&msg));
  EXPECT_EQ(m_owner->clicks, (std::vector<int>{8}));  // the host has no parent: it hears the click itself
  EXPECT_FALSE(skin.LoadSkin(m_loader.get(), "missing"));
  EXPECT_FALSE(skin.IsLoaded());
}

}  // namespace
