// Closing the main window: the program's usual way out.
#include <cstdlib>

#include "board/camera/CameraDevices.h"
#include "board/camera/CameraPicture.h"
#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/ipc/OtherInstances.h"
#include "core/ipc/SocketProtocol.h"
#include "core/db/SqliteDb.h"
#include "library/VideoEditWnd.h"
#include "mainwnd/ExitBookkeeping.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/sys/Processes.h"
#include "record/RecordController.h"
#include "record/RecordFolders.h"

namespace {

// Ends the other processes of this program (this user's, from this program folder), then this
// one. The user asked to quit, so this process leaves with a clean exit code rather than by a
// kill.
[[noreturn]] void EndEveryProcessOfThisProgram() {
  KillOtherInstances();
  std::_Exit(0);
}

// Ends the viewer programs the courseware started. Only those: ending every office program by
// name would close the documents the teacher has open beside the lesson. A program that has
// ended already, or whose id now names another program, is left alone.
void EndOfficeViewers(const std::vector<platform::sys::ProcessEntry>& started) {
  using namespace platform::sys;
  for (const ProcessEntry& viewer : started) {
    const std::optional<ProcessEntry> now = ReadProcess(viewer.pid);
    if (!now || now->startTime != viewer.startTime) continue;
    (void)EndProcess(*now);
  }
}

bool IsMainWindowMode(int mode) { return mode == kModeCamera || mode == kModeWhiteboard || mode == kModeCourseware; }

}  // namespace

void CMainFrame::OnClose() {
  if (!PrepareExit()) return;
  EndEveryProcessOfThisProgram();
}

BOOL CMainFrame::PrepareExit() {
  MainWndHost* host = GetMainWndHost();
  const int mode = host ? host->GetModeState().workMode : kModeCamera;
  // A close in the full-screen layout only leaves it: teachers reach for the close button to
  // get their panels back.
  if (!m_wndCenterPane.m_panelsVisible && IsMainWindowMode(mode)) {
    m_wndCenterPane.m_panelsVisible = 1;
    m_wndCenterPane.RecalcLayout();
    m_wndCenterPane.m_centerWnd.SwitchMode(mode);
    if (host) host->GetCameraPicture().FitWidth();
    return FALSE;
  }

  const CRecordController& controller = GetRecordController();
  GetSqliteDb().SetConfig(kCfgRecordMode, controller.m_engineChoice == kEngineEnhanced ? "OBS" : "FFMPEG");
  const DWORD t0 = GetTickCount();

  // Ending now would lose the recording's segments with the work folder.
  const int state = GetBottomWnd().GetRecorderState();
  if (state == CRecordApp::kRecording || state == CRecordApp::kPaused) {
    if (host) host->ShowBox(MB_OK | MB_ICONERROR, host->GetSkinText("str_recordinging"));
    return FALSE;
  }

  // The advanced editor's unsaved timeline is asked about; cancel keeps the program running.
  if (m_pVideoEditWnd && !m_pVideoEditWnd->ConfirmLeaveEditing()) return FALSE;

  UnregisterHotKeys(m_hWnd);
  SetExitState(TRUE);
  if (const auto work = GetRecorderWorkFolder(); !work.empty()) DeleteFolderTree(work);
  SYSTEMTIME now;
  GetLocalTime(&now);
  SetLastExitTime(FormatExitTime(now));

  SwitchCameraLightAndPortraitOff();

  COfficeContainer& courseware = m_wndCenterPane.m_centerWnd.m_officeContainer;
  const BOOL hadDocument = courseware.HasDocument();
  courseware.CloseCourseware();
  if (hadDocument) EndOfficeViewers(courseware.m_officeProcesses);

  SendSocketText("-e");

  LogInfo("主程序  ：Velmar微课软件退出用时:%dms", static_cast<int>(GetTickCount() - t0));
  LogInfo("主程序  ：Velmar微课软件退出");
  LogInfo("================================================================================");
  return TRUE;
}
