// Gdiplus::Graphics: modes, transform, clip, shapes and images.
#include "platform/ui/gdiplus/GdiplusGraphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/base/Thread.h"
#include "platform/ui/impl/GraphicsData.h"

using platform::ui::detail::DcObject;
using platform::ui::detail::FinePixels;
using platform::ui::detail::GraphicsData;
using platform::ui::detail::ToQBrush;
using platform::ui::detail::ToQPen;

namespace platform::ui::detail {

QImage* GraphicsData::Target() const {
  if (dc) return dc->Target();
  return image && !image->image.isNull() ? &image->image : nullptr;
}

FinePixels* GraphicsData::Fine() const {
  if (dc) return dc->Fine();
  if (!image) return nullptr;
  FinePixels& fine = image->Fine();
  if (!fine.Holds(fine.scale) || fine.image.size() != image->image.size() * fine.scale) return nullptr;
  return &fine;
}

std::vector<GraphicsData::Pass> GraphicsData::Passes() const {
  if (dc && dc->Target() && dc->Fine()) return {Pass::Logical, Pass::Fine};
  // A picture that keeps a finer copy is brought into agreement before the logical pass
  // changes its pixels, so that the fine pass draws onto what they were.
  if (!dc && image && !image->locked && image->Fine().scale > 1 &&
      AgreedFine(image->fine, image->image, image->fine.scale)) {
    return {Pass::Logical, Pass::Fine};
  }
  return {Pass::Logical};
}

QImage* GraphicsData::Target(Pass pass) const {
  if (pass == Pass::Logical) return dc ? dc->TargetAsIs() : Target();
  FinePixels* fine = Fine();
  return fine ? &fine->image : nullptr;
}

int GraphicsData::Scale(Pass pass) const {
  FinePixels* fine = pass == Pass::Fine ? Fine() : nullptr;
  return fine ? fine->scale : 1;
}

bool GraphicsData::Begin(QPainter& painter, bool forText, Pass pass) const {
  QImage* target = pass == Pass::Logical ? Target() : Target(pass);
  if (!target || (image && image->locked)) return false;
  if (!painter.begin(target)) return false;
  if (pass == Pass::Fine) {
    painter.scale(Scale(pass), Scale(pass));
    fineDrawn = true;
  }
  if (dc) {
    painter.setClipRegion(dc->Clip());
    painter.translate(dc->Offset());
  }
  if (modes.clip) painter.setClipPath(*modes.clip, Qt::IntersectClip);
  const bool smooth = modes.smoothing == Gdiplus::SmoothingModeAntiAlias ||
                      modes.smoothing == Gdiplus::SmoothingModeAntiAlias8x8 ||
                      modes.smoothing == Gdiplus::SmoothingModeHighQuality;
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        modes.interpolation != Gdiplus::InterpolationModeNearestNeighbor);
  painter.setRenderHint(QPainter::TextAntialiasing,
                        modes.textHint != Gdiplus::TextRenderingHintSingleBitPerPixel &&
                            modes.textHint != Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
  // GDI+ puts pixel centres on whole coordinates unless told to offset by half a pixel.
  const bool centred = modes.pixelOffset == Gdiplus::PixelOffsetModeHalf ||
                       modes.pixelOffset == Gdiplus::PixelOffsetModeHighQuality;
  if (smooth && !centred && !forText) painter.translate(0.5, 0.5);
  painter.setTransform(modes.transform, true);
  if (modes.compositing == Gdiplus::CompositingModeSourceCopy) painter.setCompositionMode(QPainter::CompositionMode_Source);
  return true;
}

void GraphicsData::Touched() const {
  if (dc) dc->Touch(dc->Clip().boundingRect(), fineDrawn ? DcObject::FineCopy::Drawn : DcObject::FineCopy::Follow);
  // A picture drawn in both passes agrees with its finer copy again; one drawn in the logical
  // pass only does not, and its copy is remade from it when next drawn into or shown.
  if (image && fineDrawn) Agree(image->fine, image->image);
  fineDrawn = false;
}

GraphicsData& GraphicsData::Of(const Gdiplus::Graphics& graphics) { return *graphics.m_data; }

}  // namespace platform::ui::detail

