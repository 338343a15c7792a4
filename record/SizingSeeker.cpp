#include "record/SizingSeeker.h"

#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/HotKey.h"
#include "platform/ui/window/MoveSizeLoop.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/window/WinStyles.h"

namespace {

constexpr int kBorder = 4;
constexpr int kMinSide = 150;
constexpr int kStep = 5;
constexpr int kCorner = 40;

struct RegionKey {
  int id;
  UINT modifiers;
  UINT key;
};

constexpr RegionKey kKeys[] = {
    {255, 0, VK_ESCAPE},          {256, MOD_CONTROL, VK_LEFT}, {257, MOD_CONTROL, VK_RIGHT},
    {258, MOD_CONTROL, VK_UP},    {259, MOD_CONTROL, VK_DOWN}, {260, MOD_SHIFT, VK_LEFT},
    {261, MOD_SHIFT, VK_RIGHT},   {262, MOD_SHIFT, VK_UP},     {263, MOD_SHIFT, VK_DOWN},
};

// Sizes and keys may only leave a frame that lies on the screen and is big enough to grab.
bool Acceptable(const RECT& r) {
  return r.left >= 0 && r.top >= 0 && r.right <= GetSystemMetrics(SM_CXSCREEN) &&
         r.bottom <= GetSystemMetrics(SM_CYSCREEN) && r.right - r.left >= kMinSide && r.bottom - r.top >= kMinSide;
}

// Moves `r` (keeping its size) so that it lies inside `area` where it can; the left and top
// edges win when it is larger.
void ShiftInto(RECT& r, const RECT& area) {
  int dx = 0, dy = 0;
  if (r.right > area.right) dx = area.right - r.right;
  if (r.left + dx < area.left) dx = area.left - r.left;
  if (r.bottom > area.bottom) dy = area.bottom - r.bottom;
  if (r.top + dy < area.top) dy = area.top - r.top;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

void PostToMainWindow(UINT message) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(message, 0, 0);
}

}  // namespace

CSizingSeeker::~CSizingSeeker() {
  if (m_bDragSettingChanged) SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, m_bSavedDragFull, nullptr, 0);
}

BOOL CSizingSeeker::Create(CWnd* owner, const RECT& rect, int frameStyle, int /*reserved*/) {
  ResetState();
  m_frameStyle = frameStyle;
  m_bJustCreated = TRUE;
  // Moving and sizing drag an outline where the system can, so the screen is not redrawn
  // under the frame at every step.
  BOOL dragFull = FALSE;
  if (SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &dragFull, 0)) {
    m_bSavedDragFull = dragFull;
    if (dragFull) {
      SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
      m_bDragSettingChanged = TRUE;
    }
  }
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32770", "", WS_POPUP, rect, owner, 0);
}

void CSizingSeeker::Reset() {
  ++m_resets;
  ResetState();
}

void CSizingSeeker::ResetState() {
  if (m_bDragSettingChanged) {
    SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, m_bSavedDragFull, nullptr, 0);
    m_bDragSettingChanged = FALSE;
  }
  m_bJustCreated = FALSE;
  for (CRect& r : m_hitRects) r.SetRectEmpty();
  CSeekerBaseWnd::Reset();
}

int CSizingSeeker::OnCreate(LPCREATESTRUCT cs) {
  if (CSeekerBaseWnd::OnCreate(cs) == -1) return -1;
  // Placed right after the main window a topmost frame would lose its topmost place; it stays
  // topmost and so above the main window.
  SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The window manager's move reports no position to clamp: the layer moves the frame.
  platform::ui::UseOwnMoveSizeLoop(m_hWnd);
  for (const RegionKey& k : kKeys) RegisterHotKey(m_hWnd, k.id, k.modifiers, k.key);
  UpdateRegion();
  ComputeHitRects();
  return 0;
}

void CSizingSeeker::OnDestroy() {
  for (int id = kRegionHotKeyEsc; id <= kRegionHotKeyLast; ++id) UnregisterHotKey(m_hWnd, id);
  CSeekerBaseWnd::OnDestroy();
}

void CSizingSeeker::UpdateRegion() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  CRgn shape;
  shape.CreateRectRgn(0, 0, 0, 0);
  if (m_frameStyle == 1) {
    const RECT parts[] = {
        {0, 0, kBorder, h},
        {0, 0, w, kBorder},
        {w - kBorder, 0, w, h},
        {0, h - kBorder, w, h},
        {(w - 30) / 2 - 15, (h - 2) / 2 - 4, (w - 30) / 2 - 15 + 60, (h - 2) / 2 - 4 + 10},
        {(w - 2) / 2 - 4, (h - 30) / 2 - 15, (w - 2) / 2 - 4 + 10, (h - 30) / 2 - 15 + 60},
    };
    for (const RECT& r : parts) {
      CRgn part;
      part.CreateRectRgnIndirect(&r);
      shape.CombineRgn(&shape, &part, RGN_OR);
    }
    const int ringX = (w - 20) / 2 - 10, ringY = (h - 20) / 2 - 10;
    const int holeX = (w - 5) / 2 - 1, holeY = (h - 5) / 2 - 1;
    CRgn ring, hole;
    ring.CreateRectRgn(ringX, ringY, ringX + 40, ringY + 40);
    hole.CreateRectRgn(holeX, holeY, holeX + 7, holeY + 7);
    ring.CombineRgn(&ring, &hole, RGN_DIFF);
    shape.CombineRgn(&shape, &ring, RGN_OR);
  }
  if (!shape.EqualRgn(&m_rgn)) {
    m_rgn.CopyRgn(&shape);
    CRgn windowShape;
    windowShape.CreateRectRgn(0, 0, 0, 0);
    windowShape.CopyRgn(&m_rgn);
    SetWindowRgn(static_cast<HRGN>(windowShape.Detach()), TRUE);
  }
  if (m_bShowOnUpdate && !IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
}

