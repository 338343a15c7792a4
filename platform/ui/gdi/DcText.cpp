// CDC: text.
#include <QPainter>

#include "platform/base/Utf.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/DrawnTextWatch.h"
#include "platform/ui/impl/DcDrawing.h"
#include "platform/ui/impl/TextLayout.h"

using namespace platform::ui::detail;

namespace {

const ResolvedFont& FontOf(const DcObject& dc) {
  static const std::shared_ptr<FontObject> fallback = LookupFont(GetStockObject(SYSTEM_FONT));
  return (dc.attrs.font ? dc.attrs.font : fallback)->Resolved();
}

// What the text needs laid out as asked, with no ellipsis to hide what does not fit.
void TellWatcher(HWND window, DcKind kind, const std::string& text, const QString& laid, const QFontMetricsF& metrics,
                 TextLayoutOptions options, const CRect& box, int lineHeight, UINT format) {
  options.ellipsis = TextLayoutOptions::Ellipsis::None;
  const std::vector<TextLine> lines = LayoutText(laid, metrics, options);
  double widest = 0;
  for (const TextLine& line : lines) widest = std::max(widest, line.width);
  platform::ui::DrawnText drawn;
  drawn.window = window;
  drawn.nonClient = window && kind == DcKind::Window;
  drawn.text = text;
  drawn.box = box;
  drawn.width = static_cast<int>(std::ceil(widest));
  drawn.height = lineHeight * static_cast<int>(lines.size());
  drawn.format = format;
  platform::ui::detail::TellDrawnText(drawn);
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void DrawUnderline(QPainter& p, const QFontMetricsF& metrics, const TextLine& line, double x, double baseline) {
  if (line.underline < 0 || line.underline >= line.text.size()) return;
  const double from = x + metrics.horizontalAdvance(line.text.left(line.underline));
  const double width = metrics.horizontalAdvance(line.text.mid(line.underline, 1));
  const double y = std::floor(baseline) + std::max(1.0, std::round(metrics.underlinePos()));
  p.fillRect(QRectF(std::round(from), y, std::max(1.0, std::round(width)), 1), p.pen().color());
}

// Runs the same painting on the target and, at its scale, on its finer copy: text there is
// laid out as on the logical pixels and drawn with the glyphs of the finer size.
template <typename Paint>
void PaintBoth(const Drawing& d, const Paint& paint) {
  {
    QPainter p(d.target);
    paint(p);
  }
  if (!d.fine) return;
  QPainter p(&d.fine->image);
  p.scale(d.fine->scale, d.fine->scale);
  paint(p);
}

}  // namespace

int CDC::DrawText(const char* text, int count, LPRECT rect, UINT format) {
  if (!text) return 0;
  const std::string s = count < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(count));
  return DrawText(s, rect, format);
}