namespace Gdiplus {
namespace {

QRectF ToQ(const RectF& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }

QPolygonF ToPolygon(const PointF* points, INT count) {
  QPolygonF polygon;
  for (INT i = 0; i < count; ++i) polygon << QPointF(points[i].X, points[i].Y);
  return polygon;
}

std::vector<PointF> ToFloat(const Point* points, INT count) { return std::vector<PointF>(points, points + count); }

// A pen drawn inside its figure instead of on its outline.
QRectF Inset(const QRectF& r, const Pen& pen) {
  if (pen.GetAlignment() != PenAlignmentInset) return r;
  const qreal half = pen.GetWidth() / 2;
  return r.adjusted(half, half, -half, -half);
}

// The source rectangle of an image with the colour-key range made transparent.
QImage Keyed(const QImage& source, const QRect& part, const ImageAttributes& attributes) {
  QImage keyed = source.copy(part).convertToFormat(QImage::Format_ARGB32);
  const Color low = attributes.KeyLow();
  const Color high = attributes.KeyHigh();
  const int width = keyed.width();
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb p = row[x];
      if (qRed(p) >= low.GetR() && qRed(p) <= high.GetR() && qGreen(p) >= low.GetG() && qGreen(p) <= high.GetG() &&
          qBlue(p) >= low.GetB() && qBlue(p) <= high.GetB()) {
        row[x] = 0;
      }
    }
  }
  return keyed;
}

// Runs `rows(first, last)` over all rows, split among a few threads for a large picture: the
// rows do not depend on each other, and saving a photo adjusts millions of pixels.
template <typename Rows>
void ForRowBands(int height, qint64 pixels, const Rows& rows) {
  constexpr qint64 kPixelsPerThread = 256 * 1024;
  const int threads = static_cast<int>(std::clamp<qint64>(
      std::min<qint64>(pixels / kPixelsPerThread, std::max(1u, std::thread::hardware_concurrency())), 1, 4));
  if (threads <= 1 || height < threads) {
    rows(0, height);
    return;
  }
  std::vector<std::jthread> helpers;
  const int band = (height + threads - 1) / threads;
  for (int first = band; first < height; first += band) {
    helpers.push_back(platform::StartThread(
        "gdip-matrix", [&rows, first, last = std::min(height, first + band)](std::stop_token) { rows(first, last); }));
  }
  rows(0, std::min(height, band));
  // Joined here, before `rows` goes out of scope.
  helpers.clear();
}

// The inputs that feed one output channel of a colour matrix: those with a factor other than
// zero, whose share adds nothing and is left out.
struct MatrixOutput {
  int inputs[4];
  int count = 0;
};

std::array<MatrixOutput, 4> MatrixOutputs(const ColorMatrix& m) {
  std::array<MatrixOutput, 4> outputs;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      if (m.m[i][j] != 0.0f) outputs[j].inputs[outputs[j].count++] = i;
    }
  }
  return outputs;
}

