#include <gtest/gtest.h>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ClipboardFormats.h"
#include "skin/DrawRoutines.h"
#include "tests/skin/MemoryCanvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A white 20 x 20 memory canvas.
class Canvas : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  COLORREF At(int x, int y) { return m_canvas.At(x, y); }

  testing_support::MemoryCanvas m_canvas{20, 20, kWhite};
  CDC& m_dc = m_canvas.Dc();
};

TEST_F(Canvas, FramesARectangleWithoutFillingIt) {
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush brush(RGB(0, 255, 0));
  CPen* callerPen = m_dc.SelectObject(&pen);
  CBrush* callerBrush = m_dc.SelectObject(&brush);

  DrawFramedRect(&m_dc, kRed, 1, 4, 4, 16, 16);
  EXPECT_EQ(m_dc.GetCurrentPen(), &pen);
  EXPECT_EQ(m_dc.GetCurrentBrush(), &brush);
  EXPECT_EQ(At(4, 10), kRed);
  EXPECT_EQ(At(15, 10), kRed);
  EXPECT_EQ(At(3, 10), kWhite);
  EXPECT_EQ(At(16, 10), kWhite);
  EXPECT_EQ(At(10, 10), kWhite);  // the inside is untouched
  m_dc.SelectObject(callerPen);
  m_dc.SelectObject(callerBrush);
  DrawFramedRect(nullptr, kRed, 1, 0, 0, 5, 5);
}

TEST_F(Canvas, FramesWithAWidePenAcrossTheEdges) {
  DrawFramedRect(&m_dc, kRed, 2, 4, 4, 16, 16);
  EXPECT_EQ(At(4, 10), kRed);
  EXPECT_EQ(At(7, 10), kWhite);
  EXPECT_EQ(At(10, 10), kWhite);
  EXPECT_EQ(At(1, 10), kWhite);
}

TEST_F(Canvas, DrawsLinesWithoutTheirEndPoint) {
  DrawLine(&m_dc, kRed, 0, 0, 10, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(x, 0), kRed) << x;
  EXPECT_EQ(At(10, 0), kWhite);
  EXPECT_EQ(At(0, 1), kWhite);
  DrawLine(nullptr, kRed, 0, 0, 1, 1);
}

TEST(DrawRoutines, CutsRectanglesOutOfRegions) {
  struct Case {
    const char* name;
    RECT cut;
    bool sameAsBefore, empty;
  };
  const Case kCases[] = {
      {"outside", {50, 50, 60, 60}, true, false},
      {"covering", {-1, -1, 30, 30}, false, true},
      {"a corner", {0, 0, 5, 5}, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CRgn region, before;
    region.CreateRectRgn(0, 0, 20, 20);
    before.CreateRectRgn(0, 0, 20, 20);
    ExcludeRectFromRgn(c.cut, &region);
    EXPECT_EQ(region.EqualRgn(&before) != FALSE, c.sameAsBefore);
    RECT box{};
    EXPECT_EQ(region.GetRgnBox(&box) == NULLREGION, c.empty);
  }
  CRgn region;
  region.CreateRectRgn(0, 0, 20, 20);
  ExcludeRectFromRgn({0, 0, 5, 5}, &region);
  EXPECT_FALSE(region.PtInRegion(2, 2));
  EXPECT_TRUE(region.PtInRegion(6, 2));
}

TEST(DrawRoutines, FormatsNumbers) {
  EXPECT_EQ(IntToString(0), "0");
  EXPECT_EQ(IntToString(-42), "-42");
  EXPECT_EQ(IntToString(2147483647), "2147483647");
}

TEST(ClipboardFormats, GiveEveryNameOneIdInEveryProcess) {
  const UINT list = GetListDragClipboardFormat();
  EXPECT_EQ(skin::RegisterClipboardFormatName(kListDragFormatName), list);
  // The id depends on the name alone: this is what every other process of the suite gets.
  EXPECT_EQ(list, 0xC000u + 0x3A9Eu);
  const UINT other = skin::RegisterClipboardFormatName("Another format");
  EXPECT_NE(other, list);
  EXPECT_GE(other, 0xC000u);
  EXPECT_LE(other, 0xFFFFu);
  EXPECT_EQ(skin::RegisterClipboardFormatName("Another format"), other);
}

}  // namespace
