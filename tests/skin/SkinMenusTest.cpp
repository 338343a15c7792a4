// The skin's menus: the public Menus table and the Menu and Item parsers that fill it, with
// items, separators, submenus, ids, states and texts, and what a bad menu leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/menu/Menu.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

std::string Text(HMENU menu, UINT position) {
  std::string text;
  CMenu::FromHandle(menu)->GetMenuString(position, text, MF_BYPOSITION);
  return text;
}

UINT State(HMENU menu, UINT position) {
  MENUITEMINFO info;
  info.fMask = MIIM_STATE;
  GetMenuItemInfo(menu, position, TRUE, &info);
  return info.fState;
}

UINT Type(HMENU menu, UINT position) {
  MENUITEMINFO info;
  info.fMask = MIIM_FTYPE;
  GetMenuItemInfo(menu, position, TRUE, &info);
  return info.fType;
}

UINT Id(HMENU menu, UINT position) {
  MENUITEMINFO info;
  info.fMask = MIIM_ID;
  GetMenuItemInfo(menu, position, TRUE, &info);
  return info.wID;
}

constexpr const char* kDocument =
    "<zbskin><public>"
    "<strings><string name=\"str_open\" value=\"打开\"/></strings>"
    "<menus>"
    "<menu name=\"list_menu\">"
    "<item id=\"100\" pos=\"0\" text=\"[str_open]\" state=\"enable\"/>"
    "<item pos=\"1\" type=\"separator\" state=\"enable\"/>"
    "<item id=\"101\" pos=\"2\" text=\"Export\" state=\"enable\">"
    "<item id=\"200\" pos=\"0\" text=\"MP4\" state=\"Checked &amp; DEFAULT\"/>"
    "<item id=\"0x0C9\" pos=\"1\" text=\"FLV\" state=\"disable\"/>"
    "</item>"
    "<item id=\"102\" pos=\"3\" text=\"[str_missing] stays\"/>"
    "<item id=\"100\" text=\"Open again\" state=\"enable\"/>"
    "</menu>"
    "<menu name=\"list_menu\"><item id=\"1\" pos=\"0\" text=\"second definition\" state=\"enable\"/></menu>"
    "<other name=\"skipped\"/>"
    "</menus>"
    "</public></zbskin>";

TEST(SkinMenus, ThePublicTableBuildsEachMenuOnce) {
  ZBSkinLoader loader;
  ASSERT_TRUE(loader.LoadFromBuffer(kDocument));
  HMENU menu = nullptr;
  ASSERT_TRUE(loader.GetMenu("list_menu", menu));
  EXPECT_TRUE(loader.OwnsMenu(menu));
  EXPECT_FALSE(loader.GetMenu("List_Menu", menu)) << "names are exact";
  EXPECT_FALSE(loader.GetMenu("skipped", menu));

  ASSERT_EQ(GetMenuItemCount(menu), 4) << "the later item with ID 100 updated the first";
  EXPECT_EQ(Text(menu, 0), "Open again");
  EXPECT_EQ(Id(menu, 0), 100u);
  EXPECT_EQ(Type(menu, 1), MFT_SEPARATOR);
  EXPECT_EQ(Text(menu, 2), "Export");
  EXPECT_EQ(Id(menu, 2), 101u);
  EXPECT_EQ(Text(menu, 3), "[str_missing] stays");
  EXPECT_EQ(State(menu, 3), static_cast<UINT>(MF_DISABLED)) << "no State: disabled";
  EXPECT_EQ(State(menu, 0), 0u);

  HMENU sub = GetSubMenu(menu, 2);
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(loader.OwnsMenu(sub)) << "the table holds the menus, which hold their submenus";
  ASSERT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_EQ(Text(sub, 0), "MP4");
  EXPECT_EQ(State(sub, 0), MFS_CHECKED | MFS_DEFAULT);
  EXPECT_EQ(Id(sub, 1), 201u) << "ids as %i reads them";
  EXPECT_EQ(State(sub, 1), MFS_GRAYED);

  HMENU mine = CreatePopupMenu();
  EXPECT_FALSE(loader.OwnsMenu(mine));
  EXPECT_FALSE(loader.OwnsMenu(nullptr));
  DestroyMenu(mine);

  loader.Reset();
  EXPECT_FALSE(IsMenu(menu)) << "Reset destroys the table's menus";
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(loader.GetMenu("list_menu", menu));
}

