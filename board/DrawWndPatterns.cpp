// The ruled papers a whiteboard pane can show behind its annotations. Every pattern is laid
// out in integer steps from the pane's rectangle so the same pane size always gives the same
// pixels; the leftover width and height become equal margins.
#include <algorithm>

#include "board/DrawWnd.h"
#include "platform/ui/gdi/Pen.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

void Line(CDC* dc, int x0, int y0, int x1, int y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

// Selects a pen for the lifetime of one pattern and gives the DC its previous pen back.
class PenScope {
 public:
  PenScope(CDC* dc, CPen* pen) : m_dc(dc), m_old(dc->SelectObject(pen)) {}
  ~PenScope() { m_dc->SelectObject(m_old); }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  CDC* m_dc;
  CPen* m_old;
};

struct Box {
  int l, t, r, b;
  int W() const { return r - l; }
  int H() const { return b - t; }
};

void DrawNotebookLines(CDC* dc, const Box& box, COLORREF ink) {
  CPen pen(PS_SOLID, 1, ink);
  PenScope scope(dc, &pen);
  for (int y = box.t + 80; y < box.b - 8; y += 80) Line(dc, box.l + 8, y, box.r - 8, y);
}

void DrawPhoneticGrid(CDC* dc, const Box& box, COLORREF ink) {
  const int d = box.W() % 80;
  const int x0 = box.l - 1 + d / 2;
  const int x1 = box.r - d / 2;
  const int m = ((box.H() - 90) % 110) / 2;
  const int y0 = box.t + m;
  const int y1 = box.b - m;
  CPen frame(PS_SOLID, 2, ink);
  CPen thin(PS_SOLID, 1, ink);
  PenScope scope(dc, &frame);
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y0);
  dc->LineTo(x1, y1);
  dc->LineTo(x0, y1);
  dc->LineTo(x0, y0);
  dc->SelectObject(&thin);
  for (int y = y0; y < y1; y += 110) {
    for (int k = 0; k < 4; ++k) Line(dc, x0, y + k * 30, x1, y + k * 30);
    for (int x = x0; x <= x1; x += 80) Line(dc, x, y, x, y + 90);
  }
}

void DrawMattsGrid(CDC* dc, const Box& box, COLORREF ink) {
  const int c = (box.W() % 100) / 2;
  const int x0 = box.l + c;
  const int x1 = box.r - c;
  const int y0 = box.t + (box.H() % 108) / 2;
  const int yLast = box.b - ((box.H() % 108) / 2 + 8);
  CPen solid(PS_SOLID, 2, ink);
  CPen dotted(PS_DOT, 1, ink);
  PenScope scope(dc, &solid);
  for (int y = y0; y < yLast; y += 108) {
    Line(dc, x0 - 1, y, x1, y);
    Line(dc, x0 - 1, y + 100, x1, y + 100);
    for (int x = x0; x <= x1; x += 100) Line(dc, x, y - 1, x, y + 100);
  }
  dc->SelectObject(&dotted);
  for (int y = y0; y < yLast; y += 108) {
    Line(dc, x0 - 1, y + 50, x1 - 1, y + 50);
    if (x0 >= x1) continue;
    const int n = (x1 - x0 - 1) / 100 + 1;
    for (int i = 0; i < n; ++i) Line(dc, x0 + 49 + 100 * i, y, x0 + 49 + 100 * i, y + 100);
  }
}

// One 45-degree diagonal of the Intersected grid. The walks that make them overshoot the grid
// by up to one square where its size is not a whole number of squares; an end outside slides
// back along the line onto the grid's edge, so no diagonal pokes into the margins.
void Diagonal(CDC* dc, POINT a, POINT b, const RECT& grid) {
  auto clamp = [&grid](POINT& end, const POINT& other) {
    const int dx = other.x > end.x ? 1 : -1;
    const int dy = other.y > end.y ? 1 : -1;
    if (end.y > grid.bottom) {
      const int d = end.y - grid.bottom;
      end.y -= d;
      end.x += dx * d;
    }
    if (end.x > grid.right || end.x < grid.left) {
      const int d = end.x > grid.right ? end.x - grid.right : grid.left - end.x;
      end.x += dx * d;
      end.y += dy * d;
    }
  };
  const POINT a0 = a;
  const POINT b0 = b;
  clamp(a, b0);
  clamp(b, a0);
  // Both ends slid past each other: the line lay wholly outside the grid.
  if ((b.x - a.x) * (b0.x - a0.x) <= 0 && (b0.x != a0.x)) return;
  Line(dc, a.x, a.y, b.x, b.y);
}

