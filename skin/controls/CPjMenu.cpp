// CPjMenu: measuring and drawing the owner-drawn items, and owning them.
#include "skin/controls/CPjMenu.h"

#include <unordered_set>

#include "core/Log.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/SystemMetrics.h"

namespace {

// The live items. Owner-drawn data of other origin may be any number, so it is looked up
// here before it is read as an item.
std::unordered_set<const CPjMenuItem*>& LiveItems() {
  // Built when the first item registers, so an item created during static initialisation finds it
  // ready. Nothing locks it, so items must be made, looked up and deleted on one thread.
  static std::unordered_set<const CPjMenuItem*> items;
  return items;
}

// With S the mask bit, P the brush and D the target, the result is ((D ^ P) & S) ^ P: S = 1 gives
// D back, S = 0 gives P.
constexpr DWORD kEmbossRop = 0xB8074A;  // PSDPxax: the brush where the mask is 0

}  // namespace

CPjMenuItem::CPjMenuItem() { LiveItems().insert(this); }

CPjMenuItem::~CPjMenuItem() {
  // Once out of the registry, a draw or measure request that still carries this address gets null
  // from FromData.
  LiveItems().erase(this);
  if (m_icon) DestroyIcon(m_icon);
}

CPjMenuItem* CPjMenuItem::FromData(ULONG_PTR data) {
  auto* item = reinterpret_cast<CPjMenuItem*>(data);
  // The order of the tests matters: the address is only compared until the registry knows it, and
  // only then is m_tag read. The item classes have CPjMenuItem as their single base, so the
  // address the append methods store equals the one the base constructor registered; another base
  // placed before it would shift the address and the lookup would miss.
  if (!item || !LiveItems().count(item) || item->m_tag != kTag) return nullptr;
  return item;
}

CPjMenuText::CPjMenuText(int commandId, std::string text, HICON icon) {
  m_commandId = commandId;
  m_text = std::move(text);
  m_icon = icon;
}

CPjMenu::CPjMenu() {
  NONCLIENTMETRICS metrics;
  if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    m_menuFont.CreateFontIndirect(&metrics.lfMenuFont);
  } else {
    // Without the metrics m_menuFont stays empty; MakeBoldFont then makes no font either, and
    // texts are measured and drawn in whatever font the DC holds.
    LogInfo("CPjMenu: SystemParametersInfo(SPI_GETNONCLIENTMETRICS) failed");
  }
  m_menuColor = GetSysColor(COLOR_MENU);
  m_highlightColor = GetSysColor(COLOR_HIGHLIGHT);
  m_menuTextColor = GetSysColor(COLOR_MENUTEXT);
  m_highlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_grayTextColor = GetSysColor(COLOR_GRAYTEXT);
  m_iconColumnColor = m_menuColor;
}

CPjMenu::~CPjMenu() {
  // The items are found by walking the menu handle, so they go before DestroyMenu; afterwards
  // nothing would lead to them or to the sub-menu objects.
  DestroyItems();
  m_menuFont.DeleteObject();
  if (m_hMenu) DestroyMenu();
}

BOOL CPjMenu::AppendItem(UINT flags, CPjMenuText* item, int) {
  if (!item) return FALSE;
  if (!AppendMenu(flags | MF_OWNERDRAW, static_cast<UINT_PTR>(item->m_commandId), reinterpret_cast<const char*>(item))) {
    delete item;
    return FALSE;
  }
  return TRUE;
}

BOOL CPjMenu::AppendSeparator() {
  auto* item = new CPjMenuSeparator;  // owned by the menu from the append on
  if (!AppendMenu(MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<const char*>(item))) {
    delete item;
    return FALSE;
  }
  return TRUE;
}

BOOL CPjMenu::AppendSubMenu(int, CPjMenu* subMenu, CPjMenuText* item) {
  if (!subMenu || !item) {
    delete subMenu;
    delete item;
    return FALSE;
  }
  if (!AppendMenu(MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(subMenu->GetSafeHmenu()),
                  reinterpret_cast<const char*>(item))) {
    delete subMenu;
    delete item;
    return FALSE;
  }
  return TRUE;
}

