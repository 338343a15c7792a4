// Popup menus on screen: choosing with the mouse and the keyboard, what the owner is told and
// in which order, submenus, owner-drawn items, dismissing, and where the menu appears.
#include <algorithm>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Button;
using platform::ui::testing::ChooseMenuItem;
using platform::ui::testing::ChooseMenuItemAt;
using platform::ui::testing::Click;
using platform::ui::testing::KeyDown;
using platform::ui::testing::MouseMove;
using platform::ui::testing::OpenMenu;
using platform::ui::testing::OpenMenuPixel;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::SaveOpenMenu;
using platform::ui::testing::WhenMenuOpens;

POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The owner: records the messages and what the menu handlers get.
class MenuOwner : public RecordingWnd {
 public:
  struct InitPopup {
    HMENU menu;
    UINT index;
    BOOL system;
  };
  std::vector<InitPopup> initPopups;
  std::function<void(HMENU)> onInitPopup;  // may change the menu before it shows

  std::vector<MSG> All(UINT message) const {
    std::vector<MSG> out;
    std::copy_if(details.begin(), details.end(), std::back_inserter(out),
                 [&](const MSG& m) { return m.message == message; });
    return out;
  }

 protected:
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL system) override {
    initPopups.push_back({popup ? popup->m_hMenu : nullptr, index, system});
    if (onInitPopup) onInitPopup(popup->m_hMenu);
  }
};

// 0 "One" (101)   1 "Two" (102)   2 separator   3 "Three" (103, grayed)
HMENU MakeMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 101, "One");
  AppendMenu(menu, MF_STRING, 102, "Two");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING | MF_GRAYED, 103, "Three");
  return menu;
}

class MenuTrackTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePopup(owner, 100, 100, 300, 200)); }
  void TearDown() override {
    WhenMenuOpens(nullptr);
    EXPECT_EQ(OpenMenu(), nullptr) << "a menu stayed open";
    if (IsMenu(menu)) DestroyMenu(menu);
    owner.DestroyWindow();
    UiTest::TearDown();
  }

  MenuOwner owner;
  HMENU menu = MakeMenu();
};

TEST_F(MenuTrackTest, AClickChoosesAndTheOwnerHearsEachStepInOrder) {
  WhenMenuOpens([&](HMENU open) {
    EXPECT_EQ(open, menu);
    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(owner, menu, 1, &item));
    MouseMove(Center(item));
    Click(Center(item));
  });
  owner.Clear();
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 102);
  EXPECT_EQ(owner.Only({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP}),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP}));
  const auto selects = owner.All(WM_MENUSELECT);
  ASSERT_GE(selects.size(), 2u);
  const bool sawTwo = std::any_of(selects.begin(), selects.end(), [&](const MSG& m) {
    return LOWORD(m.wParam) == 102 && (HIWORD(m.wParam) & MF_HILITE) && reinterpret_cast<HMENU>(m.lParam) == menu;
  });
  EXPECT_TRUE(sawTwo) << "the highlighted item was announced";
  EXPECT_EQ(selects.back().wParam, MAKEWPARAM(0, 0xFFFF)) << "the closing announcement";
  EXPECT_EQ(selects.back().lParam, 0);
  ASSERT_EQ(owner.initPopups.size(), 1u);
  EXPECT_EQ(owner.initPopups[0].menu, menu);
  EXPECT_FALSE(owner.initPopups[0].system);
  ProcessMessages();
  EXPECT_FALSE(owner.Saw(WM_COMMAND)) << "TPM_RETURNCMD hands the command back instead";
}

TEST_F(MenuTrackTest, WithoutReturnCmdTheCommandIsPostedToTheOwner) {
  WhenMenuOpens([&](HMENU) { EXPECT_TRUE(ChooseMenuItem(101)); });
  owner.Clear();
  EXPECT_EQ(TrackPopupMenu(menu, 0, 150, 150, 0, owner, nullptr), TRUE);
  EXPECT_FALSE(owner.Saw(WM_COMMAND)) << "posted, not sent";
  ProcessMessages();
  const auto commands = owner.All(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MAKEWPARAM(101, 0));
  EXPECT_EQ(commands[0].lParam, 0);
}

