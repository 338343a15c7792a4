// Pixel work that the toolkit's painter does not do the Windows way: binary and ternary
// raster operations, brush patterns, one-pixel lines with the GDI rules, and composing a
// coverage mask through a raster operation. Only platform/ui includes this header. Any
// thread; each call works on the images it is given.
#pragma once

#include <QImage>
#include <QRegion>
#include <functional>

#include "platform/ui/impl/DcObject.h"

namespace platform::ui::detail::raster {

// The result of a binary raster operation (R2_*) of a pen colour on a pixel; opaque.
QRgb Rop2(int rop, QRgb pen, QRgb dst);
// The result of a ternary raster operation code (the middle byte of a ROP) on pattern,
// source and destination colours; opaque.
QRgb Rop3(unsigned code, QRgb pattern, QRgb source, QRgb dst);
bool Rop3UsesSource(unsigned code);
bool Rop3UsesPattern(unsigned code);
bool Rop3UsesDestination(unsigned code);
inline unsigned Rop3Code(DWORD rop) { return (rop >> 16) & 0xFF; }

// A brush as a source of pixels, aligned to the brush origin in target coordinates.
class Pattern {
 public:
  Pattern() = default;
  Pattern(const BrushObject* brush, const DcObject& dc);
  static Pattern Solid(COLORREF color);
  bool IsNull() const { return m_kind == Kind::None; }
  bool IsSolid() const { return m_kind == Kind::Solid; }
  QRgb Color() const { return m_color; }
  // False where a hatch brush in TRANSPARENT mode leaves the background alone.
  bool Covers(int x, int y) const;
  QRgb At(int x, int y) const;

 private:
  enum class Kind { None, Solid, Hatch, Image };
  Kind m_kind = Kind::None;
  QRgb m_color = 0xFF000000u;
  QRgb m_background = 0xFFFFFFFFu;
  bool m_transparentBackground = false;
  int m_hatch = 0;
  const QImage* m_image = nullptr;
  bool m_monochrome = false;  // m_image's white is m_background, its black m_color
  QPoint m_origin;
};

// Calls fn for each clip rectangle inside area (target coordinates).
void ForEachClipRect(const QRegion& clip, const QRect& area, const std::function<void(const QRect&)>& fn);

// Fills the area with the pattern through a raster operation (PatBlt).
void PatternFill(QImage& target, const QRegion& clip, const QRect& area, const Pattern& pattern, unsigned rop3);
// Fills with the pattern through a binary raster operation (shape interiors).
void PatternFillRop2(QImage& target, const QRegion& clip, const QRect& area, const Pattern& pattern, int rop2);

// Pen pixels of a one-pixel line from a to b, b excluded, in the order drawn.
void LinePixels(QPoint a, QPoint b, const std::function<void(int x, int y)>& plot);

// Draws a one-pixel cosmetic line with the pen's dash style (gaps in the background colour
// when the background mode is OPAQUE) through the ROP2; dashPhase carries the pattern on.
void DrawCosmeticLine(QImage& target, const QRegion& clip, QPoint a, QPoint b, const PenObject& pen,
                      const DcAttributes& attrs, int& dashPhase, QRect& touched);

// Applies the colour (or pattern) through the ROP2 wherever the mask is set. The mask's
// (0,0) lies at maskOrigin in the target.
void ComposeMask(QImage& target, const QRegion& clip, const QImage& mask, QPoint maskOrigin, const Pattern& pattern,
                 int rop2);

}  // namespace platform::ui::detail::raster
