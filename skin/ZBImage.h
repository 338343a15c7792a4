// One picture of the skin: a sprite sheet loaded from a file or a compiled-in "png"
// resource, a picture of another window, or a GDI bitmap. It draws itself or a piece of
// itself, stretched or not, optionally leaving out a colour-key range (pixels whose red,
// green and blue each lie between the two key colours), builds a region of its opaque
// pixels, converts to a GDI bitmap and sets a uniform alpha.
// Thread: the UI thread; one image is not drawn from two threads at once.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/ui/window/Handles.h"

namespace Gdiplus {
class Bitmap;
}

class ZBImage {
 public:
  ZBImage();
  virtual ~ZBImage();
  ZBImage(const ZBImage&) = delete;
  ZBImage& operator=(const ZBImage&) = delete;

  // FALSE when the image holds a picture already (it keeps it) or the file cannot be read.
  // The picture is copied into a 32-bit ARGB bitmap, so the file is not kept open.
  BOOL LoadFromFile(const std::filesystem::path& path);
  // The module's resource of type "png" and that number. FALSE when the image holds a
  // picture already or there is no such resource.
  BOOL LoadFromResource(HINSTANCE module, int resourceId);
  // Replaces the picture by a copy of a GDI bitmap; the image is empty when that fails.
  BOOL LoadFromHBITMAP(HBITMAP bitmap);

  bool IsEmpty() const;
  UINT GetWidth() const;
  UINT GetHeight() const;
  // The picture's pixel format carries alpha.
  BOOL HasAlpha() const;

  // Pass kNoKey (or kNoColor) as either key colour to draw without a colour key.
  // The source rectangle stretched into the destination.
  BOOL Draw(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
            COLORREF keyMin, COLORREF keyMax);
  // The width x height piece at (srcX, srcY) drawn unscaled at (x, y).
  BOOL DrawPart(HDC dc, int x, int y, int width, int height, int srcX, int srcY, COLORREF keyMin, COLORREF keyMax);
  BOOL DrawRect(HDC dc, const RECT* destination, const RECT* source);
  BOOL DrawStretched(HDC dc, int x, int y, int width, int height);
  BOOL DrawInRect(HDC dc, const RECT* destination);
  BOOL DrawWhole(HDC dc);

  // The pixels of the source rectangle (the whole image when it is empty) whose alpha is
  // not 0, in image coordinates; the caller owns the region. Null without a picture.
  HRGN CreateRegion(const RECT* source) const;
  // A new GDI bitmap holding the whole picture; the caller owns it. Null without a picture.
  HBITMAP CreateHBITMAP() const;
  // Every pixel gets this alpha, colours unchanged. FALSE without a picture or alpha channel.
  BOOL SetAlpha(BYTE alpha);
  // The picture itself, for drawing it through GDI+ transforms; null without a picture.
  Gdiplus::Bitmap* GetBitmap() const { return m_bitmap.get(); }

 private:
  BOOL DrawScaled(HDC dc, const RECT& destination, const RECT& source, COLORREF keyMin, COLORREF keyMax);

  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};
