// Pen strokes on the annotation canvas on a scaled desktop, at device-pixel ratios 1 and 2, on
// a real X server looked at from outside: at 2 a stroke's edge is drawn at the device pixels
// (its logical pixels' device pixels are not all one colour, as they would be enlarged), both
// when the stroke is filled straight into the canvas's buffer and when it is drawn from the
// picture the stroke keeps of itself after its first paint; the device pixels still average
// to the logical picture every reader sees.
//
// The ratio is read by the toolkit once, when the program starts: the test runs itself once
// per ratio with the desktop's scale set (QT_SCALE_FACTOR), as a scaled desktop sets it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/DevicePixels.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "tests/support/AvSession.h"

namespace {

namespace ui = platform::ui::testing;

constexpr const char* kRatioVariable = "VELMAR_TEST_RATIO";
constexpr COLORREF kBelowColour = RGB(30, 140, 60);
constexpr COLORREF kPenColour = RGB(220, 20, 20);
// Logical; on whole device pixels at every ratio of the table.
constexpr CRect kArea(40, 60, 40 + 240, 60 + 140);

double TestRatio() {
  const char* ratio = std::getenv(kRatioVariable);
  return ratio ? std::atof(ratio) : 0.0;
}

class BelowWindow : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBelowColour);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// What the screen shows of the canvas, and how it compares with the canvas's logical pixels.
struct Look {
  int shownPixels = 0;  // logical pixels of the canvas that show (not its key colour)
  int mixed = 0;        // of them, those whose device pixels are not all one colour
  int offLogical = 0;   // device pixels of shown logical pixels that differ from them
  double meanDifference = 0;  // per channel, a shown logical pixel against its device pixels' mean
};

Look LookAt(CDrawWnd& canvas, platform::av::ScreenGrabber& grabber, int k) {
  Look look;
  const int width = kArea.Width() * k, height = kArea.Height() * k;
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width * height * 4));
  if (!grabber.Grab(kArea.left * k, kArea.top * k, width, height, bgrx.data(), width * 4)) return look;
  const auto device = [&](int x, int y) {
    const std::uint8_t* p = &bgrx[static_cast<std::size_t>((y * width + x) * 4)];
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  };
  double difference = 0;
  for (int ly = 0; ly < kArea.Height(); ++ly) {
    for (int lx = 0; lx < kArea.Width(); ++lx) {
      const COLORREF logical = ui::SurfacePixel(canvas.m_hWnd, lx, ly);
      if (logical == CDrawWnd::kKeyColour) continue;
      ++look.shownPixels;
      bool mixed = false;
      double sum[3] = {0, 0, 0};
      for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx) {
          const std::uint32_t p = device(lx * k + dx, ly * k + dy);
          mixed |= p != device(lx * k, ly * k);
          look.offLogical += p != Rgb(logical);
          sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
        }
      }
      look.mixed += mixed;
      const double n = k * k;
      difference += std::abs(sum[0] / n - GetRValue(logical)) + std::abs(sum[1] / n - GetGValue(logical)) +
                    std::abs(sum[2] / n - GetBValue(logical));
    }
  }
  look.meanDifference = look.shownPixels ? difference / (3.0 * look.shownPixels) : 0;
  return look;
}

TEST(CanvasAtRatio, PenStrokesAreDrawnAtDevicePixelsOnAWholeRatio) {
  const double ratio = TestRatio();
  if (ratio == 0.0) GTEST_SKIP() << "runs within CanvasHiDpi.EachRatio";
  ui::EnsureUiRuntime();
  ASSERT_DOUBLE_EQ(platform::ui::ScreenDevicePixelRatio(), ratio);
  const int k = static_cast<int>(ratio);
  auto grabber = platform::av::ScreenGrabber::Open();
  ASSERT_TRUE(grabber);
  ASSERT_EQ((*grabber)->BitsPerPixel(), 32);
  {
    BelowWindow below;
    CDrawWnd canvas;
    ASSERT_TRUE(below.CreateEx(0, nullptr, "below", WS_POPUP | WS_VISIBLE, kArea, nullptr, 0));
    ASSERT_TRUE(canvas.CreateOverlay(&below, TRUE, FALSE, kArea.left, kArea.top, kArea.right, kArea.bottom));
    canvas.ShowWindow(SW_SHOWNA);
    // A plain white whiteboard pane draws smooth: its strokes' edges blend into the paper.
    // Unsmoothed, a colour-key canvas shows each logical pixel whole or not at all.
    canvas.m_smoothing = 1;
    tagDrawSettings settings;
    settings.SetDefaults();
    settings.color = kPenColour;
    settings.width = 9;
    tagDrawTool tool;
    tool.settings = &settings;
    tool.kind = DRAWKIND_PEN;
    canvas.SetTool(&tool, TRUE);
    // A curve: slanted and bent edges fall between device pixels everywhere.
    canvas.OnLButtonDown(MK_LBUTTON, CPoint(20, 30));
    canvas.OnMouseMove(MK_LBUTTON, CPoint(90, 60));
    canvas.OnMouseMove(MK_LBUTTON, CPoint(150, 110));
    canvas.OnMouseMove(MK_LBUTTON, CPoint(215, 95));
    canvas.OnLButtonUp(0, CPoint(215, 95));
    ASSERT_EQ(canvas.m_objects.size(), 1u);

    // The first paint fills the stroke's outline; the later ones place the stroke's picture.
    struct Case {
      const char* name;
    };
    for (const Case& c : {Case{"filled"}, Case{"from its picture"}, Case{"from its picture again"}}) {
      SCOPED_TRACE(c.name);
      canvas.Invalidate(FALSE);
      canvas.UpdateWindow();
      ui::RunFor(300);
      Look look;
      ui::WaitFor([&] {
        look = LookAt(canvas, **grabber, k);
        return look.shownPixels > 0 && (k == 1 ? look.offLogical == 0 : look.mixed >= 100);
      }, 5000);
      // The stroke is 9 wide and about 220 long.
      EXPECT_GT(look.shownPixels, 1500);
      if (k == 1) {
        EXPECT_EQ(look.offLogical, 0) << "the screen shows the canvas's pixels";
        continue;
      }
      // Measured at ratio 2: 579 mixed logical pixels along the stroke's smooth edges, filled or
      // from its picture; an enlarged picture has none.
      EXPECT_GE(look.mixed, 100);
      // Measured 1.5 per channel of 255; a shifted or wrong picture differs by tens.
      EXPECT_LT(look.meanDifference, 10.0);
    }
    canvas.DestroyWindow();
    below.DestroyWindow();
    ui::ProcessMessages();
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

// The table: the program started at each ratio, as a scaled desktop starts it.
TEST(CanvasHiDpi, EachRatio) {
  if (TestRatio() != 0.0) GTEST_SKIP();
  ASSERT_TRUE(testing_support::AvSession::Get().Ok());
  struct Case {
    const char* ratio;
  };
  for (const Case& c : {Case{"1"}, Case{"2"}}) {
    SCOPED_TRACE(std::string("ratio ") + c.ratio);
    setenv("QT_SCALE_FACTOR", c.ratio, 1);
    setenv(kRatioVariable, c.ratio, 1);
    std::string output;
    const int code = testing_support::RunToEnd({"/proc/self/exe", "--gtest_filter=CanvasAtRatio.*"}, &output);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv(kRatioVariable);
    EXPECT_EQ(code, 0) << output;
  }
}

}  // namespace
