#include "skin/WindowVisibility.h"

#include "platform/ui/Cursor.h"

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
