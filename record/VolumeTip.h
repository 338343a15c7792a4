// The microphone volume pop-up above the voice pop-up's microphone button: the recorder's
// microphone volume as a number and a 0..100 slider. A click on the bar or the release of its
// thumb posts WM_MIC_VOLUME (wParam the slider's id, lParam the value) to the owner, which
// stores it and hands it to the recorder; dragging only shows the number. Hides on the
// auto-hide timer. Thread: the UI thread.
#pragma once

#include "skin/SliderTip.h"

inline constexpr UINT WM_MIC_VOLUME = 0x2803;

class CVolumeTip : public CSliderTip {
 public:
  static constexpr int kHeight = 216;

  // Creates the window on first use (the first owner is kept), shows the recorder's
  // microphone volume less one (and stores it as RECORD_VOLUME) and shows the pop-up centred
  // on x with its bottom edge at y. The auto-hide timer's id; 0 when the window cannot be made.
  UINT_PTR ShowAt(int x, int y, CWnd* owner);

 protected:
  // The recorder's microphone volume, and RECORD_VOLUME in the store; tests put stand-ins here.
  virtual int RecorderMicVolume();
  virtual void StoreVolume(int value);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
