#include "board/camera/PlayCtrlWnd.h"

#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/WindowClass.h"

namespace {

constexpr UINT kRenderWindowId = 2002;
constexpr DWORD kMoveIntervalMs = 16;

// One clock for every render window: moves are thinned across all of them.
DWORD s_lastMove = 0;
bool s_moveSeen = false;

}  // namespace

BOOL CPlayCtrlWnd::Create(CLumbrixWnd* view, CCameraPicture* picture) {
  m_pTarget = view;
  m_pPicture = picture;
  // No cursor of its own: the picture sets the class cursor as the mouse moves over it.
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "CPlayCtrlWnd";
  if (!AfxRegisterClass(&wc)) return FALSE;
  return CWnd::Create("CPlayCtrlWnd", "CPlayCtrlWnd", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), view,
                      kRenderWindowId);
}

void CPlayCtrlWnd::AttachToTarget() {
  if (!m_pTarget || !m_pPicture) return;
  m_pPicture->AttachToView(m_pTarget);
}

BOOL CPlayCtrlWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CPlayCtrlWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  ValidateRect(nullptr);
}

void CPlayCtrlWnd::OnPaint() {
  // The engine draws the content; the paint cycle only validates.
  CPaintDC dc(this);
}

bool CPlayCtrlWnd::ToView(CPoint point, CPoint* inView, CPoint* onScreen) const {
  if (!m_pTarget || !m_pPicture || !m_pTarget->m_hWnd) return false;
  *onScreen = point;
  ClientToScreen(onScreen);
  *inView = *onScreen;
  m_pTarget->ScreenToClient(inView);
  return true;
}

void CPlayCtrlWnd::OnLButtonDown(UINT flags, CPoint point) {
  CPoint view, screen;
  if (!ToView(point, &view, &screen)) return;
  SetCapture();
  m_pPicture->OnLButtonDown(flags, m_pPicture->GetOwner(), view.x, view.y, screen.x, screen.y);
}

void CPlayCtrlWnd::OnLButtonUp(UINT flags, CPoint point) {
  CPoint view, screen;
  if (ToView(point, &view, &screen)) {
    m_pPicture->OnLButtonUp(flags, m_pPicture->GetOwner(), view.x, view.y, screen.x, screen.y);
  }
  ReleaseCapture();
}

void CPlayCtrlWnd::OnMouseMove(UINT flags, CPoint point) {
  const DWORD now = GetTickCount();
  if (s_moveSeen && now - s_lastMove < kMoveIntervalMs) return;
  s_moveSeen = true;
  s_lastMove = now;
  CPoint view, screen;
  if (!ToView(point, &view, &screen)) return;
  m_pPicture->OnMouseMove(flags, m_pPicture->GetOwner(), view.x, view.y, screen.x, screen.y);
}
