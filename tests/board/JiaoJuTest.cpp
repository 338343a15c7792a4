// Teaching aids on a 1280 x 720 canvas: where they start, the limits of their size handles
// while the turn follows, the colour they take from the background, which aid a click in an
// overlap takes, the compass's arc past a full turn, and what the ruler and protractor show.
#include "board/JiaoJu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/board/BoardFixture.h"

namespace {

namespace ui = platform::ui::testing;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class Aids : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), 129));
    m_host.m_skin = &m_skin;
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0));
    ASSERT_TRUE(m_canvas.CreateOverlay(&m_owner, TRUE, FALSE, 0, 0, kWidth, kHeight));
    m_canvas.ShowWindow(SW_SHOWNA);
    m_settings.SetDefaults();
    m_tool.owner = &m_owner;
    m_tool.settings = &m_settings;
    m_tool.kind = DRAWKIND_PEN;
    m_canvas.SetTool(&m_tool, FALSE);
    ui::ProcessMessages();
  }

  void TearDown() override {
    if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
    if (m_owner.m_hWnd) m_owner.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CJiaoJu* Add(int kind) {
    m_canvas.AddJiaoJu(kind);
    return m_canvas.m_aids.back();
  }

  void Drag(POINT from, const std::vector<POINT>& through) {
    m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(from));
    for (POINT p : through) m_canvas.OnMouseMove(MK_LBUTTON, CPoint(p));
    m_canvas.OnLButtonUp(0, CPoint(through.empty() ? from : through.back()));
  }

  // The aids as the canvas paints them over a view of this colour.
  struct Paper {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    ~Paper() {
      if (old) dc.SelectObject(old);
    }
    COLORREF Pixel(int x, int y) const { return ui::BitmapPixel(bitmap, x, y); }
  };
  void Paint(Paper& paper, COLORREF background) {
    m_canvas.SetBackground(background);
    paper.dc.CreateCompatibleDC(nullptr);
    paper.bitmap.CreateCompatibleBitmap(&paper.dc, kWidth, kHeight);
    paper.old = paper.dc.SelectObject(&paper.bitmap);
    const CRect all(0, 0, kWidth, kHeight);
    paper.dc.FillSolidRect(&all, background);
    m_canvas.DrawJiaoJu(&paper.dc);
  }

  // Some pixel in the box differs clearly from the background.
  static bool HasInk(const Paper& paper, RECT box, COLORREF background) {
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const COLORREF c = paper.Pixel(x, y);
        const int d = std::abs(GetRValue(c) - GetRValue(background)) + std::abs(GetGValue(c) - GetGValue(background)) +
                      std::abs(GetBValue(c) - GetBValue(background));
        if (d > 60) return true;
      }
    }
    return false;
  }

  testing_support::StandInBoard m_host;
  ZBSkinLoader m_skin;
  CWnd m_owner;
  CDrawWnd m_canvas;
  tagDrawSettings m_settings;
  tagDrawTool m_tool;
};

TEST_F(Aids, NewAidsAreCentredWithTheirKindsSize) {
  struct Case {
    const char* name;
    int kind;
    float left, top, right, bottom;
  } const kCases[] = {
      {"ruler", JIAOJU_RULER, 550, 335, 730, 385},
      {"isosceles", JIAOJU_ISOSCELES_TRIANGLE, 530, 250, 750, 470},
      {"30-60-90", JIAOJU_RIGHT_TRIANGLE, 449.47f, 250, 830.53f, 470},
      {"protractor", JIAOJU_PROTRACTOR, 300, 190, 980, 530},
      {"compass", JIAOJU_COMPASS, 623, 260, 657, 460},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CJiaoJu* aid = Add(c.kind);
    EXPECT_NEAR(aid->m_left, c.left, 0.01);
    EXPECT_NEAR(aid->m_top, c.top, 0.01);
    EXPECT_NEAR(aid->m_right, c.right, 0.01);
    EXPECT_NEAR(aid->m_bottom, c.bottom, 0.01);
    EXPECT_EQ(aid->m_angle, 0);
  }
}

