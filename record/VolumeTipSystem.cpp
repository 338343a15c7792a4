/*
 * Moves a volume between the slider and either the computer's speakers or the window that asked
 * for it. ShowAt loads m_nValue and takes it as already reported; slider notifications then change
 * the display, and Report delivers a value and remembers it in m_nReported. That memory is what
 * lets a button release tell a finished drag from a value already delivered.
 */
#include "record/VolumeTipSystem.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/av/SinkVolume.h"
#include "record/RecordWndHost.h"
#include "skin/WindowVisibility.h"

int GetSpeakerVolume() {
  const auto level = platform::av::GetDefaultSinkVolume();
  if (!level) return -1;
  // Truncated after adding half a percent: 0.734 reads 73, 0.996 reads 100.
  const int percent = static_cast<int>((*level + 0.005) * 100);
  // A level above full is held down: 1.2 gives 120, returned as 100.
  return std::clamp(percent, 0, 100);
}

bool SetSpeakerVolume(int percent) {
  LogInfo("主界面  ：音频设置：扬声器音量 %d", percent);
  return static_cast<bool>(platform::av::SetDefaultSinkVolume(percent / 100.0));
}

int CVolumeTipSystem::ShowAt(int x, int y, CWnd* owner) {
  if (!m_pSkin) m_pSkin = RecordSkin();
  if (!EnsureWindow(owner)) return 0;
  // Read again at each show, since the volume may have changed elsewhere; an unreadable output
  // (-1) shows as 0.
  if (m_bSetDirectly) m_nValue = std::max(ReadSpeaker(), 0);
  m_nReported = m_nValue;
  ShowValue(m_nValue);
  ShowAbove(x, y, kHeight);
  if (m_bSetDirectly) {
    SetTimer(kAutoHideTimer, kAutoHideMs, nullptr);
  } else {
    SetFocus();
  }
  return 1;
}

int CVolumeTipSystem::OnCreate(LPCREATESTRUCT cs) {
  if (CSliderTip::OnCreate(cs) == -1) return -1;
  if (m_bSetDirectly) {
    const int v = std::max(ReadSpeaker(), 0);
    m_nValue = v;
    // Written back at once, so the log shows the volume the pop-up started from.
    WriteSpeaker(v);
  }
  m_nReported = m_nValue;
  ShowValue(m_nValue);
  return 0;
}

void CVolumeTipSystem::Report(int value) {
  if (m_bSetDirectly) {
    WriteSpeaker(value);
  } else if (Owner() && ::IsWindow(Owner()->m_hWnd)) {
    if (CWnd* parent = Owner()->GetParent()) parent->PostMessage(WM_TRACK_VOLUME, m_nItemKey, value);
  }
  // Remembered in both modes, so the release that ends a click does not report the same value
  // again.
  m_nReported = value;
}

BOOL CVolumeTipSystem::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (static_cast<int>(wParam) != kSliderId) return CSliderTip::OnNotify(wParam, lParam, result);
  const auto* note = reinterpret_cast<const ZBProgressNotify*>(lParam);
  if (note->hdr.code == ZBProgressNotify::kThumbDrag || note->hdr.code == ZBProgressNotify::kClick) {
    ShowValue(note->pos);
    if (note->hdr.code == ZBProgressNotify::kClick) Report(note->pos);
    InvalidateRect(nullptr, TRUE);
  }
  *result = 0;
  return TRUE;
}

// Dragging from 40 to 65 leaves m_nReported at 40, so the release reports 65 once.
BOOL CVolumeTipSystem::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_LBUTTONUP && Slider().m_hWnd) {
    const int v = Slider().GetPos();
    if (v != m_nReported) Report(v);
  }
  return CSliderTip::PreTranslateMessage(msg);
}

void CVolumeTipSystem::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CSliderTip::OnActivate(state, other, minimized);
  // Posted, so the pop-up hides only after the activation change has been handled.
  if (!m_bSetDirectly && state == WA_INACTIVE) PostMessage(WM_VOLUME_TIP_HIDE);
}

LRESULT CVolumeTipSystem::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VOLUME_TIP_HIDE) {
    HideWindowIfVisible(this);
    return 1;
  }
  return CSliderTip::WindowProc(message, wParam, lParam);
}
