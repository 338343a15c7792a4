// Menus by handle: creating and destroying them, building, changing and reading their items.
#include "platform/ui/menu/Menu.h"

#include <cstring>

#include "platform/base/Utf.h"
#include "platform/ui/impl/MenuData.h"

using platform::ui::detail::ItemRef;
using platform::ui::detail::LockMenus;
using platform::ui::detail::MenuData;
using platform::ui::detail::MenuItem;
using platform::ui::detail::MenuTable;

namespace {

constexpr UINT kNotFound = 0xFFFFFFFF;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeBits = MF_SEPARATOR | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY;

MenuTable& Table() { return MenuTable::Instance(); }

// A submenu must exist and must not hold the menu it goes into.
bool AcceptableSubmenu(HMENU menu, HMENU submenu) {
  return Table().Find(submenu) && !Table().Contains(submenu, menu);
}

// The item that AppendMenu, InsertMenu and ModifyMenu describe with MF_ flags.
bool ItemFromFlags(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* text, MenuItem& item) {
  if (flags & MF_BITMAP) return false;
  item.type = flags & kTypeBits;
  item.state = flags & kStateBits;
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    if (!AcceptableSubmenu(menu, item.submenu)) return false;
  }
  // An item that opens a submenu carries the submenu's handle as its id, as on Windows.
  item.id = static_cast<UINT>(idOrSubmenu);
  if (item.IsOwnerDraw()) {
    item.data = reinterpret_cast<ULONG_PTR>(text);
  } else if (!item.IsSeparator() && text) {
    item.text = text;
  }
  return true;
}

bool ApplyInfo(HMENU menu, const MENUITEMINFO& info, MenuItem& item) {
  if (info.cbSize != sizeof(MENUITEMINFO)) return false;
  MenuItem changed = item;
  if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) {
    if (info.fType & MFT_BITMAP) return false;
    changed.type = info.fType;
  }
  const bool typeText = (info.fMask & MIIM_TYPE) && !(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW));
  if ((info.fMask & MIIM_STRING) || typeText) changed.text = info.dwTypeData ? info.dwTypeData : "";
  if (info.fMask & MIIM_STATE) changed.state = info.fState;
  if (info.fMask & MIIM_ID) changed.id = info.wID;
  if (info.fMask & MIIM_SUBMENU) {
    if (info.hSubMenu && !AcceptableSubmenu(menu, info.hSubMenu)) return false;
    changed.submenu = info.hSubMenu;
  }
  if (info.fMask & MIIM_CHECKMARKS) {
    changed.checkedBitmap = info.hbmpChecked;
    changed.uncheckedBitmap = info.hbmpUnchecked;
  }
  if (info.fMask & MIIM_DATA) changed.data = info.dwItemData;
  if (info.fMask & MIIM_BITMAP) changed.bitmap = info.hbmpItem;
  item = std::move(changed);
  return true;
}

// Copies text into a caller's buffer, cut on a character boundary; the bytes copied.
UINT CopyText(const std::string& text, char* buffer, UINT size) {
  if (!buffer || size == 0) return 0;
  const std::string_view fitted = platform::Utf8Prefix(text, size - 1);
  std::memcpy(buffer, fitted.data(), fitted.size());
  buffer[fitted.size()] = '\0';
  return static_cast<UINT>(fitted.size());
}

// Inserts before an item found by position or command; at or beyond the end (and -1 by
// command, as Windows allows) appends.
BOOL InsertItem(HMENU menu, UINT position, bool byPosition, MenuItem item) {
  auto lock = LockMenus();
  MenuData* data = Table().Find(menu);
  if (!data) return FALSE;
  if (byPosition || position == kNotFound) {
    const std::size_t at = std::min<std::size_t>(position, data->items.size());
    data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
  }
  const ItemRef ref = Table().FindItem(menu, position, false);
  if (!ref) return FALSE;
  ref.menu->items.insert(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index), std::move(item));
  return TRUE;
}

BOOL TakeItem(HMENU menu, UINT position, UINT flags, bool destroySubmenu) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!ref) return FALSE;
  const HMENU submenu = ref.Item()->submenu;
  ref.menu->items.erase(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index));
  if (destroySubmenu && submenu) Table().Destroy(submenu);
  return TRUE;
}

}  // namespace

