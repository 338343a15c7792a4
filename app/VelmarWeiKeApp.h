// The main program's one application object: the start-up that decides whether this process
// may run and brings every part of the program up in order, the exit that leaves the clean
// bookkeeping behind, the receiving end of the program's command channel, and the state the
// windows of the program share (main frame, skin, language, camera picture, status window,
// USB devices, pen tablet).
//
// Thread: the application (UI) thread, except that OnCommand runs on the command receiver,
// the AppServices functions may be called from the core's threads (socket, monitor, command
// receiver) and bring window work to the UI thread themselves, and the USB device list is
// guarded by its gate.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDeskTopHost.h"
#include "app/AppMessageBox.h"
#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "core/AppServices.h"
#include "core/ipc/CmdChannel.h"
#include "core/threads/ReaderWriterGate.h"
#include "core/ipc/SingleInstance.h"
#include "core/ipc/SocketProtocol.h"
#include "core/StartupWarnings.h"
#include "mainwnd/MainWndHost.h"
#include "mainwnd/RahmenData.h"
#include "platform/ui/window/WinApp.h"
#include "record/RecordWndHost.h"
#include "record/SeekerWnd.h"

class CHandBoard;
class CMainFrame;
class DogKeeper;
class SystemMonitor;
class ZBSkinLoader;
namespace YouJi {
class CHandBoardYouJi;
}
namespace HuiKe {
class CHandBoardYouJi;
}

// The desktop-mode dialog of the main window; made on the first switch into desktop mode.
class CDeskTopDlg;
class CDlgFrameSection;

