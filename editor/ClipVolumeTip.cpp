/*
 * Turns clicks and drags on the slider into one message per change by comparing the slider with
 * the value last reported. ShowAt sets that value, OnNotify reports clicks on the bar, and
 * PreTranslateMessage reports a drag when the button goes up. Report stores the new value before
 * posting, so when both paths see the same change the second finds nothing new.
 */
#include "editor/ClipVolumeTip.h"

#include "editor/EditorSkin.h"
#include "skin/WindowVisibility.h"
#include "skin/controls/ZBProgressBar.h"

BOOL CClipVolumeTip::ShowAt(int x, int y, int layerNo, int value, CWnd* owner) {
  if (!m_pSkin) m_pSkin = GetEditorSkin();
  if (!EnsureWindow(owner)) return FALSE;
  m_layerNo = layerNo;
  // The shown value counts as reported: opening at 60 and letting go at 60 posts nothing.
  m_reported = value;
  ShowValue(value);
  ShowAbove(x, y, kHeight);
  InvalidateRect(nullptr, TRUE);
  SetFocus();
  return TRUE;
}

void CClipVolumeTip::Hide() {
  if (m_hWnd) HideWindowIfVisible(this);
}

void CClipVolumeTip::Report(int value) {
  m_reported = value;
  // With the owner's window gone, the change is dropped.
  if (!Owner() || !::IsWindow(Owner()->m_hWnd)) return;
  if (CWnd* parent = Owner()->GetParent()) parent->PostMessage(WM_TIP_VOLUME, static_cast<WPARAM>(m_layerNo), value);
}

BOOL CClipVolumeTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (static_cast<int>(wParam) != kSliderId) return CSliderTip::OnNotify(wParam, lParam, result);
  const auto* note = reinterpret_cast<const ZBProgressNotify*>(lParam);
  if (note->hdr.code == ZBProgressNotify::kThumbDrag || note->hdr.code == ZBProgressNotify::kClick) {
    // A drag updates the shown number here but is not reported yet.
    ShowValue(note->pos);
    if (note->hdr.code == ZBProgressNotify::kClick && note->pos != m_reported) Report(note->pos);
    InvalidateRect(nullptr, TRUE);
  }
  *result = 0;
  return TRUE;
}

BOOL CClipVolumeTip::PreTranslateMessage(MSG* msg) {
  // A drag is reported once, on release, so the undo list gets one step per change.
  if (msg->message == WM_LBUTTONUP && Slider().m_hWnd) {
    const int v = Slider().GetPos();
    if (v != m_reported) Report(v);
  }
  return CSliderTip::PreTranslateMessage(msg);
}

void CClipVolumeTip::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CSliderTip::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) PostMessage(WM_CLIP_TIP_HIDE);
}

LRESULT CClipVolumeTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLIP_TIP_HIDE) {
    HideWindowIfVisible(this);
    return 1;
  }
  return CSliderTip::WindowProc(message, wParam, lParam);
}
