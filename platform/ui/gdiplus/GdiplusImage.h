// GDI+ images: bitmaps loaded from PNG, JPEG, BMP or GIF files or memory, or made empty,
// with ARGB pixels, LockBits and conversions to and from GDI bitmaps; image attributes with
// a colour-key range. File paths are UTF-8; a loaded file is not kept open. A failed load
// gives an empty image whose GetLastStatus tells why. Any thread; one image on one thread
// at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/ui/gdiplus/GdiplusTypes.h"

namespace platform::ui::detail {
struct ImageData;
}

namespace Gdiplus {

struct BitmapData {
  UINT Width = 0;
  UINT Height = 0;
  INT Stride = 0;
  Gdiplus::PixelFormat PixelFormat = 0;
  void* Scan0 = nullptr;
  UINT_PTR Reserved = 0;
};

class ImageAttributes {
 public:
  // Pixels whose red, green and blue each lie between low's and high's are not drawn.
  Status SetColorKey(const Color& low, const Color& high, ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
  // Every drawn pixel goes through the matrix, its results held to 0..1.
  Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                        ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
  ImageAttributes* Clone() const { return new ImageAttributes(*this); }
  bool HasColorKey() const { return m_hasKey; }
  bool HasColorMatrix() const { return m_hasMatrix; }
  const ColorMatrix& GetColorMatrix() const { return m_matrix; }
  Color KeyLow() const { return m_low; }
  Color KeyHigh() const { return m_high; }
  Status GetLastStatus() const { return Ok; }

 private:
  bool m_hasKey = false;
  bool m_hasMatrix = false;
  ColorMatrix m_matrix{};
  Color m_low;
  Color m_high;
};

class Image {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  static Image* FromFile(const char* path, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromMemory(const void* bytes, std::size_t size);
  Image* Clone() const;

  UINT GetWidth() const;
  UINT GetHeight() const;
  PixelFormat GetPixelFormat() const;
  Status Save(const char* path, ImageFormat format, int jpegQuality = 90) const;
  Status GetLastStatus() const { return m_status; }

 protected:
  Image();
  friend struct platform::ui::detail::ImageData;
  std::unique_ptr<platform::ui::detail::ImageData> m_data;
  mutable Status m_status = Ok;
};

class Bitmap : public Image {
 public:
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  // The bitmap uses the caller's pixels (32-bit formats, or packed 24-bit rows as the engine
  // hands out frames), which must outlive it; drawing into it writes them.
  Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
  explicit Bitmap(const char* path, BOOL useEmbeddedColorManagement = FALSE);
  // A copy of a GDI bitmap, without its alpha (32 bits, RGB).
  Bitmap(HBITMAP bitmap, void* palette);

  static Bitmap* FromFile(const char* path, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromMemory(const void* bytes, std::size_t size);
  static Bitmap* FromHBITMAP(HBITMAP bitmap, void* palette);
  // An independent bitmap, which may be used on another thread than this one. The whole
  // picture in its own format costs nothing until one of the two is written.
  Bitmap* Clone(const Rect& rect, PixelFormat format) const;
  Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const {
    return Clone(Rect(x, y, width, height), format);
  }

  Status GetPixel(INT x, INT y, Color* color) const;
  Status SetPixel(INT x, INT y, const Color& color);
  // A rectangle of pixels in the asked format (32-bit ARGB, PARGB, RGB, 24-bit RGB or 64-bit PARGB);
  // written pixels are taken back by UnlockBits.
  Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  // A new GDI bitmap of the image laid over the background colour; the caller deletes it.
  Status GetHBITMAP(const Color& background, HBITMAP* out) const;

 protected:
  Bitmap() = default;
};

}  // namespace Gdiplus

namespace platform::ui {

// Gives a picture the same art drawn at `scale` times its size (encoded, a PNG say), from
// which windows on a screen of that whole device-pixel ratio draw it. False, and nothing
// given, when its header does not read or it is not exactly `scale` times the picture's size.
// The art is decoded where it is first needed (art whose pixels then do not decode is
// dropped), and dropped as soon as the picture's own pixels are written.
bool GiveFinerArt(Gdiplus::Image& image, const void* bytes, std::size_t size, int scale);

// Makes a picture that is drawn into and then placed at its size on a target of that whole
// scale (a window on a 200 % screen) keep a copy at `scale` times its size, drawn into by
// every Graphics drawing beside its own pixels, so that it shows there as sharp as drawn
// straight onto the target. Pixels written otherwise reach the copy enlarged. Below 2, the
// picture keeps none.
void KeepFinerCopy(Gdiplus::Bitmap& picture, int scale);

}  // namespace platform::ui
