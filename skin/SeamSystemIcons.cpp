#include "skin/SeamSystemIcons.h"

#include <map>
#include <memory>

#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/Icon.h"

namespace skin::seam {
namespace {

constexpr int kSize = 32;

enum class Kind { Error = 0x10, Question = 0x20, Warning = 0x30, Information = 0x40 };

void DrawMark(Gdiplus::Graphics& g, Kind kind) {
  using namespace Gdiplus;
  const Color white(255, 255, 255, 255);
  if (kind == Kind::Warning) {
    // A rounded amber triangle with an exclamation mark.
    const PointF corners[] = {PointF(16, 2), PointF(31, 29), PointF(1, 29)};
    SolidBrush amber(Color(255, 245, 180, 30));
    Pen edge(Color(255, 205, 140, 10), 2);
    edge.SetLineJoin(LineJoinRound);
    g.FillPolygon(&amber, corners, 3);
    g.DrawPolygon(&edge, corners, 3);
    SolidBrush dark(Color(255, 60, 45, 20));
    g.FillRectangle(&dark, RectF(14.5f, 10, 3, 11));
    g.FillEllipse(&dark, RectF(14.2f, 23, 3.6f, 3.6f));
    return;
  }
  const Color fill = kind == Kind::Error ? Color(255, 215, 50, 45) : Color(255, 30, 120, 215);
  SolidBrush disc(fill);
  g.FillEllipse(&disc, RectF(1, 1, 30, 30));
  Pen rim(Color(80, 0, 0, 0), 1);
  g.DrawEllipse(&rim, RectF(1, 1, 30, 30));
  SolidBrush mark(white);
  switch (kind) {
    case Kind::Error: {
      Pen cross(white, 3.5f);
      cross.SetLineCap(LineCapRound, LineCapRound, DashCapFlat);
      g.DrawLine(&cross, 10.0f, 10.0f, 22.0f, 22.0f);
      g.DrawLine(&cross, 22.0f, 10.0f, 10.0f, 22.0f);
      break;
    }
    case Kind::Information:
      g.FillEllipse(&mark, RectF(14, 6.5f, 4, 4));
      g.FillRectangle(&mark, RectF(14.25f, 13, 3.5f, 12));
      break;
    default: {
      // A question mark: an open arc, a short stem and a dot.
      Pen hook(white, 3.5f);
      hook.SetLineCap(LineCapRound, LineCapRound, DashCapFlat);
      g.DrawArc(&hook, RectF(10.5f, 6.5f, 11, 10), 180, 250);
      g.DrawLine(&hook, 16.0f, 17.0f, 16.0f, 19.5f);
      g.FillEllipse(&mark, RectF(14, 22.5f, 4, 4));
      break;
    }
  }
}

HICON MakeIcon(Kind kind) {
  Gdiplus::Bitmap picture(kSize, kSize, Gdiplus::PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&picture);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    DrawMark(g, kind);
  }
  // Transparent pixels keep their alpha through the conversion to an icon.
  HBITMAP bitmap = CreateBitmap(kSize, kSize, 1, 32, nullptr);
  Gdiplus::BitmapData data;
  const Gdiplus::Rect all(0, 0, kSize, kSize);
  if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
    DeleteObject(bitmap);
    bitmap = CreateBitmap(kSize, kSize, 1, 32, data.Scan0);
    picture.UnlockBits(&data);
  }
  HICON icon = CreateIconFromBitmap(bitmap);
  DeleteObject(bitmap);
  return icon;
}

}  // namespace

HICON MessageBoxIcon(UINT iconBits) {
  const UINT bits = iconBits & 0xF0;
  if (bits < 0x10 || bits > 0x40) return nullptr;
  static std::map<UINT, HICON> icons;
  HICON& icon = icons[bits];
  if (!icon) icon = MakeIcon(static_cast<Kind>(bits));
  return icon;
}

}  // namespace skin::seam