// The handle's distance from the pivot is the new length; its direction the turn, which
// follows even when the length is refused.
TEST_F(Aids, RulerSizeHandleKeepsTheLengthInsideItsLimitsWhileTheTurnFollows) {
  struct Case {
    const char* name;
    double distance;
    int clockDegrees;  // from straight up about the pivot (550, 335)
    float wantLength;
    int wantAngle;
  } const kCases[] = {
      {"40 px is too short", 40, 180, 180, 90},
      {"1100 px is too long", 1100, 135, 180, 45},
      {"300 px is taken", 300, 90, 300, 0},
      {"44 px is the shortest", 44, 90, 44, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_canvas.DeleteAllJiaoJu();
    CJiaoJu* ruler = Add(JIAOJU_RULER);
    const double a = c.clockDegrees * std::numbers::pi / 180.0;
    const POINT to{550 + static_cast<LONG>(std::lround(c.distance * std::sin(a))),
                   335 - static_cast<LONG>(std::lround(c.distance * std::cos(a)))};
    Drag({730, 335}, {to});
    EXPECT_NEAR(ruler->m_right - ruler->m_left, c.wantLength, 0.5);
    EXPECT_EQ(ruler->m_angle, c.wantAngle);
  }
}

TEST_F(Aids, SetSquaresAndProtractorCheckTheirShortSideAgainstTheLimits) {
  struct Case {
    const char* name;
    int kind;
    float size;
    bool taken;
  } const kCases[] = {
      {"30-60-90 width 200 (height 115.5)", JIAOJU_RIGHT_TRIANGLE, 200, true},
      {"30-60-90 width 140 (height 80.8)", JIAOJU_RIGHT_TRIANGLE, 140, false},
      {"isosceles 84", JIAOJU_ISOSCELES_TRIANGLE, 84, true},
      {"isosceles 391", JIAOJU_ISOSCELES_TRIANGLE, 391, false},
      {"protractor diameter 68 (radius 34)", JIAOJU_PROTRACTOR, 68, true},
      {"protractor diameter 60", JIAOJU_PROTRACTOR, 60, false},
      {"compass spread 16", JIAOJU_COMPASS, 16, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CJiaoJu* aid = Add(c.kind);
    const float bottom = aid->m_bottom;
    const float width = aid->m_right - aid->m_left;
    aid->SetSize(c.size);
    EXPECT_NEAR(aid->m_right - aid->m_left, c.taken ? c.size : width, 0.01);
    if (c.taken && c.kind == JIAOJU_RIGHT_TRIANGLE) {
      EXPECT_NEAR(aid->m_bottom - aid->m_top, c.size * std::tan(std::numbers::pi / 6), 0.01);
    }
    // The protractor's diameter stays where it is.
    if (c.kind == JIAOJU_PROTRACTOR) {
      EXPECT_EQ(aid->m_bottom, bottom);
    }
  }
}

TEST_F(Aids, DrawingColourContrastsWithTheBackground) {
  struct Case {
    const char* name;
    COLORREF background;
    int red, green, blue;
  } const kCases[] = {
      {"white", RGB(255, 255, 255), 101, 101, 101},
      {"black", RGB(0, 0, 0), 100, 100, 100},
      {"green", RGB(0, 128, 0), 228, 0, 228},
  };
  CJiaoJu* aid = Add(JIAOJU_RULER);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_canvas.SetBackground(c.background);  // the aids follow their canvas
    const JiaoJuColor got = aid->GetContrastColor();
    EXPECT_EQ(got.red, c.red);
    EXPECT_EQ(got.green, c.green);
    EXPECT_EQ(got.blue, c.blue);
  }
}

TEST_F(Aids, AClickInAnOverlapTakesTheOlderAidAndMovesOnlyIt) {
  CJiaoJu* ruler = Add(JIAOJU_RULER);
  CJiaoJu* square = Add(JIAOJU_ISOSCELES_TRIANGLE);
  Drag({600, 360}, {{620, 380}, {640, 400}});
  EXPECT_FLOAT_EQ(ruler->m_left, 590);
  EXPECT_FLOAT_EQ(ruler->m_top, 375);
  EXPECT_FLOAT_EQ(ruler->m_right, 770);
  EXPECT_FLOAT_EQ(square->m_left, 530);
  EXPECT_FLOAT_EQ(square->m_top, 250);
  // A drag on an aid draws nothing.
  EXPECT_TRUE(m_canvas.m_objects.empty());
}

TEST_F(Aids, CloseButtonRemovesTheAidAndATurnedAidIsStillFound) {
  CJiaoJu* ruler = Add(JIAOJU_RULER);
  ruler->SetAngle(90);  // now hangs down from (550, 335)
  // The close button turned with it: from (568, 367) to (518, 353).
  EXPECT_EQ(ruler->HitTest(518, 353), JIAOJU_PART_CLOSE);
  EXPECT_EQ(ruler->HitTest(530, 450), JIAOJU_PART_BODY);
  EXPECT_EQ(ruler->HitTest(640, 360), JIAOJU_PART_NONE);
  Drag({518, 353}, {});
  EXPECT_TRUE(m_canvas.m_aids.empty());
}

TEST_F(Aids, TurnsOfEveryKindButTheCompassStayBelowAFullTurn) {
  CJiaoJu* ruler = Add(JIAOJU_RULER);
  ruler->SetAngle(400);
  EXPECT_EQ(ruler->m_angle, 40);
  ruler->SetAngle(-30);
  EXPECT_EQ(ruler->m_angle, -30);
  CJiaoJu* compass = Add(JIAOJU_COMPASS);
  compass->SetAngle(400);
  EXPECT_EQ(compass->m_angle, 400);
}

TEST_F(Aids, CompassDraggedClockwisePastAFullTurnLeavesAFullArc) {
  CJiaoJu* compass = Add(JIAOJU_COMPASS);
  const Gdiplus::PointF pivot = compass->GetPivot();
  // Pressed on the head beside its close button, then round the head every 10 degrees
  // from the right, clockwise, one and a quarter turns.
  std::vector<POINT> path;
  for (int degrees = 0; degrees <= 450; degrees += 10) {
    const double a = degrees * std::numbers::pi / 180.0;
    path.push_back({static_cast<LONG>(std::lround(pivot.X + 100 * std::cos(a))),
                    static_cast<LONG>(std::lround(pivot.Y + 100 * std::sin(a)))});
  }
  m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(622, 262));
  ASSERT_EQ(m_canvas.m_aidPart, JIAOJU_PART_DRAW);
  for (POINT p : path) m_canvas.OnMouseMove(MK_LBUTTON, CPoint(p));
  EXPECT_GE(compass->m_angle, 360);
  m_canvas.OnLButtonUp(0, CPoint(path.back()));

  ASSERT_EQ(m_canvas.m_objects.size(), 1u);
  const CDrawObj* arc = m_canvas.m_objects.front();
  EXPECT_EQ(arc->m_kind, DRAWKIND_ARC);
  EXPECT_GE(arc->m_sweep, 360);
  EXPECT_EQ(arc->m_color, m_settings.color);
  // The circle is centred on the needle with the spread as its radius.
  const RECT r = arc->GetRect(TRUE);
  EXPECT_EQ(r.left, 623 - 34);
  EXPECT_EQ(r.top, 460 - 34);
  EXPECT_EQ(r.right, 623 + 34);
  EXPECT_EQ(compass->m_angle, 0);
  EXPECT_EQ(compass->m_direction, 0);
}