TEST_F(MenuTrackTest, DismissingChoosesNothing) {
  struct Case {
    const char* name;
    std::function<void()> dismiss;
  };
  const Case kCases[] = {
      {"a click outside", [] { Click(POINT{20, 20}); }},
      {"Escape", [] { KeyDown(VK_ESCAPE); }},
      {"EndMenu", [] { EXPECT_TRUE(EndMenu()); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WhenMenuOpens([&](HMENU) { c.dismiss(); });
    owner.Clear();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
    WhenMenuOpens([&](HMENU) { c.dismiss(); });
    EXPECT_EQ(TrackPopupMenu(menu, 0, 150, 150, 0, owner, nullptr), TRUE) << "dismissing is no failure";
    ProcessMessages();
    EXPECT_FALSE(owner.Saw(WM_COMMAND));
    EXPECT_TRUE(owner.Saw(WM_EXITMENULOOP));
  }
  EXPECT_FALSE(EndMenu()) << "nothing open";
}

TEST_F(MenuTrackTest, GrayedItemsAndTheRightButtonChooseOnlyWhereAllowed) {
  struct Case {
    const char* name;
    UINT position;
    Button button;
    UINT flags;
    UINT chosen;  // 0: the menu stays open
  };
  const Case kCases[] = {
      {"left click", 0, Button::Left, 0, 101},
      {"left click on a grayed item", 3, Button::Left, 0, 0},
      {"right click without TPM_RIGHTBUTTON", 1, Button::Right, 0, 0},
      {"right click with TPM_RIGHTBUTTON", 1, Button::Right, TPM_RIGHTBUTTON, 102},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    bool stayedOpen = false;
    WhenMenuOpens([&](HMENU) {
      RECT item{};
      ASSERT_TRUE(GetMenuItemRect(owner, menu, c.position, &item));
      Click(Center(item), c.button);
      stayedOpen = OpenMenu() == menu;
      if (stayedOpen) EndMenu();
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | c.flags, 150, 150, 0, owner, nullptr), static_cast<BOOL>(c.chosen));
    EXPECT_EQ(stayedOpen, c.chosen == 0);
  }
}

TEST_F(MenuTrackTest, SubmenusOpenWithTheirOwnAnnouncements) {
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 201, "MP4");
  AppendMenu(sub, MF_STRING, 202, "FLV");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Export");  // position 4
  AppendMenu(menu, MF_STRING | MF_CHECKED | MF_DEFAULT, 106, "&Save\tCtrl+S");
  WhenMenuOpens([&](HMENU top) {
    EXPECT_EQ(top, menu);
    SaveOpenMenu(Png("menu_items"));
    WhenMenuOpens([&](HMENU open) {
      EXPECT_EQ(open, sub);
      EXPECT_EQ(OpenMenu(), sub);
      EXPECT_TRUE(ChooseMenuItem(202));
    });
    EXPECT_TRUE(ChooseMenuItemAt(4));  // Return on a submenu item opens it
  });
  owner.Clear();
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 202);
  ASSERT_EQ(owner.initPopups.size(), 2u);
  EXPECT_EQ(owner.initPopups[1].menu, sub);
  EXPECT_EQ(owner.initPopups[1].index, 4u) << "the position of the item that opened it";
  EXPECT_EQ(owner.Count(WM_UNINITMENUPOPUP), 2u);
  const auto selects = owner.All(WM_MENUSELECT);
  const bool sawExport = std::any_of(selects.begin(), selects.end(), [&](const MSG& m) {
    return LOWORD(m.wParam) == 4 && (HIWORD(m.wParam) & (MF_POPUP | MF_HILITE)) == (MF_POPUP | MF_HILITE) &&
           reinterpret_cast<HMENU>(m.lParam) == menu;
  });
  EXPECT_TRUE(sawExport) << "a submenu item is announced by its position";
}

TEST_F(MenuTrackTest, TheOwnerMayChangeTheMenuAsItOpens) {
  owner.onInitPopup = [&](HMENU open) {
    EnableMenuItem(open, 101, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(open, 103, MF_BYCOMMAND | MF_ENABLED);
    AppendMenu(open, MF_STRING, 104, "Added");
  };
  WhenMenuOpens([&](HMENU) {
    EXPECT_TRUE(ChooseMenuItem(101));
    EXPECT_EQ(OpenMenu(), menu) << "101 was grayed on the way";
    EXPECT_TRUE(ChooseMenuItem(104));
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 104);
  WhenMenuOpens([&](HMENU) { EXPECT_TRUE(ChooseMenuItem(103)); });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 103);
}

TEST_F(MenuTrackTest, NoNotifyKeepsTheOwnerOutOfItButOwnerDrawingGoesOn) {
  AppendMenu(menu, MF_OWNERDRAW, 105, nullptr);
  WhenMenuOpens([&](HMENU) { EXPECT_TRUE(ChooseMenuItem(102)); });
  owner.Clear();
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, 0, owner, nullptr), 102);
  EXPECT_TRUE(owner.Only({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_UNINITMENUPOPUP,
                          WM_EXITMENULOOP})
                  .empty());
  EXPECT_TRUE(owner.Saw(WM_MEASUREITEM));
}

TEST_F(MenuTrackTest, OneMenuAtATimeUnlessRecursionIsAsked) {
  BOOL nested = -1;
  WhenMenuOpens([&](HMENU) {
    HMENU other = MakeMenu();
    nested = TrackPopupMenu(other, TPM_RETURNCMD, 160, 160, 0, owner, nullptr);
    DestroyMenu(other);
    EndMenu();
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  EXPECT_EQ(nested, FALSE);
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, nullptr, nullptr)) << "no owner";
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x1234), TPM_RETURNCMD, 150, 150, 0, owner, nullptr));
}

TEST_F(MenuTrackTest, AnOwnerThatGoesClosesItsMenu) {
  WhenMenuOpens([&](HMENU) { owner.DestroyWindow(); });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  EXPECT_FALSE(IsWindow(owner));
}