// A matrix result, held to 0..1, as a level of 0..255.
int Level(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The source rectangle with every pixel through the colour matrix (straight alpha, 0..1 each).
QImage Matrixed(const QImage& source, const QRect& part, const ColorMatrix& m) {
  QImage out = source.copy(part).convertToFormat(QImage::Format_ARGB32);
  // Each channel's share of each output, for all 256 values: a photo has millions of pixels
  // but a channel only 256 values. The products and their order of summing are the same as
  // working them out per pixel, so the result does not change. A share of a zero factor adds
  // nothing and is left out.
  std::array<std::array<std::array<float, 256>, 4>, 4> share;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int value = 0; value < 256; ++value) share[i][j][value] = (value / 255.0f) * m.m[i][j];
    }
  }
  const std::array<MatrixOutput, 4> outputs = MatrixOutputs(m);
  bool single = true;
  for (const MatrixOutput& output : outputs) single = single && output.count <= 1;
  const int height = out.height();
  const int width = out.width();
  if (single) {
    // Brightness, contrast and opacity: each output follows one input, so its levels are a
    // table of 256, worked out exactly as for a pixel.
    std::array<std::array<uchar, 256>, 4> table;
    std::array<int, 4> from{};
    for (int j = 0; j < 4; ++j) {
      from[j] = outputs[j].count ? outputs[j].inputs[0] : 0;
      for (int value = 0; value < 256; ++value) {
        float v = 0;
        if (outputs[j].count) v += share[from[j]][j][value];
        v += m.m[4][j];
        table[j][value] = static_cast<uchar>(Level(v));
      }
    }
    ForRowBands(height, static_cast<qint64>(width) * height, [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
          const int in[4] = {qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x])};
          row[x] = qRgba(table[0][in[from[0]]], table[1][in[from[1]]], table[2][in[from[2]]], table[3][in[from[3]]]);
        }
      }
    });
    return out;
  }
  ForRowBands(height, static_cast<qint64>(width) * height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const int in[4] = {qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x])};
        int channel[4];
        for (int j = 0; j < 4; ++j) {
          float v = 0;
          for (int k = 0; k < outputs[j].count; ++k) v += share[outputs[j].inputs[k]][j][in[outputs[j].inputs[k]]];
          v += m.m[4][j];
          channel[j] = Level(v);
        }
        row[x] = qRgba(channel[0], channel[1], channel[2], channel[3]);
      }
    }
  });
  return out;
}

// Pixels of 16 bits a channel (straight or premultiplied) through the colour matrix, into 8
// bits a channel, premultiplied for a quick draw: kept wide until the matrix, whose contrast
// would otherwise enlarge the rounding of the scaler that made them.
QImage MatrixedWide(const QImage& wide, const QRect& part, const ColorMatrix& m) {
  QImage out(part.size(), QImage::Format_ARGB32_Premultiplied);
  // The matrix scaled so that a pixel's 16-bit channels sum straight to a level, with the half
  // for rounding: every pixel of a view goes through it on each move of a colour slider. A
  // zero factor adds an exact zero, so the full matrix sums as the factors that count would.
  float rows[5][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) rows[i][j] = m.m[i][j] * (255.0f / 65535.0f);
  }
  for (int j = 0; j < 4; ++j) rows[4][j] = m.m[4][j] * 255.0f + 0.5f;
  const bool premultiplied = wide.format() == QImage::Format_RGBA64_Premultiplied;
  const int width = part.width();
  ForRowBands(part.height(), static_cast<qint64>(width) * part.height(), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const auto* in = reinterpret_cast<const QRgba64*>(wide.constScanLine(part.y() + y)) + part.x();
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < width; ++x) {
        QRgba64 pixel = in[x];
        if (premultiplied && !pixel.isOpaque()) pixel = pixel.unpremultiplied();
        const float channels[4] = {static_cast<float>(pixel.red()), static_cast<float>(pixel.green()),
                                   static_cast<float>(pixel.blue()), static_cast<float>(pixel.alpha())};
        int level[4];
        for (int j = 0; j < 4; ++j) {
          const float v = channels[0] * rows[0][j] + channels[1] * rows[1][j] + channels[2] * rows[2][j] +
                          channels[3] * rows[3][j] + rows[4][j];
          level[j] = static_cast<int>(std::min(std::max(v, 0.0f), 255.5f));
        }
        const QRgb straight = qRgba(level[0], level[1], level[2], level[3]);
        row[x] = level[3] == 255 ? straight : qPremultiply(straight);
      }
    }
  });
  return out;
}

// The figure of a custom cap at one end of a stroke, in the painter's coordinates.
struct CapEnd {
  const CustomLineCap* cap;
  QTransform place;  // pen widths along the arriving direction to the painter's coordinates
};

