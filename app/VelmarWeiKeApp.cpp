#include "app/VelmarWeiKeApp.h"

#include <cstdarg>

#include "app/AppCoursewareHost.h"
#include "app/AppEditorHost.h"
#include "app/AppKeyCommandTargets.h"
#include "app/AppMessagePump.h"
#include "app/AppLibraryHost.h"
#include "app/RahmenSets.h"
#include "app/StartupRules.h"
#include "board/HandBoardYouJi.h"
#include "board/desktop/DeskTopDlg.h"
#include "core/ipc/QueuedCommands.h"
#include "core/ipc/SideProcesses.h"
#include "core/SystemMonitor.h"
#include "library/MaterialLibrary.h"
#include "library/pictures/DlgPicEdit.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/SettingsMenu.h"
#include "platform/sys/Folders.h"
#include "platform/sys/UsbDevices.h"
#include "platform/ui/dialog/ModalLoops.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/UiRuntime.h"
#include "record/RecordController.h"
#include "record/RecordServices.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

CVelmarWeiKeApp* s_app = nullptr;

// Carries a StatusWindowChange from the socket thread to the application thread.
constexpr UINT kMsgStatusWindowChange = WM_APP + 0x201;

// The library's side of the application; it lives as long as the program.
CAppLibraryHost& AppLibraryHost() {
  static CAppLibraryHost host;
  return host;
}

}  // namespace

CVelmarWeiKeApp* GetVelmarWeiKeApp() { return s_app; }

std::string GetSkinText(const std::string& key, const char* defaultText) {
  const CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  if (!app || !app->GetSkinLoader()) return {};
  return app->GetSkinLoader()->GetString(key, defaultText);
}

DWORD MaterialIndexThread(void*) {
  ImportMaterialLibrary();
  return 0;
}

CVelmarWeiKeApp::CVelmarWeiKeApp() : CWinApp("VelmarWeiKe") {
  s_app = this;
  SetMainWndHost(this);
  SetRecordWndHost(this);
  SetBoardHost(this);
  SetLibraryHost(&AppLibraryHost());
  SetFileListHost(&AppLibraryHost());
  InstallPictureEditor();
  static CAppCoursewareHost coursewareHost;
  SetCoursewareHost(&coursewareHost);
  static CAppEditorHost editorHost;
  editorHost.Install();
  static CAppKeyCommandTargets keyTargets;
  SetKeyCommandTargets(&keyTargets);
  static CAppMessagePump messagePump;
  SetMessagePump(&messagePump);
  // A new save folder (settings menu, folder chooser, the warnings' Yes) shows its videos at
  // once, without a restart.
  SetVideoListFolderSink([](const std::string& videoFolder) {
    CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (frame && frame->m_hWnd) frame->GetCenterPane().m_leftWnd.GetList().SetFolder(videoFolder);
  });
  // Every dialog, message box, chooser and menu counts, so that none can forget to keep key
  // commands from acting behind it.
  platform::ui::SetModalLoopObserver([](int change) {
    if (CVelmarWeiKeApp* app = GetVelmarWeiKeApp()) app->ModalCount() += change;
  });
  // A command sent while this instance is still starting waits in the mailbox until the
  // receiver listens.
  OpenMailbox();
  // The recording settings start from the controller's defaults (quality 35, bit rate 2490,
  // 25 frames, OBS engine, mouse, microphone and system sound on).
  GetRecordController();
}

CVelmarWeiKeApp::~CVelmarWeiKeApp() {
  // The receiver calls OnCommand of this object: it stops before the members go.
  StopReceiver();
  m_monitor.reset();
  m_dogKeeper.reset();
  SetSocketProtocol(nullptr);
  m_socket.Stop();
  if (GetMainWndHost() == this) SetMainWndHost(nullptr);
  if (GetRecordWndHost() == this) SetRecordWndHost(nullptr);
  if (GetBoardHost() == this) SetBoardHost(nullptr);
  if (GetHandBoard() == m_pHandBoard) SetHandBoard(nullptr);
  SetCoursewareHost(nullptr);
  SetKeyCommandTargets(nullptr);
  SetMessagePump(nullptr);
  SetVideoListFolderSink(nullptr);
  platform::ui::SetModalLoopObserver(nullptr);
  if (s_app == this) s_app = nullptr;
}

