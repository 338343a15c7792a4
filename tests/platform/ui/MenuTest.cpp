// Menus as data: building them with flags and item descriptions, finding items by position
// or by command (through the submenus), changing and reading them, and who destroys what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/menu/Menu.h"

namespace {

// A popup menu with one of each kind of item and a submenu:
//   0 "&Open\tCtrl+O" (10)   1 separator   2 "Export" -> { 0 "As MP4" (20), 1 "As FLV" (21, grayed) }
//   3 owner-drawn (30, data 0xBEEF)   4 "Exit" (40, checked)
struct Fixture {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  Fixture() {
    AppendMenu(sub, MF_STRING, 20, "As MP4");
    AppendMenu(sub, MF_STRING | MF_GRAYED, 21, "As FLV");
    AppendMenu(menu, MF_STRING, 10, "&Open\tCtrl+O");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Export");
    AppendMenu(menu, MF_OWNERDRAW, 30, reinterpret_cast<const char*>(std::uintptr_t{0xBEEF}));
    AppendMenu(menu, MF_STRING | MF_CHECKED, 40, "Exit");
  }
  ~Fixture() { DestroyMenu(menu); }
};

TEST(Menu, ReadsBackWhatWasAppended) {
  Fixture f;
  EXPECT_EQ(GetMenuItemCount(f.menu), 5);
  EXPECT_EQ(GetMenuItemID(f.menu, 0), 10u);
  EXPECT_EQ(GetMenuItemID(f.menu, 1), 0u) << "a separator has id 0";
  EXPECT_EQ(GetMenuItemID(f.menu, 2), 0xFFFFFFFFu) << "a submenu item has none";
  EXPECT_EQ(GetMenuItemID(f.menu, 9), 0xFFFFFFFFu);
  EXPECT_EQ(GetSubMenu(f.menu, 2), f.sub);
  EXPECT_EQ(GetSubMenu(f.menu, 0), nullptr);

  EXPECT_EQ(GetMenuState(f.menu, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(f.menu, 2, MF_BYPOSITION), (2u << 8) | MF_POPUP) << "flags and the submenu's count";
  EXPECT_EQ(GetMenuState(f.menu, 30, MF_BYCOMMAND), MF_OWNERDRAW);
  EXPECT_EQ(GetMenuState(f.menu, 40, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(f.menu, 99, MF_BYCOMMAND), 0xFFFFFFFFu);

  MENUITEMINFO info;
  info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfo(f.menu, 3, TRUE, &info));
  EXPECT_EQ(info.dwItemData, 0xBEEFu) << "an owner-drawn item keeps its data, not a text";
  EXPECT_EQ(info.fType, MFT_OWNERDRAW);
  EXPECT_EQ(info.wID, 30u);
  info.fMask = MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfo(f.menu, 2, TRUE, &info));
  EXPECT_EQ(info.hSubMenu, f.sub);
}

TEST(Menu, TextsComeBackWholeOrCutOnACharacter) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 1, "打开文件");  // 12 bytes
  char buffer[8];
  EXPECT_EQ(GetMenuString(menu, 1, nullptr, 0, MF_BYCOMMAND), 12) << "the length without a buffer";
  EXPECT_EQ(GetMenuString(menu, 1, buffer, sizeof buffer, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::string(buffer), "打开");
  CMenu* object = CMenu::FromHandle(menu);
  std::string text;
  EXPECT_EQ(object->GetMenuString(0, text, MF_BYPOSITION), 12);
  EXPECT_EQ(text, "打开文件");

  MENUITEMINFO info;
  info.fMask = MIIM_STRING;
  ASSERT_TRUE(GetMenuItemInfo(menu, 0, TRUE, &info));
  EXPECT_EQ(info.cch, 12u) << "without a buffer cch gives the length";
  info.dwTypeData = buffer;
  info.cch = 5;
  ASSERT_TRUE(GetMenuItemInfo(menu, 0, TRUE, &info));
  EXPECT_EQ(info.cch, 3u);
  EXPECT_EQ(std::string(buffer), "打");
  DestroyMenu(menu);
}

