/*
 * Turns UTF-8 text, a resolved font and a GDI+ rectangle and format into placed lines or glyph
 * runs with their bounds; nothing is drawn here. LayString is the way in and hands vertical
 * formats to LayVertical; both let LayoutText split the text into lines first. A horizontal result
 * places text by one origin per line, a vertical one by its glyph list, whose sideways runs fit
 * the transform from SidewaysTransform. No state is kept between calls.
 */
#include "platform/ui/impl/StringLayout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace platform::ui::detail {
namespace {

TextLayoutOptions::Prefix PrefixOf(const Gdiplus::StringFormat& format) {
  switch (format.GetHotkeyPrefix()) {
    case Gdiplus::HotkeyPrefixShow: return TextLayoutOptions::Prefix::Show;
    case Gdiplus::HotkeyPrefixHide: return TextLayoutOptions::Prefix::Hide;
    default: return TextLayoutOptions::Prefix::None;
  }
}

// Vertical text has no wrapping: each line of the text is one column. An upright character
// takes one line height of it; a run of sideways characters takes its width.
StringLayout LayVertical(const std::string& text, const ResolvedFont& font, const Gdiplus::RectF& layout,
                         const Gdiplus::StringFormat& format) {
  const QFontMetricsF metrics(font.font);
  TextLayoutOptions options;
  options.integerWidths = false;
  options.prefix = PrefixOf(format);
  StringLayout out;
  out.vertical = true;
  out.lineHeight = font.Height();
  out.lines = LayoutText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), metrics, options);
  const double column = out.lineHeight;
  const double advance = out.lineHeight;
  const double columns = static_cast<double>(out.lines.size());
  // Unbounded, the block starts at the layout's left; bounded, it keeps to the right edge.
  const double right = layout.Width > 0 ? layout.X + layout.Width : layout.X + column * columns;
  double tallest = 0;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    const QString& line = out.lines[i].text;
    // Columns go from right to left. With X 10, width 100 and a line height of 20, the first
    // column starts at 90 and the second at 70.
    const double x = right - column * static_cast<double>(i + 1);
    double y = layout.Y;
    QString run;  // the sideways characters not yet placed
    // Places the collected run at the current y and moves y past it. It has to run before each
    // upright character, to keep the order, and once after the loop, or a line's trailing run
    // would be lost.
    const auto placeRun = [&] {
      if (run.isEmpty()) return;
      out.glyphs.push_back({run, QPointF(x, y), true});
      y += metrics.horizontalAdvance(run);
      run.clear();
    };
    for (qsizetype at = 0; at < line.size();) {
      // A surrogate pair is taken as one character, since the upright test needs the whole code
      // point.
      const qsizetype n = line.at(at).isHighSurrogate() && at + 1 < line.size() ? 2 : 1;
      const QString glyph = line.mid(at, n);
      at += n;
      if (!StandsUprightInVerticalText(glyph.toUcs4().value(0))) {
        run += glyph;
        continue;
      }
      placeRun();
      const double width = metrics.horizontalAdvance(glyph);
      // Centred across the column; a glyph wider than the column sticks out equally on both sides.
      out.glyphs.push_back({glyph, QPointF(x + (column - width) / 2, y)});
      y += advance;
    }
    placeRun();
    // The longest column sets the height of the bounds; the layout's height, alignment and
    // trimming play no part in vertical text.
    tallest = std::max(tallest, y - layout.Y);
    out.characters += static_cast<int>(line.size());
  }
  // Keeps one origin per line as in horizontal layout, but the real positions are in the glyphs.
  out.origins.assign(out.lines.size(), QPointF(layout.X, layout.Y));
  const double width = column * columns;
  // Columns that do not fit run past the left edge: with X 10, width 50 and three columns of 20,
  // the bounds start at 0.
  out.bounds = Gdiplus::RectF(static_cast<Gdiplus::REAL>(right - width), layout.Y, static_cast<Gdiplus::REAL>(width),
                              static_cast<Gdiplus::REAL>(tallest));
  return out;
}

}  // namespace

