// Where the GDI+ string calls put a text's lines, or its glyphs in vertical text, for
// drawing, measuring and outlining alike. Only platform/ui includes this header. Any thread.
#pragma once

#include <QPointF>
#include <QTransform>
#include <QString>
#include <string>
#include <vector>

#include "platform/ui/gdiplus/GdiplusText.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/TextLayout.h"

namespace platform::ui::detail {

struct PlacedGlyph {
  QString text;     // one character (a surrogate pair stays together), or a sideways run
  QPointF topLeft;  // of its cell, or of the run's stretch of its column
  // Vertical text sets runs of non-CJK characters (Latin words, numbers) sideways, turned 90
  // degrees clockwise, as CJK typesetting does; drawn with SidewaysTransform.
  bool sideways = false;
};

// Whether a character stands upright in a vertical column (the CJK scripts, their symbols and
// full-width forms); every other character is set sideways.
bool StandsUprightInVerticalText(char32_t c);

// Where a sideways run is drawn from: text drawn at (0, ascent) under this transform fills the
// column `column` wide from topLeft downwards, the tops of its letters to the right.
QTransform SidewaysTransform(const PlacedGlyph& glyph, double column, double fontHeight);

struct StringLayout {
  std::vector<TextLine> lines;
  std::vector<QPointF> origins;  // top-left of each line
  double lineHeight = 0;
  Gdiplus::RectF bounds;
  int characters = 0;
  // Vertical text: each CJK character upright, centred in its column, top to bottom, runs of
  // other characters sideways; the columns (the text's lines) run from right to left.
  bool vertical = false;
  std::vector<PlacedGlyph> glyphs;
};

StringLayout LayString(const std::string& text, const ResolvedFont& font, const Gdiplus::RectF& layout,
                       const Gdiplus::StringFormat& format);

}  // namespace platform::ui::detail
