#include "board/DropDownOpener.h"

#include "board/DropDownBars.h"
#include "platform/ui/window/WinStyles.h"

namespace {

// The annotation tool bars' item ids.
enum : int { kMouse = 7, kSelect = 8, kLine = 10, kText = 11, kShape = 12, kEraser = 17, kTablet = 19 };

}  // namespace

bool IsGroupedToolItem(int item) {
  switch (item) {
    case kMouse:
    case kSelect:
    case kLine:
    case kText:
    case kShape:
    case kEraser:
    case kTablet:
      return true;
    default:
      return false;
  }
}

void CDropDownOpener::OpenDropDown(int item, ZBToolBar& bar, const RECT& fallback, const POINT* cursor, DWORD now,
                                   const std::function<CWnd*(int)>& popupFor,
                                   const std::function<void(int)>& prepare) {
  if (m_opening) return;
  m_opening = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{m_opening};

  // A drop-down that closed itself is no longer open.
  if (m_popup && (!m_popup->m_hWnd || !m_popup->IsWindowVisible())) {
    m_popup = nullptr;
    m_popupItem = -1;
  }
  if (m_popup && cursor) {
    CRect area;
    m_popup->GetWindowRect(&area);
    if (area.PtInRect(*cursor)) return;
  }
  if (now - m_popupHiddenTick <= kReopenMs) return;
  if (m_popup) {
    if (m_popupItem == item) return;
    m_popup->ShowWindow(SW_HIDE);
    m_popup = nullptr;
    m_popupItem = -1;
  }
  m_popupItem = item;
  CWnd* popup = popupFor(item);
  if (!popup) {
    m_popupItem = -1;
    return;
  }
  prepare(item);
  const DropDownPlace* place = FindDropDownPlace(item);
  const int height = place ? place->height : 0;
  CRect under(fallback.left, fallback.top, fallback.right, fallback.top);
  if (bar.m_hWnd) {
    bar.GetItemRect(place ? place->under : item, &under);
    bar.ClientToScreen(&under);
  }
  popup->SetWindowPos(nullptr, under.left, under.bottom, kDropDownWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
  popup->ShowWindow(SW_SHOW);
  popup->SetFocus();
  m_popup = popup;
}

void CDropDownOpener::HideDropDown(BOOL stamp, DWORD now) {
  if (m_popup && m_popup->m_hWnd) {
    m_popup->ShowWindow(SW_HIDE);
    if (stamp) m_popupHiddenTick = now;
  }
  m_popup = nullptr;
  m_popupItem = -1;
}

void CDropDownOpener::ChooseToolItem(ZBToolBar& bar, ZBSkinLoader* skin, BOOL stamp, DWORD now, int item,
                                     const char* icon, int kind, int* storedKind) {
  HideDropDown(stamp, now);
  if (item == -1) return;
  SetToolItemIcon(bar, skin, item, icon);
  if (storedKind) *storedKind = kind;
  if (IsGroupedToolItem(item) && bar.m_hWnd) bar.SelectInGroup(item);
}
