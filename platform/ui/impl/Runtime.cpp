#include "platform/ui/impl/Runtime.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScreen>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/Diagnostic.h"
#include "platform/ui/window/PeekMessage.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/FinePixels.h"
#include "platform/ui/impl/LargePixels.h"
#include "platform/ui/impl/MessageQueue.h"
#include "platform/ui/impl/ModalLoop.h"
#include "platform/ui/impl/VideoWindows.h"
#include "platform/ui/impl/WindowRegistry.h"

namespace platform::ui {
namespace detail {
namespace {

std::atomic<bool> g_started{false};
std::thread::id g_uiThread;
QApplication* g_ownApp = nullptr;  // the toolkit object when this layer made it
int g_quitCode = 0;
int g_mainLoops = 0;               // RunMessageLoop calls running now
std::optional<int> g_pendingQuit;  // a quit that met no loop, with its code
std::vector<std::function<void()>> g_cleanups;

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class Pump : public QObject {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == kWakeEvent) {
      DrainPostedMessages();
      return true;
    }
    return QObject::event(event);
  }
};

Pump* g_pump = nullptr;

void HandleQueued(QueuedMessage& queued) {
  MSG& msg = queued.msg;
  if (queued.waiter) {
    CWnd* window = CWnd::FromHandle(msg.hwnd);
    queued.waiter->Finish(window ? SendToWindow(window, msg.message, msg.wParam, msg.lParam) : 0);
    return;
  }
  if (msg.hwnd == nullptr && msg.message == WM_QUIT) {
    if (ModalLoop::QuitInnermost(static_cast<int>(msg.wParam))) return;
    if (g_mainLoops == 0) {
      // Ending the toolkit's loops now would leave its "quit now" flag set until its main loop
      // next starts, and every waiting loop until then (a dialog, a menu, a drag) would return
      // at once. As on Windows, the quit waits for the next message loop instead.
      g_pendingQuit = static_cast<int>(msg.wParam);
      return;
    }
    g_quitCode = static_cast<int>(msg.wParam);
    QCoreApplication::exit(g_quitCode);
    return;
  }
  DeliverQueued(msg);
}

}  // namespace

QObject* PumpObject() { return g_pump; }

void DrainPostedMessages() { MessageQueue::Instance().Drain(HandleQueued); }


void RunIdle() {
  CWinApp* app = AfxGetApp();
  // The application's idle work waits while a modal window runs its own loop.
  if (!app || ModalLoop::AnyRunning()) return;
  // An idle handler that keeps asking for more is called again until it is done or a
  // message arrives; the cap keeps a handler that never finishes from freezing the loop.
  for (LONG count = 0; count < 64; ++count) {
    if (!app->OnIdle(count) || !MessageQueue::Instance().IsEmpty()) break;
  }
}

void AtRuntimeStop(std::function<void()> cleanup) { g_cleanups.push_back(std::move(cleanup)); }

// The toolkit's own messages go where the layer's reports go (the program's log), not onto
// standard error.
void ToolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  const DiagnosticLevel level = type == QtCriticalMsg || type == QtFatalMsg ? DiagnosticLevel::Error
                                : type == QtWarningMsg                     ? DiagnosticLevel::Warning
                                                                           : DiagnosticLevel::Info;
  Diagnose(level, "Qt: %s", text.toUtf8().constData());
  if (type == QtFatalMsg) std::abort();
}

}  // namespace detail

