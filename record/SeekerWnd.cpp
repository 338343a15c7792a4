#include "record/SeekerWnd.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "core/ipc/SideProcesses.h"
#include "platform/base/Tick.h"
#include "platform/sys/Folders.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WinApp.h"
#include "record/RecordWndHost.h"
#include "skin/BufferedPaint.h"
#include "skin/FontCache.h"

namespace {

constexpr UINT kCountdownMs = 200;
constexpr UINT kStatusMs = 1000;
constexpr UINT kStatusFirstMs = 200;
constexpr UINT kObsWaitMs = 1000;
constexpr DWORD kCountdownLengthMs = 3000;
// How often the countdown asks whether a recorder started ahead grabs yet, once it ended: the
// lesson starts when the last number goes, so it goes soon after.
constexpr UINT kRecorderPollMs = 40;
// The recorder starts this long before the countdown ends, that is with the countdown's first
// tick: a loaded machine needs seconds to bring it up, and the lesson starts with the
// countdown's end, not after that.
constexpr DWORD kPrestartLeadMs = 3000;
// The main frame's key command message (wParam 1, lParam 2: stop the recording).
constexpr UINT kKeyCommandMessage = 0x2AA2;
constexpr const char* kSampleFormat = "00:00:00   999.9M   %sStop          ";

std::string Format(const std::string& format, const std::string& argument) {
  // The format comes from the skin document with one %s; anything else prints as it stands.
  if (format.find("%s") == std::string::npos) return format + argument;
  const std::size_t at = format.find("%s");
  return format.substr(0, at) + argument + format.substr(at + 2);
}

}  // namespace

CSeekerWnd::Layout CSeekerWnd::ComputeLayout(const RECT& capture, SIZE screen, SIZE text) {
  Layout out;
  CRect work(capture);
  if (work != CRect(0, 0, screen.cx, screen.cy)) {
    out.inflated = TRUE;
    work.InflateRect(2, 2);
  }
  CRect frame = work;  // the corners are marked here, 2 px outside a partial rectangle
  const int stripWidth = text.cx + 16;
  const int stripHeight = text.cy + 6;
  CRect strip;
  if (work.bottom + stripHeight < screen.cy) {
    if (stripWidth + 4 < work.Width()) {
      const int left = work.left + (work.Width() - stripWidth) / 2;
      strip = CRect(left, work.bottom - 2, left + stripWidth, work.bottom - 2 + stripHeight);
    } else {
      const int left = work.left + (work.Width() - stripWidth - 4) / 2;
      strip = CRect(left, work.bottom, left + stripWidth + 4, work.bottom + stripHeight);
      work.left = std::min(work.left, strip.left);
      work.right = std::max(work.right, strip.right);
    }
    work.bottom = strip.bottom;
  } else if (work.top - stripHeight > 0) {
    if (stripWidth + 4 < work.Width()) {
      const int left = work.left + (work.Width() - stripWidth) / 2;
      strip = CRect(left, work.top + 2 - stripHeight, left + stripWidth, work.top + 2);
    } else {
      const int left = work.left + (work.Width() - stripWidth - 4) / 2;
      strip = CRect(left, work.top - stripHeight, left + stripWidth + 4, work.top);
      work.left = std::min(work.left, strip.left);
      work.right = std::max(work.right, strip.right);
    }
    work.top = strip.top;
  }
  work.bottom += 20;
  out.window = work;
  if (!strip.IsRectEmpty()) {
    strip.bottom -= 6;
    strip.OffsetRect(-work.left, -work.top);
    out.strip = strip;
  }
  frame.OffsetRect(-work.left, -work.top);
  out.marks = frame;
  return out;
}

DWORD CSeekerWnd::Now() const { return m_tickSource ? m_tickSource() : GetTickCount(); }

HFONT CSeekerWnd::DigitFont() {
  FontCache* cache = GetFontCache();
  if (!cache) return nullptr;
  // GB2312 as the character set: the face is a Chinese one in the Chinese skin.
  CFont* font = cache->GetFont(FontDesc(RecordSkinText("font_default"), -432, 900, 0, 0, 0, 0, 0, 0, 134));
  return font ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr;
}

