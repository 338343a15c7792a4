// The window paint cycle: WM_PAINT clipped to the update region, background erasing, DCs
// outside WM_PAINT, children over their parent, the non-client frame, and redraw on resize.
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/WindowClass.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::ProcessMessages;
using platform::ui::testing::SaveWindow;
using platform::ui::testing::ShownPixel;
using platform::ui::testing::SurfacePixel;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class PaintWnd : public CWnd {
 public:
  COLORREF color = kRed;
  int paints = 0;
  std::vector<CRect> paintRects;

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    ++paints;
    paintRects.emplace_back(dc.m_ps.rcPaint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, color);
  }
};

class PaintTest : public UiTest {};

TEST_F(PaintTest, WmPaintDrawsOnlyTheUpdateRegion) {
  PaintWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 80));
  ProcessMessages();
  EXPECT_EQ(SurfacePixel(window.m_hWnd, 50, 50), kRed);
  window.color = kBlue;
  window.paints = 0;
  window.paintRects.clear();
  const CRect dirty(10, 10, 30, 20);
  window.InvalidateRect(&dirty, FALSE);
  window.InvalidateRect(&dirty, FALSE);
  window.UpdateWindow();
  EXPECT_EQ(window.paints, 1) << "invalidations gather into one WM_PAINT";
  ASSERT_EQ(window.paintRects.size(), 1u);
  EXPECT_EQ(window.paintRects[0], dirty);
  EXPECT_EQ(SurfacePixel(window.m_hWnd, 10, 10), kBlue);
  EXPECT_EQ(SurfacePixel(window.m_hWnd, 29, 19), kBlue);
  EXPECT_EQ(SurfacePixel(window.m_hWnd, 30, 19), kRed);
  EXPECT_EQ(SurfacePixel(window.m_hWnd, 9, 10), kRed);
  ProcessMessages();
  EXPECT_EQ(window.paints, 1) << "nothing is left to paint";
  EXPECT_EQ(ShownPixel(window.m_hWnd, 15, 15), kBlue);
  EXPECT_EQ(ShownPixel(window.m_hWnd, 50, 50), kRed);
}

TEST_F(PaintTest, TheClassBrushErasesTheBackground) {
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.hbrBackground = CreateSolidBrush(kGreen);
  wc.lpszClassName = "PaintTestGreen";
  ASSERT_TRUE(AfxRegisterClass(&wc));
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "PaintTestGreen", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
  ProcessMessages();
  EXPECT_EQ(SurfacePixel(window.m_hWnd, 20, 20), kGreen);
}

TEST_F(PaintTest, ADcOutsideWmPaintDrawsWhatTheWindowShowsAndXorBandsComeOffAgain) {
  PaintWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 80));
  ProcessMessages();
  {
    CClientDC dc(&window);
    dc.FillSolidRect(0, 0, 10, 10, kBlue);
  }
  EXPECT_EQ(ShownPixel(window.m_hWnd, 5, 5), kBlue);
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  const auto band = [&] {
    CClientDC dc(&window);
    dc.SetROP2(R2_XORPEN);
    CPen* old = dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(20, 20, 70, 60);
    dc.SelectObject(old);
  };
  band();
  EXPECT_EQ(ShownPixel(window.m_hWnd, 20, 30), RGB(0, 255, 255)) << "red XOR white";
  SaveWindow(window.m_hWnd, Png("paint-xor-band"));
  band();
  EXPECT_EQ(ShownPixel(window.m_hWnd, 20, 30), kRed);
  EXPECT_EQ(window.paints, 1) << "drawing outside WM_PAINT asks for no repaint";
}

TEST_F(PaintTest, ChildrenShowOverTheirParentAtTheirClientPosition) {
  PaintWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr));
  PaintWnd child;
  child.color = kBlue;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 40, 30), &parent, 1));
  ProcessMessages();
  EXPECT_EQ(ShownPixel(parent.m_hWnd, 11, 11), kBlue) << "border 1 + child at 10";
  EXPECT_EQ(ShownPixel(parent.m_hWnd, 40, 30), kBlue);
  EXPECT_EQ(ShownPixel(parent.m_hWnd, 41, 31), kRed);
  EXPECT_EQ(ShownPixel(parent.m_hWnd, 10, 10), kRed);
}

// A window drawing its own 10-pixel frame in the non-client area.
class FramedWnd : public PaintWnd {
 public:
  int ncPaints = 0;

 protected:
  void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) override {
    params->rgrc[0].left += 10;
    params->rgrc[0].top += 10;
    params->rgrc[0].right -= 10;
    params->rgrc[0].bottom -= 10;
  }
  void OnNcPaint() override {
    ++ncPaints;
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    dc.FillSolidRect(0, 0, window.Width(), window.Height(), kGreen);
  }
};