TEST_F(MenuTrackTest, AlignmentFlagsPlaceTheMenuAroundThePoint) {
  struct Case {
    const char* name;
    UINT flags;
    bool leftOfPoint;  // the items lie left of x
    bool abovePoint;   // the last item ends above y
  };
  const Case kCases[] = {
      {"left and top", TPM_LEFTALIGN | TPM_TOPALIGN, false, false},
      {"right", TPM_RIGHTALIGN, true, false},
      {"bottom", TPM_BOTTOMALIGN, false, true},
      {"right and bottom", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, true, true},
  };
  const POINT at{400, 400};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RECT first{}, last{};
    WhenMenuOpens([&](HMENU) {
      GetMenuItemRect(owner, menu, 0, &first);
      GetMenuItemRect(owner, menu, 3, &last);
      EndMenu();
    });
    TrackPopupMenu(menu, TPM_RETURNCMD | c.flags, at.x, at.y, 0, owner, nullptr);
    EXPECT_EQ(first.right <= at.x, c.leftOfPoint);
    EXPECT_EQ(first.left >= at.x, !c.leftOfPoint);
    EXPECT_EQ(last.bottom <= at.y, c.abovePoint);
    EXPECT_EQ(first.top >= at.y, !c.abovePoint);
  }
}

// An owner-drawn menu object: items 24 pixels high, filled by state.
class DrawnMenu : public CMenu {
 public:
  static constexpr COLORREF kNormal = RGB(0, 160, 0);
  static constexpr COLORREF kSelected = RGB(220, 0, 0);
  static constexpr COLORREF kGrayed = RGB(128, 128, 128);
  static constexpr COLORREF kGrayedSelected = RGB(90, 0, 90);
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::string font;  // the face selected into the item's DC

  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    measured.push_back(*item);
    item->itemWidth = 100;
    item->itemHeight = 24;
  }
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    drawn.push_back(*item);
    LOGFONT lf;
    CDC::FromHandle(item->hDC)->GetCurrentFont()->GetLogFont(&lf);
    font = lf.lfFaceName;
    const bool selected = item->itemState & ODS_SELECTED;
    const bool grayed = item->itemState & ODS_GRAYED;
    const COLORREF fill = grayed ? (selected ? kGrayedSelected : kGrayed) : (selected ? kSelected : kNormal);
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, fill);
  }
};

TEST_F(MenuTrackTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheirMenuObject) {
  DrawnMenu drawn;
  ASSERT_TRUE(drawn.CreatePopupMenu());
  drawn.AppendMenu(MF_OWNERDRAW, 301, reinterpret_cast<const char*>(std::uintptr_t{1}));
  drawn.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 302, reinterpret_cast<const char*>(std::uintptr_t{2}));
  drawn.AppendMenu(MF_STRING, 303, "Plain");
  COLORREF normal = 0, selected = 0, grayed = 0, grayedSelected = 0;
  RECT first{}, second{};
  WhenMenuOpens([&](HMENU) {
    ASSERT_TRUE(GetMenuItemRect(owner, drawn, 0, &first));
    ASSERT_TRUE(GetMenuItemRect(owner, drawn, 1, &second));
    normal = OpenMenuPixel(Center(first));
    grayed = OpenMenuPixel(Center(second));
    MouseMove(Center(first));
    selected = OpenMenuPixel(Center(first));
    SaveOpenMenu(Png("menu_owner_drawn"));
    MouseMove(Center(second));
    grayedSelected = OpenMenuPixel(Center(second));
    Click(Center(first));
  });
  EXPECT_EQ(drawn.TrackPopupMenu(TPM_RETURNCMD, 150, 150, &owner), 301);

  EXPECT_EQ(first.bottom - first.top, 24);
  EXPECT_GE(first.right - first.left, 100);
  EXPECT_EQ(normal, DrawnMenu::kNormal);
  EXPECT_EQ(selected, DrawnMenu::kSelected);
  EXPECT_EQ(grayed, DrawnMenu::kGrayed);
  EXPECT_EQ(grayedSelected, DrawnMenu::kGrayedSelected) << "a grayed item highlights too";

  ASSERT_EQ(drawn.measured.size(), 2u);
  EXPECT_EQ(drawn.measured[0].CtlType, ODT_MENU);
  EXPECT_EQ(drawn.measured[0].itemID, 301u);
  EXPECT_EQ(drawn.measured[1].itemData, 2u);
  NONCLIENTMETRICS metrics;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_EQ(drawn.font, metrics.lfMenuFont.lfFaceName) << "items draw in the menu font";
  metrics.cbSize = 8;
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  ASSERT_FALSE(drawn.drawn.empty());
  for (const DRAWITEMSTRUCT& d : drawn.drawn) {
    EXPECT_EQ(d.CtlType, ODT_MENU);
    EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), drawn.m_hMenu);
    EXPECT_EQ(d.itemData, d.itemID - 300u);
  }
}

}  // namespace
}  // namespace uitest
