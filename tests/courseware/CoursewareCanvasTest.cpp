// The annotation canvas over the courseware view: it shows only over an open document, a pen
// stroke drawn on it lies over the page, leaving the mode keeps the annotations and closing the
// document deletes them.
#include <gtest/gtest.h>

#include "board/OfficeCanvas.h"
#include "board/camera/LumbrixWnd.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "tests/courseware/CoursewareFixture.h"
#include "tests/skin/MemoryCanvas.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

namespace {

class CoursewareCanvasTest : public testing_support::CoursewareTest {
 protected:
  void SetUp() override {
    CoursewareTest::SetUp();
    m_settings.SetDefaults();
    m_settings.color = kInk;
    m_settings.width = 6;
    CLumbrixWnd::s_sharedSettings = &m_settings;
    m_view.SetCanvas(&m_canvas);
  }

  void TearDown() override {
    CoursewareTest::TearDown();
    CLumbrixWnd::s_sharedSettings = nullptr;
  }

  // The frame as the screen shows it: the canvas's pixels other than its key colour over it.
  COLORREF ComposeAndSave(const fs::path& png, POINT probe) {
    const fs::path shown = png.parent_path() / ("frame-" + png.filename().string());
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, shown));
    CRect frame;
    m_frame.GetWindowRect(&frame);
    testing_support::MemoryCanvas composed(frame.Width(), frame.Height(), RGB(0, 0, 0));
    {
      Gdiplus::Bitmap picture(shown.c_str());
      Gdiplus::Graphics graphics(composed.Dc().GetSafeHdc());
      graphics.DrawImage(&picture, 0, 0);
    }
    CDrawWnd& canvas = m_canvas.GetCanvas();
    CRect over;
    canvas.GetWindowRect(&over);
    canvas.UpdateWindow();
    CDC* dc = canvas.GetDC();
    composed.Dc().TransparentBlt(over.left - frame.left, over.top - frame.top, over.Width(), over.Height(), dc, 0, 0,
                                 over.Width(), over.Height(), CDrawWnd::kKeyColour);
    canvas.ReleaseDC(dc);
    EXPECT_TRUE(composed.Save(png));
    return composed.At(probe.x, probe.y);
  }

  static constexpr COLORREF kInk = RGB(230, 30, 40);
  tagDrawSettings m_settings;
  COfficeCanvas m_canvas;
};

TEST_F(CoursewareCanvasTest, AStrokeOverAnOpenDocumentShowsOnThePageAndGoesWithTheDocument) {
  LoadSkin(330);
  MakeWindows();
  CDrawWnd& canvas = m_canvas.GetCanvas();
  ASSERT_TRUE(canvas.m_hWnd) << "the view makes its canvas when it is created";
  m_view.ShowCanvas(TRUE);
  EXPECT_FALSE(m_canvas.IsShown()) << "no canvas over the open buttons";

  const fs::path deck = CachedDocument("lesson.pptx", 3, 720, 405);
  ASSERT_TRUE(m_view.OpenCourseware(deck.string()));
  ASSERT_TRUE(WaitOpened());
  ui::ProcessMessages();
  ASSERT_TRUE(m_canvas.IsShown());
  CRect client;
  m_view.GetClientRect(&client);
  m_view.ClientToScreen(&client);
  CRect over;
  canvas.GetWindowRect(&over);
  EXPECT_EQ(over, client) << "the canvas lies exactly over the view";
  EXPECT_EQ(canvas.m_tool, &m_canvas.m_toolRecord);
  EXPECT_EQ(m_canvas.m_toolRecord.settings, &m_settings);
  EXPECT_EQ(m_canvas.m_toolRecord.owner, &m_view);

  // The pen across the middle of the slide.
  m_canvas.m_toolRecord.kind = DRAWKIND_PEN;
  m_canvas.ApplyTool(TRUE);
  const CRect page = View()->PageRect();
  const int y = page.CenterPoint().y;
  canvas.OnLButtonDown(MK_LBUTTON, CPoint(page.left + 100, y));
  for (int x = page.left + 110; x <= page.right - 100; x += 10) canvas.OnMouseMove(MK_LBUTTON, CPoint(x, y));
  canvas.OnLButtonUp(0, CPoint(page.right - 100, y));
  ASSERT_EQ(canvas.m_objects.size(), 1u);
  ui::ProcessMessages();

  const fs::path out = testing_support::TestOutputDir("courseware");
  const COLORREF onStroke = ComposeAndSave(out / "courseware-canvas-stroke.png", {page.CenterPoint().x, y});
  EXPECT_EQ(onStroke, kInk);
  // Elsewhere the page shows through the canvas.
  m_canvas.m_toolRecord.kind = DRAWKIND_MOUSE;
  m_canvas.ApplyTool(TRUE);
  const COLORREF offStroke = ComposeAndSave(out / "courseware-canvas-page.png", {page.CenterPoint().x, y + 60});
  EXPECT_EQ(offStroke, ui::SurfacePixel(View()->m_hWnd, page.CenterPoint().x, y + 60));
  EXPECT_NE(offStroke, CDrawWnd::kKeyColour);

  // Another mode hides the canvas and keeps the stroke; coming back shows it again.
  m_view.ShowCanvas(FALSE);
  EXPECT_FALSE(m_canvas.IsShown());
  m_view.ShowCanvas(TRUE);
  EXPECT_TRUE(m_canvas.IsShown());
  EXPECT_EQ(canvas.m_objects.size(), 1u);

  m_view.CloseCourseware();
  EXPECT_FALSE(m_canvas.IsShown());
  EXPECT_TRUE(canvas.m_objects.empty()) << "annotations belong to the document they were drawn on";
}

TEST_F(CoursewareCanvasTest, AFailedOpenLeavesNoCanvasAndTheViewTakesItsCanvasAlong) {
  MakeWindows();
  const fs::path broken = m_work / "broken.pdf";
  testing_support::WriteText(broken, "not a pdf at all");
  m_view.ShowCanvas(TRUE);
  EXPECT_FALSE(m_view.OpenCourseware(broken.string()));
  ui::ProcessMessages();
  EXPECT_FALSE(m_canvas.IsShown());
  m_frame.DestroyWindow();
  EXPECT_FALSE(m_canvas.Exists()) << "the canvas is a pop-up of the view and goes with it";
}

}  // namespace
