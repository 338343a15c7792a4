// The windowless element base: attaching to a host, turning the host's mouse messages into
// hooks and asking the host for repaints.
#include "skin/ZBDirectUIBase.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/TestSkin.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

class Element : public ZBDirectUIBase {
 public:
  Element() : ZBDirectUIBase("ZBPanel") {}
  BOOL OnSkinMouseDown(const POINT* p) override {
    events.push_back({WM_LBUTTONDOWN, *p});
    return takeDown;
  }
  BOOL OnSkinMouseUp(const POINT* p) override {
    events.push_back({WM_LBUTTONUP, *p});
    return TRUE;
  }
  void OnSkinMouseMove(const POINT* p) override { events.push_back({WM_MOUSEMOVE, *p}); }
  void OnSkinMouseLeave() override { events.push_back({WM_MOUSELEAVE, POINT{}}); }

  struct Event {
    UINT message;
    POINT point;
  };
  std::vector<Event> events;
  BOOL takeDown = FALSE;
};

// A host that decodes the repaint requests it gets as a skin would.
class Host : public CWnd {
 public:
  Host() { CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SKIN_INVALIDATE) {
      MSG msg;
      msg.message = message;
      msg.wParam = wParam;
      msg.lParam = lParam;
      m_decoder.HandleMessage(&msg);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<CRect>& Areas() { return m_decoder.areas; }

 private:
  struct Decoder : ZBSkinBase {
    void InvalidateSkin(const RECT* rect) override { areas.push_back(rect ? CRect(*rect) : CRect(-1, -1, -1, -1)); }
    std::vector<CRect> areas;
  } m_decoder;
};

class DirectUI : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void TearDown() override {
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  BOOL Send(UINT message, LPARAM lParam) {
    MSG msg;
    msg.message = message;
    msg.lParam = lParam;
    return m_element.HandleMessage(&msg);
  }

  Element m_element;
};

TEST_F(DirectUI, MouseMessagesBecomeHooksOnceASkinIsLoaded) {
  EXPECT_FALSE(Send(WM_LBUTTONDOWN, MakePointLParam(POINT{5, 5})));
  EXPECT_TRUE(m_element.events.empty());

  auto loader = LoadTestSkin("<WindowSkin><Skin Name=\"e\" Class=\"ZBPanel\"/></WindowSkin>");
  ASSERT_TRUE(m_element.LoadSkin(loader.get(), "e"));
  EXPECT_FALSE(Send(WM_MOUSEMOVE, MakePointLParam(POINT{-5, 40000})));  // signed 16-bit words
  EXPECT_FALSE(Send(WM_LBUTTONDOWN, MakePointLParam(POINT{1, 2})));     // the hook declined
  m_element.takeDown = TRUE;
  EXPECT_TRUE(Send(WM_LBUTTONDOWN, MakePointLParam(POINT{1, 2})));
  EXPECT_TRUE(Send(WM_LBUTTONUP, MakePointLParam(POINT{3, 4})));
  EXPECT_FALSE(Send(WM_MOUSELEAVE, 0));
  EXPECT_FALSE(Send(WM_SKIN_INVALIDATE, 0));  // the host's to handle
  ASSERT_EQ(m_element.events.size(), 5u);
  EXPECT_EQ(m_element.events[0].point.x, -5);
  EXPECT_EQ(m_element.events[0].point.y, 40000 - 65536);
  EXPECT_EQ(m_element.events[3].message, WM_LBUTTONUP);
  EXPECT_EQ(m_element.events[4].message, WM_MOUSELEAVE);
}

TEST_F(DirectUI, AttachesOnlyToAHost) {
  const CRect rect(1, 2, 3, 4);
  EXPECT_FALSE(m_element.AttachHost("x", &rect, nullptr, 5));
  EXPECT_EQ(m_element.GetControlId(), 0);
  EXPECT_EQ(CRect(m_element.GetRect()), CRect());
  Host host;
  EXPECT_TRUE(m_element.AttachHost(nullptr, &rect, host.m_hWnd, 5));
  EXPECT_EQ(m_element.GetControlId(), 5);
  EXPECT_EQ(CRect(m_element.GetRect()), rect);
  EXPECT_EQ(m_element.GetText(), "");
}

TEST_F(DirectUI, RepaintRequestsReachTheHostWithoutWrapping) {
  Host host;
  const CRect rect(40000, 10, 40100, 60);
  ASSERT_TRUE(m_element.AttachHost("x", &rect, host.m_hWnd, 1));
  m_element.InvalidateSkin(nullptr);
  const CRect partly(-20, 5, 30, 70000);
  m_element.InvalidateSkin(&partly);
  ui::ProcessMessages();
  ASSERT_EQ(host.Areas().size(), 2u);
  EXPECT_EQ(host.Areas()[0], rect);
  // What lies outside the words' range is clipped to it, never wrapped into a wrong area.
  EXPECT_EQ(host.Areas()[1], CRect(0, 5, 30, 65535));

  host.DestroyWindow();
  m_element.InvalidateSkin(nullptr);  // the host is gone: nothing is posted
  ui::ProcessMessages();
}

}  // namespace
