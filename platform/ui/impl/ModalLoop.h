// Nested message loops of modal windows: the loop blocks in the toolkit's event loop, so
// posted messages (from any thread), timers, input and painting go on while it runs. It
// ends when its owner ends it, when its window goes, or when WM_QUIT arrives; a WM_QUIT
// that ended it is posted again once it has returned, so that the loop outside ends too.
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include "platform/base/WinTypes.h"

class QEventLoop;

namespace platform::ui::detail {

// Counted as one modal loop for its lifetime (see ModalLoops.h); every modal loop of the layer
// runs inside one, the toolkit's own (file dialogs, menus) included.
class ModalSection {
 public:
  ModalSection();
  ~ModalSection();
  ModalSection(const ModalSection&) = delete;
  ModalSection& operator=(const ModalSection&) = delete;
};

class ModalLoop {
 public:
  enum class End { Ended, WindowGone, Quit };

  // The loop belongs to this window: it ends when the window is destroyed.
  explicit ModalLoop(HWND window) : m_window(window) {}
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Runs until one of the ends above; at once when Exit came first.
  End Run();
  // Ends the loop (from a handler that runs inside it); the loop returns once that handler
  // has returned.
  void Exit() { Finish(End::Ended); }
  bool Running() const { return m_loop != nullptr; }

  // The queue met WM_QUIT: true when a modal loop takes it.
  static bool QuitInnermost(int exitCode);
  static bool AnyRunning();
  // A window went: the loops that belong to it end.
  static void WindowGone(HWND hwnd);

 private:
  void Finish(End end);

  HWND m_window;
  QEventLoop* m_loop = nullptr;  // while Run runs
  bool m_finished = false;
  End m_end = End::Ended;
  bool m_quitSeen = false;  // posted again when Run returns
  int m_quitCode = 0;
};

}  // namespace platform::ui::detail
