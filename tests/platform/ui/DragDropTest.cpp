// Drag and drop: global memory blocks, DROPFILES byte for byte with DragQueryFile, drops of
// other programs' data on a registered window (files, mixed URIs, registered formats), and
// the cached data of a drag source.
#include <array>
#include <cstring>

#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "platform/ui/dnd/OleDragDrop.h"
#include "platform/ui/testing/DropSupport.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using platform::ui::testing::DropOnWindow;

class DragDropTest : public UiTest {};

TEST_F(DragDropTest, GlobalBlocksAreOwnedAndStaleHandlesRefused) {
  const HGLOBAL block = GlobalAlloc(GHND, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[7], 0) << "zeroed";
  bytes[0] = 42;
  EXPECT_FALSE(GlobalUnlock(block)) << "the lock count is back at 0";
  EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(block))[0], 42);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalFree(block), block) << "a second free is refused";
  const HGLOBAL empty = GlobalAlloc(GHND, 0);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);
}

TEST_F(DragDropTest, DropFilesLayoutIsByteForByte) {
  // Two paths of 4 and 5 characters: 20 + (5 + 6) * 2 + 2 = 44 bytes.
  const HGLOBAL block = MakeDropFiles({"/a/b", "/中/文件"});
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(GlobalSize(block), 44u);
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  const std::array<unsigned char, 20> header = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, header.data(), header.size()), 0) << "pFiles 20, pt 0, fNC 0, fWide 1";
  EXPECT_EQ(bytes[20], '/');
  EXPECT_EQ(bytes[21], 0);
  EXPECT_EQ(bytes[28], 0) << "the first path's zero";
  EXPECT_EQ(bytes[29], 0);
  EXPECT_EQ(bytes[32], 0x2D) << "U+4E2D, low byte first";
  EXPECT_EQ(bytes[33], 0x4E);
  for (int i = 40; i < 44; ++i) EXPECT_EQ(bytes[i], 0) << "the path's zero and the list's zero";
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(DragDropTest, DragQueryFileCountsCopiesAndCuts) {
  const HGLOBAL block = MakeDropFiles({"/tmp/one file.txt", "/tmp/课件\n\"名\".mp4"});
  char buffer[64];
  struct Case {
    const char* name;
    UINT index;
    bool withBuffer;
    UINT size;
    UINT want;
    const char* text;
  };
  const Case kCases[] = {
      {"count", 0xFFFFFFFF, false, 0, 2, nullptr},
      {"length only", 0, false, 0, 17, nullptr},
      {"copied with spaces", 0, true, 64, 17, "/tmp/one file.txt"},
      {"Chinese, newline and quotes arrive exactly", 1, true, 64, 21, "/tmp/课件\n\"名\".mp4"},
      {"cut on a character boundary", 1, true, 10, 8, "/tmp/课"},
      {"no such file", 2, true, 64, 0, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(DragQueryFile(block, c.index, c.withBuffer ? buffer : nullptr, c.size), c.want);
    if (c.text) {
      EXPECT_STREQ(buffer, c.text);
    }
  }
  EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
  // A block cut short in the middle of its list reads only what is there.
  const HGLOBAL cut = GlobalAlloc(GHND, 25);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(cut));
  const DROPFILES header;
  std::memcpy(bytes, &header, sizeof header);
  bytes[20] = 'a';
  bytes[22] = 'b';
  bytes[24] = 'c';
  GlobalUnlock(cut);
  EXPECT_EQ(DragQueryFile(cut, 0xFFFFFFFF, nullptr, 0), 1u);
  GlobalFree(cut);
  DragFinish(block);
}

// A target that answers with a fixed effect and keeps what arrived.
class Target : public COleDropTarget {
 public:
  DROPEFFECT answer = DROPEFFECT_COPY;
  std::vector<std::string> files;
  std::string marker;
  DWORD keys = 0;
  CPoint where;
  int leaves = 0;
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD keyState, CPoint) override {
    keys = keyState;
    return answer;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point) override {
    where = point;
    return answer;
  }
  void OnDragLeave(CWnd*) override { ++leaves; }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
    if (HGLOBAL drop = data->GetGlobalData(CF_HDROP)) {
      const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
        DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size()) + 1);
        files.push_back(path);
      }
      GlobalFree(drop);
    }
    const UINT format = RegisterClipboardFormat("VelmarTestMarker");
    if (data->IsDataAvailable(format)) {
      HGLOBAL block = data->GetGlobalData(format);
      marker.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
      GlobalUnlock(block);
      GlobalFree(block);
    }
    return TRUE;
  }
};

class DropWindow : public CWnd {
 public:
  DropWindow() { CreateEx(0, nullptr, "drop", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0); }
  ~DropWindow() override { DestroyWindow(); }
};

TEST_F(DragDropTest, DropsArriveAsFilesWithTheirMarker) {
  DropWindow window;
  Target target;
  ASSERT_TRUE(target.Register(&window));
  EXPECT_FALSE(target.Register(&window)) << "registered once";
  const std::string markerMime = "application/x-velmar-format.velmartestmarker";
  RegisterClipboardFormat("VelmarTestMarker");
  struct Case {
    const char* name;
    std::string uris;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"spaces, Chinese, quotes, newline decoded",
       "file:///tmp/a%20b.mp4\r\nfile:///tmp/%E8%AF%BE%E4%BB%B6%0A%22x%22.png\r\n",
       {"/tmp/a b.mp4", "/tmp/课件\n\"x\".png"}},
      {"other URIs come through as their text for the target to refuse",
       "https://example.org/v.mp4\r\n# a comment\r\nfile:///tmp/c.mp4\r\n",
       {"https://example.org/v.mp4", "/tmp/c.mp4"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    target.files.clear();
    const auto outcome = DropOnWindow(window.GetSafeHwnd(), POINT{30, 40}, {{"text/uri-list", c.uris}, {markerMime, "M"}},
                                      DROPEFFECT_COPY | DROPEFFECT_MOVE, true);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.effect, DROPEFFECT_COPY);
    EXPECT_EQ(target.files, c.want);
    EXPECT_EQ(target.marker, "M");
    EXPECT_EQ(target.where, CPoint(30, 40));
    EXPECT_EQ(target.keys & (MK_CONTROL | MK_LBUTTON), MK_CONTROL | MK_LBUTTON);
  }
  // A target that says no: the drop is refused and the target hears it leave.
  target.answer = DROPEFFECT_NONE;
  target.files.clear();
  const auto refused = DropOnWindow(window.GetSafeHwnd(), POINT{5, 5}, {{"text/uri-list", "file:///tmp/x\r\n"}});
  EXPECT_FALSE(refused.accepted);
  EXPECT_TRUE(target.files.empty());
  EXPECT_EQ(target.leaves, 1);
  target.Revoke();
}

TEST_F(DragDropTest, DataSourceOwnsItsBlocksAndRefusesEmptyDrags) {
  COleDataSource source;
  EXPECT_EQ(source.DoDragDrop(), DROPEFFECT_NONE) << "nothing cached: no drag";
  const HGLOBAL first = MakeDropFiles({"/tmp/a"});
  source.CacheGlobalData(CF_HDROP, first);
  const HGLOBAL second = MakeDropFiles({"/tmp/b"});
  source.CacheGlobalData(CF_HDROP, second);
  EXPECT_EQ(GlobalSize(first), 0u) << "replaced blocks are freed";
  source.Empty();
  EXPECT_EQ(GlobalSize(second), 0u);
}

}  // namespace
}  // namespace uitest
