#include "skin/SliderTip.h"

#include <cstdio>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/DrawRoutines.h"
#include "skin/WindowVisibility.h"

namespace {

constexpr const char* kProgress = "slider1_1";
constexpr const char* kThumb = "thumb_1";

}  // namespace

CSliderTip::CSliderTip() : m_slider(nullptr, nullptr) {}

CSliderTip::~CSliderTip() {
  // The pop-up goes before its hidden owner would take it along.
  if (m_hWnd) DestroyWindow();
  if (m_hiddenOwner && m_hiddenOwner->m_hWnd) m_hiddenOwner->DestroyWindow();
}

BOOL CSliderTip::EnsureWindow(CWnd* owner) {
  if (m_hWnd) return TRUE;
  m_pOwner = owner;
  return Create(AfxRegisterWndClass(CS_DBLCLKS), "", WS_CLIPCHILDREN, CRect(0, 0, 1, 1), owner);
}

BOOL CSliderTip::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd)) {
    cs.hwndParent = m_pOwner->m_hWnd;
    return TRUE;
  }
  if (!m_hiddenOwner) {
    auto hidden = std::make_unique<CWnd>();
    if (!hidden->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
    m_hiddenOwner = std::move(hidden);
  }
  cs.hwndParent = m_hiddenOwner->m_hWnd;
  return TRUE;
}

int CSliderTip::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  if (!m_slider.LoadSkin(m_pSkin, "slider_ver1") ||
      !m_slider.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, kSliderId)) {
    return -1;
  }
  m_slider.SetRange(0, 100, kProgress);
  m_slider.ShowThumb(0, kThumb, kProgress);
  return 0;
}

void CSliderTip::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (!client.IsRectEmpty() && m_slider.m_hWnd) m_slider.MoveWindow(10, 18, client.Width() - 20, 180, TRUE);
}

void CSliderTip::OnGetMinMaxInfo(MINMAXINFO* info) {
  CFrameWnd::OnGetMinMaxInfo(info);
  info->ptMinTrackSize = POINT{1, 1};
}

void CSliderTip::ShowValue(int value) {
  m_nValue = value;
  m_slider.SetPos(value);
  m_slider.SetThumbPos(value, kThumb, kProgress);
}

void CSliderTip::ShowAbove(int x, int y, int height) {
  MoveWindow(x - 12, y - height, kWidth, height, TRUE);
  ShowWindow(SW_SHOWNORMAL);
}

void CSliderTip::OnTimer(UINT_PTR id) {
  if (id != kAutoHideTimer) return;
  KillTimer(kAutoHideTimer);
  if (KeepTipOnTick(this, m_pOwner)) SetTimer(kAutoHideTimer, kAutoHideMs, nullptr);
}

void CSliderTip::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  DrawBuffered(&paint, client, [this](CDC* dc) { DrawTip(dc); });
}

void CSliderTip::DrawTip(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  DrawTipGround(dc, client);
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  char text[16];
  std::snprintf(text, sizeof text, "%d", m_nValue);
  // Narrower numbers start further in, so one to three digits sit about the middle.
  const int x = client.left + (m_nValue <= 9 ? 12 : m_nValue <= 99 ? 9 : 5);
  dc->TextOut(x, client.top + 4, text);
}