void CPjMenu::DestroyItems() {
  if (!m_hMenu) return;
  const int count = GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    MENUITEMINFO info;
    info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_SUBMENU;
    if (!GetMenuItemInfo(static_cast<UINT>(i), &info, TRUE)) continue;
    if (info.fType & MFT_OWNERDRAW) {
      if (CPjMenuItem* item = CPjMenuItem::FromData(info.dwItemData)) {
        delete item;
        info.fMask = MIIM_DATA;
        // The entry itself stays in the menu, so its data is cleared: a later draw request or a
        // second DestroyItems then finds null instead of the deleted item.
        info.dwItemData = 0;
        SetMenuItemInfo(static_cast<UINT>(i), &info, TRUE);
      }
    }
    // Deleting a sub-menu runs its own DestroyItems, so a nested tree is taken down level by
    // level. A popup whose object is not a CPjMenu gives null in the cast and is not deleted here.
    if (info.hSubMenu) delete dynamic_cast<CPjMenu*>(CMenu::FromHandlePermanent(info.hSubMenu));
  }
}

// Leaves `bold` without a handle when there is no menu font, so callers test the handle before
// they select it.
void CPjMenu::MakeBoldFont(CFont& bold) const {
  LOGFONT font;
  if (m_menuFont.GetSafeHandle() && m_menuFont.GetObject(sizeof font, &font)) {
    font.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&font);
  }
}

void CPjMenu::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (!measure || measure->CtlType != ODT_MENU) return;
  const CPjMenuItem* item = CPjMenuItem::FromData(measure->itemData);
  if (!item) return;
  if (item->m_separator) {
    measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENUCHECK) / 2);
    measure->itemWidth = 0;
  } else if (item->m_sideBar) {
    measure->itemWidth = static_cast<UINT>(item->m_size);
    measure->itemHeight = 0;
  } else {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // Ordinary items are measured in bold too, because the default item is drawn bold and the
    // width has to hold for either.
    CFont bold;
    MakeBoldFont(bold);
    CFont* old = bold.GetSafeHandle() ? dc.SelectObject(&bold) : nullptr;
    RECT text{0, 0, 0, 0};
    dc.DrawText(item->m_text, &text, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    if (old) dc.SelectObject(old);
    // With size 20 and a text 80 wide and 15 high, the height is max(24, 15) = 24 and the width 2
    // * 20 + 80 + 12 = 132. DrawItem spends 24 on the cell, 2 on the gap and 20 on the right
    // margin, which leaves at least 86 for the text.
    const int height = std::max(item->m_size + 4, static_cast<int>(text.bottom - text.top));
    measure->itemHeight = static_cast<UINT>(height);
    measure->itemWidth = item->m_iconOnly ? static_cast<UINT>(height)
                                          : static_cast<UINT>(2 * item->m_size + (text.right - text.left) + 12);
  }
  // The system adds the check-mark column to every owner-drawn item; take it off again
  // (a separator's width wraps round to 1 px once it is added back).
  measure->itemWidth += 1u - static_cast<UINT>(GetSystemMetrics(SM_CXMENUCHECK));
}

