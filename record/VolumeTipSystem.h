// The speaker and track volume pop-up, in one of two modes chosen before it shows. Speaker
// mode (m_bSetDirectly): it shows and sets the volume of the computer's speakers and hides on
// the auto-hide timer. Reporting mode: it shows the value its user gives and posts a changed
// value as WM_TRACK_VOLUME (wParam the item key, lParam the value) to the parent of its owner;
// it takes the focus and hides when it loses activation. A drag is reported once, when the
// button is released. Stores nothing. Thread: the UI thread.
#pragma once

#include "skin/SliderTip.h"

inline constexpr UINT WM_TRACK_VOLUME = 0x0404;
inline constexpr UINT WM_VOLUME_TIP_HIDE = 0x043C;

// The speakers' volume 0..100 (the loudest channel of the default sound output, to the
// nearest whole percent); -1 when there is no output or the sound server cannot be asked.
int GetSpeakerVolume();
// Sets the speakers' volume (held to 0..100) keeping the balance between the channels, and
// logs it; false on any failure.
bool SetSpeakerVolume(int percent);

class CVolumeTipSystem : public CSliderTip {
 public:
  static constexpr int kHeight = 200;

  // Creates the window on first use, loads the value and shows the pop-up centred on x with
  // its bottom edge at y. 0 when the window cannot be made.
  int ShowAt(int x, int y, CWnd* owner);

  int m_nItemKey = 0;
  BOOL m_bSetDirectly = FALSE;

  int GetReportedValue() const { return m_nReported; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // The speakers, through the functions above; tests put a stand-in here.
  virtual int ReadSpeaker() { return GetSpeakerVolume(); }
  virtual bool WriteSpeaker(int percent) { return SetSpeakerVolume(percent); }

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Report(int value);

  int m_nReported = 0;
};