class CVelmarWeiKeApp : public CWinApp,
                        public CCmdAAAA,
                        public AppServices,
                        public MainWndHost,
                        public RecordWndHost,
                        public BoardHost {
 public:
  CVelmarWeiKeApp();
  ~CVelmarWeiKeApp() override;

  // The whole start-up. TRUE runs the message loop; FALSE ends an orderly refused start;
  // some failures end the process from here.
  BOOL InitInstance() override;
  // The clean exit of a program that started; ends the process with code 0 and never returns.
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The program's command line (its arguments joined by blanks), before InitInstance.
  void SetCommandLine(std::string commandLine) { m_commandLine = std::move(commandLine); }

  // Message boxes with the program's caption, over the main window when there is one.
  int ShowMessageBox(UINT type, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void ShowInfo(const std::string& text);
  void ShowError(const std::string& text) override;
  // Shows the boxes somewhere else than in the skinned message box (tests).
  void SetMessageBoxPresenter(MessageBoxPresenter presenter) { m_presentBox = std::move(presenter); }

  // The skin document of the language from the program's resources; FALSE when it cannot be
  // read (the loader stays, empty).
  BOOL LoadSkin();
  ZBSkinLoader* GetSkinLoader() const { return m_pSkinLoader.get(); }

  void RefreshUsbDevices();
  // Replaces the device list (tests, and callers that enumerated already).
  void SetUsbDevices(std::vector<std::string> ids);
  int DetectPenTablet();
  void ChoosePenTablet();
  void DetectLanguage();
  void LoadRahmenSets();
  // Makes frame set `index` (0-based) current; negative: no frame; past the last: nothing.
  void SelectRahmen(int index) override;
  std::vector<const RAHMEN_DATA*> GetRahmenSets() override;
  // Draws the current frame set into `rc`: paneNo -1 for a whole view, else the whiteboard
  // pane number. TRUE when drawn or nothing to draw.
  BOOL DrawRahmen(HDC dc, int paneNo, const RECT& rc) override;
  // The queued commands of other instances; on WM_CMD_QUEUED.
  void OnCmdQueued();

  // The overlay of the main window's mode switch, which DelayedCloseThread closes.
  void SetModeSwitchOverlay(HWND overlay) { m_modeSwitchOverlay.store(overlay); }
  HWND GetModeSwitchOverlay() const { return m_modeSwitchOverlay.load(); }

  // AppServices: what the core's threads ask of the main window and the recording.
  bool HasMainWindow() override;
  bool IsPortraitKeyEnabled() override;
  void TogglePortraitWindow() override;
  void QuitApplication() override;
  void SetWarning(int id, const std::string& text) override;
  void PostCpuUsage(int load) override;
  std::string GetSkinText(const std::string& key) override;
  bool IsRecordingOrPaused() override;
  void OnRecorderTimingEvent(int event) override;
  void PostStatusWindowChange(StatusWindowChange change) override;
  void RecordDebugLog(const std::string& text) override;

  // MainWndHost: what the main window asks of the application.
  WorkModeState& GetModeState() override { return m_modes; }
  void SetWorkMode(int mode, BOOL keepPaused) override;
  void SwitchDesktopMode() override;
  CCameraPicture& GetCameraPicture() override { return m_cameraPicture; }
  CMainFrame* GetMainFrame() override { return m_pMainFrame.get(); }
  void RaiseRecordStateWindow() override;
  int ShowBox(UINT type, const std::string& text) override;
  bool IsMessageBoxOpen() override { return m_openBoxes > 0; }
  void OnUsbDeviceArrived() override;
  // The second half of the switch into desktop mode, once the frame has had time to go.
  void OnDesktopSwitchDue() override;
  CSeekerWnd& GetStatusWindow() override { return m_seekerWnd; }
  int& ModalCount() override { return m_busyCount; }
  void SetPortraitKeyEnabled(bool enabled) override { m_portraitKeyEnabled.store(enabled); }
  bool AreMainShortcutsSuspended() override;

  // RecordWndHost: what the recording windows ask of the application.
  void StopRecordingAsOwner() override;
  void AddWarning(int type, const std::string& text) override;

  // BoardHost: what the camera pictures and views ask of the application.
  CCameraPicture& GetLivePicture() override { return m_cameraPicture; }
  int GetWorkMode() override { return m_modes.workMode; }
  int GetDefaultAngle() override { return m_defaultRotation; }
  void StoreDefaultAngle(int angle) override;
  std::filesystem::path GetSavePath() override;
  int ShowSkinBox(UINT type, const std::string& key) override;
  ZBSkinLoader* GetBoardSkin() override { return m_pSkinLoader.get(); }
  void OnLiveScaleChanged(float scale) override;
  bool IsMainWindowStarting() override;
  void OpenMainCamera() override;
  void RefillCameraLists() override;
  void ClearMainCameraName() override { m_mainCameraName.clear(); }
  bool IsDocumentCameraPresent() override;
  bool IsDocumentOpenOnWhiteboard(const std::string& path) override;
  void AfterDropOnView(bool ownsLive) override;
  bool IsActivePaneFramed(const void* canvas) override;
  CLumbrixWnd* GetMainCameraView() override;
  void InvalidateWhiteboardPanes() override;

  // ---- state the program's windows share ----
  CHandBoard* m_pHandBoard = nullptr;  // the binding in use: one of the two below
  std::unique_ptr<HuiKe::CHandBoardYouJi> m_pHuiKeBoard;
  std::unique_ptr<YouJi::CHandBoardYouJi> m_pYouJiBoard;
  int m_language = 0;  // AppLanguage
  std::filesystem::path m_recorderStopPath;  // Quorbel of the program folder
  std::filesystem::path m_recorderPath;      // Tarvix of the program folder
  // Whether the camera's portrait key may toggle the portrait window; read on the socket thread.
  std::atomic<bool> m_portraitKeyEnabled{true};
  std::unique_ptr<CSingleInstance> m_pSingleInstance;
  std::unique_ptr<ZBSkinLoader> m_pSkinLoader;
  std::unique_ptr<CMainFrame> m_pMainFrame;  // also m_pMainWnd
  // The host outlives the dialog that points to it.
  CAppDeskTopHost m_deskTopHost;
  std::unique_ptr<CDeskTopDlg> m_pDeskTopDlg;
  WorkModeState m_modes;
  std::vector<std::unique_ptr<RAHMEN_DATA>> m_rahmenSets;
  RAHMEN_DATA* m_pSelectedRahmen = nullptr;
  CCameraPicture m_cameraPicture{PictureKind::DocumentCamera};
  CSeekerWnd m_seekerWnd;  // the status window
  int m_busyCount = 0;  // the modal counter
  int m_defaultRotation = -1;  // "WK_DEFAULT_ANGLE"; -1 when none is stored
  std::string m_mainCameraName;  // the camera the main view shows; empty when none
  ReaderWriterGate m_usbGate;
  std::vector<std::string> m_usbDevices;  // guarded by m_usbGate
  int m_tabletKind = 0;

 protected:
  // Queues the text and wakes the application thread. Thread: the command receiver.
  void OnCommand(const std::string& text) override;

 private:
  // Ends a refused start at once: ExitInstance must not run, since the bookkeeping and the
  // processes it touches belong to another run.
  [[noreturn]] void EndStart(bool deleteGuard);
  void ApplyStatusWindowChange(StatusWindowChange change);
  void AddStartupWarnings();
  HWND MainWindowHandle() const { return m_mainWindow.load(); }
  HWND BottomBarHandle() const { return m_bottomBar.load(); }

  // Shows the splash of the desktop switch, closing one still shown, and starts its closing.
  void ShowSwitchSplash();
  // Shows the main frame again in the last main-window mode.
  void ReturnToMainFrame();

  std::string m_commandLine;
  int m_openBoxes = 0;
  std::vector<std::jthread> m_splashClosers;
  MessageBoxPresenter m_presentBox;  // empty: the skinned message box
  StartupFacts m_startupFacts;  // what the start-up measured, for its warnings
  // Set once the start-up has taken over the exit bookkeeping ("Exit_State" "ERROR"): from
  // then on ExitInstance owns the clean-up of this run.
  bool m_runStarted = false;
  // Handles of the main frame and its bottom bar for the core's threads; set on the UI thread
  // once the windows exist.
  std::atomic<HWND> m_mainWindow{nullptr};
  std::atomic<HWND> m_bottomBar{nullptr};
  std::atomic<HWND> m_modeSwitchOverlay{nullptr};
  std::jthread m_materialIndexThread;
  // Destroyed first: these threads call back into the object.
  std::unique_ptr<DogKeeper> m_dogKeeper;
  std::unique_ptr<SystemMonitor> m_monitor;
  SocketProtocol m_socket{*this};
};

// The application object of the process, once it is constructed; null before and after.
CVelmarWeiKeApp* GetVelmarWeiKeApp();

// The skin text of the key: the stored text, else `defaultText`, else empty; empty while no
// skin loader exists. Thread: any once the skin is loaded (the loader is only read).
std::string GetSkinText(const std::string& key, const char* defaultText = nullptr);

// Runs the material-library import once. Thread: its own, started by the start-up.
DWORD MaterialIndexThread(void* param);
