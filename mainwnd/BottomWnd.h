// The bottom bar of the main window, a child of the centre pane. From left to right: the
// settings button and the buttons of the video, record and voice pop-ups; the record buttons
// in the middle; the work-mode buttons; a ticker that shows the current warnings one after the
// other every 5 seconds; and the processor load. It owns the pop-up frame with the three
// parameter pop-ups, and its record buttons start, pause, resume and stop a recording.
//
// Thread: the UI thread. Other threads post WM_CPU_USAGE, or call SetWarning / PostWarning,
// which hand the warning to the UI thread; the warning list is guarded by its own lock.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mainwnd/PjWndTip.h"
#include "platform/ui/window/Wnd.h"
#include "record/RecordParaTip.h"
#include "record/VideoParaTip.h"
#include "record/VoiceParaTip.h"
#include "skin/controls/ZBToolBar.h"

class ZBSkinLoader;

// A warning of the ticker: its number (1..9) and its text.
struct CWarnTypeTip {
  int type = 0;
  std::string text;
};

class CBottomWnd : public CWnd {
 public:
  static constexpr int kHeight = 66;
  static constexpr UINT kLeftToolBarId = 10210;
  static constexpr UINT kMidToolBarId = 10220;
  static constexpr UINT kRightToolBarId = 10230;
  static constexpr UINT kWarnToolBarId = 10240;
  static constexpr UINT kCpuToolBarId = 10250;
  // Left tool bar.
  static constexpr int kItemSettings = 7;
  static constexpr int kItemVideoTip = 8;
  static constexpr int kItemRecordTip = 9;
  static constexpr int kItemVoiceTip = 10;
  // The pop-ups' control ids: their button's item plus the left tool bar's id.
  static constexpr UINT kVideoTipId = kLeftToolBarId + kItemVideoTip;
  static constexpr UINT kRecordTipId = kLeftToolBarId + kItemRecordTip;
  static constexpr UINT kVoiceTipId = kLeftToolBarId + kItemVoiceTip;
  // Middle tool bar.
  static constexpr int kItemStart = 7;
  static constexpr int kItemPause = 8;
  static constexpr int kItemResume = 9;
  static constexpr int kItemStop = 10;
  // Right tool bar (radio group 7..9).
  static constexpr int kItemCamera = 7;
  static constexpr int kItemWhiteboard = 8;
  static constexpr int kItemCourseware = 9;
  static constexpr int kItemDesktop = 10;
  // The one item of the warnings and of the CPU tool bar.
  static constexpr int kItemTicker = 7;
  static constexpr UINT_PTR kTickerTimer = 1;
  static constexpr UINT kTickerMs = 5000;
  // Attempts refused while the video list loads before one goes ahead.
  static constexpr int kDesktopRefusals = 2;
  // The microphone volume the low-volume warning sets.
  static constexpr int kRaisedMicVolume = 70;

  using Warning = CWarnTypeTip;

  // What the record buttons ask of the recorder. The program's goes to the recording
  // controller, its status window and its finishing dialog; tests give their own.
  class Recorder {
   public:
    virtual ~Recorder() = default;
    // 0 recording, 1 paused, 2 idle, 3 no engine.
    virtual int GetState() = 0;
    // Starts the countdown of a recording of the capture rectangle; FALSE when it failed at
    // once.
    virtual BOOL Begin() = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual void GetRecordTexts(std::string& timeText, std::string& sizeText) = 0;
    // Runs the finishing dialog modally; its result (0 success).
    virtual int Finish() = 0;
    virtual std::string GetOutputFile() = 0;
    virtual void ShowRecordFailMessage() = 0;
    virtual void SetLamp(BOOL on) = 0;
  };

  CBottomWnd();
  ~CBottomWnd() override;

  // The tool bars come from the loader's skins; without a loader the bar has none.
  BOOL Create(CWnd* parent, UINT id, ZBSkinLoader* skin = nullptr);

  // ---- warnings ----
  // Adds the warning, or changes the text of the first one of that type; type -1 puts the
  // text straight into the ticker. Any thread: off the UI thread the call is posted.
  void SetWarning(int type, const std::string& text);
  // SetWarning from any thread: the text travels with a posted message. FALSE when the window
  // is gone (the warning is dropped then).
  static BOOL PostWarning(HWND bottomBar, int type, const std::string& text);
  // Deletes the first warning of that type and empties the ticker.
  void RemoveWarning(int type);
  std::vector<Warning> GetWarnings() const;
  // The ticker's text and the type of the warning it shows (0: none).
  std::string GetTickerText() const;
  int GetTickerType() const { return m_tickerType; }
  // One step of the ticker (what timer 1 does every 5 seconds).
  void OnTickerTimer();
  void OnWarningClick();

  // ---- processor load ----
  // The load last reported; -1 before the first report.
  int GetCpuUsage() const { return m_cpuUsage; }
  std::string GetCpuText() const;
  // The text of the gauge for a load: "CPU:" and the percentage right-aligned in 3 places.
  static std::string FormatCpuText(int percent);
  void OnCpuClick();

  // ---- modes ----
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

  // ---- recording ----
  // The record buttons: start, pause, resume and stop of a recording. Clicks too soon after
  // another record action are ignored.
  void OnRecordStart();
  void OnRecordPause();
  void OnRecordResume();
  void OnRecordStop();
  // Shows the record buttons for a recorder state (0 recording, 1 paused, 2 idle, 3 no
  // engine; any other value hides all four).
  void SetRecordButtons(int recorderState);
  // The recorder's state now (0..3), for SetRecordButtons.
  int GetRecorderState();
  // nullptr: the recording controller again. Not owned.
  void SetRecorder(Recorder* recorder) { m_pRecorder = recorder; }
  // The tick count the debounce reads (tests give their own clock).
  std::function<DWORD()> m_tickCount;

  // ---- parameter pop-ups ----
  void OnVideoTip();
  void OnRecordTip();
  void OnVoiceTip();

  // The record buttons' state, as last shown.
  int m_recordButtonState = 3;
  // Tick counts of the last record actions; 0 before the first.
  DWORD m_pauseStamp = 0;
  DWORD m_resumeStamp = 0;
  DWORD m_stopStamp = 0;
  DWORD m_startStamp = 0;
  CPjWndTip m_wndTip;
  CVideoParaTip m_videoParaTip;
  CRecordParaTip m_recordParaTip;
  CVoiceParaTip m_voiceParaTip;
  ZBToolBar m_toolBarLeft;
  ZBToolBar m_toolBarMid;
  ZBToolBar m_toolBarRight;
  ZBToolBar m_toolBarWarn;
  ZBToolBar m_toolBarCpu;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void SelectModeItem(int item);
  void ShowParaTip(int item, const char* logLine);
  void OnSettingsButton();
  void SetTickerText(const std::string& text);
  Recorder& GetRecorder();
  DWORD Now() const;

  mutable std::mutex m_warningLock;
  // Guarded by m_warningLock: in the order first raised.
  std::vector<Warning> m_warnings;
  // The type of the warning the ticker shows; 0 when it shows none. UI thread.
  int m_tickerType = 0;
  // Counts the ticker's steps; the bar is the program's only one, so it lives here. UI thread.
  int m_tickerCounter = 0;
  int m_cpuUsage = -1;
  int m_selectedModeItem = kItemCamera;
  ZBSkinLoader* m_skin = nullptr;
  Recorder* m_pRecorder = nullptr;
  std::unique_ptr<Recorder> m_controllerRecorder;
};
