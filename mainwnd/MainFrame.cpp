#include "mainwnd/MainFrame.h"

#include <cstdlib>

#include "board/CameraDevices.h"
#include "core/AppServices.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/SocketProtocol.h"
#include "mainwnd/ExitBookkeeping.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Processes.h"
#include "platform/ui/DC.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Resource.h"
#include "record/RecordController.h"
#include "record/RecordFolders.h"

namespace {

constexpr UINT kBottomBarId = 0xE801;
// The work area before the panes draw on it, when the skin gives no background colour.
constexpr COLORREF kWorkAreaBack = RGB(0, 0, 0);
constexpr DWORD kFrameStyles = FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS;

// Ends the other processes of this program (this user's only), then this one. The user asked to
// quit, so this process leaves with a clean exit code rather than by a kill.
[[noreturn]] void EndEveryProcessOfThisProgram() {
  using namespace platform::sys;
  const DWORD self = CurrentProcessId();
  for (const ProcessEntry& process :
       SelectOwnProcessesByName(ListProcesses(), ProgramPath().filename().string(), CurrentUserId(), self)) {
    if (process.pid != self) (void)EndProcess(process);
  }
  std::_Exit(0);
}

}  // namespace

CMainFrame::CMainFrame(ZBSkinLoader* loader, std::string_view skinName)
    : ZBWndFrameT(loader, skinName), m_skinName(skinName) {}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, void*) {
  // The frame styles steer the frame's title; they are no window styles.
  if (!Create("", style & ~kFrameStyles, CRect(0, 0, 1024, 680), parent)) return FALSE;
  if (HICON icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(resourceId))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (ZBWndFrameT::OnCreate(cs) == -1) return -1;
  return m_bottomWnd.Create(this, kBottomBarId) ? 0 : -1;
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  ZBWndFrameT::OnSize(type, cx, cy);
  if (m_bottomWnd.m_hWnd) m_bottomWnd.MoveWindow(0, cy - CBottomWnd::kHeight, cx, CBottomWnd::kHeight);
}

void CMainFrame::OnPaint() {
  if (!IsLoaded()) {
    ZBWndFrameT::OnPaint();
    return;
  }
  // The skin draws caption and border; the client area belongs to the panes, and until they
  // exist the frame fills it with the skin's background.
  CPaintDC dc(this);
  PaintFrame(&dc, FALSE);
  CRect client;
  GetClientRect(&client);
  const COLORREF back = GetBackgroundColor();
  dc.FillSolidRect(&client, back == kNoColor ? kWorkAreaBack : back);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The portrait-camera window comes with the teaching board; until then the key has nothing
  // to show or hide.
  if (message == WM_TOGGLE_PORTRAIT) return 0;
  return ZBWndFrameT::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnClose() {
  if (GetRecordController().IsRecordingOrPaused()) {
    LogInfo("主界面  ：正在录制，不能退出");
    return;
  }
  RecordCleanExit();
  if (const auto work = GetRecorderWorkFolder(); !work.empty()) DeleteFolderTree(work);
  SwitchCameraLightOff();
  // Courseware shown in the main window would be closed here; none can be opened yet.
  SendSocketText("-e");
  EndEveryProcessOfThisProgram();
}
