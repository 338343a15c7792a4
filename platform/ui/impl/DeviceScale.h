// Logical and device pixels. The layer's coordinates are logical pixels everywhere, as a
// program that knows nothing of the screen's scale sees them; the screen has device pixels,
// the window's device-pixel ratio (1, 1.25, 1.5, 2...) of them to each logical one.
//
// One mapping serves everything that reaches the screen (painted pixels, window shapes, input
// stand-ins, hit tests): a logical edge e lies at device edge round(e × ratio) in the top-level
// window's own coordinates, so logical pixel x covers the device pixels from round(x × ratio)
// up to round((x + 1) × ratio). The pixels a window paints and the shape that lets them show
// therefore match to the device pixel, also at fractional ratios.
// Only platform/ui includes this header. Thread: the UI thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

class QWidget;
class QPainter;

namespace platform::ui::detail {

// The device-pixel ratio a widget is shown at (that of the primary screen without one).
double RatioOf(const QWidget* widget);
// The primary screen's ratio: for screen rectangles the layer hands to programs outside it.
double ScreenRatio();

// The device edge of a logical edge.
int DeviceEdge(int logical, double ratio);
// The logical pixel that device pixel d shows.
int LogicalOfDevice(int device, double ratio);

QRect ToDevice(const QRect& logical, double ratio);
QRegion ToDevice(const QRegion& logical, double ratio);

// Draws the part `area` (the widget's own logical coordinates) of a picture whose top left
// lies at `pictureAt` onto the widget, each logical pixel onto exactly the device pixels the
// mapping gives it (nearest neighbour: edges and text stay as sharp as the picture is).
void DrawAtDevicePixels(QPainter& painter, const QWidget* widget, const QImage& picture, const QRect& area,
                        QPoint pictureAt = QPoint());

// A part of a picture shown from its finer copy at k device pixels per logical pixel, on a
// ratio below k (1.5 from the copy at 2): each device pixel the mapping gives a logical pixel
// shows the mean of that pixel's finer pixels that fall on it. Only where a logical pixel
// shows is decided by the mapping, so edges between logical pixels stay where the window's
// shape has them. `area` is the widget's own logical coordinates, the picture's top left at
// `pictureAt`. Gives the device pixels (valid until the next call) and where they lie in the
// top-level window (`device`); null when there is nothing to show.
const QImage* ShrinkFiner(const QWidget* widget, const QImage& finer, int k, const QRect& area, QPoint pictureAt,
                          QRect& device);

// Draws a picture made at device pixels with its corner at `deviceAt` (the top-level
// window's device pixels), pixel for pixel, within the painter's clip.
// `part` is the piece of the picture drawn (all of it when empty).
void DrawDevicePicture(QPainter& painter, const QWidget* widget, const QImage& picture, QPoint deviceAt,
                       const QRect& part = QRect());
// Where a logical rectangle of the widget lies in its top-level window's device pixels.
QRect TopLevelDeviceRect(const QWidget* widget, const QRect& logical);

}  // namespace platform::ui::detail
