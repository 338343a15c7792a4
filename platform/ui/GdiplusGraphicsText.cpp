// Gdiplus::Graphics: strings.
#include <QFontMetricsF>
#include <cmath>

#include "platform/ui/GdiplusGraphics.h"
#include "platform/ui/impl/GraphicsData.h"
#include "platform/ui/impl/TextLayout.h"

using platform::ui::detail::ResolvedFont;
using platform::ui::detail::TextLayoutOptions;
using platform::ui::detail::TextLine;

namespace Gdiplus {
namespace {

struct StringLayout {
  std::vector<TextLine> lines;
  std::vector<QPointF> origins;  // top-left of each line
  double lineHeight = 0;
  RectF bounds;
  int characters = 0;
};

StringLayout Lay(const std::string& text, const ResolvedFont& font, const RectF& layout, const StringFormat& format) {
  const QFontMetricsF metrics(font.font);
  const INT flags = format.GetFormatFlags();
  TextLayoutOptions options;
  options.integerWidths = false;
  options.breakLongWords = true;
  options.ellipsisText = QString(QChar(0x2026));
  options.maxWidth = layout.Width > 0 ? layout.Width : -1;
  options.wrap = !(flags & StringFormatFlagsNoWrap) && layout.Width > 0;
  switch (format.GetHotkeyPrefix()) {
    case HotkeyPrefixShow: options.prefix = TextLayoutOptions::Prefix::Show; break;
    case HotkeyPrefixHide: options.prefix = TextLayoutOptions::Prefix::Hide; break;
    default: options.prefix = TextLayoutOptions::Prefix::None; break;
  }
  switch (format.GetTrimming()) {
    case StringTrimmingEllipsisCharacter: options.ellipsis = TextLayoutOptions::Ellipsis::End; break;
    case StringTrimmingEllipsisWord: options.ellipsis = TextLayoutOptions::Ellipsis::Word; break;
    case StringTrimmingEllipsisPath: options.ellipsis = TextLayoutOptions::Ellipsis::Path; break;
    default: options.ellipsis = TextLayoutOptions::Ellipsis::None; break;
  }
  StringLayout out;
  out.lineHeight = font.Height();
  if (layout.Height > 0 && out.lineHeight > 0) {
    const double fit = layout.Height / out.lineHeight;
    // Whole lines only with the line limit or trimming; a cut last line shows otherwise.
    const bool wholeLines = (flags & StringFormatFlagsLineLimit) || format.GetTrimming() != StringTrimmingNone;
    options.maxLines = std::max(wholeLines ? static_cast<int>(std::floor(fit + 1e-4)) : static_cast<int>(std::ceil(fit)),
                                wholeLines ? 0 : 1);
  }
  out.lines = LayoutText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), metrics, options);
  const double block = out.lineHeight * static_cast<double>(out.lines.size());
  double top = layout.Y;
  if (format.GetLineAlignment() == StringAlignmentCenter) top += (layout.Height - block) / 2;
  else if (format.GetLineAlignment() == StringAlignmentFar) top += layout.Height - block;
  double left = 1e300, widest = 0;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    const TextLine& line = out.lines[i];
    double x = layout.X;
    if (format.GetAlignment() == StringAlignmentCenter) x += (layout.Width - line.width) / 2;
    else if (format.GetAlignment() == StringAlignmentFar) x += layout.Width - line.width;
    out.origins.emplace_back(x, top + out.lineHeight * static_cast<double>(i));
    left = std::min(left, x);
    widest = std::max(widest, line.width);
    out.characters += static_cast<int>(line.text.size());
  }
  if (out.lines.empty()) left = layout.X;
  out.bounds = RectF(static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(widest), static_cast<REAL>(block));
  return out;
}

}  // namespace

Status Graphics::DrawString(const std::string& text, const Font* font, const RectF& layout, const StringFormat* format,
                            const Brush* brush) {
  if (!font || !brush) return m_status = InvalidParameter;
  const StringFormat& f = format ? *format : *StringFormat::GenericDefault();
  const ResolvedFont& resolved = font->Resolved().Resolved();
  const StringLayout laid = Lay(text, resolved, layout, f);
  QPainter p;
  if (!m_data->Begin(p, true)) return m_status = WrongState;
  if (!(f.GetFormatFlags() & StringFormatFlagsNoClip) && layout.Width > 0 && layout.Height > 0) {
    p.setClipRect(QRectF(layout.X, layout.Y, layout.Width, layout.Height), Qt::IntersectClip);
  }
  p.setFont(resolved.font);
  p.setPen(QPen(platform::ui::detail::ToQBrush(*brush), 0));
  const QFontMetricsF metrics(resolved.font);
  for (std::size_t i = 0; i < laid.lines.size(); ++i) {
    const TextLine& line = laid.lines[i];
    const QPointF baseline = laid.origins[i] + QPointF(0, resolved.ascent);
    p.drawText(baseline, line.text);
    if (line.underline >= 0 && line.underline < line.text.size()) {
      const double x = baseline.x() + metrics.horizontalAdvance(line.text.left(line.underline));
      const double w = metrics.horizontalAdvance(line.text.mid(line.underline, 1));
      p.fillRect(QRectF(x, baseline.y() + std::max(1.0, metrics.underlinePos()), w, std::max(1.0, metrics.lineWidth())),
                 p.pen().brush());
    }
  }
  p.end();
  m_data->Touched();
  return m_status = Ok;
}

Status Graphics::DrawString(const std::string& text, const Font* font, const PointF& origin, const StringFormat* format,
                            const Brush* brush) {
  return DrawString(text, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::MeasureString(const std::string& text, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds, INT* codepointsFitted,
                               INT* linesFilled) const {
  if (!font || !bounds) return m_status = InvalidParameter;
  const StringLayout laid =
      Lay(text, font->Resolved().Resolved(), layout, format ? *format : *StringFormat::GenericDefault());
  *bounds = laid.bounds;
  if (codepointsFitted) *codepointsFitted = laid.characters;
  if (linesFilled) *linesFilled = static_cast<INT>(laid.lines.size());
  return m_status = Ok;
}

Status Graphics::MeasureString(const std::string& text, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* bounds) const {
  return MeasureString(text, font, RectF(origin.X, origin.Y, 0, 0), format, bounds);
}

}  // namespace Gdiplus
