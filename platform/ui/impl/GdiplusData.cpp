#include "platform/ui/impl/GdiplusData.h"

#include <QLinearGradient>

namespace platform::ui::detail {
namespace {

Qt::PenCapStyle CapFor(Gdiplus::LineCap cap) {
  switch (cap) {
    case Gdiplus::LineCapSquare:
    case Gdiplus::LineCapSquareAnchor: return Qt::SquareCap;
    case Gdiplus::LineCapRound:
    case Gdiplus::LineCapRoundAnchor: return Qt::RoundCap;
    default: return Qt::FlatCap;
  }
}

QList<qreal> DashesFor(const Gdiplus::Pen& pen) {
  switch (pen.GetDashStyle()) {
    case Gdiplus::DashStyleDash: return {3, 1};
    case Gdiplus::DashStyleDot: return {1, 1};
    case Gdiplus::DashStyleDashDot: return {3, 1, 1, 1};
    case Gdiplus::DashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    case Gdiplus::DashStyleCustom: {
      QList<qreal> dashes;
      for (Gdiplus::REAL d : pen.GetDashPattern()) dashes << d;
      return dashes;
    }
    default: return {};
  }
}

}  // namespace

QColor ToQColor(const Gdiplus::Color& c) { return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA()); }

QTransform ToQTransform(const Gdiplus::Matrix& m) {
  Gdiplus::REAL e[6];
  m.GetElements(e);
  return QTransform(e[0], e[1], e[2], e[3], e[4], e[5]);
}

Gdiplus::Matrix FromQTransform(const QTransform& t) {
  return Gdiplus::Matrix(static_cast<Gdiplus::REAL>(t.m11()), static_cast<Gdiplus::REAL>(t.m12()),
                         static_cast<Gdiplus::REAL>(t.m21()), static_cast<Gdiplus::REAL>(t.m22()),
                         static_cast<Gdiplus::REAL>(t.dx()), static_cast<Gdiplus::REAL>(t.dy()));
}

QBrush ToQBrush(const Gdiplus::Brush& brush) {
  switch (brush.GetType()) {
    case Gdiplus::BrushTypeSolidColor: {
      Gdiplus::Color color;
      static_cast<const Gdiplus::SolidBrush&>(brush).GetColor(&color);
      return QBrush(ToQColor(color));
    }
    case Gdiplus::BrushTypeLinearGradient: {
      const auto& linear = static_cast<const Gdiplus::LinearGradientBrush&>(brush);
      QLinearGradient gradient(QPointF(linear.Start().X, linear.Start().Y), QPointF(linear.End().X, linear.End().Y));
      for (const auto& [position, color] : linear.Stops()) gradient.setColorAt(position, ToQColor(color));
      switch (linear.GetWrapMode()) {
        case Gdiplus::WrapModeTile: gradient.setSpread(QGradient::RepeatSpread); break;
        case Gdiplus::WrapModeClamp: gradient.setSpread(QGradient::PadSpread); break;
        default: gradient.setSpread(QGradient::ReflectSpread); break;
      }
      return QBrush(gradient);
    }
    case Gdiplus::BrushTypeTextureFill: {
      const auto& texture = static_cast<const Gdiplus::TextureBrush&>(brush);
      if (!texture.Texture()) return QBrush();
      QBrush tiled(texture.Texture()->image);
      tiled.setTransform(ToQTransform(texture.Transform()));
      return tiled;
    }
    default: return QBrush();
  }
}

QPen ToQPen(const Gdiplus::Pen& pen) {
  Gdiplus::Color color;
  pen.GetColor(&color);
  QPen out(pen.GetBrush() ? ToQBrush(*pen.GetBrush()) : QBrush(ToQColor(color)), pen.GetWidth());
  const QList<qreal> dashes = DashesFor(pen);
  if (!dashes.isEmpty()) {
    out.setDashPattern(dashes);
    out.setDashOffset(pen.GetDashOffset());
  }
  // The toolkit has one cap for both ends; a custom end's stroke is cut at its figure, so
  // the start's cap serves there.
  out.setCapStyle(CapFor(pen.GetEndCap() == Gdiplus::LineCapCustom ? pen.GetStartCap() : pen.GetEndCap()));
  switch (pen.GetLineJoin()) {
    case Gdiplus::LineJoinBevel: out.setJoinStyle(Qt::BevelJoin); break;
    case Gdiplus::LineJoinRound: out.setJoinStyle(Qt::RoundJoin); break;
    default:
      out.setJoinStyle(Qt::MiterJoin);
      out.setMiterLimit(pen.GetMiterLimit());
      break;
  }
  return out;
}

const QImage& DrawableImage(const Gdiplus::Image& image) { return ImageData::Of(&image)->image; }

}  // namespace platform::ui::detail
