#include "platform/ui/gdiplus/GdiplusImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <cstring>
#include <system_error>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/impl/DeviceScale.h"
#include "platform/ui/impl/FinePixels.h"
#include "platform/ui/impl/GdiplusData.h"
#include "platform/ui/impl/ImageFormats.h"
#include "platform/ui/impl/LargePixels.h"

using platform::ui::detail::ImageData;

namespace Gdiplus {
namespace {

QImage::Format QtFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat32bppARGB: return QImage::Format_ARGB32;
    case PixelFormat32bppPARGB: return QImage::Format_ARGB32_Premultiplied;
    case PixelFormat32bppRGB: return QImage::Format_RGB32;
    case PixelFormat24bppRGB: return QImage::Format_BGR888;
    case PixelFormat64bppPARGB: return QImage::Format_RGBA64_Premultiplied;
    default: return QImage::Format_Invalid;
  }
}

// How the pixels are kept: 24-bit images as 32-bit, which every drawing call takes fast.
QImage::Format StoredFormat(PixelFormat format) {
  return format == PixelFormat24bppRGB ? QImage::Format_RGB32 : QtFormat(format);
}

// A decoded picture may take this much memory: a photo of a hundred million pixels (a 12000 x
// 8000 camera's) opens, a file that claims a size far past any camera's does not.
constexpr int kDecodeLimitMegabytes = 512;

// Fills the data from an encoded picture; the status says why when it cannot. A photo's
// orientation tag is applied, so it shows upright as in every other viewer; a picture past
// the allocation limit above does not decode.
Status Decode(ImageData& data, const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  platform::ui::detail::ReadAsFormatOf(reader, bytes);
  reader.setAllocationLimit(kDecodeLimitMegabytes);
  reader.setAutoTransform(true);
  QImage image;
  // The JPEG decoder fills a picture of the size and format it is given instead of making its
  // own, and writes every pixel of it, so a photo's pixels are decoded straight into memory
  // that is quick to touch. (Others may not: a GIF's frames are drawn over what is there.)
  const QSize size = reader.size();
  const QImage::Format decoded = reader.imageFormat();
  if (reader.format() == "jpeg" && size.isValid() && decoded != QImage::Format_Invalid &&
      static_cast<qint64>(size.width()) * size.height() * QImage::toPixelFormat(decoded).bitsPerPixel() / 8 <=
          static_cast<qint64>(kDecodeLimitMegabytes) << 20) {
    image = platform::ui::detail::LargeImage(size.width(), size.height(), decoded);
  }
  if (!reader.read(&image)) return UnknownImageFormat;
  if (image.hasAlphaChannel()) {
    data.image = image.convertToFormat(QImage::Format_ARGB32);
    data.format = PixelFormat32bppARGB;
  } else {
    data.image = image.convertToFormat(QImage::Format_RGB32);
    data.format = PixelFormat24bppRGB;
  }
  return Ok;
}

Status ReadFile(const char* path, QByteArray* bytes) {
  if (!path) return InvalidParameter;
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) return file.exists() ? AccessDenied : FileNotFound;
  *bytes = file.readAll();
  return Ok;
}

}  // namespace

Image::Image() : m_data(std::make_unique<ImageData>()) {}

Image::~Image() = default;

Image* Image::FromFile(const char* path, BOOL icm) { return Bitmap::FromFile(path, icm); }

Image* Image::FromMemory(const void* bytes, std::size_t size) { return Bitmap::FromMemory(bytes, size); }

Image* Image::Clone() const {
  auto* copy = new Bitmap(0, 0);
  copy->m_data->image = m_data->image.copy();
  copy->m_data->format = m_data->format;
  copy->m_status = m_status;
  return copy;
}

UINT Image::GetWidth() const { return static_cast<UINT>(m_data->image.width()); }

UINT Image::GetHeight() const { return static_cast<UINT>(m_data->image.height()); }

PixelFormat Image::GetPixelFormat() const { return m_data->format; }