TEST(SkinMenus, ABadMenuFailsTheLoadAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    const char* menu;
    bool parseFails;  // the element itself, not only the table entry
  };
  const Case kCases[] = {
      {"no items", "<menu name=\"m\"/>", true},
      {"a child that is not an item", "<menu name=\"m\"><entry id=\"1\" pos=\"0\"/></menu>", true},
      {"no Pos and an ID not in the menu", "<menu name=\"m\"><item id=\"7\" text=\"x\"/></menu>", true},
      {"a position before the start", "<menu name=\"m\"><item id=\"7\" pos=\"-3\" text=\"x\"/></menu>", true},
      {"a bad item in a submenu",
       "<menu name=\"m\"><item id=\"1\" pos=\"0\" text=\"a\"><item id=\"9\" text=\"lost\"/></item></menu>", true},
      {"no name", "<menu><item id=\"1\" pos=\"0\" text=\"a\"/></menu>", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ZBSkinLoader loader;
    const std::string document = std::string("<zbskin><public><menus>") +
                                  "<menu name=\"good\"><item id=\"1\" pos=\"0\" text=\"a\" state=\"enable\"/></menu>" +
                                  c.menu + "</menus></public></zbskin>";
    EXPECT_FALSE(loader.LoadFromBuffer(document));
    HMENU menu = nullptr;
    EXPECT_FALSE(loader.GetMenu("good", menu)) << "the tables are emptied";

    const auto root = ZBXMLElement::Parse(c.menu);
    ASSERT_NE(root, nullptr);
    HMENU made = nullptr;
    EXPECT_EQ(loader.ParseMenu(root.get(), made), !c.parseFails);
    EXPECT_EQ(made == nullptr, c.parseFails) << "a menu made for a failed parse is destroyed again";
    if (made) DestroyMenu(made);
  }
}

TEST(SkinMenus, ItemsUpdateTheMenuTheyAreGiven) {
  ZBSkinLoader loader;
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 30, "old");
  AppendMenu(menu, MF_STRING, 10, "ten");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "more");

  const auto root = ZBXMLElement::Parse(
      "<menu>"
      "<item pos=\"1\" text=\"More\" state=\"enable\"><item id=\"31\" pos=\"1\" text=\"added\" state=\"enable\"/></item>"
      "<item id=\"10\" pos=\"0\" text=\"Ten\" state=\"checked\"/>"
      "<item id=\"11\" pos=\"5\" text=\"eleven\" state=\"enable\"/>"
      "</menu>");
  HMENU given = menu;
  ASSERT_TRUE(loader.ParseMenu(root.get(), given));
  EXPECT_EQ(given, menu);
  ASSERT_EQ(GetMenuItemCount(menu), 3) << "a Pos beyond the end appends";
  EXPECT_EQ(Text(menu, 0), "Ten");
  EXPECT_EQ(State(menu, 0), MFS_CHECKED);
  EXPECT_EQ(Text(menu, 1), "More");
  EXPECT_EQ(GetSubMenu(menu, 1), sub) << "the submenu already there is filled";
  ASSERT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_EQ(Text(sub, 0), "old");
  EXPECT_EQ(Text(sub, 1), "added");
  EXPECT_EQ(Id(menu, 2), 11u);

  // A failure in a menu the caller gave keeps that menu and what was applied before.
  const auto bad = ZBXMLElement::Parse("<menu><item id=\"12\" pos=\"3\" text=\"x\"/><item id=\"99\" text=\"y\"/></menu>");
  given = menu;
  EXPECT_FALSE(loader.ParseMenu(bad.get(), given));
  EXPECT_EQ(given, menu);
  EXPECT_TRUE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), 4);

  // An item without a menu makes one.
  const auto single = ZBXMLElement::Parse("<item id=\"5\" pos=\"0\" type=\"String\" text=\"alone\"/>");
  HMENU fresh = nullptr;
  ASSERT_TRUE(loader.ParseMenuItem(single.get(), fresh));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Text(fresh, 0), "alone");
  DestroyMenu(fresh);
  DestroyMenu(menu);
}

}  // namespace
