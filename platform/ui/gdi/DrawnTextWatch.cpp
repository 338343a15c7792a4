#include "platform/ui/gdi/DrawnTextWatch.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

std::function<void(const DrawnText&)>& Watcher() {
  static std::function<void(const DrawnText&)> watcher;
  return watcher;
}

struct Paint {
  HWND hwnd;
  bool nonClient;
};

std::vector<Paint>& Painting() {
  static std::vector<Paint> painting;
  return painting;
}

}  // namespace

void SetDrawnTextWatcher(std::function<void(const DrawnText&)> watcher) { Watcher() = std::move(watcher); }

namespace detail {

bool DrawnTextWatched() { return static_cast<bool>(Watcher()); }

void TellDrawnText(const DrawnText& drawn) {
  if (!Watcher()) return;
  if (drawn.window) {
    Watcher()(drawn);
    return;
  }
  DrawnText painted = drawn;
  if (!Painting().empty()) {
    painted.window = Painting().back().hwnd;
    painted.nonClient = Painting().back().nonClient;
  }
  Watcher()(painted);
}

void PaintStarted(HWND hwnd, bool nonClient) { Painting().push_back({hwnd, nonClient}); }

void PaintEnded(HWND hwnd) {
  std::vector<Paint>& painting = Painting();
  const auto last = std::find_if(painting.rbegin(), painting.rend(), [hwnd](const Paint& p) { return p.hwnd == hwnd; });
  if (last != painting.rend()) painting.erase(std::next(last).base());
}

}  // namespace detail

}  // namespace platform::ui