Status Image::Save(const char* path, ImageFormat format, int jpegQuality) const {
  if (!path || m_data->image.isNull()) return m_status = InvalidParameter;
  const char* kind = format == ImageFormat::Jpeg   ? "JPG"
                     : format == ImageFormat::Bmp  ? "BMP"
                     : format == ImageFormat::Tiff ? "TIFF"
                                                   : "PNG";
  const QImage& image = m_data->image;
  // The JPEG writer takes the colours of 32-bit pixels as they are and leaves their alpha out,
  // as the opaque copy would: a photo is not copied once more to be written.
  const bool asItIs = format == ImageFormat::Png ||
                      (format == ImageFormat::Jpeg &&
                       (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32));
  const bool saved = asItIs ? image.save(QString::fromUtf8(path), kind, format == ImageFormat::Png ? -1 : jpegQuality)
                            : image.convertToFormat(QImage::Format_RGB32).save(QString::fromUtf8(path), kind, jpegQuality);
  return m_status = saved ? Ok : Win32Error;
}

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType) {
  m_hasKey = true;
  m_low = low;
  m_high = high;
  return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType) {
  m_hasKey = false;
  return Ok;
}

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags, ColorAdjustType) {
  if (!matrix) return InvalidParameter;
  m_matrix = *matrix;
  m_hasMatrix = true;
  return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType) {
  m_hasMatrix = false;
  return Ok;
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  if (width < 0 || height < 0 || QtFormat(format) == QImage::Format_Invalid) {
    m_status = InvalidParameter;
    return;
  }
  m_data->format = format;
  if (width == 0 || height == 0) return;
  m_data->image = platform::ui::detail::LargeImage(width, height, StoredFormat(format));
  if (m_data->image.isNull()) {
    m_status = OutOfMemory;
    return;
  }
  // Transparent black it is made as; opaque formats start black.
  if (format == PixelFormat32bppRGB || format == PixelFormat24bppRGB) m_data->image.fill(0xFF000000u);
}

Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) {
  const QImage::Format qt = QtFormat(format);
  if (!scan0 || width <= 0 || height <= 0 || qt == QImage::Format_Invalid) {
    m_status = InvalidParameter;
    return;
  }
  m_data->image = QImage(scan0, width, height, stride, qt);
  m_data->format = format;
  m_data->borrowed = true;
}

Bitmap::Bitmap(const char* path, BOOL) {
  QByteArray bytes;
  m_status = ReadFile(path, &bytes);
  if (m_status == Ok) m_status = Decode(*m_data, bytes);
}

Bitmap::Bitmap(HBITMAP bitmap, void*) {
  auto object = platform::ui::detail::LookupBitmap(bitmap);
  if (!object) {
    m_status = InvalidParameter;
    return;
  }
  m_data->image = object->image.convertToFormat(QImage::Format_RGB32);
  m_data->format = PixelFormat32bppRGB;
}

Bitmap* Bitmap::FromFile(const char* path, BOOL icm) { return new Bitmap(path, icm); }

Bitmap* Bitmap::FromMemory(const void* bytes, std::size_t size) {
  auto* bitmap = new Bitmap(0, 0);
  if (!bytes || size == 0) {
    bitmap->m_status = InvalidParameter;
    return bitmap;
  }
  bitmap->m_status =
      Decode(*bitmap->m_data, QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(size)));
  // The decoded pixels are a copy: the bytes may go away now.
  bitmap->m_data->image.detach();
  return bitmap;
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, void* palette) { return new Bitmap(bitmap, palette); }

Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) const {
  auto* copy = new Bitmap(0, 0);
  const QRect area(rect.X, rect.Y, rect.Width, rect.Height);
  if (QtFormat(format) == QImage::Format_Invalid || !m_data->image.rect().contains(area)) {
    copy->m_status = InvalidParameter;
    return copy;
  }
  // A clone of the whole picture in its own format shares the pixels until either side writes
  // them (the toolkit copies on write, safely across threads), so that another thread can be
  // handed a photo of millions of pixels for nothing.
  // Not while the pixels are locked or painted on: those writes bypass the toolkit's copy.
  const bool shared = !m_data->borrowed && !m_data->locked && !m_data->image.paintingActive() &&
                      area == m_data->image.rect() && StoredFormat(format) == m_data->image.format();
  copy->m_data->image = shared ? m_data->image : m_data->image.copy(area).convertToFormat(StoredFormat(format));
  copy->m_data->format = format;
  return copy;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  const QImage& image = m_data->image;
  if (!color || !image.rect().contains(x, y)) return m_status = InvalidParameter;
  QRgb rgb = image.pixel(x, y);
  if (image.format() == QImage::Format_ARGB32_Premultiplied) rgb = qUnpremultiply(rgb);
  if (image.format() == QImage::Format_RGBA64_Premultiplied) rgb = image.pixelColor(x, y).rgba();
  *color = Color(static_cast<ARGB>(rgb));
  return m_status = Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  QImage& image = m_data->image;
  if (!image.rect().contains(x, y) || m_data->locked) return m_status = InvalidParameter;
  image.setPixelColor(x, y, platform::ui::detail::ToQColor(color));
  return m_status = Ok;
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  ImageData& d = *m_data;
  const QRect area = rect ? QRect(rect->X, rect->Y, rect->Width, rect->Height) : d.image.rect();
  const QImage::Format wanted = QtFormat(format);
  if (!data || wanted == QImage::Format_Invalid || area.isEmpty() || !d.image.rect().contains(area)) {
    return m_status = InvalidParameter;
  }
  if (d.locked) return m_status = WrongState;
  const int bytesPerPixel = (format >> 8 & 0xFF) / 8;
  d.lockRect = Rect(area.x(), area.y(), area.width(), area.height());
  d.lockFlags = flags;
  data->Width = static_cast<UINT>(area.width());
  data->Height = static_cast<UINT>(area.height());
  data->PixelFormat = format;
  if (!(flags & ImageLockModeUserInputBuf) && d.image.format() == wanted) {
    // The pixels themselves.
    data->Stride = static_cast<INT>(d.image.bytesPerLine());
    data->Scan0 = d.image.scanLine(area.y()) + static_cast<std::ptrdiff_t>(area.x()) * bytesPerPixel;
  } else {
    const QImage part = d.image.copy(area).convertToFormat(wanted);
    if (!(flags & ImageLockModeUserInputBuf)) {
      data->Stride = static_cast<INT>(part.bytesPerLine());
      d.lockBuffer.assign(part.constBits(), part.constBits() + part.sizeInBytes());
      data->Scan0 = d.lockBuffer.data();
    } else if (!data->Scan0) {
      return m_status = InvalidParameter;
    }
    if (flags & ImageLockModeRead) {
      for (int y = 0; y < area.height(); ++y) {
        std::memcpy(static_cast<uchar*>(data->Scan0) + static_cast<std::ptrdiff_t>(y) * data->Stride,
                    part.constScanLine(y), static_cast<std::size_t>(area.width()) * bytesPerPixel);
      }
    }
  }
  d.locked = true;
  return m_status = Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  ImageData& d = *m_data;
  if (!data || !d.locked) return m_status = WrongState;
  d.locked = false;
  const bool direct = data->Scan0 != d.lockBuffer.data() && !(d.lockFlags & ImageLockModeUserInputBuf);
  if ((d.lockFlags & ImageLockModeWrite) && !direct) {
    // Written pixels in another format go back into the image.
    const QImage written(static_cast<const uchar*>(data->Scan0), static_cast<int>(data->Width),
                         static_cast<int>(data->Height), data->Stride, QtFormat(data->PixelFormat));
    QPainter painter(&d.image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(d.lockRect.X, d.lockRect.Y), written);
  }
  d.lockBuffer.clear();
  return m_status = Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
  if (!out) return m_status = InvalidParameter;
  QImage composed(m_data->image.size(), QImage::Format_ARGB32_Premultiplied);
  composed.fill(platform::ui::detail::ToQColor(Color(255, background.GetR(), background.GetG(), background.GetB())));
  {
    QPainter painter(&composed);
    painter.drawImage(0, 0, m_data->image);
  }
  *out = CreateBitmap(composed.width(), composed.height(), 1, 32, nullptr);
  if (auto object = platform::ui::detail::LookupBitmap(*out)) object->image = std::move(composed);
  return m_status = *out ? Ok : OutOfMemory;
}

}  // namespace Gdiplus

