// Drawing an object: the dispatch by kind, the lines and strokes, and the selection tracker.
#include <algorithm>
#include <cmath>
#include <utility>

#include "board/DrawObj.h"
#include "board/DrawObjGeometry.h"
#include "platform/ui/gdi/DC.h"

using Gdiplus::Color;
using Gdiplus::PointF;
using Gdiplus::REAL;

namespace {

REAL F(LONG v) { return static_cast<REAL>(v); }

}  // namespace

// COLORREF holds red in its lowest byte, so the default 0x3131FF gives red 255, green 49, blue 49.
// The width is cut, not rounded: 5.9 draws as 5.
std::unique_ptr<Gdiplus::Pen> CDrawObj::CommonPen() const {
  const BYTE alpha = static_cast<BYTE>(std::clamp(m_alpha, 0, 255));
  return std::make_unique<Gdiplus::Pen>(Color(alpha, GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)),
                                        static_cast<REAL>(static_cast<int>(m_width)));
}

// A turned graphics has its origin at the object's centre, so canvas pixels must lose the centre:
// with the centre at (300, 200) the shift is (-300, -200), and a corner at (250, 150) lands at
// (-50, -50).
POINT CDrawObj::DrawShift() const {
  if (!IsGraphicsTurned()) return POINT{};
  const POINT c = GetCenter();
  return POINT{-c.x, -c.y};
}

