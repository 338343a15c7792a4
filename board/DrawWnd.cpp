#include "board/DrawWnd.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/Resource.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowClass.h"

namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr BYTE kHookAlpha = 1;  // nearly invisible, yet it takes the mouse

bool RegisterOnce(const char* name) {
  WNDCLASS existing;
  if (GetClassInfo(AfxGetInstanceHandle(), name, &existing)) return true;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

}  // namespace

BOOL CHookMouseTransParentWnd::Create(CDrawWnd* canvas, BOOL topmost, BOOL ctrlParent) {
  if (!canvas || !RegisterOnce("CHookMouseTransParentWnd")) return FALSE;
  m_canvas = canvas;
  DWORD exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW;
  if (ctrlParent) exStyle |= WS_EX_CONTROLPARENT;
  if (topmost) exStyle |= WS_EX_TOPMOST;
  const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (!CreateEx(exStyle, "CHookMouseTransParentWnd", "", kPopupStyle, screen, canvas, 0)) return FALSE;
  SetLayeredWindowAttributes(0, kHookAlpha, LWA_ALPHA);
  return TRUE;
}

void CHookMouseTransParentWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
}

BOOL CDrawWnd::CreateOverlay(CWnd* owner, BOOL ctrlParent, BOOL wholeFrame, int left, int top, int right,
                             int bottom) {
  if (!RegisterOnce("CDrawWnd")) return FALSE;
  m_ctrlParent = ctrlParent;
  m_wholeFrame = wholeFrame;
  DWORD exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW;
  if (ctrlParent) exStyle |= WS_EX_CONTROLPARENT;
  return CreateEx(exStyle, "CDrawWnd", "", kPopupStyle, CRect(left, top, right, bottom), owner, 0);
}

int CDrawWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetLayeredWindowAttributes(kKeyColour, 255, LWA_COLORKEY | LWA_ALPHA);
  if (!m_hook.Create(this, FALSE, m_ctrlParent)) return -1;
  return 0;
}

void CDrawWnd::OnPaint() {
  // Nothing drawn yet: the key colour everywhere lets the view show through.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kKeyColour);
}

void CDrawWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (!m_hook.m_hWnd) return;
  CRect area;
  GetClientRect(&area);
  ClientToScreen(&area);
  m_hook.MoveWindow(&area, TRUE);
}

void CDrawWnd::SetTool(tagDrawTool* tool, BOOL redraw) {
  m_tool = tool;
  UpdateHookWindow();
  if (!m_hWnd || !IsWindowVisible() || !tool) return;
  m_toolKind = tool->kind;
  if (redraw) Invalidate(FALSE);
}

void CDrawWnd::UpdateHookWindow() {
  if (!m_hook.m_hWnd) return;
  const bool drawing = m_tool && m_tool->kind != DRAWKIND_MOUSE;
  if (m_hWnd && IsWindowVisible() && drawing) {
    CRect area;
    GetClientRect(&area);
    ClientToScreen(&area);
    m_hook.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    m_hook.ShowWindow(SW_HIDE);
  }
}

void CDrawWnd::DrawRuledBackground(CDC* dc, const RECT* rect) {
  if (!m_tool) return;
  dc->FillSolidRect(rect, m_backColor);
}

void CDrawWnd::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  ++m_presses;
  if (m_tool) m_tool->canvas = this;
}

void CDrawWnd::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
}

void CDrawWnd::OnMouseMove(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
}
