// Where the GDI+ string calls put a text's lines, or its glyphs in vertical text, for
// drawing, measuring and outlining alike. Only platform/ui includes this header. Any thread.
#pragma once

#include <QPointF>
#include <QString>
#include <string>
#include <vector>

#include "platform/ui/gdiplus/GdiplusText.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/TextLayout.h"

namespace platform::ui::detail {

struct PlacedGlyph {
  QString text;     // one character (a surrogate pair stays together)
  QPointF topLeft;  // of its cell
};

struct StringLayout {
  std::vector<TextLine> lines;
  std::vector<QPointF> origins;  // top-left of each line
  double lineHeight = 0;
  Gdiplus::RectF bounds;
  int characters = 0;
  // Vertical text: each character upright, centred in its column, top to bottom; the
  // columns (the text's lines) run from right to left.
  bool vertical = false;
  std::vector<PlacedGlyph> glyphs;
};

StringLayout LayString(const std::string& text, const ResolvedFont& font, const Gdiplus::RectF& layout,
                       const Gdiplus::StringFormat& format);

}  // namespace platform::ui::detail
