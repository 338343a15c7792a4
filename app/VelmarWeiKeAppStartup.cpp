// The start-up of the main program, step by step in the order the program depends on.
#include <cstdlib>
#include <string>

#include "app/AppRecordHost.h"
#include "app/OtherInstances.h"
#include "app/StartupRules.h"
#include "app/UnsavedRecordings.h"
#include "app/VelmarWeiKeApp.h"
#include "board/DisplayAdapters.h"
#include "board/HandBoardYouJi.h"
#include "board/camera/CameraDevices.h"
#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "core/ipc/SideProcesses.h"
#include "core/db/SqliteDb.h"
#include "core/SystemMonitor.h"
#include "core/SystemProbes.h"
#include "core/SystemUtils.h"
#include "mainwnd/MainFrame.h"
#include "media/Tramino.h"
#include "platform/av/ScreenCastPortal.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/av/codecs/CodecLibraries.h"
#include "platform/base/Thread.h"
#include "platform/devices/Camtrel.h"
#include "platform/sys/Folders.h"
#include "platform/ui/input/HotKey.h"
#include "platform/ui/window/DesktopCompositor.h"
#include "platform/ui/window/UiRuntime.h"
#include "record/RecordController.h"
#include "record/RecordFolders.h"
#include "record/RecordServices.h"
#include "skin/controls/CPJEdit.h"
#include "skin/FontCache.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/list/CPJListCtrl.h"

namespace {

const std::string kSeparator(98, '=');

// The processes of the suite's helpers that a new start finds left over from an earlier run.
constexpr const char* kLeftoverHelpers[] = {"VelmarUpdate.exe", "VelmarCam.exe", "record.exe", "obs32.exe"};

void RaiseWindow(HWND window) {
  if (CWnd* wnd = CWnd::FromHandle(window)) {
    wnd->SetForegroundWindow();
    wnd->SetFocus();
  }
}

bool IsListVideoExtension(std::string_view extension) { return IsListVideoExt(extension) != FALSE; }

std::string TrimmedRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

}  // namespace

void CVelmarWeiKeApp::EndStart(bool deleteGuard) {
  if (deleteGuard) m_pSingleInstance.reset();
  // The process ends here, as a process that never ran: nothing of the framework's exit runs.
  std::_Exit(0);
}