BOOL CSeekerWnd::Create(CWnd* parent, const RECT& rect, int frameStyle, int /*reserved*/) {
  Reset();
  m_rcCapture = rect;
  m_nFrameStyle = frameStyle;
  m_nCountdown = 6;
  m_nPaintPhase = 0;
  m_nObsTicks = 0;
  m_bPrestarted = FALSE;
  m_bAwaitingRecorder = FALSE;
  return CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32770", "", WS_POPUP, rect, parent, 0);
}

void CSeekerWnd::Reset() {
  m_strStatus.clear();
  m_rcStrip = RECT{};
  m_rcMarks = RECT{};
  m_bInflated = FALSE;
  CSeekerBaseWnd::Reset();
}

int CSeekerWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CSeekerBaseWnd::OnCreate(cs) == -1) return -1;
  // Placed after the main window, as the design has it, a topmost window would lose its
  // topmost place; it stays topmost and so above the main window.
  SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RecalcLayout();
  m_strStatus.clear();
  SetTimer(TIMER_SEEKER_COUNTDOWN, kCountdownMs);
  m_dwStartTick = Now();
  SetLayeredWindowAttributes(kTransparent, 255, LWA_COLORKEY | LWA_ALPHA);
  UpdateRegion();
  return 0;
}

void CSeekerWnd::OnDestroy() {
  KillTimer(TIMER_SEEKER_COUNTDOWN);
  KillTimer(TIMER_SEEKER_STATUS_FIRST);
  KillTimer(TIMER_SEEKER_STATUS);
  KillTimer(TIMER_SEEKER_OBS_WAIT);
  if (m_bPrestarted && m_pController) m_pController->CancelPrestart();
  m_bPrestarted = FALSE;
  m_bAwaitingRecorder = FALSE;
  if (m_pController) m_pController->OnStatusWindowGone();
  CSeekerBaseWnd::OnDestroy();
}

void CSeekerWnd::RecalcLayout() {
  if (!m_hWnd) return;
  SIZE text{};
  {
    CClientDC dc(this);
    char sample[128];
    std::snprintf(sample, sizeof sample, kSampleFormat, m_strHotKey.c_str());
    text = dc.GetTextExtent(sample);
    // The English texts are longer than the sample: the strip also holds the longest status
    // text the skin can make, so that none is cut.
    for (const char* quality :
         {"str_msg_record_vidQuality_low", "str_msg_record_vidQuality_min", "str_msg_record_vidQuality_height"}) {
      const std::string longest =
          Format(RecordSkinText("str_fmt_rec_stop"), " 00:00:00 999.9MB   " + RecordSkinText(quality));
      text.cx = std::max<LONG>(text.cx, dc.GetTextExtent(longest).cx);
    }
    // The strip also tells that the recorder failed or keeps the teacher waiting for it.
    for (const char* key : {"str_msg_record_try_tip", "str_msg_record_fail"})
      text.cx = std::max<LONG>(text.cx, dc.GetTextExtent(RecordSkinText(key)).cx);
    text.cx = std::max<LONG>(text.cx, dc.GetTextExtent(RecordSkinText("str_msg_record_waiting") + "(15s)").cx);
  }
  const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Layout layout = ComputeLayout(m_rcCapture, screen, text);
  m_bInflated = layout.inflated;
  m_rcStrip = layout.strip;
  m_rcMarks = layout.marks;
  MoveWindow(&layout.window, TRUE);
}

