#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "board/BoardHost.h"
#include "board/DrawWnd.h"
#include "board/JiaoJu.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// The needle and the pencil: the last part of each leg.
constexpr float kLegEnd = 40.0f;

const _ZB_IMAGEEX* SkinImage(const char* name) {
  BoardHost* host = GetBoardHost();
  ZBSkinLoader* skin = host ? host->GetBoardSkin() : nullptr;
  _ZB_IMAGEEX* image = nullptr;
  if (!skin || !skin->GetImage(name, image) || !image || !image->image || !image->image->GetBitmap()) return nullptr;
  return image;
}

Gdiplus::SizeF ImageSize(const _ZB_IMAGEEX* image, float width, float height) {
  if (!image) return {width, height};
  return {static_cast<float>(image->source.right - image->source.left),
          static_cast<float>(image->source.bottom - image->source.top)};
}

// The skin's picture stretched over the destination; without a skin a plain stand-in of the
// same size in the drawing colour, so the part can still be found and used.
void DrawPicture(Gdiplus::Graphics* graphics, const _ZB_IMAGEEX* image, const Gdiplus::RectF& dest,
                 const Gdiplus::Color& stand) {
  if (image) {
    const RECT& s = image->source;
    graphics->DrawImage(image->image->GetBitmap(), dest, static_cast<Gdiplus::REAL>(s.left),
                        static_cast<Gdiplus::REAL>(s.top), static_cast<Gdiplus::REAL>(s.right - s.left),
                        static_cast<Gdiplus::REAL>(s.bottom - s.top), Gdiplus::UnitPixel);
    return;
  }
  Gdiplus::Pen pen(stand, 1.0f);
  graphics->DrawRectangle(&pen, dest.X, dest.Y, dest.Width - 1, dest.Height - 1);
}

Gdiplus::RectF ToRectF(const RECT& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
          static_cast<float>(r.bottom - r.top)};
}

// 10 px at every centimetre, 5 at every half, 3 at every millimetre.
float TickLength(int i) { return i % 10 == 0 ? 10.0f : i % 5 == 0 ? 5.0f : 3.0f; }

// The pens, brushes and font an aid draws its body, scale and numbers with.
struct AidInk {
  AidInk(JiaoJuColor c, COLORREF back)
      : ink(static_cast<BYTE>(c.red), static_cast<BYTE>(c.green), static_cast<BYTE>(c.blue)),
        pen(ink, 1.0f),
        body(Gdiplus::Color(GetRValue(back), GetGValue(back), GetBValue(back))),
        text(ink),
        font("Arial", 8) {}
  Gdiplus::Color ink;
  Gdiplus::Pen pen;
  Gdiplus::SolidBrush body;
  Gdiplus::SolidBrush text;
  Gdiplus::Font font;
};

}  // namespace

void CJiaoJu::Draw(Gdiplus::Graphics* graphics) {
  PlaceParts();
  switch (m_kind) {
    case JIAOJU_RULER: DrawRuler(graphics); break;
    case JIAOJU_ISOSCELES_TRIANGLE:
    case JIAOJU_RIGHT_TRIANGLE: DrawSetSquare(graphics); break;
    case JIAOJU_PROTRACTOR: DrawProtractor(graphics); break;
    default: DrawCompass(graphics); break;
  }
}

void CJiaoJu::DrawHandles(Gdiplus::Graphics* graphics, float closeShift) {
  const JiaoJuColor c = GetContrastColor();
  const Gdiplus::Color ink(static_cast<BYTE>(c.red), static_cast<BYTE>(c.green), static_cast<BYTE>(c.blue));
  Gdiplus::RectF close = ToRectF(m_closeRect);
  close.X += closeShift;
  DrawPicture(graphics, SkinImage("jiaoju_close"), close, ink);
  DrawPicture(graphics, SkinImage("jiaoju_size"), ToRectF(m_sizeRect), ink);
}

void CJiaoJu::DrawRuler(Gdiplus::Graphics* graphics) {
  AidInk aid(GetContrastColor(), m_backColor);
  Gdiplus::Pen& pen = aid.pen;
  Gdiplus::SolidBrush& body = aid.body;
  Gdiplus::SolidBrush& text = aid.text;
  Gdiplus::Font& font = aid.font;
  const Gdiplus::RectF outline(m_left, m_top, m_right - m_left, m_bottom - m_top);
  graphics->FillRectangle(&body, outline);
  graphics->DrawRectangle(&pen, outline);
  for (int i = 0;; ++i) {
    const float x = m_left + 5 + i * m_scale;
    if (x > m_right - 4) break;
    graphics->DrawLine(&pen, x, m_top, x, m_top + TickLength(i));
    if (i % 10 != 0) continue;
    const float shift = i >= 100 ? 8.0f : 4.0f;
    graphics->DrawString(std::to_string(i / 10), &font, Gdiplus::PointF(x - shift, m_top + 12), &text);
  }
  DrawHandles(graphics, 0);
}

