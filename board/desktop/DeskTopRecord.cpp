// The desktop dialog's recording area and record buttons.
#include <cstdio>

#include "board/BoardHost.h"
#include "board/camera/HeadWnd.h"
#include "board/desktop/DeskTopDlg.h"
#include "board/desktop/DeskTopHost.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WinStyles.h"

namespace {

constexpr int kStateRecording = 0;
constexpr int kStatePaused = 1;
constexpr int kEngineObs = 0;

// The refusal windows: a record action this soon after another is a double click or a held
// key, and would leave the recorder between states.
constexpr DWORD kAfterStartMs = 3000;
constexpr DWORD kAfterPauseMs = 2000;
constexpr DWORD kAfterResumeMs = 2000;

// |a - b| on the tick counter, which wraps.
DWORD TickDistance(DWORD a, DWORD b) { return a - b < b - a ? a - b : b - a; }

void ShowSkinError(const char* key) {
  if (BoardHost* host = GetBoardHost()) host->ShowSkinBox(MB_TOPMOST | MB_ICONERROR, key);
}

}  // namespace

void CDeskTopDlg::SetItemText(int item, int width, int height) {
  if (!m_toolBar.m_hWnd) return;
  char text[80];
  std::snprintf(text, sizeof text, "%d*%d", width, height);
  m_toolBar.SetItemText(item, text);
  m_toolBar.InvalidateSkin(nullptr);
}

void CDeskTopDlg::UpdateRecordButtons(int state) {
  m_recordState = state;
  bool start = false, pause = false, resume = false, stop = false;
  switch (state) {
    case kStateRecording: pause = stop = true; break;
    case kStatePaused: resume = stop = true; break;
    case 2:
    case 3: start = true; break;
    default: break;
  }
  if (!m_toolBar.m_hWnd) return;
  m_toolBar.ShowItem(kItemStart, start ? TRUE : FALSE);
  m_toolBar.ShowItem(kItemPause, pause ? TRUE : FALSE);
  m_toolBar.ShowItem(kItemResume, resume ? TRUE : FALSE);
  m_toolBar.ShowItem(kItemStop, stop ? TRUE : FALSE);
  m_toolBar.InvalidateSkin(nullptr);
}

BOOL CDeskTopDlg::IsCandidateWindow(const ScreenWindow& window) const {
  if (window.hwnd && (window.hwnd == m_hWnd || window.hwnd == m_regionFrame.m_hWnd)) return FALSE;
  if (!window.visible || window.minimized || window.desktopOrDock) return FALSE;
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  const RECT& r = window.rect;
  return r.left <= cx - 10 && r.right > 9 && r.top <= cy - 10 && r.bottom > 9 && r.right - r.left >= 150 &&
         r.bottom - r.top >= 150;
}

RECT* CDeskTopDlg::GetDefaultRegion(RECT* out) {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  const std::vector<ScreenWindow> windows = m_screenWindows ? m_screenWindows() : ScreenWindowsFromActive();
  for (const ScreenWindow& window : windows) {
    if (IsCandidateWindow(window)) {
      *out = {0, 0, cx, cy};
      return out;
    }
  }
  const int left = (cx - 640) / 2;
  const int top = (cy - 320) / 2;
  *out = {left, top, left + 640, top + 320};
  return out;
}

void CDeskTopDlg::SetRecordArea(BOOL fullScreen) {
  m_bFullScreen = fullScreen;
  CRect area;
  if (fullScreen) {
    area.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    SetItemText(kItemScreenSize, area.Width(), area.Height());
    if (m_toolBar.m_hWnd) m_toolBar.SelectInGroup(kItemFullScreen);
  } else {
    if (m_bRegionSaved) {
      area = m_savedRegion;
    } else if (!LoadDesktopRecordRect(area)) {
      GetDefaultRegion(&area);
    }
    SetItemText(kItemRegionSize, area.Width(), area.Height());
    if (m_toolBar.m_hWnd) m_toolBar.SelectInGroup(kItemCustom);
    if (m_host) m_host->HideMainFrame();
  }
  if (!m_hWnd) return;
  m_regionFrame.Create(this, area, fullScreen ? 0 : 1);
  if (m_regionFrame.m_hWnd) m_regionFrame.ShowWindow(SW_HIDE);
  m_regionFrame.m_bShowOnUpdate = FALSE;
  m_regionFrame.m_bScreenBounded = TRUE;
  SetActiveWindow();
}

void CDeskTopDlg::OnFullScreen() {
  const int state = m_host ? m_host->GetRecorderState() : 3;
  if (state == kStateRecording || state == kStatePaused) return;
  SetRecordArea(TRUE);
}