int CVelmarWeiKeApp::ShowMessageBox(UINT type, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatMessageBoxText(format, args);
  va_end(args);
  const std::string caption = MessageBoxCaption(::GetSkinText("str_title"));
  ++m_openBoxes;
  const int pressed = m_presentBox
                          ? m_presentBox(MainWindowHandle(), text, caption, type)
                          : ShowSkinnedMessageBox(MainWindowHandle(), text.c_str(), caption.c_str(), type,
                                                  m_pSkinLoader.get());
  --m_openBoxes;
  return pressed;
}

bool CVelmarWeiKeApp::AreMainShortcutsSuspended() { return AppLibraryHost().AreMainShortcutsSuspended(); }

void CVelmarWeiKeApp::ShowInfo(const std::string& text) { ShowMessageBox(MB_TOPMOST, "%s", text.c_str()); }

void CVelmarWeiKeApp::ShowError(const std::string& text) {
  ShowMessageBox(MB_TOPMOST | MB_ICONERROR, "%s", text.c_str());
}

BOOL CVelmarWeiKeApp::LoadSkin() {
  StartGdiplus();
  m_pSkinLoader = std::make_unique<ZBSkinLoader>();
  m_pSkinLoader->SetProgramFolder(platform::sys::ProgramFolder());
  return m_pSkinLoader->LoadFromResource(AfxGetInstanceHandle(), SkinResourceOfLanguage(m_language));
}

void CVelmarWeiKeApp::RefreshUsbDevices() { SetUsbDevices(platform::sys::EnumUsbDeviceIds()); }

void CVelmarWeiKeApp::SetUsbDevices(std::vector<std::string> ids) {
  m_usbGate.EnterWrite();
  m_usbDevices = std::move(ids);
  m_usbGate.LeaveWrite();
}

int CVelmarWeiKeApp::DetectPenTablet() {
  m_usbGate.EnterRead();
  const int kind = PenTabletKindOf(m_usbDevices);
  m_usbGate.LeaveRead();
  return kind;
}

void CVelmarWeiKeApp::ChoosePenTablet() {
  const int kind = DetectPenTablet();
  if (m_pHandBoard) {
    // The binding stays for this run; another model is only taken after a restart.
    if (m_tabletKind != 0 && kind != 0 && kind != m_tabletKind) ShowInfo(::GetSkinText("str_msg_hand_board_change"));
    return;
  }
  if (kind == 1) {
    m_pYouJiBoard = std::make_unique<YouJi::CHandBoardYouJi>();
    m_pYouJiBoard->Open();
    m_pHandBoard = m_pYouJiBoard.get();
  } else if (kind == 2) {
    m_pHuiKeBoard = std::make_unique<HuiKe::CHandBoardYouJi>();
    m_pHuiKeBoard->Open();
    m_pHandBoard = m_pHuiKeBoard.get();
  }
  m_tabletKind = kind;
  SetHandBoard(m_pHandBoard);
}

void CVelmarWeiKeApp::DetectLanguage() { m_language = LanguageOfProgramFolder(platform::sys::ProgramFolder()); }

void CVelmarWeiKeApp::RaiseRecordStateWindow() {
  if (!GetRecordController().IsRecordingOrPaused() || !m_seekerWnd.m_hWnd || !::IsWindow(m_seekerWnd.m_hWnd)) return;
  // Topmost again: a plain raise would put it among the normal windows.
  m_seekerWnd.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_seekerWnd.Invalidate(TRUE);
}

void CVelmarWeiKeApp::LoadRahmenSets() {
  m_rahmenSets.clear();
  m_pSelectedRahmen = nullptr;
  if (m_pSkinLoader) m_rahmenSets = BuildRahmenSets(*m_pSkinLoader);
}

void CVelmarWeiKeApp::OnCommand(const std::string& text) {
  CCmdAAAA::OnCommand(text);
  PostThreadMessage(WM_CMD_QUEUED, 0, 0);
}

