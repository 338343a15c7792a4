// GDI+ custom line caps: a figure drawn at the end of a line, scaled by the pen width and
// turned along the line; the stroke stops at the figure's base. Any thread.
#pragma once

#include <vector>

#include "platform/ui/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class CustomLineCap {
 public:
  virtual ~CustomLineCap() = default;
  virtual CustomLineCap* Clone() const = 0;
  // The figure in pen widths, the line's end at (0, 0) and the line arriving along +x (so
  // the figure lies at x <= 0).
  virtual std::vector<PointF> Outline() const = 0;
  virtual BOOL IsFilled() const = 0;
  // How far back from the end the stroke stops, in pen widths.
  virtual REAL GetBaseInset() const = 0;
  Status GetLastStatus() const { return Ok; }
};

// An arrow head: height along the line and width across it, in pen widths; the middle
// inset pulls the base's midpoint towards the tip.
class AdjustableArrowCap : public CustomLineCap {
 public:
  AdjustableArrowCap(REAL height, REAL width, BOOL isFilled = TRUE)
      : m_height(height), m_width(width), m_filled(isFilled) {}
  CustomLineCap* Clone() const override { return new AdjustableArrowCap(*this); }
  std::vector<PointF> Outline() const override;
  BOOL IsFilled() const override { return m_filled; }
  REAL GetBaseInset() const override { return m_height - m_middleInset; }

  Status SetHeight(REAL height) { m_height = height; return Ok; }
  REAL GetHeight() const { return m_height; }
  Status SetWidth(REAL width) { m_width = width; return Ok; }
  REAL GetWidth() const { return m_width; }
  Status SetMiddleInset(REAL inset) { m_middleInset = inset; return Ok; }
  REAL GetMiddleInset() const { return m_middleInset; }
  Status SetFillState(BOOL filled) { m_filled = filled; return Ok; }

 private:
  REAL m_height;
  REAL m_width;
  BOOL m_filled;
  REAL m_middleInset = 0;
};

}  // namespace Gdiplus
