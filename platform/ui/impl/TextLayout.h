// Breaks text into lines the way DrawText and the GDI+ DrawString do: '&' prefixes, word
// breaks (also between Chinese characters), tabs, and ellipses. Only platform/ui includes
// this header. Any thread.
#pragma once

#include <QFontMetricsF>
#include <QString>
#include <vector>

namespace platform::ui::detail {

struct TextLayoutOptions {
  enum class Prefix { None, Show, Hide, Only };
  enum class Ellipsis { None, End, Word, Path };
  double maxWidth = -1;         // wrapping and ellipsis width; < 0: unbounded
  bool wrap = false;            // break lines to fit maxWidth
  bool breakLongWords = false;  // a word wider than a line is broken (GDI+) or overflows (GDI)
  bool breakOnNewlines = true;  // otherwise line breaks in the text are dropped
  Prefix prefix = Prefix::None;
  Ellipsis ellipsis = Ellipsis::None;
  QString ellipsisText = QStringLiteral("...");
  double tabWidth = 0;  // > 0: tabs advance to the next multiple
  int maxLines = -1;    // lines beyond are dropped; the last one kept takes the ellipsis
  bool integerWidths = true;  // GDI measures whole pixels
};

struct TextLine {
  QString text;
  int underline = -1;  // index of the character a prefix marks, -1 for none
  double width = 0;
};

double TextWidth(const QFontMetricsF& metrics, const QString& text, const TextLayoutOptions& options);
std::vector<TextLine> LayoutText(const QString& text, const QFontMetricsF& metrics, const TextLayoutOptions& options);

}  // namespace platform::ui::detail
