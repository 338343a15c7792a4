// The annotation canvas on its own: objects made by the tools, the selection, rotate drags,
// flash strokes, the catch window, strokes drawn without a repaint, and paints that redraw
// only their update region.
#include "board/DrawWnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "board/DrawObj.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace {

namespace ui = platform::ui::testing;

constexpr int kWidth = 600;
constexpr int kHeight = 400;

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0));
    ASSERT_TRUE(m_canvas.CreateOverlay(&m_owner, TRUE, FALSE, 0, 0, kWidth, kHeight));
    m_canvas.ShowWindow(SW_SHOWNA);
    m_settings.SetDefaults();
    m_tool.owner = &m_owner;
    m_tool.settings = &m_settings;
    Use(DRAWKIND_PEN);
    ui::ProcessMessages();
  }

  void TearDown() override {
    if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
    if (m_owner.m_hWnd) m_owner.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  void Use(int kind, int flash = 0) {
    m_tool.kind = kind;
    m_tool.flash = flash;
    m_canvas.SetTool(&m_tool, FALSE);
  }

  void Drag(POINT from, std::initializer_list<POINT> through, UINT keys = 0) {
    m_canvas.OnLButtonDown(MK_LBUTTON | keys, CPoint(from));
    for (POINT p : through) m_canvas.OnMouseMove(MK_LBUTTON | keys, CPoint(p));
    const POINT last = through.size() ? *(through.end() - 1) : from;
    m_canvas.OnLButtonUp(keys, CPoint(last));
  }

  CDrawObj* Draw(int kind, RECT r) {
    Use(kind);
    Drag({r.left, r.top}, {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {r.right, r.bottom}});
    return m_canvas.m_objects.empty() ? nullptr : m_canvas.m_objects.back();
  }

  CWnd m_owner;
  CDrawWnd m_canvas;
  tagDrawSettings m_settings;
  tagDrawTool m_tool;
};

TEST_F(Canvas, APressAndReleaseWithTheRectangleToolLeavesAnUnselectedEmptyObject) {
  Use(DRAWKIND_RECT);
  Drag({50, 60}, {});
  ASSERT_EQ(m_canvas.m_objects.size(), 1u);
  EXPECT_TRUE(m_canvas.m_selection.empty());
  const RECT r = m_canvas.m_objects[0]->GetRect(TRUE);
  EXPECT_EQ(r.left, r.right);
  EXPECT_EQ(r.top, r.bottom);
  // The tool record learns which canvas was pressed last, and the settings reach the object.
  EXPECT_EQ(m_tool.canvas, &m_canvas);
  EXPECT_EQ(m_canvas.m_objects[0]->m_color, m_settings.color);
  EXPECT_EQ(m_canvas.m_objects[0]->m_width, 5.0f);
}

