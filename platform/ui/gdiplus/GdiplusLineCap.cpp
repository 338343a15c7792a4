#include "platform/ui/gdiplus/GdiplusLineCap.h"

namespace Gdiplus {

std::vector<PointF> AdjustableArrowCap::Outline() const {
  const REAL half = m_width / 2;
  return {PointF(0, 0), PointF(-m_height, half), PointF(-m_height + m_middleInset, 0), PointF(-m_height, -half)};
}

}  // namespace Gdiplus