TEST(Menu, CommandsAreFoundInSubmenusAndAnswerTheirPreviousState) {
  struct Case {
    const char* name;
    UINT item;
    UINT flags;
    bool check;  // CheckMenuItem, else EnableMenuItem
    UINT previous;
    UINT stateAfter;  // GetMenuState of the same item
  };
  const Case kCases[] = {
      {"check a submenu's item", 20, MF_BYCOMMAND | MF_CHECKED, true, MF_UNCHECKED, MF_CHECKED},
      {"uncheck by position", 4, MF_BYPOSITION | MF_UNCHECKED, true, MF_CHECKED, 0},
      {"enable a grayed submenu item", 21, MF_BYCOMMAND | MF_ENABLED, false, MF_GRAYED, 0},
      {"gray an item", 10, MF_BYCOMMAND | MF_GRAYED, false, MF_ENABLED, MF_GRAYED},
      {"disable without graying", 10, MF_BYCOMMAND | MF_DISABLED, false, MF_ENABLED, MF_DISABLED},
      {"a missing command", 77, MF_BYCOMMAND | MF_CHECKED, true, 0xFFFFFFFF, 0xFFFFFFFF},
      {"a position beyond the end", 5, MF_BYPOSITION | MF_GRAYED, false, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const UINT previous = c.check ? CheckMenuItem(f.menu, c.item, c.flags)
                                  : static_cast<UINT>(EnableMenuItem(f.menu, c.item, c.flags));
    EXPECT_EQ(previous, c.previous);
    EXPECT_EQ(GetMenuState(f.menu, c.item, c.flags & MF_BYPOSITION), c.stateAfter);
  }
}

TEST(Menu, InsertsBeforeAnItemOrAtTheEnd) {
  struct Case {
    const char* name;
    UINT position;
    UINT flags;
    std::vector<UINT> idsAfter;  // the top menu's ids, submenus as -1
    std::vector<UINT> subIdsAfter;
  };
  const UINT none = 0xFFFFFFFF;
  const Case kCases[] = {
      {"by position", 1, MF_BYPOSITION, {10, 50, 0, none, 30, 40}, {20, 21}},
      {"by position -1 appends", none, MF_BYPOSITION, {10, 0, none, 30, 40, 50}, {20, 21}},
      {"beyond the end appends", 99, MF_BYPOSITION, {10, 0, none, 30, 40, 50}, {20, 21}},
      {"before a command", 40, MF_BYCOMMAND, {10, 0, none, 30, 50, 40}, {20, 21}},
      {"before a command in the submenu", 21, MF_BYCOMMAND, {10, 0, none, 30, 40}, {20, 50, 21}},
      {"by command -1 appends", none, MF_BYCOMMAND, {10, 0, none, 30, 40, 50}, {20, 21}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(InsertMenu(f.menu, c.position, c.flags | MF_STRING, 50, "New"));
    std::vector<UINT> ids, subIds;
    for (int i = 0; i < GetMenuItemCount(f.menu); ++i) ids.push_back(GetMenuItemID(f.menu, i));
    for (int i = 0; i < GetMenuItemCount(f.sub); ++i) subIds.push_back(GetMenuItemID(f.sub, i));
    EXPECT_EQ(ids, c.idsAfter);
    EXPECT_EQ(subIds, c.subIdsAfter);
  }
  Fixture f;
  EXPECT_FALSE(InsertMenu(f.menu, 77, MF_BYCOMMAND, 50, "New")) << "a missing command";
  EXPECT_FALSE(AppendMenu(f.menu, MF_BITMAP, 50, nullptr)) << "bitmap items";
  EXPECT_FALSE(AppendMenu(nullptr, MF_STRING, 50, "New"));
}

TEST(Menu, ItemDescriptionsChangeOnlyWhatTheirMaskNames) {
  Fixture f;
  MENUITEMINFO set;
  set.fMask = MIIM_STATE | MIIM_STRING;
  set.fState = MFS_GRAYED | MFS_DEFAULT;
  char text[] = "Open again";
  set.dwTypeData = text;
  ASSERT_TRUE(SetMenuItemInfo(f.menu, 10, FALSE, &set));

  char buffer[32];
  MENUITEMINFO get;
  get.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_FTYPE;
  get.dwTypeData = buffer;
  get.cch = sizeof buffer;
  ASSERT_TRUE(GetMenuItemInfo(f.menu, 0, TRUE, &get));
  EXPECT_EQ(get.fState, MFS_GRAYED | MFS_DEFAULT);
  EXPECT_EQ(get.wID, 10u) << "the id was not in the mask";
  EXPECT_EQ(std::string(buffer), "Open again");
  EXPECT_EQ(get.cch, 10u);
  EXPECT_EQ(get.fType, MFT_STRING);

  // A separator description inserted beyond the end lands at the end.
  MENUITEMINFO separator;
  separator.fMask = MIIM_FTYPE | MIIM_STATE;
  separator.fType = MFT_SEPARATOR;
  ASSERT_TRUE(InsertMenuItem(f.menu, 100, TRUE, &separator));
  EXPECT_EQ(GetMenuState(f.menu, 5, MF_BYPOSITION), MF_SEPARATOR);

  MENUITEMINFO wrongSize;
  wrongSize.cbSize = 8;
  wrongSize.fMask = MIIM_ID;
  EXPECT_FALSE(SetMenuItemInfo(f.menu, 0, TRUE, &wrongSize));
  EXPECT_FALSE(SetMenuItemInfo(f.menu, 9, TRUE, &set)) << "no item at that position";
}

TEST(Menu, ASubmenuMayNotHoldTheMenuItGoesInto) {
  Fixture f;
  HMENU inner = CreatePopupMenu();
  AppendMenu(f.sub, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Inner");
  EXPECT_FALSE(AppendMenu(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(f.menu), "Loop"));
  EXPECT_FALSE(AppendMenu(f.menu, MF_POPUP, reinterpret_cast<UINT_PTR>(f.menu), "Itself"));
  MENUITEMINFO info;
  info.fMask = MIIM_SUBMENU;
  info.hSubMenu = f.menu;
  EXPECT_FALSE(SetMenuItemInfo(inner, 0, TRUE, &info) || InsertMenuItem(inner, 0, TRUE, &info));
  EXPECT_FALSE(AppendMenu(f.menu, MF_POPUP, 0x12345, "Not a menu"));
}

TEST(Menu, RemovingKeepsTheSubmenuDeletingAndModifyingDestroyIt) {
  {
    Fixture f;
    ASSERT_TRUE(RemoveMenu(f.menu, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(f.sub));
    EXPECT_EQ(GetMenuItemCount(f.menu), 4);
    DestroyMenu(f.sub);
  }
  {
    Fixture f;
    ASSERT_TRUE(DeleteMenu(f.menu, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(f.sub));
  }
  {
    Fixture f;
    ASSERT_TRUE(ModifyMenu(f.menu, 2, MF_BYPOSITION | MF_STRING, 60, "Plain now"));
    EXPECT_FALSE(IsMenu(f.sub)) << "the submenu the item opened is destroyed";
    EXPECT_EQ(GetMenuItemID(f.menu, 2), 60u);
  }
  {
    Fixture f;
    ASSERT_TRUE(ModifyMenu(f.menu, 21, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 22, "As AVI"));
    EXPECT_EQ(GetMenuItemID(f.sub, 1), 22u) << "found in the submenu, changed there";
    EXPECT_EQ(GetMenuState(f.sub, 1, MF_BYPOSITION), MF_CHECKED);
  }
  Fixture f;
  EXPECT_TRUE(DestroyMenu(f.menu));
  EXPECT_FALSE(IsMenu(f.menu));
  EXPECT_FALSE(IsMenu(f.sub)) << "destroying a menu destroys its submenus";
  EXPECT_FALSE(DestroyMenu(f.menu));
  EXPECT_EQ(GetMenuItemCount(f.menu), -1);
  HMENU next = CreatePopupMenu();
  EXPECT_NE(next, f.menu) << "handles are not reused";
  DestroyMenu(next);
}

TEST(Menu, MenuObjectsOwnWhatTheyAttach) {
  HMENU handle = nullptr;
  {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    handle = menu;
    EXPECT_EQ(CMenu::FromHandle(handle), &menu);
    EXPECT_EQ(CMenu::FromHandlePermanent(handle), &menu);
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 1, "One"));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    CMenu other;
    EXPECT_FALSE(other.Attach(handle)) << "one object per handle";
  }
  EXPECT_FALSE(IsMenu(handle)) << "the object destroyed its menu";

  HMENU loose = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(loose, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
  CMenu* temporary = CMenu::FromHandle(loose);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(CMenu::FromHandle(loose), temporary) << "the same temporary object each time";
  EXPECT_EQ(CMenu::FromHandlePermanent(loose), nullptr);
  EXPECT_EQ(temporary->GetSubMenu(0)->m_hMenu, sub);
  {
    CMenu owner;
    ASSERT_TRUE(owner.Attach(loose));
    EXPECT_EQ(CMenu::FromHandle(loose), &owner);
    EXPECT_EQ(owner.Detach(), loose);
  }
  EXPECT_TRUE(IsMenu(loose)) << "a detached menu lives on";
  DestroyMenu(loose);
  EXPECT_EQ(CMenu::FromHandle(loose), nullptr);
  EXPECT_EQ(CMenu::FromHandle(sub), nullptr);
}

}  // namespace
