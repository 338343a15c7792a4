// Where the portrait window lies: its margins to the screen edges, its fitted size, the full
// view, and the teacher moving and resizing it by hand.
#include <algorithm>

#include "board/camera/HeadWnd.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/SystemMetrics.h"

namespace {

// The margins beside the side panels and above the bottom bar.
constexpr int kPanelMarginSide = 171;
constexpr int kPanelMarginTop = 53;
constexpr int kPanelMarginBottom = 166;
// The fitted picture's box and the frame pixels added to it.
constexpr double kFitWidth = 300;
constexpr double kFitHeight = 225;
constexpr int kFrame = 2;
constexpr int kZone = 20;
constexpr int kMinSide = 100;
// Mouse moves closer together than this are not handled one by one.
constexpr DWORD kMoveThinMs = 16;
// Where a full view lands when desktop mode has just moved it.
constexpr int kShiftX = 171;
constexpr int kShiftY = 51;

int Bounded(int value, int low, int high) { return std::max(low, std::min(value, high)); }

bool Turned(int rotation) { return rotation == 90 || rotation == 270; }

}  // namespace

CSize CHeadWnd::ScreenSize() const {
  return CSize(m_nScreenWidth ? m_nScreenWidth : GetSystemMetrics(SM_CXSCREEN),
               m_nScreenHeight ? m_nScreenHeight : GetSystemMetrics(SM_CYSCREEN));
}

CWnd* CHeadWnd::MainWindow() const { return m_pOwner ? m_pOwner->GetTopLevelParent() : nullptr; }

void CHeadWnd::SaveMargins() {
  if (m_bFullView) return;
  if (m_bDocked) {
    m_nMarginLeft = m_nMarginTop = m_nMarginRight = m_nMarginBottom = 0;
    return;
  }
  CWnd* main = MainWindow();
  if (!main || !main->m_hWnd) return;
  CRect r;
  main->GetWindowRect(&r);
  const CSize screen = ScreenSize();
  m_nMarginLeft = r.left;
  m_nMarginTop = r.top;
  m_nMarginRight = screen.cx - r.right;
  m_nMarginBottom = screen.cy - r.bottom;
  if (m_bPanelsVisible) {
    m_nMarginLeft = std::max(m_nMarginLeft, kPanelMarginSide);
    m_nMarginTop = std::max(m_nMarginTop, kPanelMarginTop);
    m_nMarginRight = std::max(m_nMarginRight, kPanelMarginSide);
    m_nMarginBottom = std::max(m_nMarginBottom, kPanelMarginBottom);
  }
}

CSize CHeadWnd::FittedSize() const {
  const double width = m_nVideoWidth > 0 ? m_nVideoWidth : kFitWidth;
  const double height = m_nVideoHeight > 0 ? m_nVideoHeight : kFitHeight;
  // The scale of the upright picture, so that a turn swaps the sides of the window.
  const double scale = std::min(kFitWidth / width, kFitHeight / height);
  int cx = static_cast<int>(width * scale) + kFrame;
  int cy = static_cast<int>(height * scale) + kFrame;
  if (Turned(m_nRotation)) std::swap(cx, cy);
  return CSize(cx, cy);
}

CRect CHeadWnd::KeepInsideMargins(CRect r) const {
  const CSize screen = ScreenSize();
  if (r.left < m_nMarginLeft) r.OffsetRect(m_nMarginLeft - r.left, 0);
  if (r.top < m_nMarginTop) r.OffsetRect(0, m_nMarginTop - r.top);
  if (const int limit = screen.cy - m_nMarginBottom; r.bottom > limit) {
    r.OffsetRect(0, -std::min<int>(r.bottom - limit, std::max<int>(0, r.top - m_nMarginTop)));
  }
  if (const int limit = screen.cx - m_nMarginRight; r.right > limit) {
    r.OffsetRect(-std::min<int>(r.right - limit, std::max<int>(0, r.left - m_nMarginLeft)), 0);
  }
  return r;
}