TEST_F(Canvas, ASelectedSlipOfTheMouseGoesOnAToolChange) {
  struct Case {
    const char* name;
    int side;
    size_t left;
  };
  const Case cases[] = {{"4 x 4 goes", 4, 0}, {"5 x 5 stays", 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_canvas.DeleteAll();
    CDrawObj* object = Draw(DRAWKIND_RECT, {100, 100, 100 + c.side, 100 + c.side});
    ASSERT_NE(object, nullptr);
    Use(DRAWKIND_SELECT);
    Drag({101, 101}, {});
    ASSERT_EQ(m_canvas.GetFirstSelected(), object);
    Use(DRAWKIND_LINE);
    EXPECT_EQ(m_canvas.m_objects.size(), c.left);
    EXPECT_TRUE(m_canvas.m_selection.empty());
  }
}

TEST_F(Canvas, DraggingTheRotateHandleTurnsByQuarters) {
  CDrawObj* object = Draw(DRAWKIND_RECT, {200, 150, 300, 250});
  ASSERT_NE(object, nullptr);
  Use(DRAWKIND_SELECT);
  Drag({250, 200}, {});
  ASSERT_EQ(m_canvas.GetFirstSelected(), object);
  struct Case {
    const char* name;
    POINT to;
    int angle;
  };
  const Case cases[] = {
      {"up", {250, 20}, 0}, {"right", {450, 200}, 90}, {"down", {250, 380}, 180}, {"left", {50, 200}, 270}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object->m_angle = 0;
    const POINT handle = object->GetHandle(9, TRUE);
    Drag(handle, {{handle.x + 1, handle.y}, c.to});
    EXPECT_EQ(object->m_angle, c.angle);
    EXPECT_EQ(m_canvas.GetFirstSelected(), object) << "the select tool keeps its choice";
  }
}

TEST_F(Canvas, AFlashStrokeGoesAfterFiveSecondsAndADeletedOneTakesNothingWithIt) {
  Use(DRAWKIND_LINE, 1);
  Drag({10, 10}, {{200, 100}});
  ASSERT_EQ(m_canvas.m_objects.size(), 1u);
  CDrawObj* first = m_canvas.m_objects[0];
  m_canvas.Select(first);
  m_canvas.DeleteSelection();
  ASSERT_TRUE(m_canvas.m_objects.empty());

  ui::RunFor(2000);
  // The next flash stroke may well take the freed object's place; the old timer must not
  // take it away at the old time.
  Drag({10, 50}, {{300, 50}});
  ASSERT_EQ(m_canvas.m_objects.size(), 1u);
  ui::RunFor(3500);
  EXPECT_EQ(m_canvas.m_objects.size(), 1u) << "gone at the deleted stroke's time";
  EXPECT_TRUE(ui::WaitFor([&] { return m_canvas.m_objects.empty(); }, 2500)) << "still there after 5 s";

  // Strokes drawn without the flash pen stay.
  Use(DRAWKIND_LINE, 0);
  Drag({10, 10}, {{200, 100}});
  ui::RunFor(200);
  EXPECT_EQ(m_canvas.m_objects.size(), 1u);
}

TEST_F(Canvas, TheCatchWindowLiesOverTheCanvasOnlyWhileADrawingToolIsOn) {
  ASSERT_NE(m_canvas.m_hook.m_hWnd, nullptr);
  Use(DRAWKIND_PEN);
  EXPECT_TRUE(m_canvas.m_hook.IsWindowVisible());
  CRect hook;
  m_canvas.m_hook.GetWindowRect(&hook);
  EXPECT_EQ(hook, CRect(0, 0, kWidth, kHeight));
  Use(DRAWKIND_MOUSE);
  EXPECT_FALSE(m_canvas.m_hook.IsWindowVisible());
  Use(DRAWKIND_SELECT);
  EXPECT_TRUE(m_canvas.m_hook.IsWindowVisible());
  m_canvas.ShowWindow(SW_HIDE);
  m_canvas.UpdateHookWindow();
  EXPECT_FALSE(m_canvas.m_hook.IsWindowVisible());
}

TEST_F(Canvas, EveryToolInstallsItsCursor) {
  struct Case {
    const char* name;
    int kind;
    HCURSOR cursor;
  };
  const Case cases[] = {
      {"eraser", DRAWKIND_ERASER, LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(327))},
      {"tablet pen", DRAWKIND_HANDBOARD, LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(333))},
      {"text", DRAWKIND_VTEXT, LoadCursor(nullptr, IDC_IBEAM)},
      {"select", DRAWKIND_SELECT, LoadCursor(nullptr, IDC_ARROW)},
      {"shape", DRAWKIND_CONE, LoadCursor(nullptr, IDC_CROSS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.cursor, nullptr);
    Use(c.kind);
    EXPECT_EQ(m_canvas.m_cursor, c.cursor);
    EXPECT_EQ(m_canvas.m_toolKind, c.kind);
  }
  // A hidden canvas takes the new kind only at the next SetTool while it shows.
  m_canvas.ShowWindow(SW_HIDE);
  Use(DRAWKIND_PEN);
  EXPECT_EQ(m_canvas.m_toolKind, DRAWKIND_CONE);
  m_canvas.ShowWindow(SW_SHOWNA);
  Use(DRAWKIND_PEN);
  EXPECT_EQ(m_canvas.m_toolKind, DRAWKIND_PEN);
}

