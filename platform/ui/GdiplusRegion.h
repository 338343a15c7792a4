// Gdiplus::Region: an area built from rectangles, combined by exclusive or, for filling with
// a brush (Graphics::FillRegion). Any thread; one region on one thread at a time.
#pragma once

#include <memory>

#include "platform/ui/GdiplusTypes.h"

namespace platform::ui::detail {
struct RegionData;
}

namespace Gdiplus {

class Region {
 public:
  // The area of a rectangle.
  explicit Region(const RectF& rect);
  explicit Region(const Rect& rect);
  Region(const Region& other);
  Region& operator=(const Region&) = delete;
  ~Region();

  // The parts in exactly one of the two areas.
  Status Xor(const RectF& rect);
  Status Xor(const Rect& rect);
  Status Xor(const Region* region);
  // TRUE when the area holds no pixel's worth of space.
  BOOL IsEmpty() const;
  BOOL IsVisible(REAL x, REAL y) const;

 private:
  friend struct platform::ui::detail::RegionData;
  std::unique_ptr<platform::ui::detail::RegionData> m_data;
};

}  // namespace Gdiplus