int CDC::DrawText(const std::string& text, LPRECT rect, UINT format) {
  auto dc = LookupDc(m_hDC);
  if (!dc || !rect) return 0;
  const ResolvedFont& font = FontOf(*dc);
  const QFontMetricsF metrics(font.font);
  const CRect box(*rect);
  const bool single = (format & DT_SINGLELINE) != 0;

  TextLayoutOptions options;
  options.wrap = !single && (format & DT_WORDBREAK);
  // As in a multi-line edit box, a word wider than the line (a long path) breaks where it
  // reaches the edge instead of running past it.
  options.breakLongWords = options.wrap && (format & DT_EDITCONTROL);
  options.breakOnNewlines = !single;
  if (format & DT_NOPREFIX) options.prefix = TextLayoutOptions::Prefix::None;
  else if (format & DT_HIDEPREFIX) options.prefix = TextLayoutOptions::Prefix::Hide;
  else if (format & DT_PREFIXONLY) options.prefix = TextLayoutOptions::Prefix::Only;
  else options.prefix = TextLayoutOptions::Prefix::Show;
  if (format & DT_END_ELLIPSIS) options.ellipsis = TextLayoutOptions::Ellipsis::End;
  else if (format & DT_WORD_ELLIPSIS) options.ellipsis = TextLayoutOptions::Ellipsis::Word;
  else if (format & DT_PATH_ELLIPSIS) options.ellipsis = TextLayoutOptions::Ellipsis::Path;
  if (options.wrap || options.ellipsis != TextLayoutOptions::Ellipsis::None) options.maxWidth = box.Width();
  if (format & DT_EXPANDTABS) options.tabWidth = 8.0 * std::max(font.avgCharWidth, 1);

  const QString laid = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const std::vector<TextLine> lines = LayoutText(laid, metrics, options);
  const int lineHeight = font.Height();
  const int total = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    double widest = 0;
    for (const TextLine& line : lines) widest = std::max(widest, line.width);
    rect->right = rect->left + static_cast<LONG>(widest);
    rect->bottom = rect->top + total;
    return total;
  }

  int top = box.top;
  if (single && (format & DT_VCENTER)) top = box.top + (box.Height() - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) top = box.bottom - lineHeight;
  const int result = single && (format & (DT_VCENTER | DT_BOTTOM)) ? top - box.top + lineHeight : total;

  if (platform::ui::detail::DrawnTextWatched() && !lines.empty()) TellWatcher(dc->hwnd, dc->dcKind, text, laid, metrics, options, box, lineHeight, format);
  Drawing d = BeginDrawing(m_hDC);
  if (!d || lines.empty()) return result;
  const QPoint offset = d.Offset();
  QRegion clip = d.clip;
  if (!(format & DT_NOCLIP)) clip &= QRegion(QRect(box.left, box.top, box.Width(), box.Height()).translated(offset));
  if (clip.isEmpty()) return result;

  QRect painted;
  const auto paint = [&](QPainter& p) {
    p.setClipRegion(clip);
    p.setFont(font.font);
    p.setPen(ToQColor(d.dc->attrs.textColor));
    painted = QRect();
    int y = top;
    for (const TextLine& line : lines) {
      int x = box.left;
      if (format & DT_CENTER) x = box.left + (box.Width() - static_cast<int>(line.width)) / 2;
      else if (format & DT_RIGHT) x = box.right - static_cast<int>(line.width);
      const QRect cell = QRect(x, y, static_cast<int>(line.width), lineHeight).translated(offset);
      if (d.dc->attrs.bkMode == OPAQUE) p.fillRect(cell, ToQColor(d.dc->attrs.bkColor));
      const double baseline = y + offset.y() + font.ascent;
      if (options.prefix != TextLayoutOptions::Prefix::Only) p.drawText(QPointF(x + offset.x(), baseline), line.text);
      DrawUnderline(p, metrics, line, x + offset.x(), baseline);
      painted |= cell;
      y += lineHeight;
    }
  };
  PaintBoth(d, paint);
  d.Touch(painted.adjusted(-2, -2, 2, 2), d.fine ? DcObject::FineCopy::Drawn : DcObject::FineCopy::Follow);
  return result;
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
  Drawing d = BeginDrawing(m_hDC);
  if (!d.dc) return FALSE;
  DcAttributes& a = d.dc->attrs;
  const ResolvedFont& font = FontOf(*d.dc);
  const QFontMetricsF metrics(font.font);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const int width = static_cast<int>(std::lround(metrics.horizontalAdvance(s)));
  if (a.textAlign & TA_UPDATECP) {
    x = a.currentPosition.x();
    y = a.currentPosition.y();
  }
  int left = x;
  const UINT horizontal = a.textAlign & TA_CENTER;
  if (horizontal == TA_CENTER) left = x - width / 2;
  else if (horizontal == TA_RIGHT) left = x - width;
  int top = y;
  const UINT vertical = a.textAlign & TA_BASELINE;
  if (vertical == TA_BASELINE) top = y - font.ascent;
  else if (vertical == TA_BOTTOM) top = y - font.Height();
  if (a.textAlign & TA_UPDATECP) a.currentPosition.setX(horizontal == TA_RIGHT ? x - width : x + width);
  if (!d) return TRUE;

  QRect painted;
  const double angle = d.dc->attrs.font ? d.dc->attrs.font->logFont.lfEscapement / 10.0 : 0.0;
  PaintBoth(d, [&](QPainter& p) {
    p.setClipRegion(d.clip);
    p.setFont(font.font);
    p.setPen(ToQColor(a.textColor));
    const QTransform fine = p.transform();
    p.translate(d.Offset());
    if (angle != 0.0) {
      // Escapement turns the text counter-clockwise around its reference point.
      p.translate(x, y);
      p.rotate(-angle);
      p.translate(-x, -y);
    }
    const QRect cell(left, top, width, font.Height());
    if (a.bkMode == OPAQUE) p.fillRect(cell, ToQColor(a.bkColor));
    p.drawText(QPointF(left, top + font.ascent), s);
    painted = (p.transform() * fine.inverted()).mapRect(cell).adjusted(-2, -2, 2, 2);
  });
  d.Touch(painted, d.fine ? DcObject::FineCopy::Drawn : DcObject::FineCopy::Follow);
  return TRUE;
}

CSize CDC::GetTextExtent(const char* text, int count) const {
  if (!text) return CSize();
  return GetTextExtent(count < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(count)));
}

CSize CDC::GetTextExtent(const std::string& text) const {
  auto dc = LookupDc(m_hDC);
  if (!dc) return CSize();
  const ResolvedFont& font = FontOf(*dc);
  const QFontMetricsF metrics(font.font);
  const double width = metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return CSize(static_cast<int>(std::lround(width)), font.Height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
  auto dc = LookupDc(m_hDC);
  if (!dc || !tm) return FALSE;
  const ResolvedFont& font = FontOf(*dc);
  *tm = TEXTMETRIC{};
  tm->tmHeight = font.Height();
  tm->tmAscent = font.ascent;
  tm->tmDescent = font.descent;
  tm->tmInternalLeading = font.internalLeading;
  tm->tmAveCharWidth = font.avgCharWidth;
  tm->tmMaxCharWidth = font.maxCharWidth;
  tm->tmWeight = font.font.weight();
  tm->tmItalic = font.font.italic() ? 1 : 0;
  tm->tmUnderlined = font.font.underline() ? 1 : 0;
  tm->tmStruckOut = font.font.strikeOut() ? 1 : 0;
  tm->tmCharSet = dc->attrs.font ? dc->attrs.font->logFont.lfCharSet : DEFAULT_CHARSET;
  return TRUE;
}
