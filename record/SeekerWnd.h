// The countdown and recording-status window laid over the capture rectangle: it counts down
// 3, 2, 1 (the 1 stays, over the waiting text, until the recorder records: the teacher begins
// when the countdown goes), starts the recording, then shows a status strip beside the rectangle (time, size,
// quality) and blinking red corner marks, blinks the document camera's light, waits for OBS
// to report its start and watches that OBS lives on. The application object holds one from
// the start; its window exists only while a recording is shown. White is transparent (a
// colour key), so only the digits, the marks and the strip's text are seen.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"
#include "platform/ui/window/WinMessages.h"
#include "record/RecordController.h"
#include "record/SeekerBaseWnd.h"

// What the status window asks of the recording controller.
class SeekerRecorder {
 public:
  enum EngineState : int { kRecording = 0, kPaused = 1, kIdle = 2, kNoEngine = 3 };

  virtual ~SeekerRecorder() = default;
  // Starts the engine over the rectangle; 0 or an error code.
  virtual int StartRecord(const RECT& rect) = 0;
  virtual int GetEngineState() = 0;
  virtual BOOL IsObsEngine() = 0;
  // The running time and size texts of the engine; both empty without one.
  virtual void GetRecordTexts(std::string& timeText, std::string& sizeText) = 0;
  // The video bit rate of the settings at 25 frames per second (kbit/s).
  virtual int GetVideoBitrate() = 0;
  // The OBS engine asks OBS again to start.
  virtual void ResumeEngine() = 0;
  // The error box of a recording that failed.
  virtual void ShowRecordFailMessage() = 0;
  // The document camera's light on or off (through VelmarDog).
  virtual void RunVelmarDogLed(BOOL on) = 0;
  // The window went: nothing more is told to it.
  virtual void OnStatusWindowGone() {}
  // The countdown ends in `msUntilStart`: the recorder may start now and grab from that moment
  // on, so that a slow start costs the lesson nothing; StartRecord then completes the start.
  // 0 or an error code (StartRecord then starts afresh).
  virtual int PrestartRecord(const RECT& /*rect*/, DWORD /*msUntilStart*/) { return 0; }
  // The countdown did not end in a start: a recorder started ahead ends, its file goes.
  virtual void CancelPrestart() {}
  // The recorder started ahead grabs (or none was started ahead): the lesson may begin.
  virtual BOOL PrestartGrabs() { return TRUE; }
  // The teacher saw the countdown gone at `tick` (GetTickCount64), after StartRecord: the
  // lesson begins there, however much earlier the recorder began.
  virtual void LessonSeenToBeginAt(ULONGLONG /*tick*/) {}
};

class CSeekerWnd : public CSeekerBaseWnd, public CRecordStatusView {
 public:
  enum TimerId : UINT_PTR {
    TIMER_SEEKER_COUNTDOWN = 1,     // 200 ms: the countdown, then the start
    TIMER_SEEKER_STATUS = 2,        // 1000 ms: status text, lamp, OBS liveness
    TIMER_SEEKER_STATUS_FIRST = 3,  // 200 ms, once: the first status update
    TIMER_SEEKER_OBS_WAIT = 4,      // 1000 ms: waiting for OBS to report its start
    kTimerSecond = TIMER_SEEKER_STATUS,
    kTimerBlink = TIMER_SEEKER_STATUS_FIRST,
    kTimerWaiting = TIMER_SEEKER_OBS_WAIT,
  };
  static constexpr COLORREF kTransparent = RGB(255, 255, 255);
  static constexpr int kMarkLength = 30;
  static constexpr int kMarkWidth = 2;
  // OBS may take this long after the countdown to report its start before the recording is
  // given up (seconds).
  static constexpr unsigned kObsGiveUpSeconds = 15;
  // A recorder started ahead may take this long after the countdown's end to grab before the
  // start fails (ms); a loaded machine needs seconds to load it.
  static constexpr DWORD kRecorderLoadLimitMs = 12000;

  // Where the window, its strip and its marks go for a capture rectangle.
  struct Layout {
    RECT window{};   // screen coordinates
    RECT strip{};    // client coordinates; empty: no room for a strip
    RECT marks{};    // client coordinates: the rectangle whose corners are marked
    BOOL inflated = FALSE;
  };
  // `text` is the size of the sample status text in the window's font.
  static Layout ComputeLayout(const RECT& capture, SIZE screen, SIZE text);

  CSeekerWnd() = default;

  BOOL Create(CWnd* parent, const RECT& rect, int frameStyle, int reserved = 0) override;
  void Reset() override;
  void UpdateRegion() override;
  // The recording look (corner marks) on or off (paused), shown at once.
  void SetRecording(BOOL recording);
  // Lays the window out again over the capture rectangle (a new region while paused).
  void RecalcLayout();
  // The engine's capture child ended by itself: the recording stands paused, and the strip
  // says that it failed.
  void OnCaptureEnded();

  // What the controller tells the window (CRecordStatusView).
  void OnRecordPaused() override;
  void OnRecordResumed() override;
  // The enhanced mode's recorder answered the start: the countdown's last number goes.
  void OnRecorderRecords();
  // The countdown's last number stays while the recorder does not record yet.
  BOOL IsAwaitingRecorder() const { return m_bAwaitingRecorder; }
  void ApplyCaptureRegion(const RECT& rect) override;

  const std::string& GetStatusText() const { return m_strStatus; }
  int GetCountdown() const { return m_nCountdown; }
  const RECT& GetStripRect() const { return m_rcStrip; }

  SeekerRecorder* m_pController = nullptr;
  std::string m_strHotKey = "CTRL+F9";
  RECT m_rcCapture{};
  int m_nFrameStyle = 1;
  COLORREF m_clrText = RGB(255, 0, 0);
  BOOL m_bRecording = TRUE;
  // Moves the clock of the window for tests: the tick count is read through it.
  DWORD (*m_tickSource)() = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD Now() const;
  void Paint(CDC* dc, int phase);
  void OnCountdownTimer();
  void OnStatusTimer(UINT_PTR id);
  void OnObsWaitTimer();
  // The countdown ended and the engine did not start.
  void OnStartFailed(int result);
  HFONT DigitFont();

  DWORD m_dwStartTick = 0;
  std::string m_strStatus;
  int m_nLampPhase = 0;
  BOOL m_bInflated = FALSE;
  RECT m_rcStrip{};
  RECT m_rcMarks{};
  int m_nCountdown = 6;  // twice the digit shown
  int m_nPaintPhase = 0;
  int m_nObsTicks = 0;
  BOOL m_bPrestarted = FALSE;  // the recorder was started ahead and the countdown runs on
  BOOL m_bAwaitingRecorder = FALSE;  // the countdown ended; its last number stays until the recorder records
};