void CSizingSeeker::ComputeHitRects() {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  m_hitRects[0].SetRect(0, 0, kCorner, kCorner);
  m_hitRects[1].SetRect(w - kCorner, 0, w, kCorner);
  m_hitRects[2].SetRect(0, h - kCorner, kCorner, h);
  m_hitRects[3].SetRect(w - kCorner, h - kCorner, w, h);
  m_hitRects[4].SetRect(-10, 2, 60, h - 2);
  m_hitRects[5].SetRect(2, -10, w - 2, 60);
  m_hitRects[6].SetRect(w - 60, 2, w + 10, h - 2);
  m_hitRects[7].SetRect(2, h - 60, w - 2, h + 10);
}

LRESULT CSizingSeeker::HitTestClient(CPoint client) const {
  static constexpr LRESULT kResults[] = {HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT,
                                         HTLEFT,    HTTOP,      HTRIGHT,      HTBOTTOM};
  for (int i = 0; i < 8; ++i) {
    if (m_hitRects[i].PtInRect(client)) return kResults[i];
  }
  return HTCAPTION;
}

LRESULT CSizingSeeker::OnNcHitTest(CPoint point) {
  ScreenToClient(&point);
  return HitTestClient(point);
}

BOOL CSizingSeeker::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCAPTION) {
    ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    return TRUE;
  }
  return CSeekerBaseWnd::OnSetCursor(wnd, hitTest, message);
}

BOOL CSizingSeeker::OnEraseBkgnd(CDC* dc) {
  CBrush brush(m_clrFrame);
  dc->FillRgn(&m_rgn, &brush);
  return TRUE;
}

void CSizingSeeker::OnPaint() {
  // Everything visible is the shape, filled when the background is erased.
  CPaintDC dc(this);
}

void CSizingSeeker::OnSize(UINT type, int cx, int cy) {
  CSeekerBaseWnd::OnSize(type, cx, cy);
  UpdateRegion();
  ComputeHitRects();
  if (!m_bJustCreated) PostToMainWindow(WM_SAVE_CUSTOM_REGION);
}

void CSizingSeeker::OnMove(int x, int y) {
  CSeekerBaseWnd::OnMove(x, y);
  if (m_bJustCreated) {
    m_bJustCreated = FALSE;
    return;
  }
  PostToMainWindow(WM_SAVE_CUSTOM_REGION);
}

void CSizingSeeker::OnSizing(WPARAM edge, RECT* proposed) {
  CRect current;
  GetWindowRect(&current);
  CRect r = current;
  POINT cursor{};
  GetCursorPos(&cursor);
  if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = cursor.x;
  if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = cursor.y;
  if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right = cursor.x;
  if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.bottom = cursor.y;
  if (!m_bScreenBounded) {
    r.left = std::max(r.left, m_rcBounds.left);
    r.top = std::max(r.top, m_rcBounds.top);
    r.right = std::min(r.right, m_rcBounds.right);
    r.bottom = std::min(r.bottom, m_rcBounds.bottom);
  }
  *proposed = Acceptable(r) ? RECT(r) : RECT(current);
}

void CSizingSeeker::OnMoving(RECT* proposed) {
  if (m_bScreenBounded) {
    ShiftInto(*proposed, RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  } else {
    ShiftInto(*proposed, m_rcBounds);
  }
}

void CSizingSeeker::OnHotKey(int id) {
  if (id == kRegionHotKeyEsc) {
    PostToMainWindow(WM_CONFIRM_CUSTOM_REGION);
    return;
  }
  CRect r;
  GetWindowRect(&r);
  switch (id) {
    case 256: r.OffsetRect(-kStep, 0); break;
    case 257: r.OffsetRect(kStep, 0); break;
    case 258: r.OffsetRect(0, -kStep); break;
    case 259: r.OffsetRect(0, kStep); break;
    case 260: r.right -= kStep; break;
    case 261: r.right += kStep; break;
    case 262: r.bottom -= kStep; break;
    case 263: r.bottom += kStep; break;
    default: return;
  }
  if (Acceptable(r)) MoveWindow(&r, TRUE);
}

LRESULT CSizingSeeker::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZING:
      OnSizing(wParam, reinterpret_cast<RECT*>(lParam));
      return TRUE;
    case WM_MOVING:
      OnMoving(reinterpret_cast<RECT*>(lParam));
      break;  // then the default processing
    case WM_HOTKEY:
      OnHotKey(static_cast<int>(wParam));
      if (wParam == static_cast<WPARAM>(kRegionHotKeyEsc)) return 0;
      break;
    default: break;
  }
  return CSeekerBaseWnd::WindowProc(message, wParam, lParam);
}