TEST_F(Aids, CompassLabelGivesTheSpreadInCentimetres) {
  CJiaoJu* compass = Add(JIAOJU_COMPASS);
  EXPECT_EQ(compass->GetRadiusLabel(), "r=1.0");
  // The spread handle at the pencil tip widens it.
  Drag({655, 455}, {{755, 455}});
  EXPECT_FLOAT_EQ(compass->m_right - compass->m_left, 134);
  compass->SetSize(340);
  EXPECT_EQ(compass->GetRadiusLabel(), "r=10.0");
}

TEST_F(Aids, RulerShowsZeroToFiveAndProtractorLeavesItsEndsUnlabelled) {
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  Add(JIAOJU_RULER);
  {
    Paper paper;
    Paint(paper, kWhite);
    // The ruler's centimetre numbers sit under ticks 0, 10, ..., 50; there is no room for 60.
    for (int cm = 0; cm <= 6; ++cm) {
      SCOPED_TRACE(cm);
      const int x = static_cast<int>(550 + 5 + cm * 10 * 3.4f);
      EXPECT_EQ(HasInk(paper, {x - 4, 347, x + 4, 360}, kWhite), cm <= 5);
    }
    EXPECT_EQ(paper.Pixel(640, 378), kWhite);  // the body is filled with the background
    EXPECT_EQ(paper.Pixel(640, 385), RGB(101, 101, 101));  // and outlined in the contrast colour
  }
  m_canvas.DeleteAllJiaoJu();
  Add(JIAOJU_PROTRACTOR);
  Paper paper;
  Paint(paper, kWhite);
  // Centre (640, 530), radius 340: numbers stand below their points, so an end's number would
  // sit under the diameter.
  const int cx = 640, cy = 530, r = 340;
  auto labelBox = [&](int degrees) {
    const double a = -degrees * std::numbers::pi / 180.0;
    const int x = static_cast<int>((r - 12) * std::cos(a) + cx - 10);
    const int y = static_cast<int>((r - 12) * std::sin(a) + cy);
    return RECT{x + 1, y + 2, x + 14, y + 10};
  };
  EXPECT_TRUE(HasInk(paper, labelBox(10), kWhite));
  EXPECT_FALSE(HasInk(paper, labelBox(0), kWhite));
  EXPECT_FALSE(HasInk(paper, labelBox(180), kWhite));
  // At 90 degrees a line runs all the way to the centre; beside it there is none.
  EXPECT_TRUE(HasInk(paper, {cx - 1, cy - r / 2, cx + 2, cy - r / 2 + 1}, kWhite));
  EXPECT_FALSE(HasInk(paper, {cx + 20, cy - r / 2, cx + 23, cy - r / 2 + 1}, kWhite));
}