// Where the path ends along its last (or, from the start, its first) piece, looking outwards.
std::optional<QTransform> CapPlace(const QPainterPath& path, bool atEnd, qreal width) {
  const qreal length = path.length();
  if (length <= 0) return std::nullopt;
  const qreal back = std::min<qreal>(0.5, length);
  const QPointF tip = path.pointAtPercent(atEnd ? 1 : 0);
  const QPointF before = path.pointAtPercent(path.percentAtLength(atEnd ? length - back : back));
  QTransform t;
  t.translate(tip.x(), tip.y());
  t.rotateRadians(std::atan2(tip.y() - before.y(), tip.x() - before.x()));
  t.scale(width, width);
  return t;
}

// Strokes the path, cut where each custom cap begins, then draws the caps.
void StrokeWithCaps(QPainter& p, const Pen& pen, const QPainterPath& path) {
  const QPen qpen = ToQPen(pen);
  std::vector<CapEnd> ends;
  for (const bool atEnd : {false, true}) {
    const CustomLineCap* cap = atEnd ? pen.GetCustomEndCap() : pen.GetCustomStartCap();
    if (!cap) continue;
    if (auto place = CapPlace(path, atEnd, pen.GetWidth())) ends.push_back({cap, *place});
  }
  p.setBrush(Qt::NoBrush);
  p.save();
  if (!ends.empty()) {
    QPainterPath cut;
    for (const CapEnd& end : ends) {
      // Everything past the base on the cap's side, wide enough for any stroke end.
      const qreal inset = end.cap->GetBaseInset();
      cut.addPolygon(end.place.map(QPolygonF(QRectF(-inset, -1e4, inset + 1e4, 2e4))));
    }
    QPainterPath keep;
    keep.addRect(path.boundingRect().adjusted(-1e5, -1e5, 1e5, 1e5));
    p.setClipPath(keep.subtracted(cut), Qt::IntersectClip);
  }
  p.setPen(qpen);
  p.drawPath(path);
  p.restore();
  for (const CapEnd& end : ends) {
    QPolygonF figure;
    for (const PointF& v : end.cap->Outline()) figure << end.place.map(QPointF(v.X, v.Y));
    QPainterPath shape;
    shape.addPolygon(figure);
    shape.closeSubpath();
    if (end.cap->IsFilled()) {
      p.fillPath(shape, qpen.brush());
    } else {
      QPen outline = qpen;
      outline.setWidthF(1);
      p.setPen(outline);
      p.drawPath(shape);
    }
  }
}

bool HasCustomCaps(const Pen& pen) { return pen.GetCustomStartCap() || pen.GetCustomEndCap(); }

QPainterPath LinePath(const QPolygonF& points) {
  QPainterPath path;
  path.addPolygon(points);
  return path;
}

// What of the target the painter can reach: the device rectangle under `dest`, inside the
// target and its clip.
QRect ReachedPixels(const QPainter& p, const QImage& target, const QRectF& dest) {
  QRectF reached = p.transform().mapRect(dest);
  if (p.hasClipping()) reached &= p.transform().mapRect(p.clipBoundingRect());
  return reached.toAlignedRect().intersected(target.rect());
}

