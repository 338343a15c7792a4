// CWinApp: the application object. One per program, made before the runtime starts;
// AfxWinMain starts the UI runtime on the calling thread, runs InitInstance, the message
// loop and ExitInstance. Thread: the UI thread, except PostThreadMessage (any thread).
#pragma once

#include <string>

#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinMessages.h"

class CWnd;

class CWinApp {
 public:
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The main window; destroying it ends the message loop.
  CWnd* m_pMainWnd = nullptr;
  std::string m_appName;

  // FALSE ends the program before the loop runs (ExitInstance still runs).
  virtual BOOL InitInstance();
  virtual int ExitInstance();  // the program's exit code
  // The message loop; returns ExitInstance's result.
  virtual int Run();
  // Called when the loop has nothing to do (not while a modal dialog runs); TRUE asks to
  // be called again.
  virtual BOOL OnIdle(LONG count);
  // Every message that comes through the queue passes here first; a message without a
  // window (PostThreadMessage) is only seen here. TRUE takes the message.
  virtual BOOL PreTranslateMessage(MSG* msg);

  CWnd* GetMainWnd() const { return m_pMainWnd; }
  // Queues a message without a window for the UI thread.
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
void AfxPostQuitMessage(int exitCode);
// The program's main: starts the UI runtime and runs the application object.
int AfxWinMain(int argc, char** argv, platform::ui::UiDisplay display = platform::ui::UiDisplay::Screen);
