// The progress bar class: its range and position kept inside it, the step that wraps, and the
// filled part drawn in proportion (smooth, or in blocks).
#include "platform/ui/controls/ProgressCtrl.h"
#include "tests/platform/ui/controls/ControlTest.h"

namespace uitest {
namespace {

using platform::ui::testing::ProcessMessages;
using platform::ui::testing::SurfacePixel;

class ProgressCtrlTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePopup(parent, 100, 100, 300, 100)); }
  void TearDown() override {
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  ControlParent parent;
};

TEST_F(ProgressCtrlTest, RangeAndPosition) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 202, 20), &parent, 1000));
  struct Case {
    const char* name;
    int lower, upper, set;
    int want;
  };
  const Case kCases[] = {
      {"inside", 0, 100, 40, 40},
      {"above the range", 0, 100, 140, 100},
      {"below the range", 10, 20, 3, 10},
      {"negative range", -50, 50, -20, -20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    bar.SetRange32(c.lower, c.upper);
    bar.SetPos(c.set);
    EXPECT_EQ(bar.GetPos(), c.want);
    int lower = 0, upper = 0;
    bar.GetRange(lower, upper);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
  }
  bar.SetRange(0, 100);
  EXPECT_EQ(bar.SetPos(30), 0);  // the old position: -20, kept inside the new range
  bar.SetStep(50);
  bar.SetPos(80);
  bar.StepIt();
  EXPECT_EQ(bar.GetPos(), 30);  // past the end it starts again
  bar.DestroyWindow();
}

TEST_F(ProgressCtrlTest, FillsInProportion) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 202, 20), &parent, 1000));
  bar.SetRange(0, 100);
  bar.SetPos(50);
  bar.UpdateWindow();
  ProcessMessages();
  const COLORREF filled = SurfacePixel(bar.GetSafeHwnd(), 50, 10);
  const COLORREF empty = SurfacePixel(bar.GetSafeHwnd(), 150, 10);
  EXPECT_NE(filled, empty);
  EXPECT_EQ(SurfacePixel(bar.GetSafeHwnd(), 99, 10), filled);
  EXPECT_EQ(SurfacePixel(bar.GetSafeHwnd(), 102, 10), empty);
  bar.DestroyWindow();
}

}  // namespace
}  // namespace uitest