// Draws the source rectangle through the colour key and matrix. Only what shows is adjusted:
// a photo has far more pixels than a screen, and running all of them through the matrix on a
// slider's move took seconds. Enlarged or at its own size, the source pixels under the reached
// target go through the matrix before scaling, as adjusting the whole source would; shrunk,
// the source is first scaled into target-sized pixels and those go through the matrix. Scaling
// averages neighbours, which the matrix treats alike unless it clips a channel, so the two
// orders differ by more than rounding only where a clipped pixel meets an unclipped one.
void DrawAdjusted(QPainter& p, const QImage& target, const QRectF& dest, const QImage& source, const QRectF& from,
                  const ImageAttributes& attributes) {
  const QRect whole = from.toAlignedRect().intersected(source.rect());
  const QRect reached = ReachedPixels(p, target, dest);
  bool invertible = false;
  const QTransform toDevice = p.transform();
  const QTransform toWorld = toDevice.inverted(&invertible);
  if (whole.isEmpty() || reached.isEmpty() || !invertible || dest.width() == 0 || dest.height() == 0) return;
  // The reached pixels in source coordinates, with room for the scaler's neighbours.
  const QRectF world = toWorld.mapRect(QRectF(reached));
  const qreal sx = from.width() / dest.width();
  const qreal sy = from.height() / dest.height();
  const QRectF needed(from.x() + (world.x() - dest.x()) * sx, from.y() + (world.y() - dest.y()) * sy,
                      world.width() * sx, world.height() * sy);
  const QRect part = needed.normalized().toAlignedRect().adjusted(-2, -2, 2, 2).intersected(whole);
  if (part.isEmpty()) return;
  const bool shrunk = static_cast<qint64>(part.width()) * part.height() >
                      static_cast<qint64>(reached.width()) * reached.height();
  const bool blending = p.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (source.depth() == 64 && !shrunk && !attributes.HasColorKey() && attributes.HasColorMatrix()) {
    // A picture kept wide for the matrix (a view's copy of a photo, say) stays wide into it.
    p.drawImage(dest, MatrixedWide(source, part, attributes.GetColorMatrix()), from.translated(-part.topLeft()));
    return;
  }
  if (!shrunk || attributes.HasColorKey() || !attributes.HasColorMatrix() || !blending) {
    QImage adjusted = attributes.HasColorKey() ? Keyed(source, part, attributes) : source.copy(part);
    if (attributes.HasColorMatrix()) adjusted = Matrixed(adjusted, adjusted.rect(), attributes.GetColorMatrix());
    // The painter premultiplies every pixel it reads anyway; given them premultiplied it
    // copies and enlarges them straight, where it would otherwise go through its general path.
    adjusted.convertTo(QImage::Format_ARGB32_Premultiplied);
    p.drawImage(dest, adjusted, from.translated(-part.topLeft()));
    return;
  }
  // Scaled exactly as a plain draw would place it, into transparent pixels of the reached size.
  QImage scaled(reached.size(), QImage::Format_RGBA64_Premultiplied);
  scaled.fill(Qt::transparent);
  {
    QPainter q(&scaled);
    q.setRenderHints(p.renderHints());
    q.setTransform(toDevice * QTransform::fromTranslate(-reached.x(), -reached.y()));
    q.drawImage(dest, source, from);
  }
  const QImage adjusted = MatrixedWide(scaled, scaled.rect(), attributes.GetColorMatrix());
  p.save();
  p.resetTransform();
  p.drawImage(reached.topLeft(), adjusted);
  p.restore();
}
}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, void*) {
  if (token) *token = 1;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Graphics::Graphics(HDC dc) : m_data(std::make_unique<GraphicsData>()) {
  m_data->dc = platform::ui::detail::LookupDc(dc);
  if (!m_data->dc) m_status = InvalidParameter;
}

Graphics::Graphics(Image* image) : m_data(std::make_unique<GraphicsData>()) {
  m_data->image = platform::ui::detail::ImageData::Of(image);
  if (!m_data->image || m_data->image->image.isNull()) m_status = InvalidParameter;
}

Graphics::~Graphics() = default;

#define GRAPHICS_MODE(Type, Set, Get, field)         \
  Status Graphics::Set(Type value) {                 \
    m_data->modes.field = value;                     \
    return m_status = Ok;                            \
  }                                                  \
  Type Graphics::Get() const { return m_data->modes.field; }

GRAPHICS_MODE(SmoothingMode, SetSmoothingMode, GetSmoothingMode, smoothing)
GRAPHICS_MODE(InterpolationMode, SetInterpolationMode, GetInterpolationMode, interpolation)
GRAPHICS_MODE(PixelOffsetMode, SetPixelOffsetMode, GetPixelOffsetMode, pixelOffset)
GRAPHICS_MODE(CompositingMode, SetCompositingMode, GetCompositingMode, compositing)
GRAPHICS_MODE(TextRenderingHint, SetTextRenderingHint, GetTextRenderingHint, textHint)
#undef GRAPHICS_MODE

Status Graphics::SetCompositingQuality(CompositingQuality) { return m_status = Ok; }

// ---- transform ----

Status Graphics::SetTransform(const Matrix* matrix) {
  if (!matrix) return m_status = InvalidParameter;
  m_data->modes.transform = platform::ui::detail::ToQTransform(*matrix);
  return m_status = Ok;
}

Status Graphics::GetTransform(Matrix* matrix) const {
  if (!matrix) return m_status = InvalidParameter;
  *matrix = platform::ui::detail::FromQTransform(m_data->modes.transform);
  return m_status = Ok;
}

Status Graphics::ResetTransform() {
  m_data->modes.transform.reset();
  return m_status = Ok;
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
  if (!matrix) return m_status = InvalidParameter;
  const QTransform t = platform::ui::detail::ToQTransform(*matrix);
  QTransform& current = m_data->modes.transform;
  current = order == MatrixOrderPrepend ? t * current : current * t;
  return m_status = Ok;
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  const Matrix m(1, 0, 0, 1, dx, dy);
  return MultiplyTransform(&m, order);
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  const Matrix m(sx, 0, 0, sy, 0, 0);
  return MultiplyTransform(&m, order);
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
  Matrix m;
  m.Rotate(angle);
  return MultiplyTransform(&m, order);
}

// ---- clip ----

namespace {

void CombineClip(std::optional<QPainterPath>& clip, const QPainterPath& area, CombineMode mode, const QRectF& all) {
  const QPainterPath current = clip ? *clip : [&] {
    QPainterPath everything;
    everything.addRect(all);
    return everything;
  }();
  switch (mode) {
    case CombineModeIntersect: clip = current.intersected(area); break;
    case CombineModeUnion: clip = current.united(area); break;
    case CombineModeXor: clip = current.united(area).subtracted(current.intersected(area)); break;
    case CombineModeExclude: clip = current.subtracted(area); break;
    case CombineModeComplement: clip = area.subtracted(current); break;
    default: clip = area; break;
  }
}

}  // namespace

Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
  QPainterPath area;
  area.addRect(ToQ(rect));
  QImage* target = m_data->Target();
  const QRectF all = target ? QRectF(target->rect()).adjusted(-1e5, -1e5, 1e5, 1e5) : QRectF();
  CombineClip(m_data->modes.clip, m_data->modes.transform.map(area), mode, all);
  return m_status = Ok;
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
  if (!path) return m_status = InvalidParameter;
  QImage* target = m_data->Target();
  const QRectF all = target ? QRectF(target->rect()).adjusted(-1e5, -1e5, 1e5, 1e5) : QRectF();
  CombineClip(m_data->modes.clip, m_data->modes.transform.map(platform::ui::detail::PathData::Of(*path).path), mode,
              all);
  return m_status = Ok;
}

