// A real drag from another program onto a window of this one, on the test's private X server
// with the pointer moved and the button pressed through XTEST as a user would: the peer
// (DragPeer.cpp) drags files with Chinese names plus the list marker format, our drop target
// sees the marker while the drag is over it and receives the names exactly on the drop; a
// release over no target ends the peer's drag with no effect.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "platform/ui/dnd/OleDragDrop.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/x11/XDisplay.h"
#include "skin/ClipboardFormats.h"
#include "tests/platform/PeerProcess.h"
#include "tests/support/AvSession.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::AvSession;

class RecordingTarget : public COleDropTarget {
 public:
  bool m_entered = false;
  bool m_markerSeen = false;
  bool m_dropped = false;
  std::vector<fs::path> m_files;

  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    m_entered = true;
    m_markerSeen = data->IsDataAvailable(GetListDragClipboardFormat());
    return data->IsDataAvailable(CF_HDROP) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    return data->IsDataAvailable(CF_HDROP) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
    m_dropped = true;
    const HGLOBAL block = data->GetGlobalData(CF_HDROP);
    if (!block) return FALSE;
    const UINT count = DragQueryFile(block, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::string name(DragQueryFile(block, i, nullptr, 0) + 1, '\0');
      DragQueryFile(block, i, name.data(), static_cast<UINT>(name.size()));
      name.resize(name.size() - 1);
      m_files.emplace_back(name);
    }
    GlobalFree(block);
    return TRUE;
  }
};

// Whether a top-level window of that title shows on the screen.
bool Shows(platform::x11::XDisplay& display, const std::string& title) {
  for (const auto& window : display.TopLevelWindows()) {
    if (window.title == title && window.viewable) return true;
  }
  return false;
}

TEST(DragBetweenProcesses, FilesWithChineseNamesArriveExactlyWithTheMarker) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  auto display = platform::x11::XDisplay::Open();
  ASSERT_TRUE(display) << display.error().text;

  const fs::path folder = testing_support::MakeTempDir("drag");
  const std::vector<fs::path> files = {folder / "微课 第一讲.mp4", folder / "板书\"草稿\" 'A'.png"};
  for (const auto& file : files) std::ofstream(file) << "x";

  struct Case {
    const char* name;
    CPoint release;  // on the screen
    bool dropped;
  };
  const CRect target(100, 100, 500, 500), source(700, 100, 1100, 500);
  const Case cases[] = {
      {"released over the target", CPoint(300, 300), true},
      {"released over no window", CPoint(600, 650), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "drop target", WS_POPUP, target, nullptr, 0));
    window.ShowWindow(SW_SHOW);
    RecordingTarget dropTarget;
    ASSERT_TRUE(dropTarget.Register(&window));

    std::vector<std::string> args = {std::to_string(source.left), std::to_string(source.top),
                                     std::to_string(source.right), std::to_string(source.bottom)};
    for (const auto& file : files) args.push_back(file.string());
    testing_support::PeerProcess peer("velmar_drag_peer", args);
    ASSERT_EQ(peer.NextLine(), "ready");
    ASSERT_TRUE(ui::WaitFor([&] { return Shows(*display, "drag source") && Shows(*display, "drop target"); }, 10000));

    // Press on the source, then move over the target in steps, as a hand would.
    auto& session = AvSession::Get();
    session.MovePointer(900, 300);
    ui::RunFor(50);
    session.SetButton(1, true);
    ui::RunFor(100);
    for (int x = 880; x >= 300; x -= 20) {
      session.MovePointer(x, 300 + (c.release.y - 300) * (880 - x) / 580);
      ui::RunFor(15);
    }
    session.MovePointer(c.release.x, c.release.y);
    if (c.dropped) {
      EXPECT_TRUE(ui::WaitFor([&] { return dropTarget.m_entered; }, 5000));
    } else {
      ui::RunFor(200);
    }
    session.SetButton(1, false);
    if (c.dropped) {
      EXPECT_TRUE(ui::WaitFor([&] { return dropTarget.m_dropped; }, 5000));
    }

    EXPECT_EQ(peer.NextLine(), c.dropped ? "effect 1" : "effect 0");
    EXPECT_EQ(dropTarget.m_dropped, c.dropped);
    if (c.dropped) {
      EXPECT_TRUE(dropTarget.m_markerSeen);
      EXPECT_EQ(dropTarget.m_files, files);
    }
    peer.Finish();
    dropTarget.Revoke();
    window.DestroyWindow();
    ui::ProcessMessages();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

}  // namespace
