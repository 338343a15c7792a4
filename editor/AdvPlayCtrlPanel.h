// The preview of the advanced editor: the view that plays the timeline (or one file of the
// material lists), the transport bar under it and its seek bar with the elapsed/total label.
// A 100-ms timer keeps buttons, bar and the ruler's play head in step with the engine.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "editor/EditorHost.h"
#include "skin/controls/ZBPanel.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/controls/ZBToolBar.h"

class CAdvanceEditWnd;

// "%02d:%02d:%02d/%02d:%02d:%02d" of a position and a total in seconds; hours not wrapped.
std::string FormatPlayLabel(int positionSeconds, int totalSeconds);

class CPlayProgressBar : public ZBProgressBar {
 public:
  CPlayProgressBar();
  // Range 0..total (repainted only when it changed), the position held inside it, and the
  // label when it is on.
  void SetPositionAndLabel(int positionSeconds, int totalSeconds);
  void ShowLabel(bool on) { m_labelOn = on; }
  const std::string& GetLabel() const { return m_label; }
  int GetTotal() const { return m_total; }
  // The user holds the thumb: the timer leaves the bar alone.
  bool IsHeld() const { return m_held; }
  void SetHeld(bool held) { m_held = held; }

 private:
  bool m_labelOn = false;
  bool m_held = false;
  int m_total = -1;
  std::string m_label;
};

class CAdvPlayCtrlPanel : public ZBPanel {
 public:
  static constexpr UINT kToolBarId = 1001;
  static constexpr UINT kSeekBarId = 1002;
  static constexpr UINT kViewId = 1003;
  static constexpr int kBarHeight = 42;
  static constexpr int kSeekBarLeft = 238;
  static constexpr int kStepMs = 5000;
  enum Item : int { kBack = 7, kPlay = 8, kPause = 9, kFore = 10, kStop = 11 };

  explicit CAdvPlayCtrlPanel(CAdvanceEditWnd* editor);
  ~CAdvPlayCtrlPanel() override;

  BOOL Create(CWnd* parent, UINT id);

  void Play(bool withAudio);
  void Pause();
  void Stop();
  void TogglePlay();
  void StepBack();
  void StepForward();
  void PreviewFile(const std::string& path);
  // "play" shown when stopped, "Pause" when playing.
  void SetPlayState(bool stopped);
  // The page is left: the engine stops and the view parks its picture.
  void StopForLeaving();
  // One round of the 100-ms timer (public so that tests need not wait for it).
  void Tick();

  bool IsPlaying() const { return m_playing; }
  EditorPreview* GetPreview() const { return m_preview.get(); }
  ZBToolBar& GetToolBar() { return m_toolBar; }
  CPlayProgressBar& GetSeekBar() { return m_seekBar; }
  int GetLastPosition() const { return m_position; }
  int GetLastTotal() const { return m_total; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void SeekFromBar(int seconds);

  CAdvanceEditWnd* m_editor;
  std::unique_ptr<EditorPreview> m_preview;
  ZBToolBar m_toolBar;
  CPlayProgressBar m_seekBar;
  bool m_playing = false;
  int m_position = -1;
  int m_total = -1;
  int m_pressSeconds = -1;
};
