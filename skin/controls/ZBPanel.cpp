/*
 * Paints a skinned container window and hands messages of its child controls on. The skin half
 * draws background and title into a rectangle; the window half keeps m_rect in step with the
 * client area on resize and paints through a buffer. While no skin is loaded, a panel paints and
 * erases as a plain control window. The progress tip paints through its owner's callback instead.
 */
#include "skin/controls/ZBPanel.h"

#include "platform/ui/gdi/DC.h"
#include "skin/controls/SkinControl.h"

namespace {

constexpr const char* kPanelClass = "ZBPanel";

}  // namespace

// ---- the skin ----

ZBPanelSkin::~ZBPanelSkin() { ZBPanelSkin::ReleaseSkin(); }

BOOL ZBPanelSkin::ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) {
  return ZBDirectUIBase::ParseSkin(windowSkin, skinName);
}

void ZBPanelSkin::ReleaseSkin() { ZBDirectUIBase::ReleaseSkin(); }

BOOL ZBPanelSkin::DrawPanel(CDC* dc, const RECT* rect, const char* text) {
  if (!dc || !rect) return FALSE;
  // The background goes first so that the title lies over it; the rectangle is copied below so
  // that the indent leaves the caller's own unchanged.
  ZBSkinBase::Paint(dc, rect, 0);
  if (text && *text) {
    CRect titleRect(*rect);
    titleRect.left += m_titleIndent;
    DrawSkinText(dc, text, &titleRect, m_titleFont, m_titleColor, m_titleAlign, kAlignMiddle, FALSE);
  }
  return TRUE;
}

BOOL ZBPanelSkin::DrawSelf(CDC* dc) { return DrawPanel(dc, &m_rect, m_text.c_str()); }

// ---- the window ----

ZBPanel::ZBPanel(ZBSkinLoader* loader, void*) { LoadSkin(loader, "panel"); }

ZBPanel::~ZBPanel() {
  // Destroying the window here, before the base destructors run, lets messages sent by
  // DestroyWindow still reach this class's overrides.
  if (m_hWnd) DestroyWindow();
}

BOOL ZBPanel::PreCreateWindow(CREATESTRUCT& cs) {
  if (!skin::RegisterControlClass(kPanelClass)) return FALSE;
  cs.lpszClass = kPanelClass;
  return ZBControlWnd::PreCreateWindow(cs);
}

void ZBPanel::InvalidateSkin(const RECT* rect) {
  if (m_hWnd) {
    InvalidateRect(rect, TRUE);
  } else {
    ZBPanelSkin::InvalidateSkin(rect);
  }
}

int ZBPanel::OnCreate(LPCREATESTRUCT cs) {
  if (ZBControlWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  return AttachHost(GetWindowText().c_str(), &client, m_hWnd, GetDlgCtrlID()) ? 0 : -1;
}

void ZBPanel::OnSize(UINT type, int cx, int cy) {
  ZBControlWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  // An unchanged client area costs no repaint; m_rect must be current before one, as DrawSelf
  // draws into it.
  if (client != CRect(m_rect)) {
    m_rect = client;
    Invalidate(TRUE);
  }
}

void ZBPanel::OnPaint() {
  if (!IsLoaded()) {
    ZBControlWnd::OnPaint();
    return;
  }
  PaintBuffered([this](CDC* dc) { DrawSelf(dc); });
}

BOOL ZBPanel::OnEraseBkgnd(CDC* dc) { return IsLoaded() ? TRUE : ZBControlWnd::OnEraseBkgnd(dc); }

LRESULT ZBPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // wParam carries the child's device context and lParam its window; without a brush the message
  // goes to the base class and is not routed.
  if (message == WM_CTLCOLORSTATIC) {
    if (HBRUSH brush = skin::StaticControlBrush(*this, m_hWnd, reinterpret_cast<HDC>(wParam),
                                                reinterpret_cast<HWND>(lParam))) {
      return reinterpret_cast<LRESULT>(brush);
    }
  } else if (RouteChildMessage(message, wParam, lParam, true, result)) {
    return result;
  }
  return ZBControlWnd::WindowProc(message, wParam, lParam);
}

// ---- the progress tip ----

BOOL ZBProgressTip::PreCreateWindow(CREATESTRUCT& cs) {
  cs.dwExStyle |= WS_EX_TOPMOST;
  return ZBPopupBar::PreCreateWindow(cs);
}

void ZBProgressTip::OnPaint() {
  if (!m_paint) {
    ZBControlWnd::OnPaint();
    return;
  }
  // The callback gets the address of m_point itself, not a copy.
  PaintBuffered([this](CDC* dc) { m_paint(m_position, &m_point, dc, m_user); });
}

BOOL ZBProgressTip::OnEraseBkgnd(CDC*) { return TRUE; }
