// Menus with the Windows model: a menu is a list of items (strings, separators, owner-drawn
// items, items that open a submenu), each with a command id, a state and the owner's data.
// Items are found by position or by command id (the submenus are searched too). A popup
// menu shows with TrackPopupMenu, which runs until the user chooses or dismisses it and
// tells the owner window what happens with the usual menu messages. Text is UTF-8; "&"
// marks the mnemonic and a tab starts the accelerator column, as on Windows.
// Thread: menus are built on any one thread at a time; showing one is for the UI thread.
#pragma once

#include <string>

#include "platform/ui/window/Handles.h"
#include "platform/ui/window/WinMessages.h"

class CWnd;

// ---- item flags of AppendMenu, InsertMenu, ModifyMenu and GetMenuState ----
constexpr UINT MF_INSERT = 0x00000000;
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_USECHECKBITMAPS = 0x00000200;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_UNHILITE = 0x00000000;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_SYSMENU = 0x00002000;
constexpr UINT MF_HELP = 0x00004000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MF_MOUSESELECT = 0x00008000;

// ---- MENUITEMINFO: which members count, the item's type and its state ----
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
constexpr UINT MIIM_TYPE = 0x00000010;  // the type and, for a string item, its text
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTORDER = 0x00002000;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;

constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

// ---- TrackPopupMenu ----
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_RECURSE = 0x0001;
constexpr UINT TPM_HORPOSANIMATION = 0x0400;
constexpr UINT TPM_HORNEGANIMATION = 0x0800;
constexpr UINT TPM_VERPOSANIMATION = 0x1000;
constexpr UINT TPM_VERNEGANIMATION = 0x2000;
constexpr UINT TPM_NOANIMATION = 0x4000;
constexpr UINT TPM_LAYOUTRTL = 0x8000;
constexpr UINT TPM_WORKAREA = 0x10000;

// WM_ENTERIDLE sources.
constexpr UINT MSGF_DIALOGBOX = 0;
constexpr UINT MSGF_MENU = 2;

struct MENUITEMINFO {
  UINT cbSize = sizeof(MENUITEMINFO);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  // The text: read from here when setting; when getting, written here (UTF-8, cut to fit
  // cch bytes with its terminator) and cch becomes the text's length in bytes. A null
  // buffer only asks for the length.
  char* dwTypeData = nullptr;
  UINT cch = 0;
  HBITMAP hbmpItem = nullptr;
};
using LPMENUITEMINFO = MENUITEMINFO*;
using LPCMENUITEMINFO = const MENUITEMINFO*;
using MENUITEMINFOA = MENUITEMINFO;
using MENUITEMINFOW = MENUITEMINFO;

struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// ---- menus by handle; a handle whose menu is gone is refused ----
// A menu bar (it only ever holds items here: windows show no menu bar) or a popup menu.
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and, in turn, every submenu it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// With MF_POPUP, `idOrSubmenu` is the submenu's handle; with MF_OWNERDRAW, `item` carries
// the owner's data (a pointer or number) instead of a text. Bitmap items are refused. A
// submenu that holds this menu (or is it) is refused, as it would open itself forever.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* item);
// Inserts before the item at `position` (MF_BYPOSITION; -1 or the count appends) or before
// the item with that command id (MF_BYCOMMAND, searched in the submenus too).
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* item);
// Replaces an item; a submenu that it opened is destroyed unless the item keeps it.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* item);
// Takes an item out; RemoveMenu leaves its submenu alive, DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);

// `item` is a position when byPosition is TRUE (insertion at or beyond the end appends),
// otherwise a command id.
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info);

// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED or MF_CHECKED, MF_UNCHECKED), or
// -1 (0xFFFFFFFF) when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// -1 for an invalid handle.
int GetMenuItemCount(HMENU menu);
// The command id of the item at a position; -1 (0xFFFFFFFF) for a submenu item or none.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's MF_ flags; for an item with a submenu the low byte holds the flags and the
// high byte the submenu's item count. -1 (0xFFFFFFFF) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the item's text (UTF-8, cut to fit `size` bytes with its terminator) and returns the
// bytes copied; with a null buffer, the text's length. 0 when there is no such item.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);

// The window's own copy of the system menu (Restore, Move, Size, Minimize, Maximize, Close,
// by what its style allows), made on the first call; null for a window without WS_SYSMENU.
// revert = TRUE throws the copy away (the next call makes a fresh one) and returns null. The
// menu lives as long as the window.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Shows a popup menu at a screen point and runs until the user chooses an item or
// dismisses the menu; the owner gets WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP (for
// each submenu as it opens), WM_MEASUREITEM and WM_DRAWITEM for owner-drawn items,
// WM_MENUSELECT as the highlight moves, WM_UNINITMENUPOPUP, WM_MENUSELECT with 0xFFFF flags
// at the end and WM_EXITMENULOOP (none of them with TPM_NONOTIFY). With TPM_RETURNCMD the
// chosen command id is returned (0 for none); otherwise WM_COMMAND is posted to the owner
// and the result is TRUE. 0 for a bad menu or owner, outside the UI thread, or while
// another menu is open (unless TPM_RECURSE). UI thread.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Closes the open menus as if dismissed. UI thread.
BOOL EndMenu();
// The screen rectangle of an item of a menu that is open now. UI thread.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, LPRECT rect);

// CMenu: a menu object standing for one menu handle. An object made with CreateMenu,
// CreatePopupMenu or Attach owns its menu and destroys it with itself; FromHandle gives a
// temporary object for a handle that has none, which lives as long as that menu. The owner
// window hands owner-drawn items of an attached menu to DrawItem and MeasureItem.
class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  // The object attached to the handle, or a temporary one; null for a handle whose menu is
  // gone.
  static CMenu* FromHandle(HMENU menu);
  // The attached object only.
  static CMenu* FromHandlePermanent(HMENU menu);
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  BOOL operator==(const CMenu& other) const { return m_hMenu == other.m_hMenu; }

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();

  BOOL AppendMenu(UINT flags, UINT_PTR idOrSubmenu = 0, const char* item = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu = 0, const char* item = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu = 0, const char* item = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  BOOL InsertMenuItem(UINT item, LPCMENUITEMINFO info, BOOL byPosition = FALSE);
  BOOL SetMenuItemInfo(UINT item, LPCMENUITEMINFO info, BOOL byPosition = FALSE);
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE) const;
  UINT EnableMenuItem(UINT item, UINT flags);
  UINT CheckMenuItem(UINT item, UINT flags);
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuString(UINT item, char* buffer, int size, UINT flags) const;
  int GetMenuString(UINT item, std::string& text, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
  BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params);

  // Owner-drawn items of this menu; the defaults leave them as they are.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
};
