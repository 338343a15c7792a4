// Drawing texts and pictures.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/DrawObj.h"
#include "platform/ui/gdi/DC.h"
#include "skin/ZBImage.h"

using Gdiplus::REAL;

void CDrawObj::DrawTextObject(Gdiplus::Graphics* g) {
  if (m_text.empty()) return;
  g->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  g->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  // Annotation text is always bold, whatever the text box's font says.
  LOGFONTW logFont = m_logFont;
  logFont.lfWeight = FW_BOLD;
  const Gdiplus::Font font(nullptr, &logFont);
  const BYTE alpha = static_cast<BYTE>(std::clamp(m_alpha, 0, 255));
  const Gdiplus::SolidBrush brush(Gdiplus::Color(alpha, GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)));
  const bool vertical = m_kind == DRAWKIND_VTEXT;
  const Gdiplus::StringFormat format =
      vertical ? Gdiplus::StringFormat(Gdiplus::StringFormatFlagsDirectionVertical)
               : Gdiplus::StringFormat(Gdiplus::StringFormat::GenericDefault());
  const auto same = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };

  TextOutline* kept = m_textOutline.get();
  if (!kept || kept->text != m_text || std::memcmp(&kept->font, &logFont, sizeof logFont) != 0 ||
      kept->vertical != vertical) {
    m_textOutline = std::make_unique<TextOutline>();
    kept = m_textOutline.get();
    kept->text = m_text;
    kept->font = logFont;
    kept->vertical = vertical;
  }
  // The bounds follow the text: an edit shows its new size from the next drawing on.
  const RECT stored = GetRect(FALSE);
  const POINT measuredAt{stored.left, stored.top};
  if (!kept->path || !same(kept->measuredAt, measuredAt)) {
    g->MeasureString(m_text, &font, Gdiplus::PointF(static_cast<REAL>(measuredAt.x), static_cast<REAL>(measuredAt.y)),
                     vertical ? &format : nullptr, &kept->measured);
    kept->measuredAt = measuredAt;
  }
  const Gdiplus::RectF& measured = kept->measured;
  SetRect(RECT{static_cast<LONG>(measured.X), static_cast<LONG>(measured.Y),
               static_cast<LONG>(measured.X + measured.Width), static_cast<LONG>(measured.Y + measured.Height)});

  const RECT r = GetRect(FALSE);
  const POINT s = DrawShift();
  const POINT pathAt{r.left + s.x, r.top + s.y};
  if (!kept->path || !same(kept->pathAt, pathAt)) {
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    auto path = std::make_unique<Gdiplus::GraphicsPath>();
    path->AddString(m_text, &family, font.GetStyle(), font.GetSize(),
                    Gdiplus::PointF(static_cast<REAL>(pathAt.x), static_cast<REAL>(pathAt.y)), &format);
    kept->path = std::move(path);
    kept->pathAt = pathAt;
  }
  g->FillPath(&brush, kept->path.get());
}

void CDrawObj::DrawPicture(Gdiplus::Graphics* g) {
  Gdiplus::Bitmap* bitmap = m_image ? m_image->GetBitmap() : nullptr;
  if (!bitmap) return;
  const RECT r = DrawBounds();
  g->DrawImage(bitmap,
               Gdiplus::RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.right - r.left),
                              static_cast<REAL>(r.bottom - r.top)),
               0, 0, static_cast<REAL>(bitmap->GetWidth()), static_cast<REAL>(bitmap->GetHeight()), Gdiplus::UnitPixel);
}
