// Drawing texts and pictures.
#include <cmath>

#include "board/DrawObj.h"
#include "platform/ui/DC.h"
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

  // The bounds follow the text: an edit shows its new size from the next drawing on.
  const RECT stored = GetRect(FALSE);
  Gdiplus::RectF measured;
  g->MeasureString(m_text, &font, Gdiplus::PointF(static_cast<REAL>(stored.left), static_cast<REAL>(stored.top)),
                   vertical ? &format : nullptr, &measured);
  SetRect(RECT{static_cast<LONG>(measured.X), static_cast<LONG>(measured.Y),
               static_cast<LONG>(measured.X + measured.Width), static_cast<LONG>(measured.Y + measured.Height)});

  const RECT r = GetRect(FALSE);
  const POINT s = DrawShift();
  Gdiplus::FontFamily family;
  font.GetFamily(&family);
  Gdiplus::GraphicsPath path;
  path.AddString(m_text, &family, font.GetStyle(), font.GetSize(),
                 Gdiplus::PointF(static_cast<REAL>(r.left + s.x), static_cast<REAL>(r.top + s.y)), &format);
  g->FillPath(&brush, &path);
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