void CHeadWnd::UpdatePlacement(BOOL fullView) {
  SaveMargins();
  m_bFullView = fullView;
  if (!m_pOwner || !m_pOwner->m_hWnd || !m_hWnd) return;
  CRect owner;
  m_pOwner->GetWindowRect(&owner);
  if (fullView && (!m_bDocked || m_bPendingShift)) {
    SetWindowPos(nullptr, owner.left, owner.top, owner.Width(), owner.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (fullView) {
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const double width = m_nVideoWidth > 0 ? m_nVideoWidth : kFitWidth;
    const double height = m_nVideoHeight > 0 ? m_nVideoHeight : kFitHeight;
    const double scale = std::min(work.Width() / width, work.Height() / height);
    const int cx = static_cast<int>(width * scale);
    const int cy = static_cast<int>(height * scale);
    SetWindowPos(nullptr, work.left + (work.Width() - cx) / 2, work.top + (work.Height() - cy) / 2, cx, cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  CSize size = FittedSize();
  if (!CRect(m_rcWindow).IsRectEmpty()) size = CSize(m_rcWindow.right - m_rcWindow.left, m_rcWindow.bottom - m_rcWindow.top);
  CRect r(CPoint(owner.left + m_nOffsetX, owner.top + m_nOffsetY), size);
  r = KeepInsideMargins(r);
  SetWindowPos(&wndNoTopMost, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE);
}

void CHeadWnd::LayoutChild() {
  if (!m_hWnd || !m_wndVideo.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  if (!m_bLive) {
    m_wndVideo.SetWindowPos(nullptr, -1, -1, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (!m_bFullView) {
    m_wndVideo.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  double width = m_nVideoWidth > 0 ? m_nVideoWidth : kFitWidth;
  double height = m_nVideoHeight > 0 ? m_nVideoHeight : kFitHeight;
  if (Turned(m_nRotation)) std::swap(width, height);
  const double scale = std::min(client.Width() / width, client.Height() / height);
  const int cx = static_cast<int>(width * scale);
  const int cy = static_cast<int>(height * scale);
  const CRect video(CPoint((client.Width() - cx) / 2, (client.Height() - cy) / 2), CSize(cx, cy));
  m_rcVideo = video;
  m_wndVideo.SetWindowPos(nullptr, video.left, video.top, video.Width(), video.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHeadWnd::Undock(BOOL fullView) {
  m_bFullView = fullView;
  SaveMargins();
  if (!m_hWnd) return;
  if (fullView) {
    if (m_pOwner && m_pOwner->m_hWnd) {
      CRect owner;
      m_pOwner->GetWindowRect(&owner);
      SetWindowPos(nullptr, owner.left, owner.top, owner.Width(), owner.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else {
    const CSize screen = ScreenSize();
    CRect r;
    GetWindowRect(&r);
    if (r.left < m_nMarginLeft) r.OffsetRect(m_nMarginLeft - r.left, 0);
    if (r.top < m_nMarginTop) r.OffsetRect(0, m_nMarginTop - r.top);
    r.bottom = std::min<int>(r.bottom, screen.cy - m_nMarginBottom);
    r.right = std::min<int>(r.right, screen.cx - m_nMarginRight);
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CHeadWnd::ApplyPendingShift() {
  if (m_bPendingShift && m_bFullView && m_hWnd) {
    CRect r(m_rcVideo);
    r.OffsetRect(kShiftX, kShiftY);
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_bPendingShift = FALSE;
}

// ---- the mouse ----

int CHeadWnd::HitZoneAt(POINT p) const {
  CRect r;
  GetWindowRect(&r);
  const bool inX = p.x >= r.left + kZone && p.x < r.right - kZone;
  const bool inY = p.y >= r.top + kZone && p.y < r.bottom - kZone;
  const bool nearLeft = p.x >= r.left && p.x < r.left + kZone;
  const bool nearRight = p.x >= r.right - kZone && p.x < r.right;
  const bool nearTop = p.y >= r.top && p.y < r.top + kZone;
  const bool nearBottom = p.y >= r.bottom - kZone && p.y < r.bottom;
  if (nearRight && inY) return kZoneRight;
  if (nearLeft && inY) return kZoneLeft;
  if (nearTop && inX) return kZoneTop;
  if (nearBottom && inX) return kZoneBottom;
  if (nearLeft && nearTop) return kZoneTopLeft;
  if (nearLeft && nearBottom) return kZoneBottomLeft;
  if (nearRight && nearTop) return kZoneTopRight;
  if (nearRight && nearBottom) return kZoneBottomRight;
  return kZoneMove;
}

void CHeadWnd::UpdateCursor(POINT screen) {
  auto sizing = [](int zone) -> const char* {
    switch (zone) {
      case kZoneLeft:
      case kZoneRight: return IDC_SIZEWE;
      case kZoneTop:
      case kZoneBottom: return IDC_SIZENS;
      case kZoneTopLeft:
      case kZoneBottomRight: return IDC_SIZENWSE;
      case kZoneBottomLeft:
      case kZoneTopRight: return IDC_SIZENESW;
      default: return nullptr;
    }
  };
  HCURSOR cursor = nullptr;
  if (m_bStarting) {
    cursor = LoadCursor(nullptr, IDC_WAIT);
  } else if (!m_bDragging || m_bFullView) {
    const char* shape = sizing(HitZoneAt(screen));
    cursor = shape ? LoadCursor(nullptr, shape) : LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(318));
  } else {
    const char* shape = sizing(m_nHitZone);
    cursor = shape ? LoadCursor(nullptr, shape) : LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(319));
  }
  if (cursor != m_hCurCursor) PostMessage(WM_SET_CLASS_CURSOR, reinterpret_cast<WPARAM>(cursor));
}

void CHeadWnd::OnLButtonDown(UINT /*flags*/, CPoint point) {
  ClientToScreen(&point);
  m_bDragging = TRUE;
  m_nHitZone = HitZoneAt(point);
  SetCapture();
  m_ptDragStart = point;
  GetWindowRect(&m_rcDragStart);
  UpdateCursor(point);
}

void CHeadWnd::OnMouseMove(UINT flags, CPoint point) {
  ClientToScreen(&point);
  const DWORD now = GetTickCount();
  if (now - m_dwLastMoveTick < kMoveThinMs) return;
  m_dwLastMoveTick = now;
  SaveMargins();
  UpdateCursor(point);
  if (m_bStarting || m_bFullView || !m_bDragging || !(flags & MK_LBUTTON)) return;
  DragStep(point);
}

void CHeadWnd::DragStep(POINT cursor) {
  const CSize screen = ScreenSize();
  const int left = m_nMarginLeft, top = m_nMarginTop;
  const int right = screen.cx - m_nMarginRight, bottom = screen.cy - m_nMarginBottom;
  const int dx = cursor.x - m_ptDragStart.x;
  const int dy = cursor.y - m_ptDragStart.y;
  const CRect start(m_rcDragStart);
  CRect r = start;
  const bool leftEdge = m_nHitZone == kZoneLeft || m_nHitZone == kZoneTopLeft || m_nHitZone == kZoneBottomLeft;
  const bool rightEdge = m_nHitZone == kZoneRight || m_nHitZone == kZoneTopRight || m_nHitZone == kZoneBottomRight;
  const bool topEdge = m_nHitZone == kZoneTop || m_nHitZone == kZoneTopLeft || m_nHitZone == kZoneTopRight;
  const bool bottomEdge = m_nHitZone == kZoneBottom || m_nHitZone == kZoneBottomLeft || m_nHitZone == kZoneBottomRight;
  if (m_nHitZone == kZoneMove) {
    r.OffsetRect(Bounded(start.left + dx, left, right - start.Width()) - start.left,
                 Bounded(start.top + dy, top, bottom - start.Height()) - start.top);
  } else {
    if (leftEdge) r.left = Bounded(start.left + dx, left, start.right - kMinSide);
    if (rightEdge) r.right = std::max<int>(Bounded(start.right + dx, start.left + kMinSide, right), r.left + kMinSide);
    if (topEdge) r.top = Bounded(start.top + dy, top, start.bottom - kMinSide);
    if (bottomEdge) r.bottom = std::max<int>(Bounded(start.bottom + dy, start.top + kMinSide, bottom), r.top + kMinSide);
  }
  if (m_pOwner && m_pOwner->m_hWnd) {
    CRect owner;
    m_pOwner->GetWindowRect(&owner);
    m_nOffsetX = m_nSavedOffsetX = std::max<int>(0, r.left - owner.left);
    m_nOffsetY = m_nSavedOffsetY = std::max<int>(0, r.top - owner.top);
  }
  CRect before;
  GetWindowRect(&before);
  if (m_pOwner && m_pOwner->m_hWnd) {
    // The views under the window paint what it uncovers; the window itself keeps its picture.
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    m_pOwner->ScreenToClient(&before);
    m_pOwner->RedrawWindow(&before, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  } else {
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_rcWindow = r;
}

void CHeadWnd::OnLButtonUp(UINT /*flags*/, CPoint point) {
  ClientToScreen(&point);
  m_bDragging = FALSE;
  if (GetCapture() == this) ReleaseCapture();
  UpdateCursor(point);
  m_nHitZone = kZoneMove;
}

void CHeadWnd::OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/) {
  if (m_bFullView) {
    m_nOffsetX = m_nSavedOffsetX;
    m_nOffsetY = m_nSavedOffsetY;
    UpdatePlacement(FALSE);
  } else {
    UpdatePlacement(TRUE);
  }
}

BOOL CHeadWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_LBUTTONDBLCLK && (msg->hwnd == m_hWnd || msg->hwnd == m_wndVideo.m_hWnd)) {
    OnLButtonDblClk(static_cast<UINT>(msg->wParam), CPoint(0, 0));
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}