RECT CDrawObj::DrawBounds() const {
  RECT r = StoredDrawBounds();
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// Lines and arrows need the stored order: sorting the sides would turn a line rising to the right
// into a falling one and lose the end that carries the arrow head.
RECT CDrawObj::StoredDrawBounds() const {
  RECT r = GetRect(FALSE);
  const POINT s = DrawShift();
  return RECT{r.left + s.x, r.top + s.y, r.right + s.x, r.bottom + s.y};
}

void CDrawObj::Draw(Gdiplus::Graphics* g) {
  if (!g) return;
  const bool plain = m_kind == DRAWKIND_ERASER || m_kind == DRAWKIND_HTEXT || m_kind == DRAWKIND_VTEXT ||
                     m_kind == DRAWKIND_PICTURE;
  // Set before the dispatch because DrawStrokePicture reads the mode back from the graphics and
  // makes its picture anew when it differs.
  if (m_smooth == 1 && !plain) g->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  switch (m_kind) {
    case DRAWKIND_LINE: DrawLine(g); break;
    case DRAWKIND_PEN: DrawPenStroke(g); break;
    case DRAWKIND_HANDBOARD: DrawHandBoardStroke(g); break;
    case DRAWKIND_ARROW: DrawArrow(g); break;
    case DRAWKIND_WAVE: DrawWave(g); break;
    case DRAWKIND_DASH: DrawDashLine(g); break;
    case DRAWKIND_ARC: DrawArc(g); break;
    case DRAWKIND_RECT: DrawRectangle(g); break;
    case DRAWKIND_ELLIPSE: DrawEllipse(g); break;
    case DRAWKIND_TABLE: DrawTable(g); break;
    case DRAWKIND_CUBE: DrawCube(g); break;
    case DRAWKIND_CUBOID: DrawCuboid(g); break;
    case DRAWKIND_SPHERE: DrawSphere(g); break;
    case DRAWKIND_CYLINDER: DrawCylinder(g); break;
    case DRAWKIND_CONE: DrawCone(g); break;
    case DRAWKIND_TRIANGLE:
    case DRAWKIND_POLYGON: DrawRegularPolygon(g); break;
    case DRAWKIND_PARALLELOGRAM: DrawParallelogram(g); break;
    case DRAWKIND_STAR: DrawStar(g); break;
    case DRAWKIND_HTEXT:
    case DRAWKIND_VTEXT: DrawTextObject(g); break;
    case DRAWKIND_ERASER: DrawEraser(g); break;
    case DRAWKIND_PICTURE: DrawPicture(g); break;
    default: break;
  }
}

// ---- lines ----

void CDrawObj::DrawLine(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  pen->SetLineJoin(Gdiplus::LineJoinRound);
  const RECT r = StoredDrawBounds();
  g->DrawLine(pen.get(), F(r.left), F(r.top), F(r.right), F(r.bottom));
}

void CDrawObj::DrawDashLine(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  pen->SetDashStyle(Gdiplus::DashStyleDash);
  pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  const RECT r = StoredDrawBounds();
  g->DrawLine(pen.get(), F(r.left), F(r.top), F(r.right), F(r.bottom));
}

void CDrawObj::DrawArrow(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  pen->SetStartCap(Gdiplus::LineCapRound);
  pen->SetLineJoin(Gdiplus::LineJoinRound);
  // The cap's size counts in pen widths, so the head grows with the line: at a width of 5 it is 20
  // pixels long and 20 wide.
  const Gdiplus::AdjustableArrowCap head(4, 4, TRUE);
  pen->SetCustomEndCap(&head);
  // Drawn towards (left, top): the end that moved last while drawing carries the head.
  const RECT r = StoredDrawBounds();
  g->DrawLine(pen.get(), F(r.right), F(r.bottom), F(r.left), F(r.top));
}

namespace {

// LineDDA hands its callback a single LPARAM for the caller's data, so all that a step needs
// travels here, with the curve point left by the step before.
struct WaveContext {
  Gdiplus::Graphics* graphics;
  const Gdiplus::Pen* pen;
  int width;
  int top;
  double frequency;
  POINT previous;
};

// Draws from the previous curve point to one width ahead of x, then goes back to x, so segments
// overlap: with a width of 5 and x at 100, the segment ends at 105 but the next starts at 100. The
// sine takes x itself, so the phase depends on where the wave lies on the canvas.
void WaveStep(int x, int, LPARAM data) {
  auto* wave = reinterpret_cast<WaveContext*>(data);
  const int y = wave->top + static_cast<int>(std::sin(x * wave->frequency) * wave->width);
  wave->graphics->DrawLine(wave->pen, wave->previous.x, wave->previous.y, x + wave->width, y);
  wave->previous = POINT{x, y};
}

}  // namespace

void CDrawObj::DrawWave(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  const RECT r = DrawBounds();
  const int width = static_cast<int>(m_width);
  WaveContext wave{g, pen.get(), width, static_cast<int>(r.top), drawobj::WaveFrequency(width), POINT{r.left, r.top}};
  // Follows the top edge alone. LineDDA makes its calls before it returns, so the pointer to the
  // local context stays valid; it leaves out the last point, so bounds of no width draw nothing.
  LineDDA(r.left, r.top, r.right, r.top, WaveStep, reinterpret_cast<LPARAM>(&wave));
}

void CDrawObj::DrawArc(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  const RECT r = DrawBounds();
  // GDI+ measures clockwise from three o'clock, so a sweep of 90 draws the lower right quarter.
  g->DrawArc(pen.get(), Gdiplus::RectF(F(r.left), F(r.top), F(r.right - r.left), F(r.bottom - r.top)), 0,
             static_cast<REAL>(m_sweep));
}

// ---- strokes ----

void CDrawObj::DrawPenStroke(Gdiplus::Graphics* g) {
  std::vector<PointF> points;
  // The shift goes into the points that the outline is made from and compared by, so a move of an
  // upright stroke calls for a new outline.
  const POINT s = DrawShift();
  for (const PointF& p : GetPoints()) points.emplace_back(p.X + F(s.x), p.Y + F(s.y));
  if (points.empty()) return;
  auto pen = CommonPen();
  pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  pen->SetLineJoin(Gdiplus::LineJoinRound);
  const REAL width = pen->GetWidth();
  if (points.size() == 1) {
    // A click without a move: a curve needs two points, so the dot is the round pen tip
    // itself, as wide as the stroke would be.
    Color colour;
    pen->GetColor(&colour);
    const Gdiplus::SolidBrush ink(colour);
    const REAL d = std::max<REAL>(width, 1);
    g->FillEllipse(&ink, points[0].X - d / 2, points[0].Y - d / 2, d, d);
    return;
  }
  // A pen of one pixel or less is drawn by a different stroker than its outline would be.
  if (width <= 1) {
    Gdiplus::GraphicsPath path;
    path.AddCurve(points.data(), static_cast<Gdiplus::INT>(points.size()));
    g->DrawPath(pen.get(), &path);
    return;
  }
  if (!m_strokeOutline || width != m_strokeOutlineWidth || points != m_strokeOutlinePoints) {
    auto outline = std::make_unique<Gdiplus::GraphicsPath>();
    outline->AddCurve(points.data(), static_cast<Gdiplus::INT>(points.size()));
    // Widen turns the curve into the area its pen covers. On failure the old outline goes too,
    // since it belongs to other points or another width, and nothing is drawn.
    if (outline->Widen(pen.get()) != Gdiplus::Ok) {
      m_strokeOutline.reset();
      return;
    }
    m_strokeOutline = std::move(outline);
    m_strokeOutlinePoints = std::move(points);
    m_strokeOutlineWidth = width;
    m_strokeOutlineDrawn = false;
    // DrawStrokePicture compares colour, modes and scale but not the points, so without this it
    // would go on blending in the former shape.
    m_strokePicture.reset();
  }
  Color colour;
  pen->GetColor(&colour);
  // The first drawing of an outline only fills it; later ones try the picture, and the fill below
  // takes over when that is refused.
  const bool drawnBefore = std::exchange(m_strokeOutlineDrawn, true);
  if (drawnBefore && DrawStrokePicture(g, colour)) return;
  const Gdiplus::SolidBrush ink(colour);
  g->FillPath(&ink, m_strokeOutline.get());
}

namespace {

// A picture of 1 M pixels at most (a stroke across most of the screen is filled each time),
// and 64 MiB for all of them.
constexpr std::size_t kStrokePictureMaxBytes = std::size_t{4} << 20;
constexpr std::size_t kStrokePicturesBudget = std::size_t{64} << 20;
std::size_t g_strokePictureBytes = 0;  // UI thread only, as all drawing

// A picture's pixels with its finer copy's.
std::size_t BytesOf(double width, double height, int fineScale) {
  // A scale of 0 or 1 means no second copy. A picture of 100 by 50 takes 20,000 bytes; at scale 2
  // its copy adds four times that, 100,000 in all.
  const double k = fineScale > 1 ? fineScale : 0;
  return static_cast<std::size_t>(width * height * 4 * (1 + k * k));
}

}  // namespace

CDrawObj::StrokePicture::StrokePicture(int width, int height, int fineScale)
    : bitmap(width, height, Gdiplus::PixelFormat32bppPARGB), fineScale(fineScale),
      bytes(BytesOf(width, height, fineScale)) {
  // Filled at the canvas's device pixels too, it stays as sharp as the stroke filled there.
  platform::ui::KeepFinerCopy(bitmap, fineScale);
  g_strokePictureBytes += bytes;
}

CDrawObj::StrokePicture::~StrokePicture() { g_strokePictureBytes -= bytes; }

// Needs m_strokeOutline to be set, which DrawPenStroke sees to before it calls.
bool CDrawObj::DrawStrokePicture(Gdiplus::Graphics* g, const Color& colour) {
  // The picture is only ever placed at whole pixels, unscaled, blended over what is there.
  if (g->GetCompositingMode() != Gdiplus::CompositingModeSourceOver) return false;
  Gdiplus::Matrix transform;
  REAL e[6] = {};
  if (g->GetTransform(&transform) != Gdiplus::Ok || transform.GetElements(e) != Gdiplus::Ok) return false;
  // The first four elements hold scale and turn, the last two the shift. A shift of (10, -3)
  // passes; a shift of 0.5, a scale of 1.5 or a turn of 30 degrees does not, as the picture would
  // have to be resampled.
  if (e[0] != 1 || e[1] != 0 || e[2] != 0 || e[3] != 1 || e[4] != std::floor(e[4]) || e[5] != std::floor(e[5])) {
    return false;
  }
  const Gdiplus::SmoothingMode smoothing = g->GetSmoothingMode();
  const Gdiplus::PixelOffsetMode offset = g->GetPixelOffsetMode();
  const int fineScale = platform::ui::FinerScaleOf(*g);
  StrokePicture* kept = m_strokePicture.get();
  if (!kept || kept->colour != colour.GetValue() || kept->smoothing != smoothing || kept->offset != offset ||
      kept->fineScale != fineScale) {
    // Released before the budget check, so its bytes are free again for its successor.
    m_strokePicture.reset();
    Gdiplus::RectF box;
    if (m_strokeOutline->GetBounds(&box) != Gdiplus::Ok) return false;
    // Two pixels round the outline for its smoothed edge.
    const double left = std::floor(box.X) - 2;
    const double top = std::floor(box.Y) - 2;
    // With box.X at 10.4 and a box width of 20.3, left is 8 and the right edge 31 + 2 = 33, giving
    // 25 pixels.
    const double width = std::ceil(box.X + box.Width) + 2 - left;
    const double height = std::ceil(box.Y + box.Height) + 2 - top;
    // The negated test refuses a NaN size too. The picture's own size is checked before BytesOf
    // and the casts to int, which a huge value would overflow; the finer copy counts only towards
    // the shared budget.
    if (!(width > 0 && height > 0) || width * height * 4 > static_cast<double>(kStrokePictureMaxBytes) ||
        g_strokePictureBytes + BytesOf(width, height, fineScale) > kStrokePicturesBudget) {
      return false;
    }
    auto picture = std::make_unique<StrokePicture>(static_cast<int>(width), static_cast<int>(height), fineScale);
    picture->colour = colour.GetValue();
    picture->smoothing = smoothing;
    picture->offset = offset;
    picture->left = static_cast<int>(left);
    picture->top = static_cast<int>(top);
    Gdiplus::Graphics paper(&picture->bitmap);
    if (paper.GetLastStatus() != Gdiplus::Ok) return false;
    // Transparent paper lets the canvas show through around the stroke.
    paper.Clear(Color(0, 0, 0, 0));
    paper.SetSmoothingMode(smoothing);
    paper.SetPixelOffsetMode(offset);
    paper.TranslateTransform(static_cast<REAL>(-left), static_cast<REAL>(-top));
    const Gdiplus::SolidBrush ink(colour);
    if (paper.FillPath(&ink, m_strokeOutline.get()) != Gdiplus::Ok) return false;
    // Kept only once filled, so a failed attempt leaves no blank picture behind. Only the pointer
    // moves, so the bitmap stays in place and paper remains valid until its scope ends.
    m_strokePicture = std::move(picture);
    kept = m_strokePicture.get();
  }
  return g->DrawImage(&kept->bitmap, kept->left, kept->top) == Gdiplus::Ok;
}

// Joins neighbouring samples with separate lines of one width; the samples' pressure is not used.
// Coordinates are cut to whole pixels before the shift, and fewer than two samples draw nothing.
void CDrawObj::DrawHandBoardStroke(Gdiplus::Graphics* g) {
  auto pen = CommonPen();
  pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  const POINT s = DrawShift();
  const std::vector<HandPoint> points = GetHandBoardPoints();
  for (std::size_t i = 1; i < points.size(); ++i) {
    g->DrawLine(pen.get(), static_cast<int>(points[i - 1].x) + s.x, static_cast<int>(points[i - 1].y) + s.y,
                static_cast<int>(points[i].x) + s.x, static_cast<int>(points[i].y) + s.y);
  }
}

void CDrawObj::DrawEraser(Gdiplus::Graphics* g) {
  const std::vector<PointF> points = GetPoints();
  if (points.empty()) return;
  const Color paper(255, GetRValue(m_eraserColor), GetGValue(m_eraserColor), GetBValue(m_eraserColor));
  // Six times the whole-pixel width: 5.9 is cut to 5 and gives 30, so a click at (100, 100) covers
  // 85 to 115 both ways.
  const auto width = static_cast<REAL>(6 * static_cast<int>(m_width));
  if (points.size() == 1) {
    // One click of the eraser rubs out the round spot under it.
    const Gdiplus::SolidBrush rub(paper);
    g->FillEllipse(&rub, points[0].X - width / 2, points[0].Y - width / 2, width, width);
    return;
  }
  Gdiplus::Pen pen(paper, width);
  pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapFlat);
  g->DrawLines(&pen, points.data(), static_cast<Gdiplus::INT>(points.size()));
}

