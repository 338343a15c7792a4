#include "platform/ui/impl/DeviceScale.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::ui::detail {

double ScreenRatio() {
  const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->devicePixelRatio() : 1.0;
}

double RatioOf(const QWidget* widget) { return widget ? widget->devicePixelRatioF() : ScreenRatio(); }

int DeviceEdge(int logical, double ratio) {
  if (ratio == 1.0) return logical;
  // Rounded half up everywhere (not away from zero), so that the mapping keeps its order
  // across the origin.
  return static_cast<int>(std::floor(logical * ratio + 0.5));
}

int LogicalOfDevice(int device, double ratio) {
  if (ratio == 1.0) return device;
  int logical = static_cast<int>(std::floor(device / ratio));
  while (DeviceEdge(logical + 1, ratio) <= device) ++logical;
  while (DeviceEdge(logical, ratio) > device) --logical;
  return logical;
}

QRect ToDevice(const QRect& logical, double ratio) {
  if (ratio == 1.0 || logical.isEmpty()) return logical;
  const int left = DeviceEdge(logical.left(), ratio);
  const int top = DeviceEdge(logical.top(), ratio);
  return QRect(left, top, DeviceEdge(logical.left() + logical.width(), ratio) - left,
               DeviceEdge(logical.top() + logical.height(), ratio) - top);
}

QRegion ToDevice(const QRegion& logical, double ratio) {
  if (ratio == 1.0) return logical;
  // The mapping keeps the order of edges, so the rectangles of a banded region stay banded
  // and the ones that touched still touch.
  QRegion device;
  for (const QRect& r : logical) device += ToDevice(r, ratio);
  return device;
}

namespace {

QPoint TopLevelOffset(const QWidget* widget) {
  return widget->isWindow() ? QPoint() : widget->mapTo(widget->window(), QPoint());
}

}  // namespace

void DrawAtDevicePixels(QPainter& painter, const QWidget* widget, const QImage& picture, const QRect& area,
                        QPoint pictureAt) {
  const QRect source = area & QRect(pictureAt, picture.size());
  if (source.isEmpty()) return;
  const double ratio = RatioOf(widget);
  if (ratio == 1.0) {
    painter.drawImage(source.topLeft(), picture, source.translated(-pictureAt));
    return;
  }
  const QPoint offset = TopLevelOffset(widget);
  // In the top-level window's device pixels. The toolkit rounds a child's device size on its
  // own and may give it one pixel more than the mapping does: the last column and row are
  // repeated into it, so that no pixel of the window is left unpainted.
  const QRect onTop = source.translated(offset);
  const QRect ownRect(offset, widget->size());
  const int left = DeviceEdge(onTop.left(), ratio);
  const int top = DeviceEdge(onTop.top(), ratio);
  const int right = DeviceEdge(onTop.left() + onTop.width(), ratio) + (onTop.right() == ownRect.right() ? 1 : 0);
  const int bottom = DeviceEdge(onTop.top() + onTop.height(), ratio) + (onTop.bottom() == ownRect.bottom() ? 1 : 0);
  if (right <= left || bottom <= top) return;

  const QImage in = picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32 ||
                            picture.format() == QImage::Format_ARGB32
                        ? picture
                        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // One buffer for every paint: a full window at 4K is 33 MB, and fresh memory for it at
  // every repaint costs more than the copy into it.
  static QImage scratch;
  const QSize size(right - left, bottom - top);
  if (scratch.format() != in.format() || scratch.width() < size.width() || scratch.height() < size.height()) {
    scratch = QImage(size.expandedTo(scratch.size()), in.format());
  }
  QImage& out = scratch;
  std::vector<int> column(static_cast<std::size_t>(size.width()));
  for (int i = 0; i < size.width(); ++i) {
    const int x = std::clamp(LogicalOfDevice(left + i, ratio) - offset.x(), source.left(), source.right());
    column[static_cast<std::size_t>(i)] = x - pictureAt.x();
  }
  int lastRow = -1;
  const std::size_t bytes = static_cast<std::size_t>(size.width()) * 4;
  for (int y = 0; y < size.height(); ++y) {
    const int row = std::clamp(LogicalOfDevice(top + y, ratio) - offset.y(), source.top(), source.bottom()) - pictureAt.y();
    auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
    if (row == lastRow) {
      std::memcpy(target, out.constScanLine(y - 1), bytes);
      continue;
    }
    lastRow = row;
    const auto* from = reinterpret_cast<const QRgb*>(in.constScanLine(row));
    for (std::size_t i = 0; i < column.size(); ++i) target[i] = from[column[i]];
  }
  painter.save();
  // Device pixels of the top-level window: the toolkit's own scale undoes this one, and the
  // picture goes out as it is, pixel for pixel.
  painter.setWorldTransform(QTransform(1.0 / ratio, 0, 0, 1.0 / ratio, -offset.x(), -offset.y()));
  painter.drawImage(QPoint(left, top), out, QRect(QPoint(0, 0), size));
  painter.restore();
}

void DrawDevicePicture(QPainter& painter, const QWidget* widget, const QImage& picture, QPoint deviceAt,
                       const QRect& part) {
  const double ratio = RatioOf(widget);
  const QPoint offset = TopLevelOffset(widget);
  painter.save();
  painter.setWorldTransform(QTransform(1.0 / ratio, 0, 0, 1.0 / ratio, -offset.x(), -offset.y()));
  painter.drawImage(deviceAt, picture, part.isEmpty() ? picture.rect() : part);
  painter.restore();
}

QRect TopLevelDeviceRect(const QWidget* widget, const QRect& logical) {
  return ToDevice(logical.translated(TopLevelOffset(widget)), RatioOf(widget));
}

}  // namespace platform::ui::detail