void CPjMenu::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || draw->CtlType != ODT_MENU) return;
  const CPjMenuItem* item = CPjMenuItem::FromData(draw->itemData);
  CDC* dc = CDC::FromHandle(draw->hDC);
  if (!item || !dc) return;
  const RECT& rect = draw->rcItem;
  const BOOL selected = (draw->itemState & ODS_SELECTED) != 0;
  const BOOL grayed = (draw->itemState & ODS_GRAYED) != 0;
  const BOOL checked = (draw->itemState & ODS_CHECKED) != 0;
  const BOOL isDefault = (draw->itemState & ODS_DEFAULT) != 0;

  if (item->m_separator) {
    DrawItemBackground(dc, rect, FALSE, FALSE);
    RECT line = rect;
    line.top += (rect.bottom - rect.top) / 2;
    dc->DrawEdge(&line, EDGE_ETCHED, BF_TOP);
    return;
  }
  if (item->m_sideBar) {
    RECT clip;
    // A side bar is measured with height 0, so its item rectangle is used only for left and right;
    // top and bottom come from the clip box.
    dc->GetClipBox(&clip);
    DrawSideBar(dc, RECT{rect.left, clip.top, rect.right, clip.bottom}, item->m_icon, item->m_text);
    return;
  }
  DrawItemBackground(dc, rect, selected, grayed);
  const int height = rect.bottom - rect.top;
  // The cell is as wide as the item is high. At height 24 the inner rectangle, 2 in on each side,
  // is 20 x 20, the default m_size.
  const RECT cell = item->m_iconOnly ? rect : RECT{rect.left, rect.top, rect.left + height, rect.bottom};
  if (item->m_icon || checked) DrawIconFrame(dc, cell, selected, grayed, checked);
  const RECT inner{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
  if (item->m_icon) {
    DrawItemIcon(dc, inner, item->m_icon, selected, grayed, checked);
  } else if (checked) {
    DrawCheckMark(dc, inner);
  }
  if (!item->m_iconOnly) {
    DrawItemText(dc, RECT{cell.right + 2, rect.top, rect.right - item->m_size, rect.bottom}, item->m_text, selected,
                 grayed, isDefault);
  }
}

void CPjMenu::DrawItemBackground(CDC* dc, const RECT& rect, BOOL selected, BOOL) {
  CBrush brush(selected ? m_highlightColor : m_menuColor);
  CBrush* old = dc->SelectObject(&brush);
  dc->PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
  dc->SelectObject(old);
}

void CPjMenu::DrawIconFrame(CDC* dc, const RECT& cell, BOOL selected, BOOL grayed, BOOL checked) {
  const COLORREF fill = checked && !selected ? GetSysColor(COLOR_BTNHIGHLIGHT) : m_menuColor;
  const COLORREF background = dc->GetBkColor();
  dc->FillSolidRect(&cell, fill);
  dc->SetBkColor(background);
  if (grayed) return;
  RECT frame = cell;
  if (checked) {
    dc->DrawEdge(&frame, BDR_SUNKENOUTER, BF_RECT);
  } else if (selected) {
    dc->DrawEdge(&frame, BDR_RAISEDINNER, BF_RECT);
  }
}