Status Graphics::SetClip(HRGN region, CombineMode mode) {
  auto object = platform::ui::detail::LookupRegion(region);
  if (!object) return m_status = InvalidParameter;
  QPainterPath area;
  area.addRegion(object->region);
  QImage* target = m_data->Target();
  const QRectF all = target ? QRectF(target->rect()).adjusted(-1e5, -1e5, 1e5, 1e5) : QRectF();
  CombineClip(m_data->modes.clip, area, mode, all);
  return m_status = Ok;
}

Status Graphics::ResetClip() {
  m_data->modes.clip.reset();
  return m_status = Ok;
}

Status Graphics::GetClipBounds(RectF* bounds) const {
  if (!bounds) return m_status = InvalidParameter;
  QImage* target = m_data->Target();
  QRectF device = target ? QRectF(target->rect()) : QRectF();
  if (m_data->dc) device = QRectF(m_data->dc->Clip().boundingRect()).translated(-m_data->dc->Offset());
  if (m_data->modes.clip) device &= m_data->modes.clip->boundingRect();
  const QRectF world = m_data->modes.transform.inverted().mapRect(device);
  *bounds = RectF(static_cast<REAL>(world.x()), static_cast<REAL>(world.y()), static_cast<REAL>(world.width()),
                  static_cast<REAL>(world.height()));
  return m_status = Ok;
}

GraphicsState Graphics::Save() {
  m_data->saved.push_back(m_data->modes);
  return static_cast<GraphicsState>(m_data->saved.size());
}

