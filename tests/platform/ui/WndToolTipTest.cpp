// Tips of a window's own parts: the window names the tool under the pointer and is asked
// for its text when the tip shows.
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

namespace ui = platform::ui::testing;

// Two tools side by side: left half id 1, right half id 2.
class Halves : public CWnd {
 public:
  Halves() { CreateEx(0, nullptr, "halves", WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 150), nullptr, 0); }
  ~Halves() override { DestroyWindow(); }
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override {
    const INT_PTR id = point.x < 100 ? 1 : 2;
    info->rect = point.x < 100 ? RECT{0, 0, 100, 100} : RECT{100, 0, 200, 100};
    info->lpszText = LPSTR_TEXTCALLBACK;
    return id;
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (info->hdr.code != TTN_NEEDTEXT) return FALSE;
    asked.push_back(info->hdr.idFrom);
    text = "tip " + std::to_string(info->hdr.idFrom);
    info->lpszText = text.data();
    return TRUE;
  }
  std::vector<UINT_PTR> asked;
  std::string text;
};

class WndToolTipTest : public UiTest {};

TEST_F(WndToolTipTest, TheToolUnderThePointerAsksForItsText) {
  {
    Halves window;
    ASSERT_TRUE(window.EnableToolTips(TRUE));
    struct Case {
      const char* name;
      int x;
      UINT_PTR want;
    };
    const Case kCases[] = {{"left half", 30, 1}, {"right half", 150, 2}};
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      window.asked.clear();
      ui::MouseMove(ui::ScreenPoint(window.GetSafeHwnd(), c.x, 40));
      ui::MouseMove(ui::ScreenPoint(window.GetSafeHwnd(), c.x + 1, 41));
      EXPECT_TRUE(ui::WaitFor([&] { return !window.asked.empty(); }, 3000));
      if (!window.asked.empty()) {
        EXPECT_EQ(window.asked.back(), c.want);
      }
    }
    ui::MouseAway();
  }
  ui::ProcessMessages();
}

}  // namespace
}  // namespace uitest
