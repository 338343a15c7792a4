// The bottom bar of the main window, a child of the centre pane. It shows the warnings the
// program raises about the computer (one entry per warning number; a number raised again
// changes its text) and the processor load that the system monitor reports, and its right tool
// bar switches the work modes.
//
// Thread: the UI thread. Other threads post: WM_CPU_USAGE, or PostWarning for a warning.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Wnd.h"
#include "record/VideoParaTip.h"
#include "skin/ZBToolBar.h"

class ZBSkinLoader;

class CBottomWnd : public CWnd {
 public:
  static constexpr int kHeight = 66;
  // The right tool bar and its mode items (radio group 7..9).
  static constexpr UINT kRightToolBarId = 10230;
  static constexpr int kItemCamera = 7;
  static constexpr int kItemWhiteboard = 8;
  static constexpr int kItemCourseware = 9;
  static constexpr int kItemDesktop = 10;
  // Attempts refused while the video list loads before one goes ahead.
  static constexpr int kDesktopRefusals = 2;

  struct Warning {
    int id = 0;
    std::string text;
  };

  CBottomWnd() = default;

  // The mode buttons come from the loader's skin "toolbar_bottom_right"; without a loader the
  // bar has none.
  BOOL Create(CWnd* parent, UINT id, ZBSkinLoader* skin = nullptr);

  // Adds the warning, or replaces the text of the one with the same id.
  void SetWarning(int id, const std::string& text);
  // SetWarning from any thread: the text travels with a posted message. FALSE when the window
  // is gone (the warning is dropped then).
  static BOOL PostWarning(HWND bottomBar, int id, const std::string& text);

  const std::vector<Warning>& GetWarnings() const { return m_warnings; }

  // The mode buttons (also reached by key commands); each first ends a custom-region
  // adjustment without asking.
  void OnModeCamera();
  void OnModeWhiteboard();
  void OnModeCourseware();
  void OnModeDesktop();
  // Runs the handler of mode 1, 2 or 3.
  void SelectMode(int mode);
  // The selected item of the mode group.
  int GetSelectedModeItem() const { return m_selectedModeItem; }
  // Forgets the refused desktop attempts (tests).
  static void ResetDesktopRefusals();

  // The record buttons: start, pause, resume and stop of a recording through the recording
  // controller, with the status window of the host. Clicks too soon after another record
  // action are ignored.
  void OnRecordStart();
  void OnRecordPause();
  void OnRecordResume();
  void OnRecordStop();
  // Shows the record buttons for a recorder state (0 recording, 1 paused, 2 idle, 3 no engine).
  void SetRecordButtons(int recorderState);

  // The record buttons' state (3: no engine), set from the recorder's.
  int m_recordButtonState = 3;
  // Tick counts of the last record actions; 0 before the first.
  DWORD m_startStamp = 0;
  DWORD m_pauseStamp = 0;
  DWORD m_resumeStamp = 0;
  DWORD m_stopStamp = 0;
  // The parameter pop-up of the video settings.
  CVideoParaTip m_videoParaTip;
  // The right tool bar with the mode buttons.
  ZBToolBar m_toolBarRight;
  // The processor load last reported (0..99); -1 before the first report.
  int GetCpuUsage() const { return m_cpuUsage; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  std::vector<Warning> m_warnings;  // in the order first raised
  int m_cpuUsage = -1;
  int m_selectedModeItem = kItemCamera;
  ZBSkinLoader* m_skin = nullptr;

  void SelectModeItem(int item);
};
