// What every drawing call of a DC starts from. Only platform/ui includes this header.
#pragma once

#include <memory>

#include "platform/ui/impl/DcObject.h"

namespace platform::ui::detail {

namespace raster {
class Pattern;
}

// A DC ready to draw: its target and the clip in target coordinates. Empty (false) when the
// DC is gone or draws nowhere.
struct Drawing {
  std::shared_ptr<DcObject> dc;
  QImage* target = nullptr;
  QRegion clip;
  FinePixels* fine = nullptr;  // the target's finer copy, when it has one

  explicit operator bool() const { return dc && target && !clip.isEmpty(); }
  QPoint Offset() const { return dc->Offset(); }
  void Touch(const QRect& r, DcObject::FineCopy fine = DcObject::FineCopy::Follow) {
    dc->Touch(r.intersected(target->rect()), fine);
  }
};

// `replaced` (the DC's logical coordinates): the call gives every pixel there a value that
// does not depend on what lies under it (DcObject::TargetToReplace).
Drawing BeginDrawing(HDC hdc, const QRect* replaced = nullptr);
// Fills `area` (target coordinates) within `clip` with the pattern through a ternary raster
// operation and marks it drawn. A fill whose every pixel comes out the same whatever lies
// under it (a solid colour, black, white) is also done on the finer copy's own pixels, which
// costs far less than copying the logical ones there enlarged and gives the same picture.
void FillThroughRop(Drawing& d, const QRegion& clip, const QRect& area, const raster::Pattern& pattern, unsigned rop3);
// A brush handle, or a system colour index + 1 given in its place.
std::shared_ptr<BrushObject> BrushFromHandle(const void* handle);

}  // namespace platform::ui::detail
