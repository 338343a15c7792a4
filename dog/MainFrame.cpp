#include "dog/MainFrame.h"

#include <exception>

#include "platform/base/Tick.h"
#include "platform/devices/Camtrel.h"
#include "platform/ui/window/Handles.h"
#include "platform/ui/window/WinApp.h"

using platform::devices::Camtrel;

namespace {

constexpr DWORD kC497PauseMs = 100;
constexpr DWORD kOtherPauseMs = 500;
constexpr int kC498FollowUpReads = 10;
constexpr DWORD kC498FollowUpPauseMs = 200;

// Process-wide, as the keys are: one camera, one program.
std::atomic<int> g_portraitHeld{0};
std::atomic<int> g_lessonHeld{0};

void DogPollCallback(void* frame, DWORD) { static_cast<CMainFrame*>(frame)->PollLoop(); }

}  // namespace

void CamKeyState::Open(Camtrel& camtrel) {
  kind = 0;
  opened = 0;
  if (IsUsbC497Present() && camtrel.GetDeviceCount() >= 1) {
    camtrel.Open(0);
    kind = 1;
    opened = 1;
  }
}

CMainFrame::CMainFrame(DogAppServices& app, Camtrel& camtrel)
    : m_app(app), m_camtrel(camtrel), m_worker(DogPollCallback, this) {}

CMainFrame::~CMainFrame() {
  m_quit = true;
  m_worker.Stop();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CMainFrame::CreateFrame() {
  return CreateEx(0, nullptr, "VelmarDog", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetTimer(kWatchdogTimer, kWatchdogMs);
  SetTimer(kRecorderStopTimer, kRecorderStopMs);
  // Without the main program the keeper restarts the program every 9 s or so, before a first
  // 10 s tick could come: the helper runs at creation too, or a recorder left behind would
  // never be stopped.
  StopLeftBehindRecorder();
  m_worker.Start();
  return 0;
}

void CMainFrame::OnClose() {
  m_quit = true;
  m_worker.Stop();
  CWnd::OnClose();
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kWatchdogTimer) {
    KillTimer(kWatchdogTimer);
    const DWORD heartbeat = m_heartbeat;
    if (heartbeat != 0 && GetTickCount() - heartbeat > kStuckPollMs) {
      m_app.Restart();
      return;  // the program is ending
    }
    SetTimer(kWatchdogTimer, kWatchdogMs);
    return;
  }
  if (id == kRecorderStopTimer) StopLeftBehindRecorder();
  CWnd::OnTimer(id);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DOG_LED) {
    OnLedRequest(wParam);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnLedRequest(WPARAM wParam) { m_lightRequest = static_cast<int>(wParam); }

void CMainFrame::StopLeftBehindRecorder() {
  if (!IsMainProgramRunning()) StartProgramBesideMe(kRecorderStopperName);
}

void CMainFrame::Beat() { m_heartbeat = GetTickCount(); }

void CMainFrame::PollLoop() {
  m_pollCount = 0;
  while (!m_quit) {
    Beat();
    try {
      PollDevice();
    } catch (const std::exception&) {
      DogDebugOutput("!!!!! 程序挂了 !!!!\r\n");
    } catch (...) {
      DogDebugOutput("!!!!! 程序挂了 !!!!\r\n");
    }
    Beat();
    Sleep(IsUsbC497Present() ? kC497PauseMs : kOtherPauseMs);
  }
}

void CMainFrame::PollDevice() {
  if (m_unitCount == 0) {
    const int count = m_camtrel.GetDeviceCount();
    if (count > 0) {
      m_camtrel.Open(0);
      (void)m_camtrel.ReadKey();  // clears the register
      m_unitCount = count;
    }
  }
  const std::string key = m_unitCount > 0 ? PollKeys() : std::string();
  if (key.empty()) return;

  if (IsProgramBesideMe(kMainProgramName)) {
    if (key == "-o") {
      if (!IsMainProgramRunning()) StartProgramBesideMe(kMainProgramName, "velmardog");
    } else {
      m_app.SendToMainProgram(key);
    }
  }

  if (IsUsbC497Present()) {
    Beat();
  } else if (IsUsbC498Present()) {
    // One press, one action: keys read during the next ten reads are dropped.
    for (int i = 0; i < kC498FollowUpReads && !m_quit; ++i) {
      if (!PollKeys().empty()) continue;
      Beat();
      Sleep(kC498FollowUpPauseMs);
    }
  }
}

std::string CMainFrame::PollKeys() {
  std::string result;
  if (IsUsbC497Present()) {
    if (m_pollCount == 0) m_keyState.Open(m_camtrel);
    ++m_pollCount;
    if (m_keyState.opened && m_keyState.kind == 1) {
      unsigned char down = 0;
      if (m_camtrel.GetPortraitKey(&down)) {
        if (down && IsUsbC497Present()) {
          g_portraitHeld = 1;
        } else if (g_portraitHeld.exchange(0) == 1) {
          result = "-a";
          DogDebugOutput("-a  人像 \r\n");
        }
      }
    }
    if (m_keyState.PollRecordKey(m_camtrel)) {
      result = "-o";
      DogDebugOutput("-a  微课 \r\n");
    }
    // A request meets a unit that did not open: it is dropped all the same.
    const int request = m_lightRequest.exchange(-1);
    if ((request == 0 || request == 1) && m_keyState.opened && m_keyState.kind == 1) m_camtrel.SetLight(request);
    return result;
  }
  if (IsUsbC498Present()) {
    m_pollCount = 0;
    const int code = m_camtrel.ReadKey();
    if (code == platform::devices::kCamtrelKeyLesson) result = "-o";
    if (code == platform::devices::kCamtrelKeyPortrait) result = "-a";
    const int request = m_lightRequest.exchange(-1);
    if (request == 0 || request == 1) m_camtrel.SetLightC498(request);
    return result;
  }
  return result;
}

BOOL CamKeyState::PollRecordKey(Camtrel& camtrel) {
  if (!(opened && kind == 1)) return FALSE;
  unsigned char down = 0;
  camtrel.GetRecordKey(&down);  // a failed read counts as key up
  if (down && IsUsbC497Present()) {
    g_lessonHeld = 1;
    return TRUE;
  }
  return g_lessonHeld.exchange(0) == 1 ? TRUE : FALSE;
}