void CSeekerWnd::UpdateRegion() {
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  if (m_nFrameStyle == 1) {
    if (m_bRecording) {
      const CRect r(m_rcMarks);
      const RECT bars[] = {
          {r.left, r.top, r.left + kMarkLength, r.top + kMarkWidth},
          {r.left, r.top, r.left + kMarkWidth, r.top + kMarkLength},
          {r.right - kMarkLength, r.top, r.right, r.top + kMarkWidth},
          {r.right - kMarkWidth, r.top, r.right, r.top + kMarkLength},
          {r.left, r.bottom - kMarkWidth, r.left + kMarkLength, r.bottom},
          {r.left, r.bottom - kMarkLength, r.left + kMarkWidth, r.bottom},
          {r.right - kMarkLength, r.bottom - kMarkWidth, r.right, r.bottom},
          {r.right - kMarkWidth, r.bottom - kMarkLength, r.right, r.bottom},
      };
      for (const RECT& bar : bars) {
        CRgn piece;
        piece.CreateRectRgnIndirect(&bar);
        region.CombineRgn(&region, &piece, RGN_OR);
      }
    }
  } else if (!CRect(m_rcStrip).IsRectEmpty()) {
    region.SetRectRgn(&m_rcStrip);
  }
  const BOOL changed = !region.EqualRgn(&m_rgn);
  m_rgn.CopyRgn(&region);
  if (changed && m_bShowOnUpdate && m_hWnd && !IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
}

void CSeekerWnd::SetRecording(BOOL recording) {
  m_bRecording = recording;
  UpdateRegion();
  if (!m_hWnd) return;
  Invalidate(FALSE);
  UpdateWindow();
}

void CSeekerWnd::OnCaptureEnded() {
  if (!m_hWnd) return;
  KillTimer(TIMER_SEEKER_STATUS_FIRST);
  KillTimer(TIMER_SEEKER_STATUS);
  m_strStatus = RecordSkinText("str_msg_record_fail");
  SetRecording(FALSE);
}

void CSeekerWnd::OnRecordPaused() {
  if (!m_hWnd) return;
  KillTimer(TIMER_SEEKER_OBS_WAIT);
  KillTimer(TIMER_SEEKER_STATUS_FIRST);
  KillTimer(TIMER_SEEKER_STATUS);
}

void CSeekerWnd::OnRecordResumed() {
  if (!m_hWnd) return;
  KillTimer(TIMER_SEEKER_OBS_WAIT);
  SetTimer(TIMER_SEEKER_STATUS_FIRST, kStatusFirstMs);
  SetTimer(TIMER_SEEKER_STATUS, kStatusMs);
}

void CSeekerWnd::OnRecorderRecords() {
  if (!m_hWnd || !m_bAwaitingRecorder) return;
  LogInfo("主程序  ：录制程序已开始录制（倒计时结束后 %lu 毫秒）",
          static_cast<unsigned long>(Now() - (m_dwStartTick + kCountdownLengthMs)));
  m_bAwaitingRecorder = FALSE;
  m_nCountdown = 0;
  Invalidate(FALSE);
  UpdateWindow();
}

void CSeekerWnd::ApplyCaptureRegion(const RECT& rect) {
  m_rcCapture = rect;
  RecalcLayout();
  SetRecording(TRUE);
}

LRESULT CSeekerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_RECORD_CAPTURE_FAILED) {
    OnCaptureEnded();
    return 0;
  }
  if (message == WM_RECORD_MICROPHONE_GONE) {
    GetRecordController().OnMicrophoneGone(reinterpret_cast<std::string*>(lParam), wParam != 0);
    return 0;
  }
  return CSeekerBaseWnd::WindowProc(message, wParam, lParam);
}

void CSeekerWnd::OnPaint() {
  CPaintDC dc(this);
  m_nPaintPhase = m_nPaintPhase ? 0 : 1;
  Paint(&dc, m_nPaintPhase);
}

