#include "dog/VelmarDoApp.h"

#include <cstdlib>

#include "core/AppServices.h"
#include "core/ipc/CmdInfo.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/ipc/OtherInstances.h"
#include "core/ipc/QueuedCommands.h"
#include "crashdump/CrashHandler.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/devices/Camtrel.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"

CVelmarDoApp::CVelmarDoApp() : CWinApp("VelmarDog"), CCmdAAAA(CmdChannelNames::ForProgram("VelmarDog")) {
  m_mailboxMapped = OpenMailbox() == 0;
}

CVelmarDoApp::~CVelmarDoApp() {
  // The receiver calls OnCommand of this object: it stops before the members go.
  StopReceiver();
}

BOOL CVelmarDoApp::InitInstance() {
  // The common controls have no counterpart: the UI runtime runs already.
  CWinApp::InitInstance();
  LogInit(GetDataFolder(FolderCreation::No));
  platform::devices::SetCamtrelLog([](std::string_view line) { LogInfo("VelmarDog：%.*s", static_cast<int>(line.size()), line.data()); });

  // The crash handler comes first; it is installed once more at the end of the start-up, in
  // case a library loaded meanwhile put its own in place.
  crashdump::InstallCrashHandler();

  m_pSingleInstance = std::make_unique<CSingleInstance>(Names().instance);
  if (m_pSingleInstance->IsAnotherRunning()) {
    if (!m_commandLine.empty()) {
      CCmdSend sender(Names());
      sender.Send(m_commandLine);
    }
    return FALSE;
  }

  // Sockets need no initialisation here.
  m_client.SetReceiver([](std::string_view, std::string_view) {});  // whatever comes is ignored
  if (!m_client.IsConnected()) (void)m_client.Connect(kDogSocketPort);

  CCmdInfo info;
  info.ParseCommandLine(m_commandLine);
  if (info.m_mode == kCmdModeX) return FALSE;

  KillOtherInstances();

  if (m_mailboxMapped) (void)StartReceiver();

  // OLE, the control container, the registry key and the framework's managers have no
  // counterpart here: nothing of them is used.

  m_frame = std::make_unique<CMainFrame>(*this, platform::devices::GetCamtrel());
  if (!m_frame->CreateFrame()) return FALSE;
  m_pMainWnd = m_frame.get();

  PostThreadMessage(WM_CMD_QUEUED, 0, 0);

  m_keeper = platform::StartThread("sock-keeper", [this](std::stop_token) { KeepConnected(); });
  crashdump::InstallCrashHandler();
  return TRUE;
}

int CVelmarDoApp::ExitInstance() {
  {
    std::lock_guard lock(m_exitLock);
    m_exit = true;
  }
  m_exitWake.notify_all();
  // Joined, not hoped for: a keeper still in its loop could otherwise start a copy meanwhile.
  if (m_keeper.joinable()) m_keeper.join();
  m_client.Close();
  m_pSingleInstance.reset();
  m_frame.reset();
  return CWinApp::ExitInstance();
}

BOOL CVelmarDoApp::PreTranslateMessage(MSG* msg) {
  if (!msg->hwnd && msg->message == WM_CMD_QUEUED) {
    OnCmdQueued();
    return TRUE;
  }
  return CWinApp::PreTranslateMessage(msg);
}

void CVelmarDoApp::OnCommand(const std::string& text) {
  CCmdAAAA::OnCommand(text);
  PostThreadMessage(WM_CMD_QUEUED, 0, 0);
}

void CVelmarDoApp::OnCmdQueued() {
  if (!m_pMainWnd || !m_pMainWnd->GetSafeHwnd()) return;
  for (std::string text = PopCommand(); !text.empty(); text = PopCommand()) {
    const std::string command = TrimmedCommand(text);
    if (command == "on") {
      m_pMainWnd->PostMessage(WM_DOG_LED, 1, 0);
    } else if (command == "off") {
      m_pMainWnd->PostMessage(WM_DOG_LED, 0, 0);
    } else {
      CCmdInfo info;
      info.ParseCommandLine(command);
      if (info.m_mode == kCmdModeX) std::_Exit(0);
    }
  }
}

bool CVelmarDoApp::WaitForExit(DWORD ms) {
  std::unique_lock lock(m_exitLock);
  return m_exitWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_exit; });
}

void CVelmarDoApp::KeepConnected() {
  int failures = 0;
  while (!WaitForExit(1000)) {
    if (m_client.IsConnected()) {
      failures = 0;
      if (WaitForExit(2000)) return;
      continue;
    }
    if (failures > 3) {
      Restart();
      return;  // only when the program exits anyway
    }
    ++failures;
    (void)m_client.Connect(kDogSocketPort);
    if (WaitForExit(1000)) return;
  }
}

void CVelmarDoApp::SendToMainProgram(const std::string& text) { (void)m_client.Send(text); }

void CVelmarDoApp::Restart() {
  std::unique_lock lock(m_exitLock);
  // Once the exit runs no copy is started; the exit ends the program.
  if (m_exit) return;
  // The keeper and the watchdog may both decide to restart: one copy only.
  if (m_restarting.test_and_set()) {
    lock.unlock();
    for (;;) Sleep(1000);  // the other caller ends the process
  }
  m_pSingleInstance.reset();
  const std::filesystem::path program = platform::sys::ProgramPath();
  std::error_code ec;
  if (std::filesystem::is_regular_file(program, ec)) {
    m_client.Close();
    if (auto child = platform::sys::ChildProcess::Start({program.string()})) {
      child->Release();
    } else {
      LogInfo("VelmarDog：重启失败 %s", child.error().text.c_str());
    }
  }
  std::_Exit(0);
}
