// CMenu: the menu object over a menu handle.
#include "platform/ui/menu/Menu.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/MenuData.h"

using platform::ui::detail::LockMenus;
using platform::ui::detail::MenuData;
using platform::ui::detail::MenuTable;

CMenu::~CMenu() {
  if (m_hMenu) DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu) {
  auto lock = LockMenus();
  MenuData* data = MenuTable::Instance().Find(menu);
  if (!data) return nullptr;
  if (data->attached) return data->attached;
  if (!data->temporary) {
    data->temporary = std::make_unique<CMenu>();
    data->temporary->m_hMenu = menu;
  }
  return data->temporary.get();
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  auto lock = LockMenus();
  MenuData* data = MenuTable::Instance().Find(menu);
  return data ? data->attached : nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
  auto lock = LockMenus();
  MenuData* data = MenuTable::Instance().Find(menu);
  if (m_hMenu || !data || data->attached) return FALSE;
  data->attached = this;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  auto lock = LockMenus();
  const HMENU menu = m_hMenu;
  if (MenuData* data = MenuTable::Instance().Find(menu); data && data->attached == this) data->attached = nullptr;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::DestroyMenu() {
  const HMENU menu = Detach();
  return menu ? ::DestroyMenu(menu) : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSubmenu, const char* item) {
  return ::AppendMenu(m_hMenu, flags, idOrSubmenu, item);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* item) {
  return ::InsertMenu(m_hMenu, position, flags, idOrSubmenu, item);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* item) {
  return ::ModifyMenu(m_hMenu, position, flags, idOrSubmenu, item);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
BOOL CMenu::InsertMenuItem(UINT item, LPCMENUITEMINFO info, BOOL byPosition) {
  return ::InsertMenuItem(m_hMenu, item, byPosition, info);
}
BOOL CMenu::SetMenuItemInfo(UINT item, LPCMENUITEMINFO info, BOOL byPosition) {
  return ::SetMenuItemInfo(m_hMenu, item, byPosition, info);
}
BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition) const {
  return ::GetMenuItemInfo(m_hMenu, item, byPosition, info);
}
UINT CMenu::EnableMenuItem(UINT item, UINT flags) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags)); }
UINT CMenu::CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
int CMenu::GetMenuString(UINT item, char* buffer, int size, UINT flags) const {
  return ::GetMenuString(m_hMenu, item, buffer, size, flags);
}

int CMenu::GetMenuString(UINT item, std::string& text, UINT flags) const {
  text.clear();
  const int length = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
  if (length <= 0) return 0;
  text.resize(static_cast<std::size_t>(length) + 1);
  const int copied = ::GetMenuString(m_hMenu, item, text.data(), length + 1, flags);
  text.resize(static_cast<std::size_t>(copied));
  return copied;
}

CMenu* CMenu::GetSubMenu(int position) const {
  const HMENU submenu = ::GetSubMenu(m_hMenu, position);
  return submenu ? FromHandle(submenu) : nullptr;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params) {
  return ::TrackPopupMenuEx(m_hMenu, flags, x, y, owner ? owner->GetSafeHwnd() : nullptr, params);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
