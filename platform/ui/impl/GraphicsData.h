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

  // A drawing call paints the DC's logical pixels and then, when the DC has one, its finer
  // copy at its scale (FinePixels.h).
  enum class Pass { Logical, Fine };
  // The passes a drawing call makes now.
  std::vector<Pass> Passes() const;

  QImage* Target() const;
  QImage* Target(Pass pass) const;
  // The finer copy's scale in the fine pass, else 1.
  int Scale(Pass pass) const;
  // The finer copy of the DC's target or of the picture drawn into, as it stands; null
  // without one.
  FinePixels* Fine() const;
  // Starts the painter with origin, clip, transform and hints; false when there is nowhere
  // to draw. Shapes get the half-pixel offset that GDI+ puts on anti-aliased drawing.
  bool Begin(QPainter& painter, bool forText = false, Pass pass = Pass::Logical) const;
  // Marks what may have changed, so that a window shows it.
  void Touched() const;

  mutable bool fineDrawn = false;  // the fine pass ran since the last Touched()

  static GraphicsData& Of(const Gdiplus::Graphics& graphics);
};

}  // namespace platform::ui::detail
