#include "board/BKMenuBar.h"

#include "board/whiteboard/BaiBanParaTip.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WinStyles.h"

CBKMenuBar::CBKMenuBar(CBaiBanParaTip* owner, ZBSkinLoader* skin) : m_pOwner(owner) {
  if (skin) LoadSkin(skin, "bk_menubar");
}

BOOL CBKMenuBar::CreateMenu(int x, int y) {
  // A pop-up's parent is the owner's top-level window; the choice belongs to the tip.
  if (m_pOwner) SetNotifyTarget(m_pOwner->m_hWnd);
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, nullptr, WS_POPUP, CRect(x, y, x + kWidth, y + kHeight),
                  m_pOwner, 0);
}

int CBKMenuBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBToolBar::OnCreate(cs) == -1) return -1;
  m_closeTimer = SetTimer(kCloseTimer, kCloseCheckMs);
  return 0;
}

void CBKMenuBar::OnKillFocus(CWnd* newWnd) {
  ZBToolBar::OnKillFocus(newWnd);
  if (m_pOwner) m_pOwner->ShowBkMenu(FALSE);
}

void CBKMenuBar::OnTimer(UINT_PTR id) {
  if (id != kCloseTimer) {
    ZBToolBar::OnTimer(id);
    return;
  }
  KillTimer(id);
  m_closeTimer = 0;
  CPoint cursor;
  GetCursorPos(&cursor);
  CRect area;
  GetWindowRect(&area);
  // The teacher is still choosing: look again later.
  if (area.PtInRect(cursor)) {
    m_closeTimer = SetTimer(kCloseTimer, kCloseCheckMs);
    return;
  }
  if (m_pOwner) m_pOwner->ShowBkMenu(FALSE);
}
