// The program's context menu: a popup menu whose items are all owner-drawn from item
// objects (command id, a text with an optional accelerator after a tab, an optional icon),
// in the system's menu font and colours, with a square icon cell at the left of each item,
// embossed icons and grey texts for disabled items, a drawn tick for checked items without
// icon, and etched separators. The menu owns its items and the sub-menus appended to it,
// and deletes them with itself.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/menu/Menu.h"

// The data of one owner-drawn item. Items are told from other owner-drawn data by a registry
// of live items (with the tag), so foreign item data is never read through.
class CPjMenuItem {
 public:
  static constexpr DWORD kTag = 0x505A0A0;
  static constexpr int kDefaultSize = 20;

  virtual ~CPjMenuItem();  // destroys the icon
  CPjMenuItem(const CPjMenuItem&) = delete;
  CPjMenuItem& operator=(const CPjMenuItem&) = delete;

  // The item behind owner-drawn item data, or null when the data is not a live item.
  static CPjMenuItem* FromData(ULONG_PTR data);

  DWORD m_tag = kTag;
  int m_commandId = 0;
  BYTE m_separator = 0;
  BYTE m_sideBar = 0;   // drawn by DrawSideBar; the program builds none
  BYTE m_iconOnly = 0;  // measured square and drawn without text; the program builds none
  std::string m_text;
  HICON m_icon = nullptr;  // owned
  int m_size = kDefaultSize;  // the icon cell's nominal size and the text's right margin

 protected:
  CPjMenuItem();
};

class CPjMenuText : public CPjMenuItem {
 public:
  // Takes the icon (may be null) and destroys it with the item.
  CPjMenuText(int commandId, std::string text, HICON icon);
};

class CPjMenuSeparator : public CPjMenuItem {
 public:
  CPjMenuSeparator() { m_separator = 1; }
};

class CPjMenu : public CMenu {
 public:
  CPjMenu();
  // Deletes the items and the sub-menus, then the font and the menu.
  ~CPjMenu() override;

  // AppendMenu with MF_OWNERDRAW added to the flags (MF_CHECKED, MF_GRAYED pass on). The menu
  // owns the item from now on, also when the append fails (then it is deleted at once).
  BOOL AppendItem(UINT flags, CPjMenuText* item, int unused = 0);
  BOOL AppendSeparator();
  // The menu owns the sub-menu and its item from now on.
  BOOL AppendSubMenu(int unused, CPjMenu* subMenu, CPjMenuText* item);
  void DestroyItems();

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

  virtual void DrawItemBackground(CDC* dc, const RECT& rect, BOOL selected, BOOL grayed);
  virtual void DrawIconFrame(CDC* dc, const RECT& cell, BOOL selected, BOOL grayed, BOOL checked);
  virtual void DrawItemIcon(CDC* dc, const RECT& rect, HICON icon, BOOL selected, BOOL grayed, BOOL checked);
  virtual void DrawSideBar(CDC* dc, const RECT& rect, HICON icon, const std::string& text);
  virtual void DrawItemText(CDC* dc, const RECT& rect, const std::string& text, BOOL selected, BOOL grayed,
                            BOOL isDefault);
  virtual void DrawCheckMark(CDC* dc, const RECT& rect);
  virtual void DrawTextParts(CDC* dc, const RECT& rect, const std::string& text, COLORREF color);
  virtual void DrawIconColumn(CDC* dc, const RECT& rect);

  // Read once at construction; a caller may set its own highlight (the settings menu does).
  CFont m_menuFont;
  COLORREF m_menuColor;
  COLORREF m_highlightColor;
  COLORREF m_menuTextColor;
  COLORREF m_highlightTextColor;
  COLORREF m_grayTextColor;
  COLORREF m_sideBarStartColor = RGB(0, 0, 192);
  COLORREF m_sideBarEndColor = RGB(0, 0, 0);
  COLORREF m_iconColumnColor;

 private:
  // A bold copy of the menu font (default items, measuring).
  void MakeBoldFont(CFont& bold) const;
};
