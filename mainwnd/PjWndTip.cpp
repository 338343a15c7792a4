#include "mainwnd/PjWndTip.h"

#include <algorithm>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/WindowClass.h"
#include "record/VirtualTip.h"
#include "skin/BufferedPaint.h"

namespace {

constexpr COLORREF kTipFill = RGB(29, 117, 222);
// Each content sits this far inside the frame, so the fill shows as its border.
constexpr int kContentInset = 2;

}  // namespace

CPjWndTip::CPjWndTip() = default;

CPjWndTip::~CPjWndTip() {
  // The frame goes before its hidden owner would take it along.
  if (m_hWnd) DestroyWindow();
  if (m_hiddenOwner && m_hiddenOwner->m_hWnd) m_hiddenOwner->DestroyWindow();
}

BOOL CPjWndTip::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd)) {
    cs.hwndParent = m_pOwner->m_hWnd;
    return TRUE;
  }
  if (!m_hiddenOwner) {
    auto owner = std::make_unique<CWnd>();
    if (!owner->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
    m_hiddenOwner = std::move(owner);
  }
  cs.hwndParent = m_hiddenOwner->m_hWnd;
  return TRUE;
}

int CPjWndTip::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  return 0;
}

void CPjWndTip::AddTip(CVirtualTip* tip) {
  if (!tip) return;
  m_tips.push_back(tip);
  if (tip->m_hWnd) tip->ShowWindow(SW_HIDE);
}

CVirtualTip* CPjWndTip::FindTip(UINT id) const {
  for (CVirtualTip* tip : m_tips) {
    if (tip->m_hWnd && static_cast<UINT>(tip->GetDlgCtrlID()) == id) return tip;
  }
  return nullptr;
}

void CPjWndTip::HideAll() {
  if (!m_hWnd || !IsWindowVisible()) return;
  ShowWindow(SW_HIDE);
  for (CVirtualTip* tip : m_tips) {
    if (tip->m_hWnd) tip->ShowWindow(SW_HIDE);
  }
}

UINT_PTR CPjWndTip::ShowTip(int x, UINT id, const RECT* bounds) {
  if (!m_hWnd || !bounds) return 0;
  if (static_cast<int>(id) != m_nCurrentTip) {
    HideAll();
    m_nCurrentTip = static_cast<int>(id);
  }
  CVirtualTip* shown = nullptr;
  for (CVirtualTip* tip : m_tips) {
    if (!tip->m_hWnd) continue;
    if (static_cast<UINT>(tip->GetDlgCtrlID()) == id) {
      tip->ShowWindow(SW_SHOW);
      shown = tip;
    } else {
      tip->ShowWindow(SW_HIDE);
    }
  }
  // Only the left edge is kept inside the bounds: the buttons sit at the bar's left, where a
  // wide content would otherwise start off the screen.
  CRect frame(*bounds);
  if (shown) {
    CRect client;
    shown->GetClientRect(&client);
    const int width = client.Width() + 2 * kContentInset;
    if (width < frame.Width()) {
      frame.left = std::max<LONG>(x - width / 2, bounds->left);
      frame.right = frame.left + width;
    }
  }
  MoveWindow(&frame, TRUE);
  SetFocus();
  ShowWindow(SW_SHOWNORMAL);
  return SetTimer(IDT_TIP_AUTOHIDE, kAutoHideMs);
}

BOOL CPjWndTip::DrawTip(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kTipFill);
  return TRUE;
}

void CPjWndTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CBufferedDC buffer(dc, client);
  if (buffer.IsReady() && DrawTip(&buffer.GetDC())) {
    buffer.Present();
  } else {
    Invalidate(TRUE);
  }
}

void CPjWndTip::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  CVirtualTip* tip = FindTip(static_cast<UINT>(m_nCurrentTip));
  if (!tip || !::IsWindow(tip->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(kContentInset, kContentInset);
  tip->MoveWindow(&client, TRUE);
}

void CPjWndTip::OnTimer(UINT_PTR id) {
  if (id != IDT_TIP_AUTOHIDE) return;
  KillTimer(IDT_TIP_AUTOHIDE);
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd) && !m_pOwner->IsWindowVisible()) {
    HideAll();
    return;
  }
  if (IsWindowVisible()) {
    POINT cursor{};
    CRect window;
    GetWindowRect(&window);
    if (GetCursorPos(&cursor) && window.PtInRect(cursor)) {
      SetTimer(IDT_TIP_AUTOHIDE, kAutoHideMs);
      return;
    }
  }
  CVirtualTip* tip = FindTip(static_cast<UINT>(m_nCurrentTip));
  if (tip && ::IsWindow(tip->m_hWnd) && !tip->CanClose()) {
    SetTimer(IDT_TIP_AUTOHIDE, kAutoHideMs);
    return;
  }
  // A content's combo box keeps the frame while it has the focus, mouse or not.
  for (HWND focus = ::GetFocus(); focus; focus = ::GetParent(focus)) {
    if (focus == m_hWnd) {
      SetTimer(IDT_TIP_AUTOHIDE, kAutoHideMs);
      return;
    }
  }
  HideAll();
}

void CPjWndTip::OnLButtonDown(UINT, CPoint) {}

void CPjWndTip::OnRButtonDown(UINT, CPoint) {}
