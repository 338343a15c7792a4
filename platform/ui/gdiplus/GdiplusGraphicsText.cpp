// Gdiplus::Graphics: strings.
#include <QFontMetricsF>
#include <cmath>

#include "platform/ui/gdi/DrawnTextWatch.h"
#include "platform/ui/gdiplus/GdiplusGraphics.h"
#include "platform/ui/impl/GraphicsData.h"
#include "platform/ui/impl/StringLayout.h"

using platform::ui::detail::ResolvedFont;
using platform::ui::detail::LayString;
using platform::ui::detail::TextLine;

namespace Gdiplus {

Status Graphics::DrawString(const std::string& text, const Font* font, const RectF& layout, const StringFormat* format,
                            const Brush* brush) {
  if (!font || !brush) return m_status = InvalidParameter;
  const StringFormat& f = format ? *format : *StringFormat::GenericDefault();
  const ResolvedFont& resolved = font->Resolved().Resolved();
  const platform::ui::detail::StringLayout laid = LayString(text, resolved, layout, f);
  if (platform::ui::detail::DrawnTextWatched() && layout.Width > 0 && layout.Height > 0 && !laid.vertical) {
    // Measured with no room limit and no trimming: what the text needs.
    StringFormat whole(f);
    whole.SetTrimming(StringTrimmingNone);
    const bool wraps = !(f.GetFormatFlags() & StringFormatFlagsNoWrap);
    const RectF open(layout.X, layout.Y, wraps ? layout.Width : 0, 0);
    const platform::ui::detail::StringLayout need = LayString(text, resolved, open, whole);
    platform::ui::DrawnText drawn;
    drawn.text = text;
    drawn.box = RECT{static_cast<LONG>(std::floor(layout.X)), static_cast<LONG>(std::floor(layout.Y)),
                     static_cast<LONG>(std::ceil(layout.X + layout.Width)),
                     static_cast<LONG>(std::ceil(layout.Y + layout.Height))};
    drawn.width = static_cast<int>(std::ceil(need.bounds.Width));
    drawn.height = static_cast<int>(std::ceil(need.bounds.Height));
    platform::ui::detail::TellDrawnText(drawn);
  }
  for (const platform::ui::detail::GraphicsData::Pass pass : m_data->Passes()) {
    QPainter p;
    if (!m_data->Begin(p, true, pass)) {
      if (pass == platform::ui::detail::GraphicsData::Pass::Logical) return m_status = WrongState;
      break;
    }
    if (!(f.GetFormatFlags() & StringFormatFlagsNoClip) && layout.Width > 0 && layout.Height > 0) {
      p.setClipRect(QRectF(layout.X, layout.Y, layout.Width, layout.Height), Qt::IntersectClip);
    }
    p.setFont(resolved.font);
    p.setPen(QPen(platform::ui::detail::ToQBrush(*brush), 0));
    const QFontMetricsF metrics(resolved.font);
    for (const platform::ui::detail::PlacedGlyph& glyph : laid.glyphs) {
      if (glyph.sideways) {
        p.save();
        p.setTransform(platform::ui::detail::SidewaysTransform(glyph, laid.lineHeight, resolved.Height()), true);
        p.drawText(QPointF(0, resolved.ascent), glyph.text);
        p.restore();
        continue;
      }
      p.drawText(glyph.topLeft + QPointF(0, resolved.ascent), glyph.text);
    }
    for (std::size_t i = 0; i < (laid.vertical ? 0 : laid.lines.size()); ++i) {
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
  }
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
  const platform::ui::detail::StringLayout laid =
      LayString(text, font->Resolved().Resolved(), layout, format ? *format : *StringFormat::GenericDefault());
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
