// The skin's menus: a Menu element fills a popup menu from its Item children, and an Item
// inserts or updates one item, with the submenu its own children describe.
#include "platform/base/AsciiCase.h"
#include "platform/ui/menu/Menu.h"
#include "skin/SkinText.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// The number at the start of a value as "%i" reads it, or `absent` when there is none.
int ScanIntOr(const std::string& value, int absent) {
  std::size_t pos = 0;
  int number = 0;
  return skin::ScanInt(value, pos, number) ? number : absent;
}

// Calls fn with each keyword of a list joined by "&", blanks trimmed.
template <typename Fn>
void ForEachKeyword(std::string_view list, Fn fn) {
  while (!list.empty()) {
    const std::size_t amp = list.find('&');
    fn(skin::TrimBlanks(list.substr(0, amp)));
    if (amp == std::string_view::npos) break;
    list.remove_prefix(amp + 1);
  }
}

// An item written without State is disabled.
UINT ItemState(const std::string& value) {
  if (value.empty()) return MF_DISABLED;
  UINT state = 0;
  ForEachKeyword(value, [&](std::string_view word) {
    if (EqualsIgnoringAsciiCase(word, "Disable")) state |= MFS_GRAYED;
    else if (EqualsIgnoringAsciiCase(word, "Default")) state |= MFS_DEFAULT;
    else if (EqualsIgnoringAsciiCase(word, "Checked")) state |= MFS_CHECKED;
  });
  return state;
}

bool IsSeparator(const std::string& type) {
  bool separator = false;
  ForEachKeyword(type, [&](std::string_view word) { separator = separator || EqualsIgnoringAsciiCase(word, "Separator"); });
  return separator;
}

// The position of the item with that command id, or -1.
int PositionOfCommand(HMENU menu, UINT id) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFO info;
    info.fMask = MIIM_ID;
    if (GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &info) && info.wID == id) return i;
  }
  return -1;
}

// Destroys a menu made by a parse that failed, so that nothing is left behind.
void DropMade(bool made, HMENU& menu) {
  if (!made) return;
  DestroyMenu(menu);
  menu = nullptr;
}

}  // namespace

BOOL ZBSkinLoader::ParseMenu(const ZBXMLElement* element, HMENU& menu) const {
  if (!element || !element->NameIs("Menu") || element->Children().empty()) return FALSE;
  const bool made = menu == nullptr;
  if (made) menu = CreatePopupMenu();
  for (const auto& child : element->Children()) {
    HMENU target = menu;
    if (!ParseMenuItem(child.get(), target)) {
      DropMade(made, menu);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL ZBSkinLoader::ParseMenuItem(const ZBXMLElement* element, HMENU& menu) const {
  if (!element || !element->NameIs("Item")) return FALSE;
  const bool made = menu == nullptr;
  if (made) menu = CreatePopupMenu();
  const UINT id = static_cast<UINT>(ScanIntOr(element->GetAttribute("ID"), 0));
  int position = ScanIntOr(element->GetAttribute("Pos"), -1);
  const bool separator = IsSeparator(element->GetAttribute("Type"));
  std::string text = element->GetAttribute("Text");
  ExpandStringRefs(text);
  if (position == -1) position = PositionOfCommand(menu, id);
  if (position == -1) {
    DropMade(made, menu);
    return FALSE;
  }

  HMENU submenu = nullptr;
  bool madeSubmenu = false;
  if (!element->Children().empty()) {
    submenu = position < GetMenuItemCount(menu) ? GetSubMenu(menu, position) : nullptr;
    madeSubmenu = submenu == nullptr;
    if (madeSubmenu) submenu = CreatePopupMenu();
    for (const auto& child : element->Children()) {
      HMENU target = submenu;
      if (!ParseMenuItem(child.get(), target)) {
        DropMade(madeSubmenu, submenu);
        DropMade(made, menu);
        return FALSE;
      }
    }
  }

  MENUITEMINFO info;
  info.fMask = MIIM_STATE | MIIM_FTYPE;
  info.fState = ItemState(element->GetAttribute("State"));
  if (id != 0) {
    info.fMask |= MIIM_ID;
    info.wID = id;
  }
  if (submenu) {
    info.fMask |= MIIM_SUBMENU;
    info.hSubMenu = submenu;
  }
  if (separator) {
    info.fType = MFT_SEPARATOR;
  } else {
    info.fMask |= MIIM_STRING;
    info.fType = MFT_STRING;
    info.dwTypeData = text.data();
  }
  const BOOL done = position >= GetMenuItemCount(menu)
                        ? InsertMenuItem(menu, static_cast<UINT>(position), TRUE, &info)
                        : SetMenuItemInfo(menu, static_cast<UINT>(position), TRUE, &info);
  if (!done) {
    DropMade(madeSubmenu, submenu);
    DropMade(made, menu);
    return FALSE;
  }
  return TRUE;
}