BOOL CVelmarWeiKeApp::InitInstance() {
  // The log goes to the data folder; a folder that does not exist yet is not made for it.
  LogInit(GetDataFolder(FolderCreation::No));
  RefreshUsbDevices();

  // "-e" ends the suite's side programs, for an uninstaller or updater, and nothing else.
  if (m_commandLine == "-e") {
    KillProcessesByName(kLeftoverHelpers);
    KillProcessesByName("Tarvix.exe");
    EndStart(false);
  }

  // Another instance shows its window: the user works there; this start ends silently.
  if (FindWindowedInstance()) EndStart(false);

  DetectLanguage();

  m_pSingleInstance = std::make_unique<CSingleInstance>();
  if (!m_pSingleInstance->IsAnotherRunning()) {
    KillProcessesByName(kLeftoverHelpers);
  } else if (FindWindowedInstance()) {
    // The running instance got its window meanwhile: it acts on this command line instead.
    if (!m_commandLine.empty()) {
      CCmdSend sender;
      sender.Send(m_commandLine);
    }
    m_pSingleInstance.reset();
    return FALSE;
  }

  // The main window covers the screen: its first paint's memory is made ready beside the start.
  platform::ui::PrepareScreenSizedWindow();

  CRecordController& recorder = GetRecordController();
  if (!IsObsUsable()) recorder.m_engineChoice = kEngineNormal;

  // COM and the common controls have no counterpart: the toolkit needs no initialisation
  // beyond the UI runtime that runs already.
  CWinApp::InitInstance();

  LogInfo("当前软件版本: %s", kAppVersionText);
  std::string cpuName, cpuType;
  GetCpuInfo(cpuName, cpuType, m_startupFacts.cpuCount, m_startupFacts.cpuMhz);
  LogInfo("主程序  ：%s %d核 %.02fGHz", cpuName.c_str(), m_startupFacts.cpuCount, m_startupFacts.cpuMhz / 1000.0);
  double virtualGb = 0;
  GetMemoryInfo(m_startupFacts.physicalGb, virtualGb);
  LogInfo("主程序  ：物理内存:%.02fGB 虚拟内存:%.02fGB", m_startupFacts.physicalGb, virtualGb);
  LogInfo("主程序  ：Velmar微课软件启动");

  // Drawing over other programs without a compositing manager goes through the X server's
  // window shapes, far slower: the bottom bar says so (AddStartupWarnings). The Windows 10
  // compatibility layer for OBS has no counterpart.
  m_startupFacts.compositing = platform::ui::GetCompositingState() != platform::ui::CompositingState::Off;
  if (!m_startupFacts.compositing) Log(kLogWarning, "主程序  ：Areo 主题未开启");

  LogInfo("主程序  ：结束多余进程");
  KillOtherInstances();

  LogInfo("主程序  ：初始化网络通讯");
  // A server that does not start leaves the program without the portrait key and OBS's
  // reports; nothing else depends on it.
  SetSocketProtocol(&m_socket);
  (void)m_socket.Start(kSocketPort);

  LogInfo("主程序  ：初始化皮肤");
  // Without the CJK faces the skin's texts draw in whatever fallback the font database finds.
  for (const std::string& family : MissingUiFaceFamilies()) {
    Log(kLogWarning, "主程序  ：缺少字体 %s，界面文字改用替代字体", family.c_str());
  }
  if (!LoadSkin()) {
    Log(kLogError, "主程序  ：加载资源失败");
    LogInfo("%s", kSeparator.c_str());
    ShowMessageBox(MB_ICONERROR, "Error！");
    EndStart(true);
  }
  // The file-name checks answer in the skin's language from now on.
  SetNameCheckMessages([](const std::string& key) { return ::GetSkinText(key); });
  // The shared controls take their faces and hint font from the skin.
  CPJEdit::SetSkinLoader(m_pSkinLoader.get());
  CPJListCtrl::SetDefaultFontFace(::GetSkinText("font_default"));

  LogInfo("主程序  ：初始化OLE");
  // OLE, the control container, the registry key and the framework's menu, keyboard and
  // tooltip managers have no counterpart: drag and drop and tooltips are the UI layer's own.

  LogInfo("主程序  ：初始化打开配置文件");
  if (!GetSqliteDb().Open()) {
    Log(kLogError, "主程序  ：打开数据库配置文件失败 %s", GetConfigDbPath().c_str());
    ShowMessageBox(MB_ICONERROR, "Open DB Failed！");
    EndStart(true);
  }
  // A Wayland desktop's permission to record the screen is kept with the settings: the teacher
  // is asked once, not at every recording.
  platform::av::SetScreenCastTokenStore(
      {[] { return GetSqliteDb().GetConfig(kCfgScreenCastToken); },
       [](const std::string& token) { GetSqliteDb().SetConfig(kCfgScreenCastToken, token); }});

  LogInfo("主程序  ：初始化手写板");
  ChoosePenTablet();

  LogInfo("主程序  ：检测上次程序退出状态");
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (IsTooSoonAfterExit(GetLastExitTime(), now)) {
    Log(kLogError, "主程序  ：距离上次启动时间太短！");
    LogInfo("%s", kSeparator.c_str());
    // Refused silently, the start would look like a program that does not start at all.
    ShowInfo(::GetSkinText("str_msg_start_too_soon"));
    EndStart(true);
  }

  if (!IsInstallPathAscii(platform::sys::ProgramFolder().string())) {
    ShowMessageBox(MB_OK, "%s", ::GetSkinText("str_msg_install_path_error").c_str());
    return FALSE;
  }

  LogInfo("主程序  ：初始化素材列表");
  m_materialIndexThread = platform::StartThread("material-index", [](std::stop_token) { MaterialIndexThread(nullptr); });

  StoreConfigDefaults();
  const std::string angle = GetSqliteDb().GetConfig(kCfgDefaultAngle);
  m_defaultRotation = angle.empty() ? kNoDefaultAngle : StoredInt(angle);
  if (const auto save = GetSaveFolder(); !save.empty()) CreateFolder(save / "Output");

  m_recorderStopPath = platform::sys::ProgramFolder() / "Quorbel";
  m_recorderPath = platform::sys::ProgramFolder() / "Tarvix";

  StoreMissingEffectDefaults();

  LogInfo("主程序  ：初始化视频库");
  Tramino_RegLogCB(&LogEngineLine);
  if (Tramino_InitLib() != 0) LogInfo("主程序  ：加载视频库失败！");

  LogInfo("主程序  ：初始化配置文件");
  ApplyStoredRecordQuality(recorder, GetSqliteDb().GetConfig(kCfgRecordQuality),
                           GetSqliteDb().GetConfig(kCfgRecordFrameRate));

  LogInfo("主程序  ：加载界面");
  LoadRahmenSets();

  // A recorder left by a run that died finishes its segment first, so that the repair below
  // moves a playable file.
  StopLeftoverRecorders();
  if (WasLastExitClean()) {
    if (const auto work = GetRecorderWorkFolder(); !work.empty()) DeleteFolderTree(work);
  } else {
    RepairUnsavedRecordings();
  }

  if (GetSqliteDb().GetConfig(kCfgRecordMode) == kRecordModeFfmpeg) {
    recorder.m_engineChoice = kEngineNormal;
    LogInfo("主程序  ：默认录制模式：普通模式");
  } else {
    LogInfo("主程序  ：默认录制模式：增强模式");
  }

  // From here on a run that does not end cleanly counts as a crash at the next start.
  SetExitState(FALSE);
  m_runStarted = true;

  LogInfo("主程序  ：创建主界面");
  m_pMainFrame.reset(new (std::nothrow) CMainFrame(m_pSkinLoader.get(), "main"));
  if (!m_pMainFrame) {
    Log(kLogError, "主程序  ：创建主程序失败！");
    LogInfo("%s", kSeparator.c_str());
    ShowError("Init Failed");
    EndStart(true);
  }
  m_pMainWnd = m_pMainFrame.get();

  LogInfo("主程序  ：创建主界面工具");
  // Made maximised (and hidden): the frame is shown maximised below, and its panes are laid out
  // once, at that size.
  if (!m_pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | FWS_ADDTOTITLE, nullptr, nullptr)) {
    Log(kLogError, "主程序  ：加载主程序失败！");
    LogInfo("%s", kSeparator.c_str());
    ShowError("Init Failed");
    EndStart(false);
  }
  m_pMainFrame->SetWindowText(TrimmedRight(::GetSkinText("str_title")));
  m_mainWindow.store(m_pMainFrame->m_hWnd);
  m_bottomBar.store(m_pMainFrame->GetBottomWnd().m_hWnd);

  // The tablet opened before the frame existed: its keys go to the frame's key commands.
  if (auto* binding = dynamic_cast<CHandBoardBinding*>(m_pHandBoard)) binding->SetKeyWindow(m_pMainFrame->m_hWnd);

  m_pMainFrame->ShowWindow(SW_SHOWMAXIMIZED);
  // The panes' layout for the maximised size is still posted: painted before it, they would be
  // painted again at once after it.
  m_pMainFrame->SettleLayout();
  m_pMainFrame->UpdateWindow();
  SetForegroundWindowRaiser(RaiseWindow);
  ForceForegroundWindow(m_pMainFrame->m_hWnd);

  platform::devices::SetCamtrelLog(
      [](std::string_view line) { LogInfo("主程序  ：%.*s", static_cast<int>(line.size()), line.data()); });
  SwitchCameraLightAndPortraitOff();

  Listen();

  ApplyStoredRecordFlags(recorder, GetSqliteDb().GetConfig(kCfgRecordMouse), GetSqliteDb().GetConfig(kCfgRecordSpeaker),
                         GetSqliteDb().GetConfig(kCfgRecordPhone), GetSqliteDb().GetConfig(kCfgRecordVolume));
  static CAppRecordHost recordHost;
  recorder.SetHost(&recordHost);
  static CAppVideoParaHost videoParaHost;
  SetVideoParaHost(&videoParaHost);
  recorder.PrepareRecorder();

  // A VelmarDog of an earlier run would speak to a program that is gone: it starts afresh.
  KillProcessesByName("VelmarDog.exe");
  StartDog();
  m_dogKeeper = std::make_unique<DogKeeper>();
  m_dogKeeper->Start();

  LogInfo("主程序  ：Velmar微课程序开始工作...");

  AddStartupWarnings();
  // The window is painted: the codec libraries load now, beside the user's first clicks.
  platform::av::PreloadCodecs();
  return TRUE;
}