void CVelmarWeiKeApp::OnCmdQueued() { HandleQueuedCommands(*this, *this); }

BOOL CVelmarWeiKeApp::PreTranslateMessage(MSG* msg) {
  if (!msg->hwnd && msg->message == WM_CMD_QUEUED) {
    OnCmdQueued();
    return TRUE;
  }
  if (!msg->hwnd && msg->message == kMsgStatusWindowChange) {
    ApplyStatusWindowChange(static_cast<StatusWindowChange>(msg->wParam));
    return TRUE;
  }
  return CWinApp::PreTranslateMessage(msg);
}

bool CVelmarWeiKeApp::HasMainWindow() {
  const HWND main = MainWindowHandle();
  return main && ::IsWindow(main);
}

bool CVelmarWeiKeApp::IsPortraitKeyEnabled() { return m_portraitKeyEnabled.load(); }

void CVelmarWeiKeApp::TogglePortraitWindow() {
  if (const HWND main = MainWindowHandle()) ::SendMessage(main, WM_TOGGLE_PORTRAIT, 0, 0);
}

void CVelmarWeiKeApp::QuitApplication() { ::PostQuitMessage(0); }

void CVelmarWeiKeApp::SetWarning(int id, const std::string& text) {
  if (platform::ui::IsUiThread() && m_pMainFrame && m_pMainFrame->GetBottomWnd().m_hWnd) {
    m_pMainFrame->GetBottomWnd().SetWarning(id, text);
  } else if (const HWND bottom = BottomBarHandle()) {
    CBottomWnd::PostWarning(bottom, id, text);
  }
}

void CVelmarWeiKeApp::PostCpuUsage(int load) {
  if (const HWND bottom = BottomBarHandle()) ::PostMessage(bottom, WM_CPU_USAGE, static_cast<WPARAM>(load), 0);
}

std::string CVelmarWeiKeApp::GetSkinText(const std::string& key) { return ::GetSkinText(key); }

bool CVelmarWeiKeApp::IsRecordingOrPaused() { return GetRecordController().IsRecordingOrPaused() != FALSE; }

void CVelmarWeiKeApp::OnRecorderTimingEvent(int event) { GetRecordController().OnEngineTimingEvent(event); }

void CVelmarWeiKeApp::PostStatusWindowChange(StatusWindowChange change) {
  PostThreadMessage(kMsgStatusWindowChange, static_cast<WPARAM>(change), 0);
}

void CVelmarWeiKeApp::ApplyStatusWindowChange(StatusWindowChange change) {
  if (!m_seekerWnd.m_hWnd || !::IsWindow(m_seekerWnd.m_hWnd)) return;
  if (change == StatusWindowChange::RecordingStarted) {
    m_seekerWnd.KillTimer(CSeekerWnd::kTimerWaiting);
    m_seekerWnd.SetTimer(CSeekerWnd::kTimerBlink, 200);
    m_seekerWnd.SetTimer(CSeekerWnd::kTimerSecond, 1000);
    m_seekerWnd.OnRecorderRecords();
  } else if (change == StatusWindowChange::RecordingRefused) {
    // No segment comes: the waiting (which would ask the recorder again, and in the end
    // repair it) ends, and the owner's stop shows why.
    m_seekerWnd.KillTimer(CSeekerWnd::kTimerWaiting);
    m_seekerWnd.KillTimer(CSeekerWnd::kTimerBlink);
    m_seekerWnd.KillTimer(CSeekerWnd::kTimerSecond);
    if (GetRecordController().IsRecordingOrPaused()) StopRecordingAsOwner();
  } else {
    m_seekerWnd.KillTimer(CSeekerWnd::kTimerWaiting);
    m_seekerWnd.KillTimer(CSeekerWnd::kTimerBlink);
    m_seekerWnd.KillTimer(CSeekerWnd::kTimerSecond);
    RunVelmarDogLed(TRUE);
  }
}

void CVelmarWeiKeApp::RecordDebugLog(const std::string& text) { ::RecordDebugLog(text); }
