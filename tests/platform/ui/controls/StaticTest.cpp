// The system label class: colours asked of the parent (and handed back to the label when the
// parent has none), alignment, owner draw, and clicks only with SS_NOTIFY.
#include "platform/ui/controls/Static.h"

#include "platform/ui/window/SystemMetrics.h"
#include "tests/platform/ui/controls/ControlTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::DoubleClick;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::ScreenPoint;
using platform::ui::testing::SurfacePixel;

// A label that answers the reflected colour question itself, as skinned edits do.
class GreenStatic : public CStatic {
 public:
  bool answers = false;
  int drawn = 0;
  HBRUSH CtlColor(CDC* dc, UINT ctlColor) override {
    if (!answers || ctlColor != CTLCOLOR_STATIC) return nullptr;
    dc->SetTextColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_green.GetSafeHandle());
  }
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    ++drawn;
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(255, 0, 255));
  }

 private:
  CBrush m_green{RGB(0, 255, 0)};
};

class ClickParent : public ControlParent {
 public:
  int presses = 0;

 protected:
  void OnLButtonDown(UINT, CPoint) override { ++presses; }
};

class StaticTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePopup(parent, 100, 100, 300, 200)); }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  ClickParent parent;
};

TEST_F(StaticTest, AsksTheParentForColoursThenItselfThenTheSystem) {
  struct Case {
    const char* name;
    COLORREF parentBrush;
    COLORREF parentText;
    bool labelAnswers;
    COLORREF wantBackground;
    COLORREF wantText;
  };
  const Case kCases[] = {
      {"the parent's brush and text colour", RGB(255, 0, 0), RGB(0, 0, 255), true, RGB(255, 0, 0), RGB(0, 0, 255)},
      {"no parent brush: the label's own", CLR_INVALID, CLR_INVALID, true, RGB(0, 255, 0), RGB(255, 255, 255)},
      {"nobody: the system face", CLR_INVALID, CLR_INVALID, false, GetSysColor(COLOR_BTNFACE),
       GetSysColor(COLOR_WINDOWTEXT)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    parent.brushColor = c.parentBrush;
    parent.textColor = c.parentText;
    parent.colorQuestions.clear();
    GreenStatic label;
    label.answers = c.labelAnswers;
    ASSERT_TRUE(label.Create("MMMM", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &parent, 7));
    ProcessMessages();
    EXPECT_EQ(parent.colorQuestions, std::vector<UINT>{CTLCOLOR_STATIC});
    EXPECT_EQ(SurfacePixel(label.m_hWnd, 98, 28), c.wantBackground);
    const CRect all(0, 0, 100, 30);
    EXPECT_GT(CountSurfacePixels(label.m_hWnd, all, c.wantText), 5);
    label.DestroyWindow();
  }
}

TEST_F(StaticTest, AlignsItsText) {
  struct Case {
    const char* name;
    DWORD style;
    int wantLeftMin, wantLeftMax;  // where the ink starts
  };
  const Case kCases[] = {
      {"left", SS_LEFT, 0, 3},
      {"centre", SS_CENTER, 60, 90},
      {"right", SS_RIGHT, 130, 180},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CStatic label;
    ASSERT_TRUE(label.Create("Abc", WS_CHILD | WS_VISIBLE | c.style, CRect(0, 0, 200, 30), &parent, 1));
    ProcessMessages();
    const CRect ink = SurfaceInkBox(label.m_hWnd, CRect(0, 0, 200, 30), GetSysColor(COLOR_BTNFACE));
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.left, c.wantLeftMin);
    EXPECT_LE(ink.left, c.wantLeftMax);
    if (c.style == SS_RIGHT) {
      EXPECT_GE(ink.right, 195);
    }
    label.DestroyWindow();
  }
}

TEST_F(StaticTest, ClicksReachTheParentAsCommandsOnlyWithNotify) {
  struct Case {
    const char* name;
    DWORD style;
    bool twice;
    std::vector<UINT> wantCodes;
    int wantParentPresses;  // the click went through the label
  };
  const Case kCases[] = {
      {"plain label: the click goes through", 0, false, {}, 1},
      {"notify: clicked", SS_NOTIFY, false, {STN_CLICKED}, 0},
      {"notify: double click", SS_NOTIFY, true, {STN_CLICKED, STN_DBLCLK}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    parent.commands.clear();
    parent.presses = 0;
    CStatic label;
    ASSERT_TRUE(label.Create("label", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 110, 40), &parent, 9));
    ProcessMessages();
    if (c.twice) DoubleClick(ScreenPoint(label.m_hWnd, 5, 5));
    else Click(ScreenPoint(label.m_hWnd, 5, 5));
    ProcessMessages();
    EXPECT_EQ(parent.Codes(), c.wantCodes);
    for (const auto& command : parent.commands) EXPECT_EQ(command.id, 9u);
    EXPECT_EQ(parent.presses, c.wantParentPresses);
    label.DestroyWindow();
    platform::ui::testing::MouseAway();
  }
}

TEST_F(StaticTest, OwnerDrawGoesThroughTheParentBackToTheLabel) {
  GreenStatic label;
  ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, CRect(10, 10, 60, 40), &parent, 3));
  ProcessMessages();
  EXPECT_GE(label.drawn, 1);
  EXPECT_EQ(SurfacePixel(label.m_hWnd, 20, 20), RGB(255, 0, 255));
  label.DestroyWindow();
}

}  // namespace
}  // namespace uitest
