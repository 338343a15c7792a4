// The skinned panel and the progress tip: messages of the controls inside a panel reach the
// window above it, the tip's class, style and painting, and the panel's look.
#include "skin/controls/ZBPanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/TestSkin.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

std::string PanelSkin() {
  return "<WindowSkin><Skin Name=\"panel\" Class=\"ZBPanel\"><Image Name=\"[sheet]\"/>"
         "<BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>"
         "<Border Color=\"[line]\" Left=\"1\" Top=\"1\" Right=\"1\" Bottom=\"1\"/>"
         "<Title><Align Value=\"Left\"/><Font Name=\"[f14b]\"/><Color Value=\"255,255,255\"/></Title>"
         "</Skin></WindowSkin>";
}

class Owner : public CWnd {
 public:
  Owner() { CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(50, 50, 350, 250), nullptr, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      commands.push_back({wParam, lParam});
      return 0;
    }
    if (message == WM_NOTIFY) return 77;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<WPARAM, LPARAM>> commands;
};

class Panel : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override { m_loader = LoadTestSkin(PanelSkin()); }
  void TearDown() override {
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  std::unique_ptr<ZBSkinLoader> m_loader;
};

TEST_F(Panel, ControlsInsideTalkToTheWindowAbove) {
  Owner owner;
  ZBPanel panel(m_loader.get());
  ASSERT_TRUE(panel.IsLoaded());
  ASSERT_TRUE(panel.Create(nullptr, "Layers", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &owner, 3));
  EXPECT_EQ(panel.GetClassName(), "ZBPanel");
  CButton button;
  ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 40, 80, 70), &panel, 1001));
  ui::Click(ui::ScreenPoint(button.m_hWnd, 5, 5));
  ui::ProcessMessages();
  ASSERT_EQ(owner.commands.size(), 1u);
  EXPECT_EQ(owner.commands[0].first, MAKEWPARAM(1001, BN_CLICKED));
  EXPECT_EQ(owner.commands[0].second, reinterpret_cast<LPARAM>(button.m_hWnd));

  // A tip text the owner leaves empty goes on to the panel's own processing.
  NMTTDISPINFO tip;
  tip.hdr = NMHDR{button.m_hWnd, 1001, TTN_GETDISPINFO};
  EXPECT_NE(panel.SendMessage(WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&tip)), 77);
  tip.hinst = reinterpret_cast<HINSTANCE>(1);
  EXPECT_EQ(panel.SendMessage(WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&tip)), 77);

  // Statics on the panel are drawn on its background.
  CDC* dc = button.GetDC();
  EXPECT_EQ(panel.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc->GetSafeHdc()),
                              reinterpret_cast<LPARAM>(button.m_hWnd)),
            reinterpret_cast<LRESULT>(panel.GetBackgroundBrush()));
  button.ReleaseDC(dc);
}

TEST_F(Panel, PaintsItsSkinAndTitle) {
  Owner owner;
  ZBPanel panel(m_loader.get());
  ASSERT_TRUE(panel.Create(nullptr, "Layers", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 40), &owner, 3));
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(panel.m_hWnd, 0, 20), RGB(200, 100, 50));
  EXPECT_EQ(ui::SurfacePixel(panel.m_hWnd, 150, 20), RGB(10, 20, 30));
  // Title text lies 8 px in from the left, centred on the height.
  int lit = 0;
  for (int y = 10; y < 30; ++y) {
    for (int x = 8; x < 60; ++x) lit += GetGValue(ui::SurfacePixel(panel.m_hWnd, x, y)) > 150;
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(ui::SurfacePixel(panel.m_hWnd, 4, 20), RGB(10, 20, 30));

  panel.MoveWindow(0, 0, 300, 40);
  ui::ProcessMessages();
  EXPECT_EQ(CRect(panel.GetRect()), CRect(0, 0, 300, 40));
  EXPECT_EQ(ui::SurfacePixel(panel.m_hWnd, 299, 20), RGB(200, 100, 50));
}

TEST_F(Panel, TheProgressTipIsATopMostPanelDrawnByItsOwner) {
  Owner owner;
  struct Case {
    const char* name;
    ZBProgressTip::PaintCallback paint;
  };
  const Case cases[] = {
      {"without a callback", nullptr},
      {"with a callback", [](int position, POINT* point, CDC* dc, void* user) {
         dc->FillSolidRect(0, 0, 40, 20, RGB(position, point->x, point->y));
         *static_cast<int*>(user) += 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZBProgressTip tip;
    EXPECT_EQ(tip.m_position, -1);
    ASSERT_TRUE(tip.LoadSkin(m_loader.get(), "panel"));
    int calls = 0;
    tip.m_paint = c.paint;
    tip.m_user = &calls;
    tip.m_position = 30;
    tip.m_point = POINT{40, 50};
    ASSERT_TRUE(tip.CreateEx(0, "#32770", "ProgressTip", WS_POPUP, CRect(0, 0, 40, 20), &owner, 0));
    EXPECT_EQ(tip.GetClassName(), "ZBPanel");
    EXPECT_TRUE(tip.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(tip.SendMessage(WM_ERASEBKGND, 0, 0), TRUE);  // never erased
    tip.ShowWindow(SW_SHOWNOACTIVATE);
    ui::ProcessMessages();
    if (c.paint) {
      EXPECT_GE(calls, 1);
      EXPECT_EQ(ui::SurfacePixel(tip.m_hWnd, 5, 5), RGB(30, 40, 50));
    }
    tip.DestroyWindow();
  }
}

}  // namespace