TEST_F(Canvas, AStrokeGrowsOnTheWindowWithoutARepaint) {
  Use(DRAWKIND_PEN);
  m_settings.color = RGB(200, 0, 0);
  ui::ProcessMessages();
  m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(50, 100));
  ui::ProcessMessages();
  for (int x = 60; x <= 300; x += 10) {
    m_canvas.OnMouseMove(MK_LBUTTON, CPoint(x, 100));
    m_canvas.OnMouseMove(MK_LBUTTON, CPoint(x, 100));  // a repeated position does nothing
    CRect pending;
    EXPECT_FALSE(m_canvas.GetUpdateRect(&pending)) << "repaint asked for at x " << x;
  }
  EXPECT_EQ(ui::SurfacePixel(m_canvas.m_hWnd, 175, 100), RGB(200, 0, 0));
  m_canvas.OnLButtonUp(0, CPoint(300, 100));
  ASSERT_EQ(m_canvas.m_objects.size(), 1u);
  EXPECT_EQ(m_canvas.m_objects[0]->GetPointCount(), 26) << "the press point and one per position";
}

// A click without a move leaves the round tip of the pen: it stays through a repaint of the
// whole canvas and of a part of it, and a click of the eraser over it rubs it out.
TEST_F(Canvas, AClickWithoutAMoveLeavesADotThatRepaintsKeepAndTheEraserTakes) {
  m_settings.width = 12;
  m_settings.color = RGB(200, 0, 0);
  Use(DRAWKIND_PEN);
  const COLORREF blank = ui::SurfacePixel(m_canvas.m_hWnd, 500, 300);
  m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(200, 150));
  m_canvas.OnLButtonUp(0, CPoint(200, 150));
  ASSERT_EQ(m_canvas.m_objects.size(), 1u);
  EXPECT_EQ(m_canvas.m_objects[0]->GetPointCount(), 1);
  struct Case {
    const char* name;
    CRect repaint;
  };
  const Case cases[] = {
      {"the whole canvas", CRect(0, 0, kWidth, kHeight)},
      {"a part that cuts through the dot", CRect(198, 148, 260, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_canvas.InvalidateRect(&c.repaint, FALSE);
    ui::ProcessMessages();
    EXPECT_EQ(ui::SurfacePixel(m_canvas.m_hWnd, 200, 150), RGB(200, 0, 0));
    EXPECT_EQ(ui::SurfacePixel(m_canvas.m_hWnd, 203, 150), RGB(200, 0, 0)) << "as wide as the pen";
    EXPECT_EQ(ui::SurfacePixel(m_canvas.m_hWnd, 210, 150), blank) << "and no wider";
  }
  m_settings.width = 2;
  Use(DRAWKIND_ERASER);
  m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(201, 151));
  m_canvas.OnLButtonUp(0, CPoint(201, 151));
  m_canvas.Invalidate(FALSE);
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(m_canvas.m_hWnd, 200, 150), blank) << "rubbed out";
}

// A segment drawn straight onto the window is drawn whole: a long jump of the pointer and a
// wide pen both reach beyond the points' own neighbourhood.
TEST_F(Canvas, ANewSegmentIsDrawnAlongItsWholeReach) {
  struct Case {
    const char* name;
    int width;
    POINT from;
    POINT to;
    POINT drawn;  // a pixel the segment covers
  };
  const Case cases[] = {
      {"a long jump of the pen", 5, {20, 20}, {580, 380}, {570, 373}},
      {"a wide pen", 30, {100, 200}, {140, 200}, {120, 213}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_settings.width = c.width;
    m_settings.color = RGB(0, 0, 200);
    Use(DRAWKIND_PEN);
    ui::ProcessMessages();
    m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(c.from));
    m_canvas.OnMouseMove(MK_LBUTTON, CPoint(c.to));
    EXPECT_NE(ui::SurfacePixel(m_canvas.m_hWnd, c.drawn.x, c.drawn.y), CDrawWnd::kKeyColour);
    m_canvas.OnLButtonUp(0, CPoint(c.to));
    m_canvas.DeleteAll();
    m_canvas.Invalidate(FALSE);
    ui::ProcessMessages();
  }
}

