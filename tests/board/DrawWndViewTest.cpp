// The annotation canvas of a view: Delete with nothing selected closes a pane's dropped
// picture, the mouse tool's click pauses a pane's video, and every kind drawn over a live
// camera picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/window/WinMessages.h"
#include "skin/ZBImage.h"
#include "tests/board/BoardFixture.h"
#include "tests/skin/MemoryCanvas.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::BoardTest;

class CanvasOverView : public BoardTest {
 protected:
  static std::filesystem::path MakePicture(const char* name) {
    const std::filesystem::path png = testing_support::MakeTempDir("pictures") / name;
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 '" + png.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return png;
  }

  tagDrawSettings m_settings;
  tagDrawTool m_tool;
};

TEST_F(CanvasOverView, DeleteWithNothingSelectedClosesAPanesDroppedPicture) {
  CLumbrixWnd* pane = MakeView(Role::Pane, CRect(0, 0, 400, 300));
  pane->HandleDroppedFiles({MakePicture("dropped.png").string()});
  ASSERT_EQ(pane->m_picture.GetPictureCount(), 1);
  CDrawWnd& canvas = pane->GetCanvas();
  ASSERT_EQ(canvas.m_view, pane);

  // A selected object goes first; the picture stays.
  auto* object = new CDrawObj(DRAWKIND_RECT, 0, RECT{10, 10, 50, 50}, &canvas);
  canvas.AddObject(object);
  canvas.DeleteSelection();
  EXPECT_TRUE(canvas.m_objects.empty());
  EXPECT_EQ(pane->m_picture.GetPictureCount(), 1);

  canvas.DeleteSelection();
  EXPECT_EQ(pane->m_picture.GetPictureCount(), 0);
  EXPECT_FALSE(pane->m_bHasContent);
  EXPECT_EQ(canvas.m_smoothing, 1) << "over plain white again";

  // With nothing to close, Delete does nothing more.
  canvas.DeleteSelection();
  EXPECT_EQ(pane->m_picture.GetPictureCount(), 0);
}

TEST_F(CanvasOverView, AMouseToolClickOnADrawnPixelTogglesTheVideoOfItsPane) {
  CLumbrixWnd* pane = MakeView(Role::Pane, CRect(0, 0, 400, 300));
  ASSERT_TRUE(pane->m_picture.OpenCamera(m_host.m_cameraName, pane));
  ASSERT_TRUE(ui::WaitFor([&] { return pane->m_picture.IsLiveIn(pane) != FALSE; }));
  CDrawWnd& canvas = pane->GetCanvas();
  m_settings.SetDefaults();
  m_tool.kind = DRAWKIND_MOUSE;
  m_tool.settings = &m_settings;
  canvas.m_tool = &m_tool;
  ASSERT_FALSE(pane->m_picture.IsPaused());
  canvas.OnLButtonDown(MK_LBUTTON, CPoint(100, 100));
  EXPECT_TRUE(pane->m_picture.IsPaused());
  canvas.OnLButtonUp(0, CPoint(100, 100));
  canvas.OnLButtonDown(MK_LBUTTON, CPoint(100, 100));
  EXPECT_FALSE(pane->m_picture.IsPaused());
  canvas.OnLButtonUp(0, CPoint(100, 100));
  EXPECT_TRUE(canvas.m_objects.empty()) << "the mouse tool draws nothing";
  pane->m_picture.Close(FALSE);
}

