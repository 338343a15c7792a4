// Bitmaps: colour bitmaps to draw into through a memory DC, DIB sections whose pixels the
// caller reaches directly, and monochrome bitmaps. Colour bitmaps are 32 bits per pixel,
// blue-green-red-alpha in memory (premultiplied alpha); drawing with GDI calls makes pixels
// opaque. A monochrome bitmap keeps what is drawn into it as 1 where it stays white and 0
// elsewhere; blits between it and colour DCs follow the Windows rules (colour to mono: the
// source's background colour gives 1; mono to colour: 1 gives the destination's background
// colour, 0 its text colour), and so does a pattern brush made from it. Any thread.
#pragma once

#include "platform/ui/gdi/GdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
 public:
  CBitmap() = default;
  static CBitmap* FromHandle(HBITMAP bitmap) { return WrapperFor<CBitmap>(bitmap); }
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  // Always a colour bitmap, also for a memory DC that still holds its initial bitmap (where
  // Windows would hand out a monochrome one).
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // 32 bits per pixel: bits (may be null) are rows of width * 4 bytes, top row first.
  // 1 plane of 1 bit: a monochrome bitmap; bits (may be null: all 0) are rows padded to
  // 16 bits, the leftmost pixel in the top bit.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
  CSize GetBitmapDimension() const;
};

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 32-bit DIB sections with top-down rows (a negative biHeight); *bits receives the pixel
// memory (width * 4 bytes per row, zeroed), valid until the bitmap is deleted. Other
// formats, and bottom-up rows, are refused with a null handle.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