namespace platform::ui {

bool GiveFinerArt(Gdiplus::Image& image, const void* bytes, std::size_t size, int scale) {
  ImageData* data = ImageData::Of(&image);
  if (!data || data->image.isNull() || !bytes || size == 0 || scale < 2) return false;
  // Only the header is read here: the art is decoded where it is first drawn (Fine), and a
  // start on a 100 % screen never draws it.
  QByteArray encoded(static_cast<const char*>(bytes), static_cast<qsizetype>(size));
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  platform::ui::detail::ReadAsFormatOf(reader, encoded);
  if (!reader.canRead() || reader.size() != data->image.size() * scale) return false;
  data->fine.Drop();
  data->pendingArt = {encoded, scale, data->image.cacheKey(), {}};
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread() &&
      platform::ui::detail::FineScaleFor(platform::ui::detail::ScreenRatio()) == scale) {
    try {
      data->pendingArt.decoded = std::async(std::launch::async, &platform::ui::detail::DecodeArt, std::move(encoded),
                                            data->image.format());
    } catch (const std::system_error&) {
      // No thread for it: decoded where it is first drawn.
    }
  }
  return true;
}

void KeepFinerCopy(Gdiplus::Bitmap& picture, int scale) {
  ImageData* data = ImageData::Of(&picture);
  if (!data) return;
  data->Fine();
  if (scale < 2) {
    data->fine.Drop();
  } else if (data->fine.scale != scale) {
    // Made at the first drawing, from the pixels as they are then.
    data->fine.Drop();
    data->fine.scale = scale;
  }
}

}  // namespace platform::ui

namespace platform::ui::detail {

QImage DecodeArt(const QByteArray& bytes, QImage::Format format) {
  ImageData decoded;
  if (Gdiplus::Decode(decoded, bytes) != Gdiplus::Ok) return {};
  return decoded.image.convertToFormat(format);
}

FinePixels& ImageData::Fine() {
  if (pendingArt.bytes.isEmpty()) return fine;
  PendingArt art = std::move(pendingArt);
  pendingArt = {};
  QImage decoded = art.decoded.valid() ? art.decoded.get() : DecodeArt(art.bytes, image.format());
  // Decoded ahead in the format the picture had then.
  if (!decoded.isNull() && decoded.format() != image.format()) decoded = decoded.convertToFormat(image.format());
  if (!decoded.isNull() && decoded.size() == image.size() * art.scale) {
    fine.image = std::move(decoded);
    fine.scale = art.scale;
    fine.agreedKey = art.key;
  }
  return fine;
}

const QImage* FineArt(const Gdiplus::Image& image, int k) {
  ImageData* data = ImageData::Of(&image);
  if (!data || !data->Fine().Holds(k) || data->fine.agreedKey != data->image.cacheKey()) return nullptr;
  return &data->fine.image;
}

}  // namespace platform::ui::detail
