#include "skin/ZBImage.h"

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/Wnd.h"
#include "skin/parse/ZBParseBase.h"

using namespace Gdiplus;

namespace {

// The resource type of a sheet's art at twice its size, under the sheet's number.
constexpr const char* kFineArtType = "png@2x";

Color OpaqueColor(COLORREF c) { return Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

ZBImage::ZBImage() = default;
ZBImage::~ZBImage() = default;

BOOL ZBImage::LoadFromFile(const std::filesystem::path& path) {
  if (m_bitmap) return FALSE;
  std::unique_ptr<Image> file(Image::FromFile(path.string().c_str()));
  if (!file || file->GetLastStatus() != Ok) return FALSE;
  const UINT width = file->GetWidth();
  const UINT height = file->GetHeight();
  auto copy = std::make_unique<Bitmap>(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB);
  if (copy->GetLastStatus() != Ok) return FALSE;
  {
    Graphics graphics(copy.get());
    graphics.DrawImage(file.get(), 0, 0, static_cast<INT>(width), static_cast<INT>(height));
  }
  m_bitmap = std::move(copy);
  return TRUE;
}

BOOL ZBImage::LoadFromResource(HINSTANCE module, int resourceId) {
  if (m_bitmap) return FALSE;
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(resourceId), "png");
  if (!resource) return FALSE;
  const void* bytes = LockResource(LoadResource(module, resource));
  const DWORD size = SizeofResource(module, resource);
  if (!bytes || size == 0) return FALSE;
  std::unique_ptr<Bitmap> bitmap(Bitmap::FromMemory(bytes, size));
  if (!bitmap || bitmap->GetLastStatus() != Ok) return FALSE;
  // The same art drawn at twice the size, where there is one: windows on a 200 % screen draw
  // from it, so its edges stay as sharp there as the 1x art is on a 100 % screen.
  if (HRSRC fine = FindResource(module, MAKEINTRESOURCE(resourceId), kFineArtType)) {
    const void* fineBytes = LockResource(LoadResource(module, fine));
    platform::ui::GiveFinerArt(*bitmap, fineBytes, SizeofResource(module, fine), 2);
  }
  m_bitmap = std::move(bitmap);
  return TRUE;
}

BOOL ZBImage::LoadFromHBITMAP(HBITMAP bitmap) {
  m_bitmap.reset(Bitmap::FromHBITMAP(bitmap, nullptr));
  if (!m_bitmap) return FALSE;
  if (m_bitmap->GetLastStatus() != Ok) m_bitmap.reset();
  return TRUE;
}

bool ZBImage::IsEmpty() const { return !m_bitmap || m_bitmap->GetWidth() == 0 || m_bitmap->GetHeight() == 0; }

UINT ZBImage::GetWidth() const { return m_bitmap ? m_bitmap->GetWidth() : 0; }

UINT ZBImage::GetHeight() const { return m_bitmap ? m_bitmap->GetHeight() : 0; }

BOOL ZBImage::HasAlpha() const {
  return m_bitmap && (m_bitmap->GetPixelFormat() & PixelFormatAlpha) != 0 ? TRUE : FALSE;
}

BOOL ZBImage::DrawScaled(HDC dc, const RECT& destination, const RECT& source, COLORREF keyMin, COLORREF keyMax) {
  if (!m_bitmap) return FALSE;
  Graphics graphics(dc);
  ImageAttributes attributes;
  const bool keyed = keyMin != kNoColor && keyMax != kNoColor;
  if (keyed) attributes.SetColorKey(OpaqueColor(keyMin), OpaqueColor(keyMax), ColorAdjustTypeBitmap);
  const CRect d(destination), s(source);
  const Status status = graphics.DrawImage(m_bitmap.get(), Rect(d.left, d.top, d.Width(), d.Height()), s.left, s.top,
                                           s.Width(), s.Height(), UnitPixel, keyed ? &attributes : nullptr);
  return status == Ok ? TRUE : FALSE;
}

BOOL ZBImage::Draw(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                   COLORREF keyMin, COLORREF keyMax) {
  return DrawScaled(dc, CRect(x, y, x + width, y + height), CRect(srcX, srcY, srcX + srcWidth, srcY + srcHeight),
                    keyMin, keyMax);
}

BOOL ZBImage::DrawPart(HDC dc, int x, int y, int width, int height, int srcX, int srcY, COLORREF keyMin,
                       COLORREF keyMax) {
  return Draw(dc, x, y, width, height, srcX, srcY, width, height, keyMin, keyMax);
}

BOOL ZBImage::DrawRect(HDC dc, const RECT* destination, const RECT* source) {
  if (!destination || !source) return FALSE;
  return DrawScaled(dc, *destination, *source, kNoColor, kNoColor);
}

BOOL ZBImage::DrawStretched(HDC dc, int x, int y, int width, int height) {
  const CRect whole(0, 0, static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
  return DrawScaled(dc, CRect(x, y, x + width, y + height), whole, kNoColor, kNoColor);
}

BOOL ZBImage::DrawInRect(HDC dc, const RECT* destination) {
  if (!destination) return FALSE;
  const CRect d(*destination);
  return DrawStretched(dc, d.left, d.top, d.Width(), d.Height());
}

BOOL ZBImage::DrawWhole(HDC dc) {
  return DrawStretched(dc, 0, 0, static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
}

HRGN ZBImage::CreateRegion(const RECT* source) const {
  if (!m_bitmap) return nullptr;
  CRect area = source ? CRect(*source) : CRect();
  if (area.IsRectEmpty()) area = CRect(0, 0, static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
  HRGN region = CreateRectRgnIndirect(&area);
  // Meant for corner sprites of a few pixels: one square per transparent pixel.
  for (int x = area.left; x < area.right; ++x) {
    for (int y = area.top; y < area.bottom; ++y) {
      Color pixel;
      if (m_bitmap->GetPixel(x, y, &pixel) != Ok) continue;  // unreadable counts as opaque
      if (pixel.GetValue() >= 0x01000000) continue;
      HRGN dot = CreateRectRgn(x, y, x + 1, y + 1);
      CombineRgn(region, region, dot, RGN_XOR);
      DeleteObject(dot);
    }
  }
  return region;
}

HBITMAP ZBImage::CreateHBITMAP() const {
  if (!m_bitmap) return nullptr;
  const int width = static_cast<int>(GetWidth());
  const int height = static_cast<int>(GetHeight());
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  {
    Graphics graphics(memory);
    graphics.DrawImage(m_bitmap.get(), 0, 0, width, height);
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  return bitmap;
}

BOOL ZBImage::SetAlpha(BYTE alpha) {
  if (!HasAlpha()) return FALSE;
  const Rect all(0, 0, static_cast<INT>(GetWidth()), static_cast<INT>(GetHeight()));
  BitmapData data;
  if (m_bitmap->LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data) != Ok) {
    return FALSE;
  }
  for (UINT y = 0; y < data.Height; ++y) {
    auto* row = static_cast<BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (UINT x = 0; x < data.Width; ++x) row[x * 4 + 3] = alpha;  // B, G, R, A in memory
  }
  m_bitmap->UnlockBits(&data);
  return TRUE;
}
