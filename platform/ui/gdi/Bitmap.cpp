#include "platform/ui/gdi/Bitmap.h"

#include <cstring>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/impl/DcObject.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/LargePixels.h"

using namespace platform::ui::detail;

namespace {

HBITMAP AddBitmap(QImage image, bool dibSection, bool monochrome = false) {
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->image = std::move(image);
  bitmap->dibSection = dibSection;
  bitmap->monochrome = monochrome;
  return static_cast<HBITMAP>(GdiTable::Instance().Add(std::move(bitmap)));
}

}  // namespace

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

CSize CBitmap::GetBitmapDimension() const {
  BITMAP bm;
  return GetBitmap(&bm) ? CSize(bm.bmWidth, bm.bmHeight) : CSize();
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  QImage image;
  if (width > 0 && height > 0) {
    // A back buffer of a window's size, made and deleted at every paint: in a surface's
    // memory, that of the last one deleted is taken again instead of faulting in fresh pages.
    image = SurfaceImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;  // out of memory
    image.fill(0xFF000000u);
  }
  HBITMAP made = AddBitmap(std::move(image), false);
  // A bitmap that is drawn for a window on a finer screen and then copied into it carries a
  // finer copy as the window does, made when first drawn into.
  const auto dc = LookupDc(hdc);
  if (const auto bitmap = dc ? LookupBitmap(made) : nullptr) bitmap->fine.scale = dc->FineScale();
  return made;
}

// Rows of 1-bit pixels, the first pixel in the top bit, each row padded to 16 bits.
HBITMAP CreateMonochromeBitmap(int width, int height, const void* bits) {
  QImage image;
  if (width > 0 && height > 0) {
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;
    image.fill(0xFF000000u);
    if (bits) {
      const auto* source = static_cast<const uchar*>(bits);
      const int stride = (width + 15) / 16 * 2;
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* in = source + y * stride;
        for (int x = 0; x < width; ++x) {
          if (in[x / 8] & (0x80 >> (x % 8))) row[x] = 0xFFFFFFFFu;
        }
      }
    }
  }
  return AddBitmap(std::move(image), false, true);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0) return nullptr;
  if (planes == 1 && bitsPerPixel == 1) return CreateMonochromeBitmap(width, height, bits);
  if (bitsPerPixel != 32) return nullptr;
  QImage image;
  if (width > 0 && height > 0) {
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;
    if (bits) {
      const auto* source = static_cast<const uchar*>(bits);
      for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), source + y * width * 4, width * 4);
    } else {
      image.fill(0u);
    }
  }
  return AddBitmap(std::move(image), false);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) return nullptr;
  if (h.biWidth <= 0 || h.biHeight >= 0) return nullptr;
  QImage image(h.biWidth, -h.biHeight, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return nullptr;
  image.fill(0u);
  HBITMAP handle = AddBitmap(std::move(image), true);
  // The bits are taken from the stored image, which is never shared, so they stay put.
  if (bits) *bits = LookupBitmap(handle)->image.bits();
  return handle;
}
