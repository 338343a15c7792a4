#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/DlgFrameSection.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::DuringModal;
using testing_support::RecordWindowsHost;
using testing_support::TestOutputDir;

namespace {

// The overlay with the recording controller replaced.
class Overlay : public CDlgFrameSection {
 public:
  BOOL paused = FALSE;
  std::vector<RECT> pending;

 protected:
  BOOL IsEnginePaused() override { return paused; }
  void SetPendingRegion(const RECT& region) override { pending.push_back(region); }
};

// A plain window painted in one colour, standing for another program's window.
class Coloured : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(0, 160, 80));
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class FrameSectionTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_host = std::make_unique<RecordWindowsHost>(GetParam());
  }
  void TearDown() override {
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  // Runs the overlay modally with the steps, which see it open.
  void Run(Overlay& overlay, std::vector<std::function<void()>> steps) {
    const std::size_t count = steps.size();
    DuringModal during(std::move(steps));
    overlay.DoModal();
    EXPECT_EQ(during.Ran(), count);
  }
  static void Press(POINT p) {
    ui::MouseMove(p);
    ui::MouseDown(p);
  }

  std::unique_ptr<RecordWindowsHost> m_host;
  CWinApp m_app;
};

TEST_P(FrameSectionTest, DragsChooseTheirRectangleOnlyWhenOneSideReachesTenPixels) {
  struct Case {
    const char* name;
    POINT from, to;
    int result;
    RECT selection;
  };
  const Case kCases[] = {
      {"click without move", {100, 100}, {100, 100}, 0, {100, 100, 100, 100}},
      {"200 x 150", {100, 100}, {300, 250}, 1, {100, 100, 300, 250}},
      {"15 x 3 is enough", {100, 100}, {115, 103}, 1, {100, 100, 115, 103}},
      {"9 x 9 is not", {100, 100}, {109, 109}, 0, {100, 100, 109, 109}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Overlay overlay;
    std::string label;
    Run(overlay, {[&] { Press(c.from); },
                  [&] {
                    ui::MouseMove(c.to);
                    label = overlay.SizeLabel();
                  },
                  [&] { ui::MouseUp(c.to); }});
    EXPECT_EQ(overlay.m_nResult, c.result);
    EXPECT_EQ(CRect(overlay.GetSelection()), CRect(c.selection));
    EXPECT_TRUE(overlay.pending.empty());
    if (c.result) {
      char want[32];
      std::snprintf(want, sizeof want, "%d X %d", c.selection.right - c.selection.left,
                    c.selection.bottom - c.selection.top);
      EXPECT_EQ(label, want);
    }
  }
}

TEST_P(FrameSectionTest, UpLeftDragsStayInOrderAndOnlyRightAndBottomFollowLater) {
  Overlay overlay;
  RECT afterFirst{};
  Run(overlay, {[&] { Press({300, 300}); },
                [&] {
                  ui::MouseMove({200, 250});
                  afterFirst = overlay.m_rcSelection;
                },
                [&] { ui::MouseMove({400, 350}); }, [&] { ui::MouseUp({400, 350}); }});
  EXPECT_EQ(CRect(afterFirst), CRect(200, 250, 300, 300));
  EXPECT_EQ(overlay.m_nResult, 1);
  EXPECT_EQ(CRect(overlay.GetSelection()), CRect(200, 250, 400, 350));
}

// The selection is in screen points even where the client area does not begin at the screen's
// corner (a skin frame around it): a drag is stored where it was drawn.
TEST_P(FrameSectionTest, TheSelectionIsWhereTheDragWasOnTheScreen) {
  Overlay overlay;
  Run(overlay, {[&] {
                  // As a frame three pixels wide would place the client area.
                  overlay.SetWindowPos(nullptr, 3, 3, GetSystemMetrics(SM_CXSCREEN) - 3,
                                       GetSystemMetrics(SM_CYSCREEN) - 3, SWP_NOZORDER | SWP_NOACTIVATE);
                  ui::ProcessMessages();
                  Press({300, 200});
                },
                [&] { ui::MouseMove({600, 400}); }, [&] { ui::MouseUp({600, 400}); }});
  EXPECT_EQ(overlay.m_nResult, 1);
  EXPECT_EQ(CRect(overlay.GetSelection()), CRect(300, 200, 600, 400));
}

TEST_P(FrameSectionTest, EscKeepsThePresetAndRightClickChoosesNothing) {
  {
    Overlay overlay;
    overlay.m_rcSelection = RECT{300, 200, 1100, 700};
    Run(overlay, {[&] { ui::KeyDown(VK_ESCAPE); }});
    EXPECT_EQ(overlay.m_nResult, 1);
    EXPECT_EQ(CRect(overlay.GetSelection()), CRect(300, 200, 1100, 700));
  }
  {
    Overlay overlay;
    overlay.m_rcSelection = RECT{300, 200, 1100, 700};
    Run(overlay, {[&] { ui::Click({500, 500}, ui::Button::Right); }});
    EXPECT_EQ(overlay.m_nResult, 0);
  }
}

TEST_P(FrameSectionTest, APausedRecordingGetsTheChosenRegionBeforeTheCaller) {
  Overlay overlay;
  overlay.paused = TRUE;
  Run(overlay, {[&] { Press({100, 100}); }, [&] { ui::MouseMove({300, 250}); }, [&] { ui::MouseUp({300, 250}); }});
  ASSERT_EQ(overlay.pending.size(), 1u);
  EXPECT_EQ(CRect(overlay.pending[0]), CRect(100, 100, 300, 250));
}

TEST_P(FrameSectionTest, ThePictureHoldsTheScreenUnderTheOverlay) {
  Coloured other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, CRect(40, 60, 240, 160), nullptr, 0));
  other.UpdateWindow();
  ui::ProcessMessages();
  Overlay overlay;
  Run(overlay, {[&] { Press({100, 100}); },
                [&] {
                  ui::MouseMove({300, 250});
                  ui::ProcessMessages();
                  ASSERT_TRUE(overlay.GetSnapshot());
                  EXPECT_EQ(ui::BitmapPixel(overlay.GetSnapshot(), 50, 70), RGB(0, 160, 80));
                  EXPECT_EQ(ui::BitmapPixel(overlay.GetSnapshot(), 20, 20), RGB(0, 0, 0));
                  CRect client;
                  overlay.GetClientRect(&client);
                  EXPECT_EQ(client.Width(), GetSystemMetrics(SM_CXSCREEN));
                  ASSERT_TRUE(ui::SaveWindow(overlay.m_hWnd, TestOutputDir("record") / ("overlay_" + Lang() + ".png")));
                },
                [&] { ui::MouseUp({300, 250}); }});
  other.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, FrameSectionTest, ::testing::Values(129, 330));

}  // namespace