void CVelmarWeiKeApp::AddStartupWarnings() {
  m_startupFacts.hasSpeaker = HasDefaultRenderEndpoint() != FALSE;
  m_startupFacts.appliedMicVolume = GetRecordController().m_micVolume;
  if (const auto save = GetSaveFolder(); !save.empty()) {
    m_startupFacts.recordedVideos = CountRecordedVideos(save, IsListVideoExtension);
  }
  std::vector<platform::sys::DisplayAdapter> adapters;
  EnumDisplayAdapters(adapters);
  m_startupFacts.displayAdapters = static_cast<int>(adapters.size());
  m_startupFacts.waylandDesktop = platform::av::ScreenGrabber::DesktopIsWayland();
  m_startupFacts.desktopShortcuts = platform::ui::GetHotKeyRoute() == platform::ui::HotKeyRoute::DesktopShortcuts;
  if (m_startupFacts.waylandDesktop) {
    LogInfo("主程序  ：热键%s", m_startupFacts.desktopShortcuts ? "由桌面的全局快捷键门户绑定" : "只在本软件有焦点时有效（桌面无全局快捷键门户）");
  }
  // A desktop that asks about the keys may be answered no: they then work as without it.
  platform::ui::WatchHotKeyRefusal([this](const std::string& why) {
    Log(kLogWarning, "主程序  ：桌面未绑定热键（%s），热键只在本软件有焦点时有效", why.c_str());
    LogInfo("主程序  ：底栏提示 %s", WarningSkinKey(kWarningHotKeysFocusOnly));
    AddStartupWarning(*this, kWarningHotKeysFocusOnly);
  });

  SystemMonitor::Options options;
  options.saveFolder = [] { return GetSaveFolder(); };
  m_monitor = std::make_unique<SystemMonitor>(*this, std::move(options));
  for (const WarningId warning : ChooseStartupWarnings(m_startupFacts)) {
    // The monitor starts before the adapter warning, which comes last.
    if (warning == kWarningMoreAdapters) m_monitor->Start();
    LogInfo("主程序  ：底栏提示 %s", WarningSkinKey(warning));
    AddStartupWarning(*this, warning);
  }
  m_monitor->Start();
  // A compositing manager may come or go while the program runs: the warning follows it.
  if (platform::ui::GetCompositingState() != platform::ui::CompositingState::Unknown) {
    platform::ui::WatchCompositing([this](bool on) {
      if (!on) {
        AddStartupWarning(*this, kWarningTheme);
      } else if (m_pMainFrame && m_pMainFrame->m_hWnd) {
        m_pMainFrame->GetBottomWnd().RemoveWarning(kWarningTheme);
      }
    });
  }
}