void CPjMenu::DrawItemIcon(CDC* dc, const RECT& rect, HICON icon, BOOL, BOOL grayed, BOOL) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  if (!grayed) {
    DrawIconEx(dc->GetSafeHdc(), rect.left, rect.top, icon, width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  // The icon's shape as 0 bits on white, then the shape put down twice: light one pixel
  // right and down, shadow in place.
  CDC maskDc;
  maskDc.CreateCompatibleDC(dc);
  CBitmap mask;
  mask.CreateBitmap(width, height, 1, 1, nullptr);
  CBitmap* oldMask = maskDc.SelectObject(&mask);
  maskDc.PatBlt(0, 0, width, height, WHITENESS);
  DrawIconEx(maskDc.GetSafeHdc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  // When a monochrome bitmap is copied to a colour DC, 1 bits take the background colour and 0
  // bits the text colour. White and black turn them into all ones and all zeros, which kEmbossRop
  // needs; other colours would mix brush and target.
  const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
  const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
  CBrush light(GetSysColor(COLOR_BTNHIGHLIGHT));
  CBrush* oldBrush = dc->SelectObject(&light);
  dc->BitBlt(rect.left + 1, rect.top + 1, width, height, &maskDc, 0, 0, kEmbossRop);
  CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
  dc->SelectObject(&shadow);
  // Comes second so that the shadow covers the light copy, which then shows only where it sticks
  // out to the right and below.
  dc->BitBlt(rect.left, rect.top, width, height, &maskDc, 0, 0, kEmbossRop);
  dc->SelectObject(oldBrush);
  dc->SetBkColor(oldBk);
  dc->SetTextColor(oldText);
  // The mask bitmap is declared after maskDc and so destroyed before it; it has to be out of the
  // DC by then.
  maskDc.SelectObject(oldMask);
}

void CPjMenu::DrawSideBar(CDC* dc, const RECT& rect, HICON, const std::string& text) {
  RECT bar = rect;
  bar.right += 3;
  const int height = bar.bottom - bar.top;
  if (height <= 0) return;
  // 256 steps from the start colour at the bottom to the end colour at the top.
  const auto channel = [](int from, int to, int step) { return from + (to - from) * step / 255; };
  for (int y = 0; y < height; ++y) {
    // For height 101, y = 0 gives 255 (end colour), y = 50 gives 127 and y = 100 gives 0 (start
    // colour). At step 127 the default blue is 192 - 192 * 127 / 255 = 97. The max keeps a bar of
    // one row from dividing by zero.
    const int step = (height - 1 - y) * 255 / std::max(1, height - 1);
    const COLORREF c = RGB(channel(GetRValue(m_sideBarStartColor), GetRValue(m_sideBarEndColor), step),
                           channel(GetGValue(m_sideBarStartColor), GetGValue(m_sideBarEndColor), step),
                           channel(GetBValue(m_sideBarStartColor), GetBValue(m_sideBarEndColor), step));
    dc->FillSolidRect(bar.left, bar.top + y, bar.right - bar.left, 1, c);
  }
  CFont font;
  font.CreateFont(16, 0, 900, 900, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
  CFont* old = dc->SelectObject(&font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->SetTextColor(RGB(255, 255, 255));
  dc->TextOut(bar.left + 2, bar.bottom - 4, text);
  dc->SetTextColor(oldText);
  dc->SetBkMode(oldMode);
  dc->SelectObject(old);
}

void CPjMenu::DrawItemText(CDC* dc, const RECT& rect, const std::string& text, BOOL selected, BOOL grayed,
                           BOOL isDefault) {
  CFont bold;
  if (isDefault) MakeBoldFont(bold);
  CFont* font = bold.GetSafeHandle() ? &bold : &m_menuFont;
  CFont* old = font->GetSafeHandle() ? dc->SelectObject(font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  if (grayed && !selected) {
    // The light copy, one pixel right and down, goes first so that the grey text lies on top of
    // it. On the highlight only the grey copy is drawn.
    const RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    DrawTextParts(dc, shifted, text, m_highlightTextColor);
    DrawTextParts(dc, rect, text, m_grayTextColor);
  } else if (grayed) {
    DrawTextParts(dc, rect, text, m_grayTextColor);
  } else {
    DrawTextParts(dc, rect, text, selected ? m_highlightTextColor : m_menuTextColor);
  }
  dc->SetBkMode(oldMode);
  if (old) dc->SelectObject(old);
}

void CPjMenu::DrawCheckMark(CDC* dc, const RECT& rect) {
  const int x0 = rect.left + (rect.right - rect.left - 8) / 2;
  const int y0 = rect.top + (rect.bottom - rect.top - 8) / 2;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  for (int dy = 0; dy < 3; ++dy) {
    // Each pass draws the same tick one pixel lower, so the stroke is three pixels thick. Offsets
    // run from 0 to 7 both ways, which fits the centred 8 x 8 box; in a 20 x 20 rectangle that box
    // starts 6 in.
    const POINT tick[] = {{x0, y0 + 3 + dy}, {x0 + 2, y0 + 5 + dy}, {x0 + 7, y0 + dy}};
    dc->Polyline(tick, 3);
  }
  dc->SelectObject(old);
}

void CPjMenu::DrawTextParts(CDC* dc, const RECT& rect, const std::string& text, COLORREF color) {
  const COLORREF old = dc->SetTextColor(color);
  const std::size_t tab = text.find('\t');
  RECT r = rect;
  // For "Open", a tab and "Ctrl+O", this draws "Open" at the left and the call below "Ctrl+O" at
  // the right. Without a tab, find gives npos and substr takes the whole text.
  dc->DrawText(text.substr(0, tab), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (tab != std::string::npos && tab > 0) {
    r = rect;
    dc->DrawText(text.substr(tab + 1), &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  dc->SetTextColor(old);
}

void CPjMenu::DrawIconColumn(CDC*, const RECT&) {}
