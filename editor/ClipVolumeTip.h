// The clip-volume pop-up of the track list: a narrow slider above a track's volume button that
// shows the volume of the material under the play head. Moving the slider never touches the
// computer's speakers; a click on the bar or the release of the thumb posts WM_TIP_VOLUME
// (wParam the track's number, lParam the value) to the parent of its owner, the track list's
// panel, once per change. It takes the focus when shown and hides when it loses activation.
// Thread: the UI thread.
#pragma once

#include "skin/SliderTip.h"

inline constexpr UINT WM_TIP_VOLUME = 0x0404;

class CClipVolumeTip : public CSliderTip {
 public:
  static constexpr int kHeight = 200;

  // Creates the window on first use (the first owner is kept), shows `value` and places the
  // pop-up centred on x with its bottom edge at y. FALSE when the window cannot be made.
  BOOL ShowAt(int x, int y, int layerNo, int value, CWnd* owner);
  void Hide();

  int GetLayerNo() const { return m_layerNo; }
  int GetReportedValue() const { return m_reported; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Posted to itself: hiding inside the activation change would fight the change.
  static constexpr UINT WM_CLIP_TIP_HIDE = WM_USER + 60;

  void Report(int value);

  int m_layerNo = -1;
  int m_reported = 0;
};