void CSeekerWnd::Paint(CDC* dc, int phase) {
  CRect client;
  GetClientRect(&client);
  CBufferedDC buffer(*dc, client);
  if (!buffer.IsReady()) return;
  CDC& memory = buffer.GetDC();
  memory.FillSolidRect(&client, kTransparent);
  CBrush brush(phase == 1 ? m_clrFrame : kTransparent);
  memory.FillRgn(&m_rgn, &brush);
  memory.SetBkMode(TRANSPARENT);
  if (m_nCountdown >= 2) {
    memory.SetTextColor(RGB(255, 0, 0));
    CFont* oldFont = nullptr;
    if (HFONT font = DigitFont()) oldFont = memory.SelectObject(CFont::FromHandle(font));
    memory.DrawText(std::to_string(m_nCountdown / 2), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (oldFont) memory.SelectObject(oldFont);
  }
  // Under the last number the strip tells why it stays: the recorder is still coming up.
  if ((m_nCountdown < 2 || m_bAwaitingRecorder) && !m_strStatus.empty()) {
    CRect strip(m_rcStrip);
    strip.OffsetRect(3, 0);
    memory.SetTextColor(m_clrText);
    memory.DrawText(m_strStatus, &strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  buffer.Present();
}

void CSeekerWnd::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_SEEKER_COUNTDOWN: OnCountdownTimer(); break;
    case TIMER_SEEKER_STATUS:
    case TIMER_SEEKER_STATUS_FIRST: OnStatusTimer(id); break;
    case TIMER_SEEKER_OBS_WAIT: OnObsWaitTimer(); break;
    default: CSeekerBaseWnd::OnTimer(id); break;
  }
}

void CSeekerWnd::OnCountdownTimer() {
  const DWORD elapsed = Now() - m_dwStartTick;
  if (elapsed >= kCountdownLengthMs && m_bPrestarted && m_pController && !m_pController->PrestartGrabs()) {
    // The recorder started ahead still loads (seconds on a loaded machine). The teacher begins
    // when the countdown goes, so its last number stays until the recorder grabs: no lesson
    // starts that nothing records.
    if (elapsed < kCountdownLengthMs + kRecorderLoadLimitMs) {
      if (!m_bAwaitingRecorder) {
        LogInfo("主程序  ：倒计时结束，录制程序尚未开始录制");
        m_bAwaitingRecorder = TRUE;
        m_nCountdown = 2;
        m_strStatus = RecordSkinText("str_msg_record_waiting");
        SetTimer(TIMER_SEEKER_COUNTDOWN, kRecorderPollMs);
        Invalidate(FALSE);
      }
      return;
    }
    KillTimer(TIMER_SEEKER_COUNTDOWN);
    Log(kLogError, "主程序  ：录制程序在倒计时结束后 %lu 毫秒内未开始录制", static_cast<unsigned long>(kRecorderLoadLimitMs));
    m_bPrestarted = FALSE;
    m_bAwaitingRecorder = FALSE;
    m_pController->CancelPrestart();
    OnStartFailed(kRecordNotSpawned);
    return;
  }
  if (m_bAwaitingRecorder) {
    LogInfo("主程序  ：录制程序已开始录制（倒计时结束后 %lu 毫秒）",
            static_cast<unsigned long>(elapsed - kCountdownLengthMs));
    m_bAwaitingRecorder = FALSE;
    m_strStatus.clear();
  }
  const int seconds = static_cast<int>(elapsed / 1000);
  const int countdown = (3 - seconds) * 2;
  // The enhanced mode's recorder is asked at the end and answers when it records: the last
  // number stays until then, not gone for a moment in between.
  const bool obs = m_pController && m_pController->IsObsEngine();
  m_nCountdown = countdown <= 0 && obs ? 2 : countdown;
  if (CDC* dc = GetDC()) {
    Paint(dc, 1);
    ReleaseDC(dc);
  }
  if (countdown > 0) {
    if (!m_bPrestarted && m_pController && elapsed + kPrestartLeadMs >= kCountdownLengthMs) {
      m_bPrestarted = TRUE;
      LogInfo("主程序  ：提前启动录制程序（倒计时 %lu 毫秒）", static_cast<unsigned long>(elapsed));
      m_pController->PrestartRecord(m_rcCapture, kCountdownLengthMs - elapsed);
      LogInfo("主程序  ：录制程序已启动（倒计时 %lu 毫秒）", static_cast<unsigned long>(Now() - m_dwStartTick));
    }
    // The last step waits for the countdown's very end, not for the next whole step.
    const DWORD sinceStart = Now() - m_dwStartTick;
    if (sinceStart < kCountdownLengthMs && kCountdownLengthMs - sinceStart < kCountdownMs)
      SetTimer(TIMER_SEEKER_COUNTDOWN, kCountdownLengthMs - sinceStart);
    return;
  }
  m_strStatus.clear();
  KillTimer(TIMER_SEEKER_COUNTDOWN);
  // The teacher begins when the number is gone from the screen, which a loaded machine shows
  // late: the recording begins then too.
  GdiFlush();
  const ULONGLONG seen = GetTickCount64();
  LogInfo("主程序  ：倒计时结束（%lu 毫秒）", static_cast<unsigned long>(elapsed));
  m_bPrestarted = FALSE;
  // The recorder may still be coming up on a loaded machine: the start waits for it.
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int result = m_pController ? m_pController->StartRecord(m_rcCapture) : -1;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (result != 0) {
    OnStartFailed(result);
    return;
  }
  // The enhanced mode's number stays until its recorder answers, which begins the lesson.
  if (!obs) m_pController->LessonSeenToBeginAt(seen);
  m_strStatus = RecordSkinText("str_msg_record_waiting");
  m_nLampPhase = 0;
  if (obs) {
    // The lesson begins when the recorder answers: the last number stays until then.
    m_bAwaitingRecorder = TRUE;
    SetTimer(TIMER_SEEKER_OBS_WAIT, kObsWaitMs);
  } else {
    m_strStatus.clear();
    SetTimer(TIMER_SEEKER_STATUS_FIRST, kStatusFirstMs);
    SetTimer(TIMER_SEEKER_STATUS, kStatusMs);
  }
  Invalidate(FALSE);
}

void CSeekerWnd::OnStartFailed(int result) {
  LogInfo("主程序  ：录制启动失败（%d）", result);
  // The record controls showed a running recording since the click; they follow the engine
  // again, and no window keeps marking a recording that does not run.
  const int state = m_pController ? m_pController->GetEngineState() : SeekerRecorder::kNoEngine;
  if (m_pController) m_pController->ShowRecordFailMessage();
  Reset();
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_RECORD_START_FAILED, static_cast<WPARAM>(state), 0);
}

