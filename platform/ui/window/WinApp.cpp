#include "platform/ui/window/WinApp.h"

#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/MessageQueue.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* appName) : m_appName(appName ? appName : "") { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

int CWinApp::Run() {
  platform::ui::RunMessageLoop();
  return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG) { return FALSE; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  if (!msg->hwnd) return FALSE;
  return CWnd::WalkPreTranslateTree(nullptr, msg);
}

BOOL CWinApp::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  platform::ui::detail::QueuedMessage queued;
  queued.msg.message = message;
  queued.msg.wParam = wParam;
  queued.msg.lParam = lParam;
  return platform::ui::detail::MessageQueue::Instance().Post(queued) ? TRUE : FALSE;
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

void AfxPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

int AfxWinMain(int argc, char** argv, platform::ui::UiDisplay display) {
  static int s_argc = argc;
  if (!platform::ui::StartUiRuntime(s_argc, argv, display)) return -1;
  CWinApp* app = AfxGetApp();
  int code = -1;
  if (app) code = app->InitInstance() ? app->Run() : app->ExitInstance();
  platform::ui::StopUiRuntime();
  return code;
}