bool StandsUprightInVerticalText(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) ||   // Hangul Jamo
         (c >= 0x2E80 && c <= 0xA4CF) ||   // CJK radicals, symbols, kana, ideographs, Yi
         (c >= 0xAC00 && c <= 0xD7FF) ||   // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||   // CJK compatibility ideographs
         (c >= 0xFE10 && c <= 0xFE1F) ||   // vertical forms
         (c >= 0xFE30 && c <= 0xFE4F) ||   // CJK compatibility forms
         (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width and half-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // the ideographs of the supplementary planes
}

QTransform SidewaysTransform(const PlacedGlyph& glyph, double column, double fontHeight) {
  // Turned clockwise, the run's top edge becomes its right edge: centred across the column.
  QTransform t;
  // The rotation applies to the run first, then the shift. Turning sends the run's height to the
  // left of the shifted origin, so with a column of 20 and a font height of 16 the run covers 2 to
  // 18 of the column.
  t.translate(glyph.topLeft.x() + (column + fontHeight) / 2, glyph.topLeft.y());
  t.rotate(90);
  return t;
}

StringLayout LayString(const std::string& text, const ResolvedFont& font, const Gdiplus::RectF& layout,
                       const Gdiplus::StringFormat& format) {
  using namespace Gdiplus;
  if (format.GetFormatFlags() & StringFormatFlagsDirectionVertical) return LayVertical(text, font, layout, format);
  const QFontMetricsF metrics(font.font);
  const INT flags = format.GetFormatFlags();
  TextLayoutOptions options;
  options.integerWidths = false;
  options.breakLongWords = true;
  options.ellipsisText = QString(QChar(0x2026));
  // A width of zero or less means unbounded: no width limit is given and wrapping is off.
  options.maxWidth = layout.Width > 0 ? layout.Width : -1;
  options.wrap = !(flags & StringFormatFlagsNoWrap) && layout.Width > 0;
  options.prefix = PrefixOf(format);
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
    // With a height of 50 and a line height of 20, fit is 2.5: two whole lines, or three with the
    // last one cut. The small addition keeps a line that rounding left just short of fitting.
    options.maxLines = std::max(wholeLines ? static_cast<int>(std::floor(fit + 1e-4)) : static_cast<int>(std::ceil(fit)),
                                wholeLines ? 0 : 1);
  }
  out.lines = LayoutText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), metrics, options);
  const double block = out.lineHeight * static_cast<double>(out.lines.size());
  double top = layout.Y;
  // The offset may be negative. With a height of 0, Y is the anchor itself: a block of 40 at Y 100
  // starts at 80 when centred and at 60 when far-aligned.
  if (format.GetLineAlignment() == StringAlignmentCenter) top += (layout.Height - block) / 2;
  else if (format.GetLineAlignment() == StringAlignmentFar) top += layout.Height - block;
  double left = 1e300, widest = 0;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    const TextLine& line = out.lines[i];
    double x = layout.X;
    if (format.GetAlignment() == StringAlignmentCenter) x += (layout.Width - line.width) / 2;
    else if (format.GetAlignment() == StringAlignmentFar) x += layout.Width - line.width;
    out.origins.emplace_back(x, top + out.lineHeight * static_cast<double>(i));
    // All lines share one alignment, so the leftmost start belongs to the widest line and the two
    // together give the true horizontal extent.
    left = std::min(left, x);
    widest = std::max(widest, line.width);
    out.characters += static_cast<int>(line.text.size());
  }
  // Without lines the start value of left would remain, which is far beyond what a REAL holds.
  if (out.lines.empty()) left = layout.X;
  out.bounds = RectF(static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(widest), static_cast<REAL>(block));
  return out;
}

}  // namespace platform::ui::detail
