#include "skin/WindowVisibility.h"

#include "platform/ui/input/Cursor.h"

BOOL IsCursorOverWindow(CWnd* window) {
  if (!window || !::IsWindow(window->m_hWnd) || !window->IsWindowVisible()) return FALSE;
  POINT cursor;
  GetCursorPos(&cursor);
  CRect rect;
  window->GetWindowRect(&rect);
  return rect.PtInRect(cursor);
}

void HideWindowIfVisible(CWnd* window) {
  if (window && ::IsWindow(window->m_hWnd) && window->IsWindowVisible()) window->ShowWindow(SW_HIDE);
}

BOOL KeepTipOnTick(CWnd* tip, CWnd* owner) {
  if (owner && ::IsWindow(owner->m_hWnd) && !owner->IsWindowVisible()) {
    HideWindowIfVisible(tip);
    return FALSE;
  }
  if (IsCursorOverWindow(tip)) return TRUE;
  for (CWnd* w = CWnd::GetFocus(); w; w = w->GetParent()) {
    if (w->m_hWnd == tip->m_hWnd) return TRUE;
  }
  HideWindowIfVisible(tip);
  return FALSE;
}
