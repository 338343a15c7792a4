// A second program for the drag test between processes: it shows a window at the place given
// and, when the left button goes down on it, drags the files given as the program's lists do
// (CF_HDROP plus the list marker format), through the desktop's own drag and drop. It reports
// on standard output, one flushed line per event:
//   "ready"            the window exists (it may not show yet)
//   "effect N"         the drag ended with that DROPEFFECT
// It keeps running after the drag, for the target to fetch the data, until its standard input
// closes; it ends by itself after 20 s, so that a test that stalls leaves nothing running.
//
//   drag_peer LEFT TOP RIGHT BOTTOM FILE...
#include <poll.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "platform/ui/dnd/OleDragDrop.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ClipboardFormats.h"

namespace {

class DragWindow : public CWnd {
 public:
  std::vector<std::filesystem::path> m_files;
  bool m_done = false;

 protected:
  void OnLButtonDown(UINT, CPoint) override {
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, MakeDropFiles(m_files));
    source.CacheGlobalData(GetListDragClipboardFormat(), GlobalAlloc(GHND | GMEM_SHARE, 1));
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    std::cout << "effect " << effect << std::endl;
    m_done = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::cerr << "usage: drag_peer LEFT TOP RIGHT BOTTOM FILE...\n";
    return 2;
  }
  platform::ui::testing::EnsureUiRuntime();
  DragWindow window;
  for (int i = 5; i < argc; ++i) window.m_files.emplace_back(argv[i]);
  const CRect rect(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (!window.CreateEx(0, nullptr, "drag source", WS_POPUP, rect, nullptr, 0)) return 1;
  window.ShowWindow(SW_SHOW);
  std::cout << "ready" << std::endl;
  const auto inputClosed = [] {
    pollfd input{0, POLLIN, 0};
    return poll(&input, 1, 0) == 1;  // readable: its end (the test writes nothing)
  };
  platform::ui::testing::WaitFor([&] { return window.m_done && inputClosed(); }, 20000);
  window.DestroyWindow();
  platform::ui::testing::ProcessMessages();
  return window.m_done ? 0 : 1;
}
