#include "platform/ui/impl/ModalLoop.h"

#include <QEventLoop>
#include <algorithm>
#include <vector>

#include "platform/ui/dialog/ModalLoops.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"

namespace platform::ui::detail {
namespace {

// The loops running now, innermost last. UI thread only.
std::vector<ModalLoop*>& LoopsRunning() {
  static std::vector<ModalLoop*> loops;
  return loops;
}

void (*g_observer)(int) = nullptr;
int g_sections = 0;

}  // namespace

ModalSection::ModalSection() {
  ++g_sections;
  if (g_observer) g_observer(+1);
}

ModalSection::~ModalSection() {
  --g_sections;
  if (g_observer) g_observer(-1);
}

ModalLoop::~ModalLoop() {
  auto& loops = LoopsRunning();
  loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
}

ModalLoop::End ModalLoop::Run() {
  ASSERT_UI_THREAD();
  if (m_finished) return m_end;
  ModalSection counted;
  QEventLoop loop;
  m_loop = &loop;
  LoopsRunning().push_back(this);
  loop.exec(QEventLoop::AllEvents);
  m_loop = nullptr;
  auto& loops = LoopsRunning();
  loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
  if (!m_finished) {
    // The toolkit left the loop on its own: the application's own loop is being quit.
    m_finished = true;
    m_end = End::Quit;
    return m_end;
  }
  if (m_quitSeen) PostQuitMessage(m_quitCode);
  return m_end;
}

void ModalLoop::Finish(End end) {
  if (m_finished) return;
  m_finished = true;
  m_end = end;
  if (m_loop) m_loop->exit(0);
}

bool ModalLoop::QuitInnermost(int exitCode) {
  auto& loops = LoopsRunning();
  if (loops.empty()) return false;
  // A loop that was already ended but has not returned yet still passes the quit on.
  ModalLoop* innermost = loops.back();
  if (!innermost->m_quitSeen) {
    innermost->m_quitSeen = true;
    innermost->m_quitCode = exitCode;
  }
  innermost->Finish(End::Quit);
  return true;
}

bool ModalLoop::AnyRunning() { return !LoopsRunning().empty(); }

void ModalLoop::WindowGone(HWND hwnd) {
  // A copy: ending a loop does not run it, but keep the walk independent of the list anyway.
  const std::vector<ModalLoop*> loops = LoopsRunning();
  for (ModalLoop* loop : loops) {
    if (loop->m_window == hwnd) loop->Finish(End::WindowGone);
  }
}

}  // namespace platform::ui::detail

namespace platform::ui {

void SetModalLoopObserver(void (*observer)(int change)) { detail::g_observer = observer; }

int ModalLoopsRunning() { return detail::g_sections; }

}  // namespace platform::ui
