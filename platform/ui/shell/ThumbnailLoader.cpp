#include "platform/ui/shell/ThumbnailLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <cstring>

namespace {

// QImageReader and QImage are reentrant: each call has its own reader, so any thread may load.
bool Decode(QImageReader& reader, int maxSide, ThumbnailLoad& out, Transparency transparency) {
  reader.setAutoTransform(true);  // the camera's orientation tag
  QSize size = reader.size();
  if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90)) size.transpose();
  if (size.isValid() && (size.width() <= 0 || size.height() <= 0)) return false;
  if (maxSide > 0 && size.isValid()) {
    int w = 0;
    int h = 0;
    ScaleToMaxSide(size.width(), size.height(), maxSide, w, h);
    if (w <= 0 || h <= 0) return false;
    // The reader scales before the orientation is applied.
    QSize scaled(w, h);
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) scaled.transpose();
    reader.setScaledSize(scaled);
  }
  QImage image = reader.read();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
  if (!size.isValid()) {
    // Formats that know their size only after decoding.
    size = image.size();
    if (maxSide > 0) {
      int w = 0;
      int h = 0;
      ScaleToMaxSide(size.width(), size.height(), maxSide, w, h);
      if (w <= 0 || h <= 0) return false;
      image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  QImage flat;
  if (transparency == Transparency::Keep) {
    flat = image.convertToFormat(QImage::Format_ARGB32);
  } else {
    flat = QImage(image.size(), QImage::Format_ARGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
  }
  out.sourceWidth = size.width();
  out.sourceHeight = size.height();
  out.pixels.width = flat.width();
  out.pixels.height = flat.height();
  out.pixels.argb.resize(static_cast<size_t>(flat.width()) * flat.height());
  for (int y = 0; y < flat.height(); ++y) {
    std::memcpy(out.pixels.argb.data() + static_cast<size_t>(y) * flat.width(), flat.constScanLine(y),
                static_cast<size_t>(flat.width()) * 4);
  }
  return true;
}

}  // namespace

void ScaleToMaxSide(int width, int height, int maxSide, int& outWidth, int& outHeight) {
  if (width <= 0 || height <= 0 || maxSide <= 0) {
    outWidth = outHeight = 0;
    return;
  }
  outWidth = outHeight = maxSide;
  if (width > height) outHeight = static_cast<int>(static_cast<long long>(maxSide) * height / width);
  if (height > width) outWidth = static_cast<int>(static_cast<long long>(maxSide) * width / height);
  // A very thin picture keeps one pixel rather than vanishing.
  if (outWidth <= 0) outWidth = 1;
  if (outHeight <= 0) outHeight = 1;
}

bool LoadThumbnailPixels(const std::filesystem::path& file, int maxSide, ThumbnailLoad& out,
                         Transparency transparency) {
  out = {};
  QImageReader reader(QString::fromStdString(file.string()));
  return Decode(reader, maxSide, out, transparency);
}

bool LoadThumbnailPixelsFromData(const void* data, size_t size, int maxSide, ThumbnailLoad& out) {
  out = {};
  if (!data || size == 0) return false;
  QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return Decode(reader, maxSide, out, Transparency::OverWhite);
}

bool LoadStretchedPixels(const std::filesystem::path& file, int width, int height, ThumbnailPixels& out) {
  out = {};
  if (width <= 0 || height <= 0) return false;
  ThumbnailLoad whole;
  if (!LoadThumbnailPixels(file, 0, whole)) return false;
  const QImage source(reinterpret_cast<const uchar*>(whole.pixels.argb.data()), whole.pixels.width,
                      whole.pixels.height, QImage::Format_ARGB32);
  const QImage stretched =
      source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
  out.width = width;
  out.height = height;
  out.argb.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(out.argb.data() + static_cast<size_t>(y) * width, stretched.constScanLine(y),
                static_cast<size_t>(width) * 4);
  }
  return true;
}