Status Graphics::Restore(GraphicsState state) {
  if (state == 0 || state > m_data->saved.size()) return m_status = InvalidParameter;
  m_data->modes = m_data->saved[state - 1];
  m_data->saved.resize(state - 1);
  return m_status = Ok;
}

// ---- shapes ----

Status Graphics::Clear(const Color& color) {
  for (const GraphicsData::Pass pass : m_data->Passes()) {
    QPainter p;
    if (!m_data->Begin(p, false, pass)) {
      if (pass == GraphicsData::Pass::Logical) return m_status = WrongState;
      break;
    }
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(-100000, -100000), QSize(200000, 200000)), platform::ui::detail::ToQColor(color));
  }
  m_data->Touched();
  return m_status = Ok;
}

#define GRAPHICS_DRAW(guard, body)                                     \
  if (guard) return m_status = InvalidParameter;                       \
  for (const GraphicsData::Pass pass : m_data->Passes()) {             \
    QPainter p;                                                        \
    if (!m_data->Begin(p, false, pass)) {                              \
      if (pass == GraphicsData::Pass::Logical) return m_status = WrongState; \
      break;                                                           \
    }                                                                  \
    body;                                                              \
    p.end();                                                           \
  }                                                                    \
  m_data->Touched();                                                   \
  return m_status = Ok;

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  GRAPHICS_DRAW(!pen, if (HasCustomCaps(*pen)) StrokeWithCaps(p, *pen, LinePath({QPointF(x1, y1), QPointF(x2, y2)}));
                else {
                  p.setPen(ToQPen(*pen));
                  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
                })
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
  GRAPHICS_DRAW(!pen || !points || count < 2,
                if (HasCustomCaps(*pen)) StrokeWithCaps(p, *pen, LinePath(ToPolygon(points, count)));
                else {
                  p.setPen(ToQPen(*pen));
                  p.drawPolyline(ToPolygon(points, count));
                })
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count) {
  if (!points) return m_status = InvalidParameter;
  const auto f = ToFloat(points, count);
  return DrawLines(pen, f.data(), count);
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect) {
  GRAPHICS_DRAW(!pen, p.setPen(ToQPen(*pen)); p.setBrush(Qt::NoBrush); p.drawRect(Inset(ToQ(rect), *pen)))
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
  GRAPHICS_DRAW(!brush, p.fillRect(ToQ(rect), ToQBrush(*brush)))
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect) {
  GRAPHICS_DRAW(!pen, p.setPen(ToQPen(*pen)); p.setBrush(Qt::NoBrush); p.drawEllipse(Inset(ToQ(rect), *pen)))
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect) {
  GRAPHICS_DRAW(!brush, p.setPen(Qt::NoPen); p.setBrush(ToQBrush(*brush)); p.drawEllipse(ToQ(rect)))
}

Status Graphics::DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle) {
  GraphicsPath path;
  path.AddArc(rect, startAngle, sweepAngle);
  return DrawPath(pen, &path);
}

Status Graphics::DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle) {
  GraphicsPath path;
  path.AddPie(rect, startAngle, sweepAngle);
  return DrawPath(pen, &path);
}

Status Graphics::FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle) {
  GraphicsPath path;
  path.AddPie(rect, startAngle, sweepAngle);
  return FillPath(brush, &path);
}

Status Graphics::DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
  GraphicsPath path;
  path.AddBezier(p1, p2, p3, p4);
  return DrawPath(pen, &path);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
  GRAPHICS_DRAW(!pen || !points || count < 2, p.setPen(ToQPen(*pen)); p.setBrush(Qt::NoBrush);
                p.drawPolygon(ToPolygon(points, count)))
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count) {
  if (!points) return m_status = InvalidParameter;
  const auto f = ToFloat(points, count);
  return DrawPolygon(pen, f.data(), count);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode) {
  GRAPHICS_DRAW(!brush || !points || count < 3, p.setPen(Qt::NoPen); p.setBrush(ToQBrush(*brush));
                p.drawPolygon(ToPolygon(points, count), mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill))
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode) {
  if (!points) return m_status = InvalidParameter;
  const auto f = ToFloat(points, count);
  return FillPolygon(brush, f.data(), count, mode);
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension) {
  if (!pen || !points || count < 2) return m_status = InvalidParameter;
  GraphicsPath path;
  path.AddCurve(points, count, tension);
  return DrawPath(pen, &path);
}