TEST_F(Aids, EveryAidOnWhiteAndOnBlack) {
  const struct {
    int kind;
    float dx, dy;
  } kPlaces[] = {{JIAOJU_RULER, -450, -250}, {JIAOJU_ISOSCELES_TRIANGLE, -350, 50}, {JIAOJU_RIGHT_TRIANGLE, 150, -200},
                 {JIAOJU_PROTRACTOR, 100, 170}, {JIAOJU_COMPASS, -100, -100}};
  for (const auto& place : kPlaces) {
    CJiaoJu* aid = Add(place.kind);
    aid->m_left += place.dx, aid->m_right += place.dx;
    aid->m_top += place.dy, aid->m_bottom += place.dy;
  }
  m_canvas.m_aids[1]->SetAngle(20);
  std::filesystem::create_directories("test-output/board");
  for (COLORREF background : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
    Paper paper;
    Paint(paper, background);
    const std::string name = background == 0 ? "aids-on-black.png" : "aids-on-white.png";
    EXPECT_TRUE(ui::SaveBitmap(paper.bitmap, std::filesystem::path("test-output/board") / name));
    // Every aid leaves its mark in the contrast colour.
    for (CJiaoJu* aid : m_canvas.m_aids) {
      const JiaoJuRectF box = aid->GetRotatedBounds();
      EXPECT_TRUE(HasInk(paper,
                         {static_cast<LONG>(box.left), static_cast<LONG>(box.top), static_cast<LONG>(box.right),
                          static_cast<LONG>(box.bottom)},
                         background));
    }
  }
}

}  // namespace
