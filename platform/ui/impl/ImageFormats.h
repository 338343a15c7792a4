// Reading encoded pictures of a known format.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace platform::ui::detail {

// The reader's name of the format, or empty when it is not one of the common ones.
inline QByteArray FormatByContent(const QByteArray& bytes) {
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "png";
  if (bytes.startsWith("\xFF\xD8\xFF")) return "jpeg";
  if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "gif";
  if (bytes.startsWith("BM")) return "bmp";
  return {};
}

// Makes the reader read `format` only, where one is given. A reader left to find the format
// itself asks every image plugin of the toolkit whether it can read the bytes, which loads a
// dozen libraries before the built-in reader gets to a plain PNG.
inline void ReadAs(QImageReader& reader, const QByteArray& format) {
  if (format.isEmpty()) return;
  reader.setFormat(format);
  reader.setAutoDetectImageFormat(false);
}

// Makes the reader read the format its bytes show, where they show a common one.
inline void ReadAsFormatOf(QImageReader& reader, const QByteArray& bytes) { ReadAs(reader, FormatByContent(bytes)); }

// The picture of encoded bytes in `format`, or of whatever format they show when it is empty.
inline QImage ReadImage(const QByteArray& bytes, const QByteArray& format = {}) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  ReadAs(reader, format.isEmpty() ? FormatByContent(bytes) : format);
  return reader.read();
}

}  // namespace platform::ui::detail