HMENU CreateMenu() { return Table().Create(false); }
HMENU CreatePopupMenu() { return Table().Create(true); }
BOOL DestroyMenu(HMENU menu) { return Table().Destroy(menu) ? TRUE : FALSE; }
BOOL IsMenu(HMENU menu) { return Table().Find(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* item) {
  return InsertMenu(menu, kNotFound, flags | MF_BYPOSITION, idOrSubmenu, item);
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
  auto lock = LockMenus();
  MenuItem item;
  if (!Table().Find(menu) || !ItemFromFlags(menu, flags, idOrSubmenu, text, item)) return FALSE;
  return InsertItem(menu, position, (flags & MF_BYPOSITION) != 0, std::move(item));
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  MenuItem item;
  if (!ref || !ItemFromFlags(ref.handle, flags, idOrSubmenu, text, item)) return FALSE;
  const HMENU old = ref.Item()->submenu;
  *ref.Item() = std::move(item);
  if (old && old != ref.Item()->submenu) Table().Destroy(old);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return TakeItem(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return TakeItem(menu, position, flags, true); }

BOOL InsertMenuItem(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFO info) {
  auto lock = LockMenus();
  MenuItem item;
  if (!info || !Table().Find(menu) || !ApplyInfo(menu, *info, item)) return FALSE;
  return InsertItem(menu, position, byPosition != FALSE, std::move(item));
}

BOOL SetMenuItemInfo(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFO info) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, byPosition != FALSE);
  if (!info || !ref) return FALSE;
  return ApplyInfo(ref.handle, *info, *ref.Item()) ? TRUE : FALSE;
}

BOOL GetMenuItemInfo(HMENU menu, UINT position, BOOL byPosition, LPMENUITEMINFO info) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, byPosition != FALSE);
  if (!info || info->cbSize != sizeof(MENUITEMINFO) || !ref) return FALSE;
  const MenuItem& item = *ref.Item();
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = item.type;
  const bool typeText = (info->fMask & MIIM_TYPE) && !(item.type & (MFT_SEPARATOR | MFT_OWNERDRAW));
  if ((info->fMask & MIIM_STRING) || typeText) {
    const UINT copied = CopyText(item.text, info->dwTypeData, info->cch);
    info->cch = info->dwTypeData ? copied : static_cast<UINT>(item.text.size());
  }
  if (info->fMask & MIIM_STATE) info->fState = item.state;
  if (info->fMask & MIIM_ID) info->wID = item.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = item.submenu;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = item.checkedBitmap;
    info->hbmpUnchecked = item.uncheckedBitmap;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = item.data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = item.bitmap;
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT position, UINT flags) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!ref) return -1;
  MenuItem& item = *ref.Item();
  const UINT previous = item.state & (MF_GRAYED | MF_DISABLED);
  item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

DWORD CheckMenuItem(HMENU menu, UINT position, UINT flags) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!ref) return kNotFound;
  MenuItem& item = *ref.Item();
  const UINT previous = item.state & MF_CHECKED;
  item.state = (item.state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

int GetMenuItemCount(HMENU menu) {
  auto lock = LockMenus();
  const MenuData* data = Table().Find(menu);
  return data ? static_cast<int>(data->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, static_cast<UINT>(position), true);
  if (!ref || ref.Item()->submenu) return kNotFound;
  return ref.Item()->id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, static_cast<UINT>(position), true);
  return ref ? ref.Item()->submenu : nullptr;
}

UINT GetMenuState(HMENU menu, UINT position, UINT flags) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!ref) return kNotFound;
  const MenuItem& item = *ref.Item();
  if (!item.submenu) return item.Flags();
  const MenuData* sub = Table().Find(item.submenu);
  const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
  return (std::min<UINT>(count, 0xFF) << 8) | (item.Flags() & 0xFF);
}

int GetMenuString(HMENU menu, UINT position, char* buffer, int size, UINT flags) {
  auto lock = LockMenus();
  const ItemRef ref = Table().FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!ref) return 0;
  const std::string& text = ref.Item()->text;
  if (!buffer) return static_cast<int>(text.size());
  return static_cast<int>(CopyText(text, buffer, size > 0 ? static_cast<UINT>(size) : 0));
}