void DrawIntersectedGrid(CDC* dc, const Box& box, COLORREF ink) {
  constexpr int kCell = 130;
  const int c = (box.W() % kCell) / 2;
  const int x0 = box.l + c;
  const int x1 = box.r - c;
  const int m = (box.H() % kCell) / 2;
  const int y0 = box.t + m;
  const int y1 = box.b - m;
  CPen solid(PS_SOLID, 2, ink);
  CPen dotted(PS_DOT, 1, ink);
  PenScope scope(dc, &solid);
  int y = y0;
  for (; y < y1; y += kCell) {
    Line(dc, x0, y, x1, y);
    for (int x = x0; x <= x1; x += kCell) Line(dc, x, y - 1, x, std::min(y + kCell, y1));
  }
  Line(dc, x0, y, x1, y);

  dc->SelectObject(&dotted);
  for (y = y0; y < y1; y += kCell) {
    Line(dc, x0, y + kCell / 2, x1, y + kCell / 2);
    if (x0 >= x1) continue;
    const int n = (x1 - x0 - 1) / kCell + 1;
    for (int i = 0; i < n; ++i) {
      const int x = x0 + kCell / 2 + kCell * i;
      Line(dc, x, y, x, std::min(y + kCell, y1));
    }
  }

  // The two walkers meet at the far corner after as many steps as the grid has columns and
  // rows; a grid without both never lets them meet, so the walk is bounded by that count.
  if (x1 <= x0 || y1 <= y0) return;
  const RECT grid{x0, y0, x1, y1};
  const int steps = (x1 - x0 + kCell - 1) / kCell + (y1 - y0 + kCell - 1) / kCell;
  POINT p{x0, y0};
  POINT q{x0, y0};
  for (int i = 0; i < steps; ++i) {
    (p.y < y1 ? p.y : p.x) += kCell;
    (q.x < x1 ? q.x : q.y) += kCell;
    if (p.x == q.x && p.y == q.y) break;
    Diagonal(dc, p, q, grid);
  }
  p = q = POINT{x1, y0};
  for (int i = 0; i < steps; ++i) {
    if (p.x > x0) {
      p.x -= kCell;
    } else {
      p.y += kCell;
    }
    if (q.y < y1) {
      q.y += kCell;
    } else {
      q.x -= kCell;
    }
    if (p.x == q.x && p.y == q.y) break;
    Diagonal(dc, p, q, grid);
  }
}

void DrawCompositionGrid(CDC* dc, const Box& box, COLORREF ink) {
  const int c = (box.W() % 100) / 2;
  const int x0 = box.l + c;
  const int x1 = box.r - c;
  const int m = (box.H() % 100) / 2;
  CPen pen(PS_SOLID, 1, ink);
  PenScope scope(dc, &pen);
  for (int y = box.t + m; y < box.b - 108; y += 100 + m) {
    if (y > box.t + m) {
      Line(dc, x0, y - m, x0, y);
      Line(dc, x1, y - m, x1, y);
    }
    Line(dc, x0, y, x1, y);
    Line(dc, x0, y + 100, x1, y + 100);
    for (int x = x0; x <= x1; x += 100) Line(dc, x, y, x, y + 100);
  }
}

void DrawStave(CDC* dc, const Box& box, COLORREF ink) {
  CPen thin(PS_SOLID, 1, ink);
  CPen thick(PS_SOLID, 2, ink);
  PenScope scope(dc, &thin);
  for (int y = box.t + 8; y < box.b - 68; y += 85) {
    for (int k = 0; k < 5; ++k) {
      // The middle line carries the clef, so it stands out.
      dc->SelectObject(k == 2 ? &thick : &thin);
      Line(dc, box.l + 8, y + k * 15, box.r - 8, y + k * 15);
    }
  }
}

}  // namespace

void CDrawWnd::DrawPattern(CDC* dc, const RECT& rect) {
  const Box box{rect.left, rect.top, rect.right, rect.bottom};
  // Lines the colour of the paper would vanish.
  const COLORREF ink = m_backColor == kRed ? kGrey : kRed;
  switch (m_pattern) {
    case 1:
      DrawNotebookLines(dc, box, ink);
      break;
    case 2:
      DrawPhoneticGrid(dc, box, ink);
      break;
    case 3:
      DrawMattsGrid(dc, box, ink);
      break;
    case 4:
      DrawIntersectedGrid(dc, box, ink);
      break;
    case 5:
      DrawCompositionGrid(dc, box, ink);
      break;
    case 6:
      DrawStave(dc, box, ink);
      break;
    default:
      break;
  }
}
