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

// The device pixels of the top-level window that a logical area of a widget's picture covers,
// and the picture's logical column and row each of them shows.
struct DeviceSpan {
  QPoint offset;  // the widget in its top-level window, logical
  int left = 0, top = 0;
  QSize size;
  std::vector<int> columns, rows;  // picture coordinates
};

bool SpanOf(const QWidget* widget, double ratio, const QRect& source, QPoint pictureAt, DeviceSpan& span) {
  span.offset = TopLevelOffset(widget);
  // The toolkit rounds a child's device size on its own and may give it one pixel more than
  // the mapping does: the last column and row are repeated into it, so that no pixel of the
  // window is left unpainted.
  const QRect onTop = source.translated(span.offset);
  const QRect ownRect(span.offset, widget->size());
  span.left = DeviceEdge(onTop.left(), ratio);
  span.top = DeviceEdge(onTop.top(), ratio);
  const int right = DeviceEdge(onTop.left() + onTop.width(), ratio) + (onTop.right() == ownRect.right() ? 1 : 0);
  const int bottom = DeviceEdge(onTop.top() + onTop.height(), ratio) + (onTop.bottom() == ownRect.bottom() ? 1 : 0);
  if (right <= span.left || bottom <= span.top) return false;
  span.size = QSize(right - span.left, bottom - span.top);
  const auto axis = [ratio](std::vector<int>& out, int first, int count, int offset, int low, int high, int at) {
    out.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      out[static_cast<std::size_t>(i)] = std::clamp(LogicalOfDevice(first + i, ratio) - offset, low, high) - at;
    }
  };
  axis(span.columns, span.left, span.size.width(), span.offset.x(), source.left(), source.right(), pictureAt.x());
  axis(span.rows, span.top, span.size.height(), span.offset.y(), source.top(), source.bottom(), pictureAt.y());
  return true;
}

// The pixels of a picture's finer copy at scale k that fall on each device pixel of one axis:
// those of the logical pixel it shows, shared out among that pixel's device pixels (at 1.5
// from a copy at 2: a logical pixel of two device pixels gives each one finer pixel, one of a
// single device pixel gives it both).
struct FinerSpan {
  int first = 0, count = 1;
};

std::vector<FinerSpan> FinerAxis(const std::vector<int>& logical, int firstDevice, int offset, double ratio, int k) {
  std::vector<FinerSpan> out(logical.size());
  for (std::size_t i = 0; i < logical.size(); ++i) {
    const int onTop = logical[i] + offset;
    const int start = DeviceEdge(onTop, ratio);
    const int n = std::max(1, DeviceEdge(onTop + 1, ratio) - start);
    // A repeated last device pixel counts as the logical pixel's last.
    const int j = std::clamp(firstDevice + static_cast<int>(i) - start, 0, n - 1);
    const int from = j * k / n, to = std::max(from + 1, (j + 1) * k / n);
    out[i] = {logical[i] * k + from, to - from};
  }
  return out;
}

// One buffer for every paint: a full window at 4K is 33 MB, and fresh memory for it at every
// repaint costs more than the copy into it.
QImage& Scratch(QSize size, QImage::Format format) {
  static QImage scratch;
  if (scratch.format() != format || scratch.width() < size.width() || scratch.height() < size.height()) {
    scratch = QImage(size.expandedTo(scratch.size()), format);
  }
  return scratch;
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
  DeviceSpan span;
  if (!SpanOf(widget, ratio, source, pictureAt, span)) return;

  const QImage in = picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32 ||
                            picture.format() == QImage::Format_ARGB32
                        ? picture
                        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage& out = Scratch(span.size, in.format());
  int lastRow = -1;
  const std::size_t bytes = static_cast<std::size_t>(span.size.width()) * 4;
  for (int y = 0; y < span.size.height(); ++y) {
    const int row = span.rows[static_cast<std::size_t>(y)];
    auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
    if (row == lastRow) {
      std::memcpy(target, out.constScanLine(y - 1), bytes);
      continue;
    }
    lastRow = row;
    const auto* from = reinterpret_cast<const QRgb*>(in.constScanLine(row));
    for (std::size_t i = 0; i < span.columns.size(); ++i) target[i] = from[span.columns[i]];
  }
  painter.save();
  // Device pixels of the top-level window: the toolkit's own scale undoes this one, and the
  // picture goes out as it is, pixel for pixel.
  painter.setWorldTransform(QTransform(1.0 / ratio, 0, 0, 1.0 / ratio, -span.offset.x(), -span.offset.y()));
  painter.drawImage(QPoint(span.left, span.top), out, QRect(QPoint(0, 0), span.size));
  painter.restore();
}

const QImage* ShrinkFiner(const QWidget* widget, const QImage& finer, int k, const QRect& area, QPoint pictureAt,
                          QRect& device) {
  if (k < 2) return nullptr;
  const double ratio = RatioOf(widget);
  const QRect source = area & QRect(pictureAt, finer.size() / k);
  DeviceSpan span;
  if (source.isEmpty() || !SpanOf(widget, ratio, source, pictureAt, span)) return nullptr;
  const QImage in = finer.depth() == 32 ? finer : finer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const std::vector<FinerSpan> across = FinerAxis(span.columns, span.left, span.offset.x() + pictureAt.x(), ratio, k);
  const std::vector<FinerSpan> down = FinerAxis(span.rows, span.top, span.offset.y() + pictureAt.y(), ratio, k);
  QImage& out = Scratch(span.size, in.format());
  for (int y = 0; y < span.size.height(); ++y) {
    const FinerSpan rowSpan = down[static_cast<std::size_t>(y)];
    auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (std::size_t x = 0; x < across.size(); ++x) {
      const FinerSpan column = across[x];
      // Channel by channel; premultiplied pixels average as they are.
      unsigned a = 0, r = 0, g = 0, b = 0;
      for (int fy = rowSpan.first; fy < rowSpan.first + rowSpan.count; ++fy) {
        const auto* from = reinterpret_cast<const QRgb*>(in.constScanLine(fy)) + column.first;
        for (int fx = 0; fx < column.count; ++fx) {
          const QRgb p = from[fx];
          a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
      }
      const unsigned n = static_cast<unsigned>(rowSpan.count * column.count), half = n / 2;
      target[x] = qRgba(static_cast<int>((r + half) / n), static_cast<int>((g + half) / n),
                        static_cast<int>((b + half) / n), static_cast<int>((a + half) / n));
    }
  }
  device = QRect(QPoint(span.left, span.top), span.size);
  return &out;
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