// A window as large as the screen makes at its first paint its surface, the drawing pane's
// kept back buffer and a paint's back buffer, and on a screen scaled by 1.25 or more a finer
// copy of each and of the frame's and panes' buffers: at 4K and 200 % about 200 MB of fresh
// memory, whose first touch took over a third of the UI thread's start. It is made ready
// beside the start, while the skin and the settings load.
void PrepareScreenSizedWindow() {
  ASSERT_UI_THREAD();
  static bool prepared = false;
  // Offscreen (the tests) nothing reaches a screen.
  if (prepared || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  prepared = true;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  constexpr int kSurfaces = 3;
  constexpr int kFinerCopies = 5;
  const QSize logical = screen->size();
  const std::size_t surfaceBytes = static_cast<std::size_t>(logical.width()) * logical.height() * 4;
  std::vector<std::size_t> bytes(kSurfaces, surfaceBytes);
  if (const int k = detail::FineScaleFor(screen->devicePixelRatio()); k >= 2) {
    bytes.insert(bytes.end(), kFinerCopies, surfaceBytes * k * k);
  }
  // Long enough for a start on a busy machine; what a start did not take is given back then.
  detail::MakePixelsAhead(bytes, std::chrono::seconds(30));
  detail::AtRuntimeStop(&detail::StopMakingPixelsAhead);
}

bool StartUiRuntime(int& argc, char** argv, UiDisplay display) {
  if (detail::g_started) return IsUiThread();
  // The toolkit's offscreen platform needs no display server at all.
  if (display == UiDisplay::None && !QCoreApplication::instance()) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(&detail::ToolkitMessage);
  if (!QCoreApplication::instance()) detail::g_ownApp = new QApplication(argc, argv);
  detail::g_uiThread = std::this_thread::get_id();
  detail::g_pump = new detail::Pump;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, detail::g_pump,
                   [] { detail::RunIdle(); });
  detail::g_started = true;
  detail::MessageQueue::Instance().SetWake(
      [] { QCoreApplication::postEvent(detail::g_pump, new QEvent(detail::kWakeEvent)); });
  detail::InstallVideoWindows();
  return true;
}

bool IsUiRuntimeStarted() { return detail::g_started; }

bool IsUiThread() { return detail::g_started && std::this_thread::get_id() == detail::g_uiThread; }

int RunMessageLoop() {
  ASSERT_UI_THREAD();
  if (detail::g_pendingQuit) {
    // What was posted before the quit still comes first, as GetMessage hands it out.
    detail::DrainPostedMessages();
    const int pending = *detail::g_pendingQuit;
    detail::g_pendingQuit.reset();
    return pending;
  }
  detail::g_quitCode = 0;
  ++detail::g_mainLoops;
  const int code = QCoreApplication::exec();
  --detail::g_mainLoops;
  return code != 0 ? code : detail::g_quitCode;
}

void ProcessPendingMessages() {
  ASSERT_UI_THREAD();
  detail::DrainPostedMessages();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void StopUiRuntime() {
  if (!detail::g_started) return;
  ASSERT_UI_THREAD();
  for (HWND hwnd : detail::WindowRegistry::Instance().All()) {
    if (CWnd* window = CWnd::FromHandle(hwnd)) window->DestroyWindow();
  }
  detail::MessageQueue::Instance().Shutdown();
  for (auto& cleanup : detail::g_cleanups) cleanup();
  detail::g_cleanups.clear();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete detail::g_pump;
  detail::g_pump = nullptr;
  delete detail::g_ownApp;
  detail::g_ownApp = nullptr;
  detail::g_pendingQuit.reset();
  detail::g_started = false;
}

}  // namespace platform::ui

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  // A thread waiting in a send to this one is served first, as Windows serves sends while it
  // looks for messages: a wait that pumps must not leave a sender blocked on it.
  ASSERT_UI_THREAD();
  for (platform::ui::detail::QueuedMessage& send : platform::ui::detail::MessageQueue::Instance().TakeSends()) platform::ui::detail::HandleQueued(send);
  const auto match = [&](const MSG& m) {
    if (hwnd && m.hwnd != hwnd && !::IsChild(hwnd, m.hwnd)) return false;
    return (filterMin == 0 && filterMax == 0) || (m.message >= filterMin && m.message <= filterMax);
  };
  MSG found{};
  if (!platform::ui::detail::MessageQueue::Instance().FindPosted(match, (removeMsg & PM_REMOVE) != 0, &found)) return FALSE;
  if (msg) *msg = found;
  return TRUE;
}
