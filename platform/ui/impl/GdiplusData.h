// The toolkit objects behind the GDI+ classes, and the conversions that drawing needs.
// Only platform/ui includes this header. Any thread; one object on one thread at a time.
#pragma once

#include <QBrush>
#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <future>
#include <vector>

#include "platform/ui/gdiplus/GdiplusBrush.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "platform/ui/gdiplus/GdiplusPath.h"
#include "platform/ui/gdiplus/GdiplusPen.h"
#include "platform/ui/impl/GdiObjects.h"

namespace platform::ui::detail {

struct PathData {
  QPainterPath path;
  bool figureOpen = false;  // the next segment joins the current figure
  static PathData& Of(const Gdiplus::GraphicsPath& p) { return *p.m_data; }
  // Starts a figure at p, or joins the open one with a line to p.
  void ContinueAt(QPointF p);
};

struct ImageData {
  QImage image;  // any 32-bit format or 64-bit premultiplied; 24-bit images are kept as 32-bit and reported as 24
  Gdiplus::PixelFormat format = Gdiplus::PixelFormat32bppARGB;
  // The pixels are the caller's (a bitmap made over its buffer): never shared with a clone, or
  // the caller's later writes would show in the clone and ours would leave its buffer.
  bool borrowed = false;
  // The locked part (LockBits) and its buffer when the format had to be converted.
  bool locked = false;
  Gdiplus::Rect lockRect;
  UINT lockFlags = 0;
  std::vector<uchar> lockBuffer;
  // The same picture drawn for a finer scale (skin art made at 2×); used while `image` is
  // unchanged since it was given. Read it through Fine(): art given encoded is decoded there,
  // at its first use, since a start on a 100 % screen needs none of it. On a screen of its
  // scale it is decoded on a thread of its own from when it is given, while the start goes on.
  FinePixels fine;
  struct PendingArt {
    QByteArray bytes;  // empty: nothing pending
    int scale = 0;
    qint64 key = 0;  // the picture's cacheKey when the art was given
    std::future<QImage> decoded;  // valid: being decoded, in the format of `image`
  } pendingArt;
  FinePixels& Fine();
  static ImageData* Of(const Gdiplus::Image* image) { return image ? image->m_data.get() : nullptr; }
};

// Encoded art decoded into a picture of that format; null when it cannot be read. Any thread.
QImage DecodeArt(const QByteArray& bytes, QImage::Format format);

QColor ToQColor(const Gdiplus::Color& c);
QTransform ToQTransform(const Gdiplus::Matrix& m);
Gdiplus::Matrix FromQTransform(const QTransform& t);
QBrush ToQBrush(const Gdiplus::Brush& brush);
QPen ToQPen(const Gdiplus::Pen& pen);
// The image for drawing, premultiplied.
const QImage& DrawableImage(const Gdiplus::Image& image);
// The image's art for scale k (GiveFinerArt), while its pixels are still those it was given
// for; null otherwise.
const QImage* FineArt(const Gdiplus::Image& image, int k);

}  // namespace platform::ui::detail
