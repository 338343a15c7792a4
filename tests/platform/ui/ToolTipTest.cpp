// The tool-tip control: its tools, the tip that shows after the mouse rests on a tool, what
// hides it, texts asked of the tool's window, and its picture.
#include "platform/ui/controls/ToolTipCtrl.h"

#include <cstring>
#include <functional>

#include "platform/ui/input/Cursor.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::MouseMove;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::RunFor;
using platform::ui::testing::ScreenPoint;
using platform::ui::testing::WaitFor;

// A window that relays its mouse to its tips and answers text requests.
class Host : public CWnd {
 public:
  CToolTipCtrl tips;
  std::string answer;  // the text of callback tools
  int asked = 0;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (tips.m_hWnd) tips.RelayEvent(msg);
    return FALSE;
  }

 protected:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (info->hdr.code != TTN_GETDISPINFO) return FALSE;
    ++asked;
    std::strncpy(info->szText, answer.c_str(), sizeof info->szText - 1);
    return TRUE;
  }
};

class ToolTipTest : public UiTest {
 public:
  void SetUp() override {
    ASSERT_TRUE(CreatePopup(host, 100, 100, 300, 200));
    ASSERT_TRUE(host.tips.Create(&host));
    const CRect left(10, 10, 100, 60);
    const CRect right(150, 10, 250, 60);
    ASSERT_TRUE(host.tips.AddTool(&host, "Start recording", &left, 1));
    ASSERT_TRUE(host.tips.AddTool(&host, LPSTR_TEXTCALLBACK, &right, 2));
  }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    host.DestroyWindow();
    UiTest::TearDown();
  }
  bool Shown() const { return host.tips.GetCurrentTool(nullptr) != FALSE; }
  // Rests the mouse on a client point of the host until the tip shows.
  bool RestOn(int x, int y) {
    MouseMove(ScreenPoint(host.m_hWnd, x, y));
    return WaitFor([&] { return Shown(); }, 2000);
  }

  Host host;
};

TEST_F(ToolTipTest, ToolsAreKeptByWindowAndId) {
  CToolTipCtrl& tips = host.tips;
  EXPECT_EQ(tips.GetToolCount(), 2);
  TOOLINFO info;
  ASSERT_TRUE(tips.GetToolInfo(info, &host, 2));
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(CRect(info.rect), CRect(150, 10, 250, 60));
  std::string text;
  tips.GetText(text, &host, 1);
  EXPECT_EQ(text, "Start recording");
  tips.UpdateTipText("开始录制", &host, 1);
  tips.GetText(text, &host, 1);
  EXPECT_EQ(text, "开始录制");
  const CRect moved(0, 0, 5, 5);
  tips.SetToolRect(&host, 1, &moved);
  ASSERT_TRUE(tips.GetToolInfo(info, &host, 1));
  EXPECT_EQ(CRect(info.rect), moved);
  // Adding a tool again replaces it.
  ASSERT_TRUE(tips.AddTool(&host, "Again", &moved, 1));
  EXPECT_EQ(tips.GetToolCount(), 2);
  ASSERT_TRUE(tips.SendMessage(TTM_ENUMTOOLS, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(info.uId, 1u) << "in its place";
  EXPECT_FALSE(tips.SendMessage(TTM_ENUMTOOLS, 2, reinterpret_cast<LPARAM>(&info)));
  tips.DelTool(&host, 1);
  EXPECT_EQ(tips.GetToolCount(), 1);
  EXPECT_FALSE(tips.GetToolInfo(info, &host, 1));
  // A long text comes back whole through a buffer that grows.
  const std::string longText(1000, 'x');
  tips.UpdateTipText(longText.c_str(), &host, 2);
  tips.GetText(text, &host, 2);
  EXPECT_EQ(text, longText);
}

TEST_F(ToolTipTest, TheTipShowsAfterTheMouseRestsBelowTheCursor) {
  MouseMove(ScreenPoint(host.m_hWnd, 20, 20));
  RunFor(150);
  EXPECT_FALSE(Shown()) << "not before the initial delay";
  ASSERT_TRUE(WaitFor([&] { return Shown(); }, 2000));
  TOOLINFO info;
  ASSERT_TRUE(host.tips.GetCurrentTool(&info));
  EXPECT_EQ(info.uId, 1u);
  EXPECT_TRUE(host.tips.IsWindowVisible());
  EXPECT_FALSE(host.tips.GetStyle() & WS_CHILD) << "a pop-up of its own";
  EXPECT_TRUE(host.tips.GetExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(::GetActiveWindow(), host.m_hWnd) << "showing takes no activation";
  CRect tip;
  host.tips.GetWindowRect(&tip);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(tip.left, cursor.x);
  EXPECT_GT(tip.top, cursor.y);
  EXPECT_GT(tip.Width(), 40);
  EXPECT_TRUE(platform::ui::testing::SaveWindow(host.tips.m_hWnd, Png("tooltip")));
  // Moving within the tool keeps it; moving to another tool starts over.
  MouseMove(ScreenPoint(host.m_hWnd, 40, 30));
  EXPECT_TRUE(Shown());
}

TEST_F(ToolTipTest, TheTipGoesWhenTheMouseLeavesOrAButtonGoesDown) {
  struct Case {
    const char* name;
    std::function<void(ToolTipTest&)> act;
  };
  const Case kCases[] = {
      {"off the tool", [](ToolTipTest& t) { MouseMove(ScreenPoint(t.host.m_hWnd, 120, 100)); }},
      {"a click", [](ToolTipTest& t) { platform::ui::testing::Click(ScreenPoint(t.host.m_hWnd, 20, 20)); }},
      {"popped", [](ToolTipTest& t) { t.host.tips.Pop(); }},
      {"deactivated", [](ToolTipTest& t) { t.host.tips.Activate(FALSE); }},
      {"its tool deleted", [](ToolTipTest& t) { t.host.tips.DelTool(&t.host, 1); }},
  };
  host.tips.SetDelayTime(TTDT_INITIAL, 40);  // the delay itself is tested above
  const CRect left(10, 10, 100, 60);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.tips.Activate(TRUE);
    host.tips.AddTool(&host, "Start recording", &left, 1);
    MouseMove(ScreenPoint(host.m_hWnd, 120, 100));  // away from the tools, so each case starts afresh
    ASSERT_TRUE(RestOn(20, 20));
    c.act(*this);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(host.tips.IsWindowVisible());
  }
  // After a click (a double click with the one before) the tool stays silent while the
  // mouse stays on it.
  host.tips.AddTool(&host, "Start recording", &left, 1);
  MouseMove(ScreenPoint(host.m_hWnd, 120, 100));
  ASSERT_TRUE(RestOn(20, 20));
  platform::ui::testing::Click(ScreenPoint(host.m_hWnd, 20, 20));
  MouseMove(ScreenPoint(host.m_hWnd, 22, 22));
  RunFor(200);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, ACallbackToolAsksItsWindowEachTime) {
  host.tips.SetDelayTime(TTDT_INITIAL, 40);
  host.answer = "Camera: HD 1080p";
  ASSERT_TRUE(RestOn(160, 20));
  EXPECT_EQ(host.asked, 1);
  MouseMove(ScreenPoint(host.m_hWnd, 120, 100));
  host.answer.clear();
  MouseMove(ScreenPoint(host.m_hWnd, 160, 20));
  RunFor(200);
  EXPECT_EQ(host.asked, 2);
  EXPECT_FALSE(Shown()) << "an empty answer shows nothing";
}

}  // namespace
}  // namespace uitest