void CDeskTopDlg::OnCustomRegion() {
  const int state = m_host ? m_host->GetRecorderState() : 3;
  const int engine = m_host ? m_host->GetEngineKind() : 1;
  if (state == kStateRecording) {
    if (engine != kEngineObs) {
      ShowSkinError("str_msg_recordint_videomsg");
      return;
    }
    OnRecordPause();
  }
  m_keepTop = false;
  if (m_host) {
    if (CHeadWnd* head = m_host->GetHeadWnd(); head && head->m_hWnd) {
      head->SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  if (m_regionFrame.m_hWnd && m_regionFrame.IsWindowVisible()) m_regionFrame.ShowWindow(SW_HIDE);
  CRect preset;
  if (!LoadDesktopRecordRect(preset)) GetDefaultRegion(&preset);
  RECT chosen = preset;
  if (s_pickRegion && s_pickRegion(this, chosen)) {
    SaveDesktopRecordRect(chosen.left, chosen.top, chosen.right, chosen.bottom);
    m_bRegionSaved = FALSE;
    if (m_host) m_host->SetCaptureRegion(chosen);
  }
  // A cancelled picker still leaves the custom area, on the stored or default rectangle.
  SetRecordArea(FALSE);
  m_keepTop = true;
  if (m_regionFrame.m_hWnd) m_regionFrame.ShowWindow(SW_SHOWNA);
  if (m_host && engine == kEngineObs && m_host->GetRecorderState() == kStatePaused) OnRecordResume();
}

LRESULT CDeskTopDlg::OnSaveCustomRegion() {
  CRect rc;
  if (m_regionFrame.m_hWnd) m_regionFrame.GetWindowRect(&rc);
  m_savedRegion = rc;
  m_bRegionSaved = TRUE;
  SaveDesktopRecordRect(rc.left, rc.top, rc.right, rc.bottom);
  if (m_host) m_host->SetCaptureRegion(rc);
  SetItemText(kItemRegionSize, rc.Width(), rc.Height());
  return 1;
}

LRESULT CDeskTopDlg::OnConfirmCustomRegion() {
  if (m_regionFrame.m_hWnd && m_regionFrame.IsWindowVisible()) {
    m_regionFrame.ShowWindow(SW_HIDE);
    return 0;
  }
  // The frame holds Esc as its hot key for as long as it exists, hidden or not, so the key
  // never reaches the canvas. With no frame to close, Esc empties the canvas's selection, as
  // it does on the main window's views.
  if (m_canvas.m_hWnd) m_canvas.ClearSelection();
  return 0;
}

void CDeskTopDlg::OnRecordStart() {
  if (!m_host || m_host->GetRecorderState() == kStateRecording) return;
  LogInfo("电脑桌面:开始录制");
  SetRecordArea(m_bFullScreen);
  m_regionFrame.m_bShowOnUpdate = TRUE;
  CRect area;
  if (m_regionFrame.m_hWnd) {
    m_regionFrame.GetWindowRect(&area);
  } else {
    area.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  // The buttons, the slide-out and the start tick follow only a recording that began: a
  // refused start must leave the start button to press again.
  if (!m_host->BeginRecording(area)) {
    UpdateRecordButtons(m_host->GetRecorderState());
    return;
  }
  UpdateRecordButtons(kStateRecording);
  PlaceDialog(TRUE);
  if (!m_bFullScreen) m_host->SetStatusRecording(TRUE);
  m_startTick = Now();
}

void CDeskTopDlg::OnRecordPause() {
  if (!m_host || m_host->GetRecorderState() != kStateRecording) return;
  const DWORD now = Now();
  m_pauseTick = now;
  if (TickDistance(m_resumeTick, now) < kAfterResumeMs || TickDistance(m_startTick, now) < kAfterStartMs) return;
  LogInfo("电脑桌面:暂停录制");
  UpdateRecordButtons(kStatePaused);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (!m_bFullScreen) m_host->SetStatusRecording(FALSE);
  m_host->PauseRecording();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  m_pauseTick = Now();
}

void CDeskTopDlg::OnRecordResume() {
  if (!m_host || m_host->GetRecorderState() != kStatePaused) return;
  const DWORD now = Now();
  m_resumeTick = now;
  if (TickDistance(m_pauseTick, now) < kAfterPauseMs) return;
  if (m_regionFrame.m_hWnd && m_regionFrame.IsWindowVisible()) m_regionFrame.ShowWindow(SW_HIDE);
  LogInfo("电脑桌面：继续录制");
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (m_host->ResumeRecording() != 0) {
    m_resumeTick = Now();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // Still paused: the buttons say so, or the next click would pause a recorder at rest.
    UpdateRecordButtons(m_host->GetRecorderState());
    if (BoardHost* host = GetBoardHost()) host->ShowSkinBox(MB_OK, "str_msg_recordPauseResume");
    return;
  }
  UpdateRecordButtons(kStateRecording);
  m_host->SetStatusRecording(TRUE);
  m_resumeTick = Now();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CDeskTopDlg::OnRecordStop() {
  if (!m_host) return;
  const int state = m_host->GetRecorderState();
  if (state != kStateRecording && state != kStatePaused) return;
  const DWORD now = Now();
  m_stopTick = now;
  if (TickDistance(m_pauseTick, now) < kAfterPauseMs || TickDistance(m_startTick, now) < kAfterStartMs ||
      TickDistance(m_resumeTick, now) < kAfterResumeMs) {
    return;
  }
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  std::string timeText;
  std::string sizeText;
  m_host->GetRecordTexts(timeText, sizeText);
  if (m_host->GetRecorderState() == kStateRecording) m_host->PauseRecording();
  UpdateRecordButtons(2);
  m_host->ResetStatusWindow();
  const DWORD t0 = Now();
  const int result = m_host->FinishRecording();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  const std::string output = m_host->GetOutputFile();
  LogInfo("电脑桌面：结束录制（生成用时:%dms 大小约:%s 时长约:%s）  %s", static_cast<int>(Now() - t0), sizeText.c_str(),
          timeText.c_str(), output.c_str());
  if (result != 0) {
    Log(kLogError, "电脑桌面：结束录制失败（%d）", result);
    m_host->ShowRecordFailMessage();
  } else {
    m_host->AddRecordedFile(output);
  }
  m_host->SetCameraLight(FALSE);
}