void CJiaoJu::DrawSetSquare(Gdiplus::Graphics* graphics) {
  AidInk aid(GetContrastColor(), m_backColor);
  Gdiplus::Pen& pen = aid.pen;
  Gdiplus::SolidBrush& body = aid.body;
  Gdiplus::SolidBrush& text = aid.text;
  Gdiplus::Font& font = aid.font;
  const Gdiplus::PointF triangle[3] = {{m_left, m_top}, {m_right, m_top}, {m_left, m_bottom}};
  graphics->FillPolygon(&body, triangle, 3);
  graphics->DrawPolygon(&pen, triangle, 3);
  for (int i = 0;; ++i) {
    const float x = m_left + 20 + i * m_scale;
    if (x > m_right - 29) break;
    graphics->DrawLine(&pen, x, m_top, x, m_top + TickLength(i));
    if (i % 10 != 0 || i < 10) continue;
    const float shift = i >= 100 ? 8.0f : 4.0f;
    graphics->DrawString(std::to_string(i / 10), &font, Gdiplus::PointF(x - shift, m_top + 12), &text);
  }
  const Gdiplus::StringFormat vertical(Gdiplus::StringFormatFlagsDirectionVertical);
  for (int i = 0;; ++i) {
    const float y = m_top + 20 + i * m_scale;
    if (y > m_bottom - 29) break;
    graphics->DrawLine(&pen, m_left, y, m_left + TickLength(i), y);
    if (i % 10 != 0 || i < 10) continue;
    const float shift = i >= 100 ? 8.0f : 4.0f;
    graphics->DrawString(std::to_string(i / 10), &font, Gdiplus::PointF(m_left + 12, y - shift), &vertical, &text);
  }
  graphics->DrawString("0", &font, Gdiplus::PointF(m_left + 16, m_top + 12), &text);
  DrawHandles(graphics, 0);
}

void CJiaoJu::DrawProtractor(Gdiplus::Graphics* graphics) {
  AidInk aid(GetContrastColor(), m_backColor);
  Gdiplus::Pen& pen = aid.pen;
  Gdiplus::SolidBrush& text = aid.text;
  Gdiplus::Font& font = aid.font;
  const float width = std::fabs(m_right - m_left);
  const float r = std::fabs(m_bottom - m_top);
  graphics->DrawPie(&pen, Gdiplus::RectF(m_left, m_top, width, 2 * r), 180, 180);
  const float cx = m_left + width / 2;
  const float cy = m_bottom;
  Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
  graphics->FillEllipse(&red, cx - 3, cy - 3, 6.0f, 6.0f);
  graphics->DrawEllipse(&pen, cx - 3, cy - 3, 6.0f, 6.0f);
  for (int i = 0; i <= 180; ++i) {
    const double a = -i * std::numbers::pi / 180.0;
    const float ca = static_cast<float>(std::cos(a));
    const float sa = static_cast<float>(std::sin(a));
    const float length = i == 90 ? r : TickLength(i);
    graphics->DrawLine(&pen, cx + r * ca, cy + r * sa, cx + (r - length) * ca, cy + (r - length) * sa);
    if (i % 10 != 0 || i == 0 || i == 180) continue;
    graphics->DrawString(std::to_string(i), &font, Gdiplus::PointF((r - 12) * ca + cx - 10, (r - 12) * sa + cy),
                         &text);
  }
  DrawHandles(graphics, -1);
}

std::string CJiaoJu::GetRadiusLabel() const {
  char label[32];
  std::snprintf(label, sizeof label, "r=%.1f", static_cast<int>(std::fabs(m_right - m_left)) / m_scale / 10);
  return label;
}

