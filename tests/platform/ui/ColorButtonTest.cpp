// The colour button: its swatch, the palette a click opens, a pick reaching the parent, and
// "More colours…".
#include <vector>

#include "platform/ui/controls/ColorButton.h"
#include "tests/platform/ui/UiTest.h"

namespace {

namespace ui = platform::ui::testing;
using uitest::RecordingWnd;
using uitest::UiTest;

class ColorButtonTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(uitest::CreatePopup(m_top, 100, 100, 300, 200));
    ASSERT_TRUE(m_button.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(20, 20, 66, 44), &m_top, 10101));
    m_button.SetColor(RGB(255, 255, 255));
  }
  void TearDown() override {
    CMFCColorButton::s_chooseColor = nullptr;
    m_button.DestroyWindow();
    m_top.DestroyWindow();
    ui::ProcessMessages();
    UiTest::TearDown();
  }
  std::vector<COLORREF> PickedColours() const {
    std::vector<COLORREF> picked;
    for (const MSG& m : m_top.details) {
      if (m.message == WM_COMMAND && LOWORD(m.wParam) == 10101 && HIWORD(m.wParam) == BN_CLICKED) {
        picked.push_back(m_button.GetColor());
      }
    }
    return picked;
  }
  POINT CellCentre(int index, int columns) {
    // Cells of 18 px, 3 px apart, 3 px in, inside a 1 px border.
    CRect popup;
    m_button.GetPaletteWnd()->GetWindowRect(&popup);
    return POINT{popup.left + 1 + 3 + (index % columns) * 21 + 9, popup.top + 1 + 3 + (index / columns) * 21 + 9};
  }

  RecordingWnd m_top;
  CMFCColorButton m_button;
};

TEST_F(ColorButtonTest, AClickOpensThePaletteAndAPickReachesTheParent) {
  struct Case {
    const char* name;
    int columns;
    int cell;
  };
  for (const Case& c : {Case{"eight columns", 8, 9}, Case{"five columns", 5, 7}}) {
    SCOPED_TRACE(c.name);
    m_top.Clear();
    m_button.SetColumnsNumber(c.columns);
    ui::Click(ui::ScreenPoint(m_button.m_hWnd, 10, 10));
    ASSERT_NE(m_button.GetPaletteWnd(), nullptr);
    EXPECT_TRUE(PickedColours().empty()) << "opening is not a pick";
    CRect popup, button;
    m_button.GetPaletteWnd()->GetWindowRect(&popup);
    m_button.GetWindowRect(&button);
    EXPECT_EQ(popup.TopLeft(), CPoint(button.left, button.bottom)) << "the palette opens under the button";
    ui::Click(CellCentre(c.cell, c.columns));
    ui::ProcessMessages();
    EXPECT_EQ(m_button.GetPaletteWnd(), nullptr);
    EXPECT_EQ(m_button.GetColor(), m_button.GetPalette()[static_cast<std::size_t>(c.cell)]);
    EXPECT_EQ(PickedColours(), std::vector<COLORREF>{m_button.GetPalette()[static_cast<std::size_t>(c.cell)]});
  }
}

TEST_F(ColorButtonTest, AClickOutsideClosesThePaletteWithoutAPick) {
  ui::Click(ui::ScreenPoint(m_button.m_hWnd, 10, 10));
  ASSERT_NE(m_button.GetPaletteWnd(), nullptr);
  ui::Click(ui::ScreenPoint(m_top.m_hWnd, 280, 180));
  ui::ProcessMessages();
  EXPECT_EQ(m_button.GetPaletteWnd(), nullptr);
  EXPECT_TRUE(PickedColours().empty());
  EXPECT_EQ(m_button.GetColor(), RGB(255, 255, 255));
}

TEST_F(ColorButtonTest, MoreColoursAsksTheDialogAndACancelChangesNothing) {
  struct Case {
    const char* name;
    BOOL accept;
    COLORREF want;
    std::size_t picks;
  };
  for (const Case& c : {Case{"chosen", TRUE, RGB(12, 34, 56), 1}, Case{"cancelled", FALSE, RGB(255, 255, 255), 0}}) {
    SCOPED_TRACE(c.name);
    m_top.Clear();
    m_button.SetColor(RGB(255, 255, 255));
    COLORREF offered = 0;
    CMFCColorButton::s_chooseColor = [&](CWnd*, COLORREF* color) {
      offered = *color;
      if (c.accept) *color = RGB(12, 34, 56);
      return c.accept;
    };
    ui::Click(ui::ScreenPoint(m_button.m_hWnd, 10, 10));
    ASSERT_NE(m_button.GetPaletteWnd(), nullptr);
    CRect popup;
    m_button.GetPaletteWnd()->GetWindowRect(&popup);
    ui::Click(POINT{popup.CenterPoint().x, popup.bottom - 12});
    ui::ProcessMessages();
    EXPECT_EQ(offered, RGB(255, 255, 255)) << "the dialog starts at the button's colour";
    EXPECT_EQ(m_button.GetColor(), c.want);
    EXPECT_EQ(PickedColours().size(), c.picks);
  }
}

TEST_F(ColorButtonTest, TheSwatchShowsTheColour) {
  m_button.SetColor(RGB(0, 128, 255));
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(m_button.m_hWnd, 15, 12), RGB(0, 128, 255));
  ASSERT_TRUE(ui::SaveWindow(m_top.m_hWnd, Png("color-button")));
}

}  // namespace
