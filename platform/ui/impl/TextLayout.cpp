#include "platform/ui/impl/TextLayout.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace platform::ui::detail {
namespace {

struct Plain {
  QString text;
  int underline = -1;
};

// Removes '&' prefixes: "&&" is a literal '&', "&x" marks x.
Plain StripPrefixes(const QString& text, TextLayoutOptions::Prefix prefix) {
  if (prefix == TextLayoutOptions::Prefix::None) return Plain{text, -1};
  Plain out;
  out.text.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && out.underline < 0) out.underline = static_cast<int>(out.text.size());
    } else if (text[i] == '&') {
      continue;  // a trailing '&' marks nothing
    }
    out.text.append(text[i]);
  }
  if (prefix == TextLayoutOptions::Prefix::Hide) out.underline = -1;
  return out;
}

QString ExpandTabs(const QString& line, const QFontMetricsF& metrics, double tabWidth) {
  if (tabWidth <= 0 || !line.contains('\t')) return line;
  QString out;
  for (QChar c : line) {
    if (c != '\t') {
      out.append(c);
      continue;
    }
    const double at = metrics.horizontalAdvance(out);
    const double next = (std::floor(at / tabWidth) + 1) * tabWidth;
    const double space = std::max(metrics.horizontalAdvance(' '), 1.0);
    do {
      out.append(' ');
    } while (metrics.horizontalAdvance(out) + space / 2 < next);
  }
  return out;
}

QString TrimTrailingSpaces(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

QString EllipsizeEnd(const QString& text, const QFontMetricsF& m, const TextLayoutOptions& o, bool atWord) {
  QString head = text;
  while (!head.isEmpty() && TextWidth(m, head + o.ellipsisText, o) > o.maxWidth) {
    if (atWord) {
      const qsizetype space = head.lastIndexOf(' ');
      head = space > 0 ? TrimTrailingSpaces(head.left(space)) : head.left(head.size() - 1);
    } else {
      head.chop(1);
      if (!head.isEmpty() && head.back().isLowSurrogate()) head.chop(1);
    }
  }
  return head + o.ellipsisText;
}

QString EllipsizePath(const QString& text, const QFontMetricsF& m, const TextLayoutOptions& o) {
  const qsizetype slash = std::max(text.lastIndexOf('\\'), text.lastIndexOf('/'));
  if (slash <= 0) return EllipsizeEnd(text, m, o, false);
  const QString tail = text.mid(slash);
  QString head = text.left(slash);
  while (!head.isEmpty() && TextWidth(m, head + o.ellipsisText + tail, o) > o.maxWidth) head.chop(1);
  const QString joined = head + o.ellipsisText + tail;
  return TextWidth(m, joined, o) > o.maxWidth ? EllipsizeEnd(joined, m, o, false) : joined;
}

// Breaks one paragraph at the allowed positions so that each line fits.
std::vector<QString> WrapParagraph(const QString& paragraph, const QFontMetricsF& m, const TextLayoutOptions& o) {
  std::vector<QString> lines;
  if (!o.wrap || o.maxWidth < 0 || TextWidth(m, paragraph, o) <= o.maxWidth) {
    lines.push_back(paragraph);
    return lines;
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
  std::vector<qsizetype> breaks;
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) breaks.push_back(at);
  qsizetype start = 0;
  while (start < paragraph.size()) {
    qsizetype end = -1;
    for (qsizetype b : breaks) {
      if (b <= start) continue;
      if (TextWidth(m, TrimTrailingSpaces(paragraph.mid(start, b - start)), o) <= o.maxWidth) end = b;
      else break;
    }
    if (end < 0) {
      if (o.breakLongWords) {
        // Break inside the word: as many characters as fit, at least one.
        end = start + 1;
        while (end < paragraph.size() && TextWidth(m, paragraph.mid(start, end + 1 - start), o) <= o.maxWidth) ++end;
      } else {
        end = paragraph.size();
        for (qsizetype b : breaks) {
          if (b > start) {
            end = b;
            break;
          }
        }
      }
    }
    lines.push_back(TrimTrailingSpaces(paragraph.mid(start, end - start)));
    start = end;
    while (start < paragraph.size() && paragraph[start] == ' ') ++start;
  }
  return lines;
}

}  // namespace

double TextWidth(const QFontMetricsF& metrics, const QString& text, const TextLayoutOptions& options) {
  const double width = metrics.horizontalAdvance(text);
  return options.integerWidths ? std::lround(width) : width;
}

std::vector<TextLine> LayoutText(const QString& text, const QFontMetricsF& metrics, const TextLayoutOptions& o) {
  const Plain plain = StripPrefixes(text, o.prefix);
  std::vector<TextLine> lines;
  QStringList paragraphs;
  if (o.breakOnNewlines) {
    QString normalized = plain.text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    paragraphs = normalized.split('\n');
  } else {
    QString joined = plain.text;
    joined.remove('\r').remove('\n');
    paragraphs << joined;
  }
  // Where the marked character lies, counted in the text without line breaks.
  int markLeft = plain.underline;
  for (const QString& paragraph : paragraphs) {
    for (QString line : WrapParagraph(ExpandTabs(paragraph, metrics, o.tabWidth), metrics, o)) {
      TextLine out;
      out.text = line;
      if (markLeft >= 0 && markLeft < line.size()) out.underline = markLeft;
      markLeft = markLeft >= 0 ? markLeft - static_cast<int>(line.size()) : -1;
      lines.push_back(std::move(out));
    }
    if (markLeft >= 0) --markLeft;  // the line break itself
  }
  if (o.maxLines >= 0 && static_cast<int>(lines.size()) > o.maxLines) {
    lines.resize(static_cast<std::size_t>(o.maxLines));
    if (!lines.empty() && o.ellipsis != TextLayoutOptions::Ellipsis::None) {
      // The last line shown ends in an ellipsis: more text follows.
      TextLine& last = lines.back();
      TextLayoutOptions bounded = o;
      if (bounded.maxWidth < 0) bounded.maxWidth = TextWidth(metrics, last.text + o.ellipsisText, o);
      last.text = EllipsizeEnd(last.text, metrics, bounded, o.ellipsis == TextLayoutOptions::Ellipsis::Word);
    }
  }
  for (TextLine& line : lines) {
    if (o.maxWidth >= 0 && o.ellipsis != TextLayoutOptions::Ellipsis::None &&
        TextWidth(metrics, line.text, o) > o.maxWidth) {
      if (o.ellipsis == TextLayoutOptions::Ellipsis::Path) line.text = EllipsizePath(line.text, metrics, o);
      else line.text = EllipsizeEnd(line.text, metrics, o, o.ellipsis == TextLayoutOptions::Ellipsis::Word);
      if (line.underline >= line.text.size() - o.ellipsisText.size()) line.underline = -1;
    }
    line.width = TextWidth(metrics, line.text, o);
  }
  return lines;
}

}  // namespace platform::ui::detail