void CJiaoJu::DrawCompass(Gdiplus::Graphics* graphics) {
  const JiaoJuColor c = GetContrastColor();
  const Gdiplus::Color ink(static_cast<BYTE>(c.red), static_cast<BYTE>(c.green), static_cast<BYTE>(c.blue));
  Gdiplus::Pen pen(ink, 1.0f);
  const float spread = std::fabs(m_right - m_left);
  if (m_angle != 0) {
    // The arc being drawn, in the pen the next object will take.
    const tagDrawSettings* settings = m_canvas && m_canvas->m_tool ? m_canvas->m_tool->settings : nullptr;
    const COLORREF color = settings ? settings->color : 0x3131FF;
    const BYTE alpha = static_cast<BYTE>(settings ? settings->alpha : 255);
    Gdiplus::Pen arcPen(Gdiplus::Color(alpha, GetRValue(color), GetGValue(color), GetBValue(color)),
                        static_cast<float>(settings ? settings->width : 1));
    graphics->DrawArc(&arcPen, Gdiplus::RectF(m_left - spread, m_bottom - spread, 2 * spread, 2 * spread), 0,
                      static_cast<float>(m_angle));
  } else {
    graphics->DrawLine(&pen, m_left + 5, m_bottom, m_right - 5, m_bottom);
    const std::string label = GetRadiusLabel();
    Gdiplus::Font font("Arial", 7);
    Gdiplus::RectF size;
    graphics->MeasureString(label, &font, Gdiplus::PointF(0, 0), &size);
    Gdiplus::SolidBrush text(ink);
    graphics->DrawString(label, &font, Gdiplus::PointF((m_left + m_right - size.Width) / 2, m_bottom - size.Height),
                         &text);
  }

  const _ZB_IMAGEEX* head = SkinImage("yuangui_rotate");
  const _ZB_IMAGEEX* close = SkinImage("yuangui_close");
  const _ZB_IMAGEEX* hinge = SkinImage("yuangui_size");
  const _ZB_IMAGEEX* shaft = SkinImage("yuangui_legm");
  const Gdiplus::SizeF headSize = ImageSize(head, 38, 38);
  const Gdiplus::SizeF closeSize = ImageSize(close, 22, 22);
  const Gdiplus::SizeF hingeSize = ImageSize(hinge, 30, 60);
  const float headX = (m_left + m_right) / 2;
  const float headY = m_top + headSize.Height / 2;
  {
    const Gdiplus::GraphicsState state = graphics->Save();
    graphics->TranslateTransform(headX, headY);
    graphics->RotateTransform(static_cast<float>(m_angle));
    const Gdiplus::RectF headRect(-headSize.Width / 2, -headSize.Height / 2, headSize.Width, headSize.Height);
    DrawPicture(graphics, head, headRect, ink);
    const Gdiplus::RectF closeRect(-closeSize.Width / 2, -closeSize.Height / 2, closeSize.Width, closeSize.Height);
    DrawPicture(graphics, close, closeRect, ink);
    graphics->Restore(state);
  }

  const double turn = m_angle * std::numbers::pi / 180.0;
  const float tipX = static_cast<float>(m_left + spread * std::cos(turn));
  const float tipY = static_cast<float>(m_bottom + spread * std::sin(turn));
  const float hx = (m_left + tipX) / 2;
  const float hy = m_top + headSize.Height + 5 + hingeSize.Height - 15;
  auto leg = [&](float x, float y, const char* endName) {
    const float dx = x - hx;
    const float dy = y - hy;
    const float length = std::hypot(dx, dy);
    const Gdiplus::GraphicsState state = graphics->Save();
    graphics->TranslateTransform(hx, hy);
    // The pictures stand upright; down the picture is along the leg.
    graphics->RotateTransform(static_cast<float>(std::atan2(dy, dx) * 180.0 / std::numbers::pi - 90.0));
    const float shaftLength = std::max(0.0f, length - kLegEnd);
    DrawPicture(graphics, shaft, Gdiplus::RectF(-6, 0, 12, shaftLength), ink);
    DrawPicture(graphics, SkinImage(endName), Gdiplus::RectF(-6, shaftLength, 12, kLegEnd), ink);
    graphics->Restore(state);
  };
  if (tipY > m_bottom) {
    leg(m_left, m_bottom, "yuangui_leg1");
    leg(tipX, tipY, "yuangui_leg2");
  } else {
    leg(tipX, tipY, "yuangui_leg2");
    leg(m_left, m_bottom, "yuangui_leg1");
  }
  DrawPicture(graphics, hinge,
              Gdiplus::RectF(hx - hingeSize.Width / 2, m_top + headSize.Height + 5, hingeSize.Width, hingeSize.Height),
              ink);
}