// ---- tracker ----

void CDrawObj::DrawTracker(Gdiplus::Graphics* g, int state) {
  if (!g || (state != 1 && state != 2)) return;
  const RECT r = DrawBounds();
  const POINT s = DrawShift();
  // One pen serves frame and handles, so it must go back to solid after the frame, or the handle
  // outlines and the rotate handle's stick would be dotted as well.
  m_trackerPen->SetDashStyle(Gdiplus::DashStyleDot);
  g->DrawRectangle(m_trackerPen.get(), F(r.left), F(r.top), F(r.right - r.left), F(r.bottom - r.top));
  m_trackerPen->SetDashStyle(Gdiplus::DashStyleSolid);
  for (int handle = 1; handle <= 8; ++handle) {
    RECT h = GetHandleRect(handle, FALSE);
    h = RECT{h.left + s.x, h.top + s.y, h.right + s.x, h.bottom + s.y};
    // Counted clockwise from the top-left corner, odd handles are the corners, drawn as circles;
    // even ones lie on the sides and are drawn as boxes one pixel smaller all round.
    if (handle % 2 == 1) {
      const Gdiplus::RectF box(F(h.left), F(h.top), F(h.right - h.left), F(h.bottom - h.top));
      g->FillEllipse(m_handleBrush.get(), box);
      g->DrawEllipse(m_trackerPen.get(), box);
    } else {
      const Gdiplus::RectF box(F(h.left + 1), F(h.top + 1), F(h.right - h.left - 2), F(h.bottom - h.top - 2));
      g->FillRectangle(m_handleBrush.get(), box);
      g->DrawRectangle(m_trackerPen.get(), box);
    }
  }
  RECT h = GetHandleRect(9, FALSE);
  h = RECT{h.left + s.x, h.top + s.y, h.right + s.x, h.bottom + s.y};
  const Gdiplus::RectF box(F(h.left), F(h.top), F(h.right - h.left), F(h.bottom - h.top));
  g->FillEllipse(m_rotateBrush.get(), box);
  g->DrawEllipse(m_trackerPen.get(), box);
  const REAL x = F(h.left + (h.right - h.left) / 2);
  // The stick runs 30 pixels down from the rotate handle, towards the frame.
  g->DrawLine(m_trackerPen.get(), x, F(h.bottom), x, F(h.bottom + 30));
}