Status Graphics::DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension) {
  if (!points) return m_status = InvalidParameter;
  const auto f = ToFloat(points, count);
  return DrawCurve(pen, f.data(), count, tension);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  GRAPHICS_DRAW(!pen || !path, const QPainterPath& figure = platform::ui::detail::PathData::Of(*path).path;
                if (HasCustomCaps(*pen)) StrokeWithCaps(p, *pen, figure);
                else {
                  p.setPen(ToQPen(*pen));
                  p.setBrush(Qt::NoBrush);
                  p.drawPath(figure);
                })
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  GRAPHICS_DRAW(!brush || !path, p.fillPath(platform::ui::detail::PathData::Of(*path).path, ToQBrush(*brush)))
}

// ---- images ----

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  if (!image) return m_status = InvalidParameter;
  return DrawImage(image, RectF(x, y, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight())),
                   0, 0, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, const RectF& dest) {
  if (!image) return m_status = InvalidParameter;
  return DrawImage(image, dest, 0, 0, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight()),
                   UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit) {
  return DrawImage(image, Rect(x, y, srcWidth, srcHeight), srcX, srcY, srcWidth, srcHeight, unit);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit,
                           const ImageAttributes* attributes) {
  return DrawImage(image, RectF(dest), static_cast<REAL>(srcX), static_cast<REAL>(srcY), static_cast<REAL>(srcWidth),
                   static_cast<REAL>(srcHeight), unit, attributes);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, Unit,
                           const ImageAttributes* attributes) {
  if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return m_status = InvalidParameter;
  const QImage& source = platform::ui::detail::DrawableImage(*image);
  const QRectF from(srcX, srcY, srcWidth, srcHeight);
  for (const GraphicsData::Pass pass : m_data->Passes()) {
    QPainter p;
    if (!m_data->Begin(p, true, pass)) {
      if (pass == GraphicsData::Pass::Logical) return m_status = WrongState;
      break;
    }
    const QImage* drawn = &source;
    QImage premultiplied;
    QRectF part = from;
    if (pass == GraphicsData::Pass::Fine) {
      const int k = m_data->Scale(pass);
      if (const QImage* art = platform::ui::detail::FineArt(*image, k)) {
        // Art drawn for this scale: each logical source pixel is k × k of its pixels.
        drawn = art;
        part = QRectF(from.x() * k, from.y() * k, from.width() * k, from.height() * k);
      } else if (from.size() == ToQ(dest).size()) {
        // A picture at its own size shows its pixels enlarged, as on the logical pixels.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (source.format() == QImage::Format_ARGB32 && !attributes) {
          // Enlarged from premultiplied pixels the painter copies them straight; from others it
          // goes its general way, in pieces on other threads, for the 4 times as many pixels.
          const QRect needed = from.toAlignedRect().intersected(source.rect());
          premultiplied = source.copy(needed).convertToFormat(QImage::Format_ARGB32_Premultiplied);
          drawn = &premultiplied;
          part = from.translated(-needed.topLeft());
        }
      }
    }
    if (attributes && (attributes->HasColorKey() || attributes->HasColorMatrix())) {
      DrawAdjusted(p, *m_data->Target(pass), ToQ(dest), *drawn, part, *attributes);
    } else {
      p.drawImage(ToQ(dest), *drawn, part);
    }
  }
  m_data->Touched();
  return m_status = Ok;
}

}  // namespace Gdiplus

namespace platform::ui {

int FinerScaleOf(const Gdiplus::Graphics& graphics) {
  const detail::GraphicsData& data = detail::GraphicsData::Of(graphics);
  if (data.dc) return data.dc->FineScale();
  return data.image && data.image->Fine().scale > 1 ? data.image->fine.scale : 0;
}

}  // namespace platform::ui