TEST_F(PaintTest, TheNonClientAreaIsTheWindowsOwnToPaint) {
  FramedWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 80));
  ProcessMessages();
  CRect client;
  window.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 80, 60));
  EXPECT_GE(window.ncPaints, 1);
  EXPECT_EQ(ShownPixel(window.m_hWnd, 2, 2), kGreen);
  EXPECT_EQ(ShownPixel(window.m_hWnd, 10, 10), kRed);
  EXPECT_EQ(ShownPixel(window.m_hWnd, 89, 69), kRed);
  EXPECT_EQ(ShownPixel(window.m_hWnd, 90, 70), kGreen);
}

TEST_F(PaintTest, TheSystemFrameIsDrawnForWindowsThatDoNotDrawTheirOwn) {
  PaintWnd window;
  window.color = kWhite;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "系统边框 frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 240, 120,
                              nullptr, nullptr));
  ProcessMessages();
  SaveWindow(window.m_hWnd, Png("paint-system-frame"));
  EXPECT_NE(ShownPixel(window.m_hWnd, 100, 10), kWhite) << "the caption";
  EXPECT_EQ(ShownPixel(window.m_hWnd, 100, 60), kWhite) << "the client area";
}

TEST_F(PaintTest, GrowingAWindowRepaintsWhatItsClassAsks) {
  for (const bool redrawAll : {false, true}) {
    SCOPED_TRACE(redrawAll);
    WNDCLASS wc;
    wc.style = redrawAll ? (CS_HREDRAW | CS_VREDRAW) : 0;
    wc.lpszClassName = redrawAll ? "PaintTestRedraw" : "PaintTestKeep";
    AfxRegisterClass(&wc);
    PaintWnd window;
    ASSERT_TRUE(window.CreateEx(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    ProcessMessages();
    window.paintRects.clear();
    window.MoveWindow(0, 0, 80, 50);
    ProcessMessages();
    ASSERT_EQ(window.paintRects.size(), 1u);
    EXPECT_EQ(window.paintRects[0], redrawAll ? CRect(0, 0, 80, 50) : CRect(50, 0, 80, 50));
  }
}

// Windows nobody has drawn into yet share one blank surface (a start's hidden pages): what
// is drawn into one of them shows there alone, and survives its resizes, while the others,
// resized or new, stay blank.
TEST_F(PaintTest, DrawingIntoOneOfManyUndrawnWindowsShowsInThatOneAlone) {
  const struct {
    const char* what;
    DWORD style;
  } kinds[] = {{"hidden", WS_POPUP}, {"shown", WS_POPUP | WS_VISIBLE}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    CWnd drawn, other, resized;
    ASSERT_TRUE(CreatePopup(drawn, 0, 0, 120, 90, 0, kind.style));
    ASSERT_TRUE(CreatePopup(other, 0, 0, 120, 90, 0, kind.style));
    ASSERT_TRUE(CreatePopup(resized, 0, 0, 120, 90, 0, kind.style));
    {
      CClientDC dc(&drawn);
      const CRect square(10, 10, 30, 30);
      dc.FillSolidRect(&square, kRed);
    }
    EXPECT_EQ(SurfacePixel(drawn.m_hWnd, 20, 20), kRed);
    EXPECT_EQ(SurfacePixel(other.m_hWnd, 20, 20), kWhite);
    EXPECT_EQ(SurfacePixel(resized.m_hWnd, 20, 20), kWhite);

    drawn.MoveWindow(0, 0, 200, 150, FALSE);
    resized.MoveWindow(0, 0, 200, 150, FALSE);
    EXPECT_EQ(SurfacePixel(drawn.m_hWnd, 20, 20), kRed);
    EXPECT_EQ(SurfacePixel(drawn.m_hWnd, 150, 120), kWhite);
    EXPECT_EQ(SurfacePixel(resized.m_hWnd, 20, 20), kWhite);
    EXPECT_EQ(SurfacePixel(resized.m_hWnd, 150, 120), kWhite);

    {
      CClientDC dc(&resized);
      const CRect square(140, 110, 160, 130);
      dc.FillSolidRect(&square, kBlue);
    }
    EXPECT_EQ(SurfacePixel(resized.m_hWnd, 150, 120), kBlue);
    EXPECT_EQ(SurfacePixel(drawn.m_hWnd, 150, 120), kWhite);
    EXPECT_EQ(SurfacePixel(other.m_hWnd, 20, 20), kWhite);

    CWnd late;
    ASSERT_TRUE(CreatePopup(late, 0, 0, 200, 150, 0, kind.style));
    EXPECT_EQ(SurfacePixel(late.m_hWnd, 20, 20), kWhite);
    EXPECT_EQ(SurfacePixel(late.m_hWnd, 150, 120), kWhite);
    for (CWnd* window : {&drawn, &other, &resized, &late}) window->DestroyWindow();
  }
}

}  // namespace
}  // namespace uitest
