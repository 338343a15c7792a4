// Gdiplus::GraphicsPath: text outlines.
#include "platform/ui/gdiplus/GdiplusPath.h"
#include "platform/ui/gdiplus/GdiplusText.h"
#include "platform/ui/impl/GdiplusData.h"
#include "platform/ui/impl/StringLayout.h"

namespace Gdiplus {

Status GraphicsPath::AddString(const std::string& text, const FontFamily* family, INT style, REAL emSize,
                               const PointF& origin, const StringFormat* format) {
  return AddString(text, family, style, emSize, RectF(origin.X, origin.Y, 0, 0), format);
}

Status GraphicsPath::AddString(const std::string& text, const FontFamily* family, INT style, REAL emSize,
                               const RectF& layout, const StringFormat* format) {
  if (!family || emSize <= 0) return m_status = InvalidParameter;
  const Font font(family, emSize, style, UnitPixel);
  if (font.GetLastStatus() != Ok) return m_status = font.GetLastStatus();
  const platform::ui::detail::ResolvedFont& resolved = font.Resolved().Resolved();
  const platform::ui::detail::StringLayout laid =
      platform::ui::detail::LayString(text, resolved, layout, format ? *format : *StringFormat::GenericDefault());
  QPainterPath& path = m_data->path;
  const QPointF ascent(0, resolved.ascent);
  for (const platform::ui::detail::PlacedGlyph& glyph : laid.glyphs) {
    if (glyph.sideways) {
      QPainterPath run;
      run.addText(ascent, resolved.font, glyph.text);
      path.addPath(platform::ui::detail::SidewaysTransform(glyph, laid.lineHeight, resolved.Height()).map(run));
      continue;
    }
    path.addText(glyph.topLeft + ascent, resolved.font, glyph.text);
  }
  for (std::size_t i = 0; i < (laid.vertical ? 0 : laid.lines.size()); ++i) {
    path.addText(laid.origins[i] + ascent, resolved.font, laid.lines[i].text);
  }
  m_data->figureOpen = false;
  return m_status = Ok;
}

}  // namespace Gdiplus
