// Timers by id on their window (or with a procedure), delivered as WM_TIMER through the
// queue path, so PreTranslateMessage sees them as on Windows.
#include <QObject>
#include <QTimerEvent>
#include <map>
#include <unordered_map>

#include "platform/base/Tick.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/Runtime.h"
#include "platform/ui/impl/WndInternals.h"

namespace platform::ui::detail {
namespace {

struct TimerEntry {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  TIMERPROC proc = nullptr;
};

class TimerHost : public QObject {
 public:
  // Guarded by the UI thread:
  std::unordered_map<int, TimerEntry> byToolkitId;
  std::map<std::pair<HWND, UINT_PTR>, int> byWindow;
  UINT_PTR nextThreadTimerId = 0x7FFF0000;

  void Kill(HWND hwnd, UINT_PTR id) {
    auto it = byWindow.find({hwnd, id});
    if (it == byWindow.end()) return;
    killTimer(it->second);
    byToolkitId.erase(it->second);
    byWindow.erase(it);
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    auto it = byToolkitId.find(event->timerId());
    if (it == byToolkitId.end()) return;
    const TimerEntry entry = it->second;
    if (entry.hwnd && !StateOf(entry.hwnd)) {
      Kill(entry.hwnd, entry.id);
      return;
    }
    MSG msg;
    msg.hwnd = entry.hwnd;
    msg.message = WM_TIMER;
    msg.wParam = entry.id;
    msg.lParam = reinterpret_cast<LPARAM>(entry.proc);
    msg.time = GetTickCount();
    DeliverQueued(msg);
  }
};

TimerHost* Host() {
  static TimerHost* host = nullptr;
  if (!host) {
    host = new TimerHost;
    AtRuntimeStop([] {
      delete host;
      host = nullptr;
    });
  }
  return host;
}

}  // namespace

void KillTimersOf(HWND hwnd) {
  if (!IsUiRuntimeStarted()) return;
  TimerHost* host = Host();
  std::vector<UINT_PTR> ids;
  for (const auto& [key, toolkitId] : host->byWindow) {
    if (key.first == hwnd) ids.push_back(key.second);
  }
  for (UINT_PTR id : ids) host->Kill(hwnd, id);
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (!platform::ui::IsUiThread()) return 0;
  if (hwnd && !StateOf(hwnd)) return 0;
  TimerHost* host = Host();
  if (!hwnd && (id == 0 || !host->byWindow.count({nullptr, id}))) id = host->nextThreadTimerId++;
  host->Kill(hwnd, id);
  const int toolkitId = host->startTimer(static_cast<int>(std::max(elapse, USER_TIMER_MINIMUM)), Qt::PreciseTimer);
  if (toolkitId == 0) return 0;
  host->byToolkitId[toolkitId] = TimerEntry{hwnd, id, proc};
  host->byWindow[{hwnd, id}] = toolkitId;
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!platform::ui::IsUiThread()) return FALSE;
  TimerHost* host = Host();
  if (!host->byWindow.count({hwnd, id})) return FALSE;
  host->Kill(hwnd, id);
  return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
  return m_hWnd && StateOf(this) ? ::SetTimer(m_hWnd, id, elapse, proc) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
