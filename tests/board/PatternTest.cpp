// The ruled papers of a whiteboard pane, to the pixel: where the lines fall for a given pane
// size, their colour against the paper, and a reviewed picture of every pattern.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/DrawWnd.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Pen.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/TestHome.h"

namespace {

using testing_support::MemoryCanvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

class PatternTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }

  // The pane's background as the pane paints it, on a canvas one pixel larger all round so
  // that strokes leaving the pane show.
  void Paint(MemoryCanvas& paper, int pattern, COLORREF back, RECT rect) {
    m_canvas.m_pattern = pattern;
    m_canvas.m_backColor = back;
    m_canvas.DrawRuledBackground(&paper.Dc(), &rect);
  }

  CDrawWnd m_canvas;
};

struct PixelCase {
  const char* name;
  int pattern;
  int width, height;
  std::vector<POINT> ink;    // pixels in the line colour
  std::vector<POINT> paper;  // pixels left as paper
};

TEST_F(PatternTest, LinesFallWhereThePaneSizeGivesThem) {
  const std::vector<PixelCase> cases = {
      // Lines every 80 px from 8 px in, while they stay 8 px above the bottom; the end point
      // of a line is not drawn.
      {"notebook", 1, 200, 200, {{8, 80}, {191, 80}, {100, 160}}, {{7, 80}, {192, 80}, {100, 79}, {100, 81}, {100, 190}}},
      // 250 wide: two squares with 25 px margins, dotted crosses at 74 and 174.
      {"matts on 250 px", 3, 250, 216, {{25, 50}, {125, 50}, {225, 50}}, {{23, 30}, {227, 30}, {75, 30}}},
      // 300 high: no margin and the rows touch (the bottom of row 1 is the top of row 2).
      {"composition touching", 5, 300, 300, {{0, 0}, {150, 0}, {150, 100}, {100, 50}, {0, 150}}, {{50, 50}, {150, 250}}},
      // 350 high: 25 px margin, the same gap between rows, closed at the outer sides only.
      {"composition with gaps", 5, 300, 350, {{0, 25}, {150, 125}, {0, 137}, {300, 137}, {150, 150}}, {{150, 137}, {150, 24}}},
      // Bands of four lines 30 px apart; 240 wide leaves no side margin, so the frame
      // starts one pixel left of the pane.
      {"phonetic", 2, 240, 310, {{100, 30}, {100, 60}, {100, 140}, {100, 170}, {79, 40}}, {{100, 45}, {100, 100}, {50, 130}}},
      // Staves every 85 px from 8 px down, five lines 15 px apart.
      {"stave", 6, 200, 200, {{8, 8}, {100, 23}, {100, 68}, {100, 93}}, {{100, 7}, {100, 9}, {100, 180}, {7, 8}}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryCanvas paper(c.width + 2, c.height + 2, kWhite);
    Paint(paper, c.pattern, kWhite, RECT{1, 1, c.width + 1, c.height + 1});
    for (POINT p : c.ink) EXPECT_EQ(paper.At(p.x + 1, p.y + 1), kRed) << "ink at " << p.x << "," << p.y;
    for (POINT p : c.paper) EXPECT_EQ(paper.At(p.x + 1, p.y + 1), kWhite) << "paper at " << p.x << "," << p.y;
  }
}

TEST_F(PatternTest, IntersectedSquaresCarryBothDiagonals) {
  // 260 x 260: a two by two grid with no margins.
  MemoryCanvas paper(260, 260, kWhite);
  Paint(paper, 4, kWhite, RECT{0, 0, 260, 260});
  auto inkNear = [&](int x, int y) { return paper.At(x, y) == kRed || paper.At(x + 1, y) == kRed; };
  // Dotted 45-degree lines: every other pixel along them.
  auto dotsAlong = [&](POINT from, int dy) {
    int dots = 0;
    for (int i = 0; i < 20; ++i) dots += paper.At(from.x + i, from.y + i * dy) == kRed ? 1 : 0;
    return dots;
  };
  // Rising diagonals x + y = 130, 260, 390.
  for (POINT p : std::vector<POINT>{{20, 110}, {90, 170}, {200, 190}}) EXPECT_GE(dotsAlong(p, -1), 8) << p.x << "," << p.y;
  // Falling diagonals x - y = 0, 130, -130.
  for (POINT p : std::vector<POINT>{{20, 20}, {150, 20}, {20, 150}}) EXPECT_GE(dotsAlong(p, 1), 8) << p.x << "," << p.y;
  // Solid borders at 0 and 130, dotted middle lines at 65 and 195.
  EXPECT_EQ(paper.At(130, 20), kRed);
  EXPECT_EQ(paper.At(20, 130), kRed);
  EXPECT_TRUE(inkNear(20, 65) || inkNear(21, 65));
  // Away from every line the square stays paper.
  EXPECT_EQ(paper.At(40, 50), kWhite);
}

TEST_F(PatternTest, IntersectedDiagonalsStayInsideTheGrid) {
  // Nothing is drawn in the side margins but the 2 px borders.
  struct Case {
    const char* name;
    int width, height;
    int x0, x1;
  };
  for (const Case& c : {Case{"three by two", 514, 264, 62, 452}, Case{"an odd height", 514, 261, 62, 452},
                      Case{"an odd width", 513, 264, 61, 452}, Case{"odd both ways", 643, 417, 61, 582}}) {
    SCOPED_TRACE(c.name);
    MemoryCanvas paper(c.width, c.height, kWhite);
    Paint(paper, 4, kWhite, RECT{0, 0, c.width, c.height});
    int outside = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        if (x >= c.x0 - 1 && x <= c.x1 + 1) continue;  // the 2 px borders
        outside += paper.At(x, y) != kWhite ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(PatternTest, APureRedPaperGetsGreyLinesAndBlankOnlyFills) {
  const COLORREF backs[] = {kRed, RGB(200, 230, 255)};
  for (COLORREF back : backs) {
    for (int pattern = 0; pattern <= 7; ++pattern) {
      SCOPED_TRACE("pattern " + std::to_string(pattern) + " on " + std::to_string(back));
      MemoryCanvas paper(400, 300, kWhite);
      Paint(paper, pattern, back, RECT{0, 0, 400, 300});
      int ink = 0;
      for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
          const COLORREF c = paper.At(x, y);
          if (c == back) continue;
          ++ink;
          ASSERT_EQ(c, back == kRed ? kGrey : kRed) << x << "," << y;
        }
      }
      if (pattern == 0 || pattern == 7) {
        EXPECT_EQ(ink, 0) << "blank and unknown patterns only fill";
      } else {
        EXPECT_GT(ink, 100);
      }
    }
  }
}

TEST_F(PatternTest, TinyAndEmptyPanesEndEveryPattern) {
  const RECT rects[] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {10, 10, 11, 300}, {0, 0, 300, 1}, {0, 0, 129, 129},
                        {0, 0, 131, 5}, {50, 50, 20, 20}};
  for (const RECT& r : rects) {
    for (int pattern = 1; pattern <= 6; ++pattern) {
      SCOPED_TRACE(std::to_string(pattern) + " on " + std::to_string(r.right - r.left) + "x" +
                   std::to_string(r.bottom - r.top));
      MemoryCanvas paper(320, 320, kWhite);
      Paint(paper, pattern, kWhite, r);
      // Whatever a pane too small for its pattern gets is drawn in the paper's ink (hanging or
      // crashing on it fails by itself).
      int stray = 0;
      for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 320; ++x) {
          const COLORREF pixel = paper.At(x, y);
          if (pixel != kWhite && pixel != kRed) ++stray;
        }
      }
      EXPECT_EQ(stray, 0) << "pixels in neither paper nor ink";
    }
  }
}

