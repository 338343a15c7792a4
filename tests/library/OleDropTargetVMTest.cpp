// Drag and drop as messages: a plain window hears every event of a drag as WM_OLE_DRAGENTER ..
// WM_OLE_DRAGLEAVE with the event's data, and its reply is what the drag source gets.
#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "library/OleDropTargetVM.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "platform/ui/testing/DropSupport.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace {

namespace ui = platform::ui::testing;

struct Heard {
  UINT message;
  DWORD keyState;
  DROPEFFECT effect;
  DROPEFFECT effectList;
  CPoint point;
  std::vector<std::string> files;  // copied while the message is handled
};

// Answers with `reply` per message (0 for those not listed) and writes down what it heard.
class DropWnd : public CWnd {
 public:
  DropWnd() { CreateEx(0, nullptr, "drop", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120), nullptr, 0); }
  ~DropWnd() override { DestroyWindow(); }

  std::vector<Heard> heard;
  std::map<UINT, LRESULT> reply;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message < WM_OLE_DRAGENTER || message > WM_OLE_DRAGLEAVE) return CWnd::WindowProc(message, wParam, lParam);
    Heard h{message, 0, 0, 0, CPoint(-1, -1), {}};
    if (const auto* info = reinterpret_cast<const COleDropInfo*>(wParam)) {
      h = {message, info->m_dwKeyState, info->m_dropEffect, info->m_dropEffectList, info->m_point, {}};
      if (info->m_pDataObject && info->m_pDataObject->IsDataAvailable(CF_HDROP)) {
        const HGLOBAL block = info->m_pDataObject->GetGlobalData(CF_HDROP);
        for (const auto& path : ReadDropFiles(block)) h.files.push_back(path.string());
        GlobalFree(block);
      }
    }
    EXPECT_EQ(lParam, 0);
    heard.push_back(h);
    const auto it = reply.find(message);
    return it == reply.end() ? 0 : it->second;
  }
};

class OleDropTargetVMTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void TearDown() override { EXPECT_EQ(ui::LiveWindowCount(), 0u); }
};

std::vector<UINT> Messages(const std::vector<Heard>& heard) {
  std::vector<UINT> out;
  for (const Heard& h : heard) out.push_back(h.message);
  return out;
}

TEST_F(OleDropTargetVMTest, ADropOfFilesArrivesAsMessagesWithTheFiles) {
  DropWnd window;
  COleDropTargetVM target;
  ASSERT_TRUE(target.Register(&window));
  const std::string uris = "file:///tmp/%E5%BE%AE%E8%AF%BE%20%E4%B8%80.mp4\r\nfile:///tmp/b.png\r\n";
  const std::vector<std::string> files = {"/tmp/微课 一.mp4", "/tmp/b.png"};
  struct Case {
    const char* name;
    LRESULT dropExReply;
    std::vector<UINT> want;
    DROPEFFECT wantEffect;
  };
  const Case kCases[] = {
      {"the window decides the drop", DROPEFFECT_COPY, {3000, 3001, 3003}, DROPEFFECT_COPY},
      {"-1 hands the drop on once more", -1, {3000, 3001, 3003, 3002}, DROPEFFECT_COPY},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    window.heard.clear();
    window.reply = {{WM_OLE_DRAGENTER, DROPEFFECT_COPY}, {WM_OLE_DRAGOVER, DROPEFFECT_COPY},
                    {WM_OLE_DROPEX, c.dropExReply}, {WM_OLE_DROP, TRUE}};
    const auto outcome = ui::DropOnWindow(window.GetSafeHwnd(), POINT{30, 40}, {{"text/uri-list", uris}},
                                          DROPEFFECT_COPY | DROPEFFECT_MOVE, true);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.effect, c.wantEffect);
    ASSERT_EQ(Messages(window.heard), c.want);
    for (const Heard& h : window.heard) {
      EXPECT_EQ(h.point, CPoint(30, 40));
      EXPECT_EQ(h.files, files) << h.message;
    }
    EXPECT_EQ(window.heard[0].keyState & MK_CONTROL, static_cast<DWORD>(MK_CONTROL)) << "enter carries the keys";
    EXPECT_EQ(window.heard[0].effect, 0u);
    const Heard& dropEx = window.heard[2];
    EXPECT_EQ(dropEx.keyState, 0u) << "a drop carries no keys";
    EXPECT_NE(dropEx.effectList & DROPEFFECT_COPY, 0u);
  }
  target.Revoke();
}

TEST_F(OleDropTargetVMTest, AWindowThatDoesNotAnswerTakesNothing) {
  DropWnd window;
  COleDropTargetVM target;
  ASSERT_TRUE(target.Register(&window));
  const auto outcome =
      ui::DropOnWindow(window.GetSafeHwnd(), POINT{5, 5}, {{"text/uri-list", "file:///tmp/%E8%AF%BE.mp4\r\n"}});
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.effect, 0u);
  ASSERT_FALSE(window.heard.empty());
  EXPECT_EQ(window.heard.front().message, WM_OLE_DRAGENTER);
  EXPECT_EQ(window.heard.back().message, WM_OLE_DRAGLEAVE) << "a refused drag leaves";
  EXPECT_EQ(window.heard.back().point, CPoint(-1, -1)) << "leave carries no record";

  // The handlers' replies pass straight through, also with no window behind the target.
  COleDataObject data;
  window.reply = {{WM_OLE_DROP, 7}};
  EXPECT_TRUE(target.OnDrop(&window, &data, DROPEFFECT_MOVE, CPoint(1, 2)));
  EXPECT_EQ(window.heard.back().effect, static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
  EXPECT_EQ(target.OnDragOver(nullptr, &data, 0, CPoint(1, 2)), 0u);
  target.Revoke();
}

}  // namespace