TEST_F(Canvas, APaintOfPartOfTheCanvasEqualsTheWholeRenderThere) {
  m_settings.width = 9;
  Draw(DRAWKIND_RECT, {100, 60, 260, 160});
  CDrawObj* turned = Draw(DRAWKIND_RECT, {300, 80, 460, 200});
  turned->m_angle = 30;
  Draw(DRAWKIND_ELLIPSE, {40, 220, 200, 360});
  Draw(DRAWKIND_ARROW, {560, 380, 380, 250});
  Draw(DRAWKIND_STAR, {230, 230, 350, 350});
  Use(DRAWKIND_PEN);
  Drag({20, 20}, {{120, 40}, {220, 30}, {330, 45}, {580, 20}});
  // A selected object shows its trackers with the select tool; the rotate handle reaches out.
  Use(DRAWKIND_SELECT);
  Drag({180, 62}, {});
  ASSERT_NE(m_canvas.GetFirstSelected(), nullptr);
  m_canvas.Invalidate(FALSE);
  m_canvas.UpdateWindow();
  ui::ProcessMessages();
  std::filesystem::create_directories("test-output");
  ASSERT_TRUE(ui::SaveSurface(m_canvas.m_hWnd, std::filesystem::path("test-output") / "canvas-whole.png"));
  std::vector<COLORREF> whole(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) whole[y * kWidth + x] = ui::SurfacePixel(m_canvas.m_hWnd, x, y);

  // Regions that cut through pens, the turned box, the tracker and the arrow head.
  const RECT regions[] = {{90, 20, 200, 70}, {250, 150, 420, 260}, {0, 0, kWidth, 30}, {440, 240, 600, 400},
                          {150, 25, 160, 35}};
  for (const RECT& region : regions) {
    SCOPED_TRACE(testing::Message() << region.left << "," << region.top);
    CDC* dc = m_canvas.GetDC();
    dc->FillSolidRect(&region, RGB(1, 2, 3));
    m_canvas.ReleaseDC(dc);
    m_canvas.InvalidateRect(&region, FALSE);
    m_canvas.UpdateWindow();
    ui::ProcessMessages();
    int wrong = 0;
    POINT first{-1, -1};
    for (int y = region.top; y < region.bottom; ++y)
      for (int x = region.left; x < region.right; ++x)
        if (ui::SurfacePixel(m_canvas.m_hWnd, x, y) != whole[y * kWidth + x] && wrong++ == 0) first = {x, y};
    EXPECT_EQ(wrong, 0) << "first at " << first.x << "," << first.y;
  }
}

TEST_F(Canvas, DeleteTakesTheSelectionAndTheTextToolCommitsOnlyTypedText) {
  CDrawObj* kept = Draw(DRAWKIND_LINE, {10, 10, 100, 100});
  CDrawObj* doomed = Draw(DRAWKIND_RECT, {200, 200, 300, 300});
  Use(DRAWKIND_SELECT);
  Drag({250, 201}, {});
  ASSERT_EQ(m_canvas.GetFirstSelected(), doomed);
  m_canvas.OnKeyDown(46, 1, 0);
  ASSERT_EQ(m_canvas.m_objects.size(), 1u);
  EXPECT_EQ(m_canvas.m_objects[0], kept);
  EXPECT_TRUE(m_canvas.m_selection.empty());

  // A text box of the panel, stood in for: empty text makes no object, typed text does.
  struct FakeBox : CanvasTextBox {
    std::string text;
    bool* destroyed = nullptr;
    std::string GetText() override { return text; }
    RECT GetWindowRect() override { return {40, 50, 140, 90}; }
    int GetLineHeight() override { return 30; }
    void ApplyFont(const LOGFONTW&, COLORREF) override {}
    void SetBackground(COLORREF) override {}
    void Focus() override {}
    void Destroy() override { *destroyed = true; }
  };
  static FakeBox box;
  static bool destroyed = false;
  box.destroyed = &destroyed;
  const auto realMaker = CDrawWnd::s_makeTextBox;
  CDrawWnd::s_makeTextBox = [](CDrawWnd*, POINT, BOOL) -> CanvasTextBox* { return &box; };
  struct Case {
    const char* name;
    std::string text;
    size_t objects;
  };
  const Case cases[] = {{"nothing typed", "", 1}, {"typed", "Hello", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    destroyed = false;
    box.text = c.text;
    Use(DRAWKIND_HTEXT);
    Drag({40, 50}, {});
    ASSERT_EQ(CDrawWnd::s_textBox, &box);
    m_canvas.FinishTextBox();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CDrawWnd::s_textBox, nullptr);
    EXPECT_EQ(m_canvas.m_objects.size(), c.objects);
  }
  EXPECT_EQ(m_canvas.m_objects.back()->m_text, "Hello");
  EXPECT_EQ(m_canvas.m_objects.back()->m_kind, DRAWKIND_HTEXT);
  CDrawWnd::s_makeTextBox = realMaker;
}

}  // namespace