TEST_F(PatternTest, EveryPatternGivesTheDcItsPenBack) {
  MemoryCanvas paper(300, 300, kWhite);
  CPen mine(PS_SOLID, 3, RGB(0, 128, 0));
  for (int pattern = 0; pattern <= 6; ++pattern) {
    SCOPED_TRACE(pattern);
    paper.Dc().SelectObject(&mine);
    Paint(paper, pattern, kWhite, RECT{0, 0, 300, 300});
    CPen other(PS_SOLID, 1, 0);
    EXPECT_EQ(paper.Dc().SelectObject(&other)->GetSafeHandle(), mine.GetSafeHandle());
  }
}

TEST_F(PatternTest, EveryPatternMatchesItsReviewedPicture) {
  const bool update = std::getenv("VELMAR_UPDATE_REFERENCES") != nullptr;
  const std::filesystem::path references = std::filesystem::path(VELMAR_SOURCE_DIR) / "tests/board/data";
  for (int pattern = 1; pattern <= 6; ++pattern) {
    SCOPED_TRACE(pattern);
    MemoryCanvas paper(643, 417, kWhite);
    Paint(paper, pattern, RGB(255, 255, 240), RECT{3, 2, 643, 417});
    const std::string name = "pattern-" + std::to_string(pattern) + ".png";
    const std::filesystem::path out = testing_support::TestOutputDir("board") / name;
    ASSERT_TRUE(paper.Save(out));
    if (update) std::filesystem::copy_file(out, references / name, std::filesystem::copy_options::overwrite_existing);
    Gdiplus::Bitmap drawn(out.string().c_str());
    Gdiplus::Bitmap wanted((references / name).string().c_str());
    ASSERT_EQ(wanted.GetLastStatus(), Gdiplus::Ok) << name;
    ASSERT_EQ(wanted.GetWidth(), drawn.GetWidth());
    ASSERT_EQ(wanted.GetHeight(), drawn.GetHeight());
    // Our own rasteriser draws these: any differing pixel is a moved line.
    int differing = 0;
    for (UINT y = 0; y < drawn.GetHeight(); ++y) {
      for (UINT x = 0; x < drawn.GetWidth(); ++x) {
        Gdiplus::Color a, b;
        drawn.GetPixel(static_cast<int>(x), static_cast<int>(y), &a);
        wanted.GetPixel(static_cast<int>(x), static_cast<int>(y), &b);
        differing += a.GetValue() != b.GetValue() ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0) << "compare " << out << " with " << name;
  }
}

}  // namespace