void CSeekerWnd::OnStatusTimer(UINT_PTR id) {
  if (m_pController) m_pController->RunVelmarDogLed(m_nLampPhase ? TRUE : FALSE);
  m_nLampPhase = m_nLampPhase ? 0 : 1;
  if (id == TIMER_SEEKER_STATUS_FIRST) KillTimer(TIMER_SEEKER_STATUS_FIRST);

  const bool obs = m_pController && m_pController->IsObsEngine();
  // The pause of the controller kills these timers first: a paused FFmpeg engine seen here
  // lost its capture child by itself.
  if (m_pController && !obs && m_pController->GetEngineState() == SeekerRecorder::kPaused) {
    OnCaptureEnded();
    return;
  }
  std::string timeText;
  std::string sizeText;
  if (m_pController) m_pController->GetRecordTexts(timeText, sizeText);
  if (!timeText.empty() && !sizeText.empty()) {
    const int bitrate = m_pController->GetVideoBitrate();
    const char* quality = bitrate <= 1000   ? "str_msg_record_vidQuality_low"
                          : bitrate <= 3500 ? "str_msg_record_vidQuality_min"
                                            : "str_msg_record_vidQuality_height";
    const std::string inner = " " + timeText + " " + sizeText + "   " + RecordSkinText(quality);
    m_strStatus = Format(RecordSkinText("str_fmt_rec_stop"), inner);
    Invalidate(FALSE);
  }
  if (!obs) return;
  if (++m_nObsTicks % 5 != 0) return;
  if (IsProgramRunning("obs32")) return;
  KillTimer(TIMER_SEEKER_STATUS);
  m_nObsTicks = 0;
  if (RecordWndHost* host = GetRecordWndHost()) host->ShowBox(MB_OK, RecordSkinText("str_msg_obs_exit"));
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kKeyCommandMessage, 1, 2);
}

void CSeekerWnd::OnObsWaitTimer() {
  unsigned seconds = static_cast<unsigned>(Now() - (m_dwStartTick + kCountdownLengthMs)) / 1000;
  if (seconds < 1) seconds = 1;
  if (seconds <= 5) {
    char text[256];
    std::snprintf(text, sizeof text, "%s(%us)", RecordSkinText("str_msg_record_waiting").c_str(), seconds);
    m_strStatus = text;
  } else if (seconds < kObsGiveUpSeconds) {
    if (seconds % 3 == 0 && m_pController) m_pController->ResumeEngine();
  } else {
    m_strStatus = RecordSkinText("str_msg_record_try_tip");
    m_bAwaitingRecorder = FALSE;
    m_nCountdown = 0;
    LogInfo("主程序  ：录制程序加载失败");
    KillTimer(TIMER_SEEKER_OBS_WAIT);
    StartProgramInFolder(platform::sys::ProgramFolder(), "VelmarUpdate", {"repair_obs"});
    const int state = m_pController ? m_pController->GetEngineState() : SeekerRecorder::kNoEngine;
    if (state == SeekerRecorder::kRecording || state == SeekerRecorder::kPaused) {
      if (RecordWndHost* host = GetRecordWndHost()) host->StopRecordingAsOwner();
    }
  }
  if (m_hWnd) Invalidate(FALSE);
}