TEST_F(CanvasOverView, EveryKindOverALiveCameraPicture) {
  CLumbrixWnd* view = MakeView(Role::MainView);
  OpenLive(view);
  ui::RunFor(500);  // a few frames
  CDrawWnd& canvas = view->GetCanvas();
  CRect area;
  view->GetClientRect(&area);
  view->ClientToScreen(&area);
  canvas.MoveWindow(&area, FALSE);
  canvas.ShowWindow(SW_SHOWNA);
  m_settings.SetDefaults();
  std::strcpy(m_settings.logFont.lfFaceName, "DejaVu Sans");
  m_tool.settings = &m_settings;

  const int w = area.Width();
  const int h = area.Height();
  auto drag = [&](int kind, RECT r, int flashOrAngle = 0) {
    m_tool.kind = kind;
    canvas.SetTool(&m_tool, FALSE);
    canvas.OnLButtonDown(MK_LBUTTON, CPoint(r.left, r.top));
    canvas.OnMouseMove(MK_LBUTTON, CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 15));
    canvas.OnMouseMove(MK_LBUTTON, CPoint(r.right, r.bottom));
    canvas.OnLButtonUp(0, CPoint(r.right, r.bottom));
    if (flashOrAngle) canvas.m_objects.back()->m_angle = flashOrAngle;
  };
  const int kinds[] = {DRAWKIND_LINE,  DRAWKIND_ARROW,    DRAWKIND_WAVE,     DRAWKIND_DASH,     DRAWKIND_RECT,
                       DRAWKIND_ELLIPSE, DRAWKIND_TABLE,  DRAWKIND_CUBE,     DRAWKIND_CUBOID,   DRAWKIND_SPHERE,
                       DRAWKIND_CYLINDER, DRAWKIND_CONE,  DRAWKIND_TRIANGLE, DRAWKIND_PARALLELOGRAM,
                       DRAWKIND_STAR,  DRAWKIND_POLYGON};
  const COLORREF colours[] = {RGB(255, 49, 49), RGB(0, 160, 0), RGB(30, 60, 230), RGB(250, 160, 0)};
  int i = 0;
  for (int kind : kinds) {
    m_settings.color = colours[i % 4];
    m_settings.sides = 6;
    const int col = i % 6;
    const int row = i / 6;
    const int x = 30 + col * (w - 60) / 6;
    const int y = 30 + row * 150;
    drag(kind, {x, y, x + 120, y + 100}, kind == DRAWKIND_RECT ? 20 : 0);
    ++i;
  }
  // A pen stroke with an eraser across it, a tablet stroke, a compass arc, texts, a picture.
  m_settings.color = RGB(200, 0, 160);
  m_tool.kind = DRAWKIND_PEN;
  canvas.SetTool(&m_tool, FALSE);
  canvas.OnLButtonDown(MK_LBUTTON, CPoint(40, h - 90));
  for (int x = 40; x <= 360; x += 8) canvas.OnMouseMove(MK_LBUTTON, CPoint(x, h - 90 + (x / 8 % 2) * 18));
  canvas.OnLButtonUp(0, CPoint(360, h - 90));
  m_tool.kind = DRAWKIND_ERASER;
  canvas.SetTool(&m_tool, FALSE);
  canvas.m_backColor = RGB(255, 255, 255);
  canvas.OnLButtonDown(MK_LBUTTON, CPoint(200, h - 130));
  canvas.OnMouseMove(MK_LBUTTON, CPoint(200, h - 50));
  canvas.OnLButtonUp(0, CPoint(200, h - 50));
  auto* tablet = new CDrawObj(DRAWKIND_HANDBOARD, 0, RECT{400, h - 100, 400, h - 100}, &canvas);
  tablet->m_color = RGB(0, 120, 200);
  for (int x = 400; x <= 560; x += 10) tablet->AddHandBoardPoint(x, h - 100 + (x % 40), 0.5f);
  canvas.AddObject(tablet);
  auto* arc = new CDrawObj(DRAWKIND_ARC, 0, RECT{600, h - 160, 740, h - 20}, &canvas);
  arc->m_sweep = 270;
  canvas.AddObject(arc);
  for (int kind : {DRAWKIND_HTEXT, DRAWKIND_VTEXT}) {
    auto* text = new CDrawObj(kind, 0, kind == DRAWKIND_HTEXT ? RECT{780, h - 150, 880, h - 100} : RECT{960, 320, 1000, 370},
                              &canvas);
    text->SetLogFont(m_settings.logFont);
    text->SetColor(RGB(255, 49, 49));
    text->m_text = kind == DRAWKIND_HTEXT ? "Text" : "Down";
    canvas.AddObject(text);
  }
  auto* picture = new CDrawObj(DRAWKIND_PICTURE, 0, RECT{780, h - 90, 900, h - 10}, &canvas);
  picture->m_image = std::make_unique<ZBImage>();
  ASSERT_TRUE(picture->m_image->LoadFromFile(MakePicture("small.png")));
  canvas.AddObject(picture);
  canvas.ClearSelection();
  ui::ProcessMessages();
  canvas.UpdateWindow();

  // The view as it shows with the canvas's non-key pixels laid over it.
  const std::filesystem::path out = std::filesystem::path("test-output");
  std::filesystem::create_directories(out);
  ASSERT_TRUE(ui::SaveWindow(m_top.m_hWnd, out / "canvas-view.png"));
  testing_support::MemoryCanvas composed(w, h, RGB(0, 0, 0));
  {
    Gdiplus::Bitmap shown((out / "canvas-view.png").c_str());
    Gdiplus::Graphics graphics(composed.Dc().GetSafeHdc());
    graphics.DrawImage(&shown, 0, 0);
  }
  CDC* dc = canvas.GetDC();
  composed.Dc().TransparentBlt(0, 0, w, h, dc, 0, 0, w, h, CDrawWnd::kKeyColour);
  canvas.ReleaseDC(dc);
  ASSERT_TRUE(composed.Save(out / "canvas-every-kind.png"));

  // The live picture shows through the canvas between the drawings.
  EXPECT_NE(composed.At(w / 2, h / 2 - 40), RGB(255, 255, 255));
  EXPECT_EQ(canvas.m_objects.size(), 16u + 7u);
  canvas.ShowWindow(SW_HIDE);
}

}  // namespace
