// VelmarDog's application object: start-up, one copy per user, the commands of later copies
// ("on", "off", "-x"), the socket keeper that holds the client to the main program, the
// restart and the exit.
//
// Thread: start-up, OnCmdQueued and the exit on the application thread; OnCommand on the
// command receiver; KeepConnected on the keeper thread ("sock-keeper"); Restart from the keeper
// or the watchdog (application thread).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/ipc/CmdChannel.h"
#include "core/ipc/SingleInstance.h"
#include "dog/DogServices.h"
#include "dog/MainFrame.h"
#include "platform/net/SocketClient.h"
#include "platform/ui/window/WinApp.h"

inline constexpr std::uint16_t kDogSocketPort = 6666;

class CVelmarDoApp : public CWinApp, public CCmdAAAA, public DogAppServices {
 public:
  CVelmarDoApp();
  ~CVelmarDoApp() override;

  // The text behind the program name, as the command line of the design.
  void SetCommandLine(std::string commandLine) { m_commandLine = std::move(commandLine); }

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  void OnCmdQueued();
  // The keeper loop: tests the connection every 3 s and reconnects about every 2 s; the fifth
  // check in a row that finds no connection restarts the program.
  void KeepConnected();

  void SendToMainProgram(const std::string& text) override;
  void Restart() override;

 protected:
  void OnCommand(const std::string& text) override;

 private:
  // Waits up to ms for the exit; true when the exit has begun.
  bool WaitForExit(DWORD ms);

  std::string m_commandLine;
  std::unique_ptr<CSingleInstance> m_pSingleInstance;
  bool m_mailboxMapped = false;
  platform::net::SocketClient m_client{kDogClientName};
  std::unique_ptr<CMainFrame> m_frame;

  std::mutex m_exitLock;
  std::condition_variable m_exitWake;
  bool m_exit = false;  // guarded by m_exitLock; set once by ExitInstance
  std::atomic_flag m_restarting = ATOMIC_FLAG_INIT;
  std::jthread m_keeper;
};
