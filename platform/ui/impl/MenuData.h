// The menus behind menu handles: their items as the Windows model has them, and the table
// that hands out handles. Handles are increasing numbers that are never reused. Only
// platform/ui includes this header. Thread: any thread, one at a time for one menu (the
// table itself is locked).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/menu/Menu.h"

namespace platform::ui::detail {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MFS_ bits
  UINT id = 0;
  HMENU submenu = nullptr;
  HBITMAP checkedBitmap = nullptr;
  HBITMAP uncheckedBitmap = nullptr;
  HBITMAP bitmap = nullptr;
  ULONG_PTR data = 0;
  std::string text;

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsOwnerDraw() const { return (type & MFT_OWNERDRAW) != 0; }
  bool IsEnabled() const { return (state & MFS_GRAYED) == 0; }
  // The item as MF_ flags (type and state together, MF_POPUP for a submenu).
  UINT Flags() const;
};

struct MenuData {
  bool popup = true;
  HWND systemMenuOf = nullptr;  // set for a window's system menu
  std::vector<MenuItem> items;
  // The object of FromHandle for a menu without an attached one; it lives as the menu does.
  std::unique_ptr<CMenu> temporary;
  CMenu* attached = nullptr;  // the object that owns the handle, not owned here
};

// Where an item lies: the menu that holds it (a submenu when found by command) and its index.
struct ItemRef {
  MenuData* menu = nullptr;
  HMENU handle = nullptr;
  std::size_t index = 0;
  MenuItem* Item() const { return &menu->items[index]; }
  explicit operator bool() const { return menu != nullptr; }
};

class MenuTable {
 public:
  static MenuTable& Instance();

  HMENU Create(bool popup);
  MenuData* Find(HMENU menu);
  // Destroys the menu and the submenus it holds; false for an unknown handle.
  bool Destroy(HMENU menu);
  std::size_t Count();

  // The item at a position, or (by command) the first item with that id, depth first
  // through the submenus.
  ItemRef FindItem(HMENU menu, UINT item, bool byPosition);
  // Whether `inner` is `outer` or lies somewhere below it.
  bool Contains(HMENU outer, HMENU inner);

  std::recursive_mutex& Mutex() { return m_lock; }

 private:
  MenuTable() = default;
  ItemRef FindByCommand(HMENU menu, UINT id, int depth);
  void CollectTree(HMENU menu, std::vector<HMENU>& out, int depth);

  std::recursive_mutex m_lock;
  // Guarded by m_lock:
  std::unordered_map<std::uintptr_t, std::unique_ptr<MenuData>> m_menus;
  std::uintptr_t m_nextId = 0x30000;
};

// The lock callers hold while they read or change one menu's items.
std::unique_lock<std::recursive_mutex> LockMenus();

}  // namespace platform::ui::detail
