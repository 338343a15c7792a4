// The state of a Gdiplus::Graphics and how its drawing calls begin. Only platform/ui
// includes this header.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <optional>
#include <vector>

#include "platform/ui/gdiplus/GdiplusGraphics.h"
#include "platform/ui/impl/DcObject.h"
#include "platform/ui/impl/GdiplusData.h"

namespace platform::ui::detail {

struct GraphicsModes {
  Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeDefault;
  Gdiplus::InterpolationMode interpolation = Gdiplus::InterpolationModeDefault;
  Gdiplus::PixelOffsetMode pixelOffset = Gdiplus::PixelOffsetModeDefault;
  Gdiplus::CompositingMode compositing = Gdiplus::CompositingModeSourceOver;
  Gdiplus::TextRenderingHint textHint = Gdiplus::TextRenderingHintSystemDefault;
  QTransform transform;
  std::optional<QPainterPath> clip;  // device coordinates
};

struct GraphicsData {
  std::shared_ptr<DcObject> dc;  // drawing into a DC: its surface, origin and clip
  ImageData* image = nullptr;    // or into an image, which outlives the graphics
  GraphicsModes modes;
  std::vector<GraphicsModes> saved;

  QImage* Target() const;
  // Starts the painter with origin, clip, transform and hints; false when there is nowhere
  // to draw. Shapes get the half-pixel offset that GDI+ puts on anti-aliased drawing.
  bool Begin(QPainter& painter, bool forText = false) const;
  // Marks what may have changed, so that a window shows it.
  void Touched() const;
};

}  // namespace platform::ui::detail
