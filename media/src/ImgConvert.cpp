#include "media/src/ImgConvert.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "media/Tramino.h"
#include "media/src/PixelFormat.h"

namespace tramino {
namespace {

struct Planes {
  std::uint8_t* data[4] = {};
  int linesize[4] = {};
};

bool FillPlanes(Planes& planes, const std::uint8_t* buffer, int format, int width, int height) {
  return av_image_fill_arrays(planes.data, planes.linesize, buffer, ToAvPixelFormat(format), width, height, 1) >= 0;
}

// Points every plane at its last row and walks upwards.
void FlipPlanes(Planes& planes, int format, int height) {
  const int planeCount = format == kPixYuv420 ? 3 : 1;
  for (int i = 0; i < planeCount; ++i) {
    const int rows = i == 0 ? height : (height + 1) / 2;
    planes.data[i] += static_cast<std::ptrdiff_t>(rows - 1) * planes.linesize[i];
    planes.linesize[i] = -planes.linesize[i];
  }
}

void SwapChromaPlanes(Planes& planes) {
  std::swap(planes.data[1], planes.data[2]);
  std::swap(planes.linesize[1], planes.linesize[2]);
}

int BytesPerPixel(int format) {
  switch (format) {
    case kPixBgra: return 4;
    case kPixRgb24: return 3;
    case kPixRgb555: return 2;
    default: return 1;
  }
}

// Copies rows of rowBytes from src (tightly packed) into dst at (column, row), dst rows being
// dstStride bytes apart.
void CopyRows(std::uint8_t* dst, int dstStride, int dstColumnBytes, int dstRow, const std::uint8_t* src, int rowBytes,
              int rows) {
  for (int r = 0; r < rows; ++r) {
    std::memcpy(dst + static_cast<std::ptrdiff_t>(dstRow + r) * dstStride + dstColumnBytes,
                src + static_cast<std::ptrdiff_t>(r) * rowBytes, static_cast<std::size_t>(rowBytes));
  }
}

}  // namespace

int ImageBytes(int format, int width, int height) {
  const AVPixelFormat av = ToAvPixelFormat(format == -1 ? kPixYuv420 : format);
  const int size = av_image_get_buffer_size(av == AV_PIX_FMT_NONE ? AV_PIX_FMT_YUV420P : av, width, height, 1);
  return size < 0 ? 0 : size;
}

int CImgConvert::Convert(int srcFormat, int srcWidth, int srcHeight, const std::uint8_t* srcData, int dstFormat,
                         std::uint8_t** dstData, int* bytes, bool flip, bool swapChroma, int dstWidth, int dstHeight,
                         bool* letterbox) {
  if (ToAvPixelFormat(srcFormat) == AV_PIX_FMT_NONE || ToAvPixelFormat(dstFormat) == AV_PIX_FMT_NONE) {
    return TRAMINO_E_ARGUMENT;
  }
  if (!srcData || !dstData || srcWidth <= 0 || srcHeight <= 0) return TRAMINO_E_ARGUMENT;
  bool ownLetterbox = false;
  if (!letterbox) letterbox = &ownLetterbox;
  if (dstWidth == -1 || dstHeight == -1) {
    dstWidth = srcWidth;
    dstHeight = srcHeight;
  } else if (!m_stretch && srcWidth % 4 == 0 && dstHeight > 0 && dstHeight % 4 == 0 && dstWidth > 0 &&
             static_cast<std::int64_t>(srcWidth) * dstHeight != static_cast<std::int64_t>(dstWidth) * srcHeight) {
    // A picture that already has the target's shape needs no canvas: the canvas sides always
    // grow by up to 4, which would put black bars around a picture that fits exactly.
    if (dstWidth < srcWidth || dstHeight < srcHeight) *letterbox = true;
    const double ratio = static_cast<double>(dstWidth) / dstHeight;
    int canvasWidth = srcWidth;
    int canvasHeight = srcHeight;
    if (static_cast<double>(srcWidth) / srcHeight > ratio) {
      canvasHeight = static_cast<int>(srcWidth / ratio);
    } else {
      canvasWidth = static_cast<int>(srcHeight * ratio);
    }
    canvasWidth += 4 - canvasWidth % 4;
    canvasHeight += 4 - canvasHeight % 4;
    const int result = *letterbox
                           ? PadToAspect(srcFormat, canvasWidth, canvasHeight, &srcData, &srcWidth, &srcHeight)
                           : PadToSize(srcFormat, canvasWidth, canvasHeight, &srcData, &srcWidth, &srcHeight);
    if (result != TRAMINO_OK) return result;
  }
  if (dstWidth <= 0 || dstHeight <= 0) return TRAMINO_E_ARGUMENT;
  if (const int result = Create(srcFormat, dstFormat, srcWidth, srcHeight, dstWidth, dstHeight); result != TRAMINO_OK) {
    return result;
  }
  if (!*dstData) {
    if (m_outBuffer.size() != static_cast<std::size_t>(m_outBytes)) {
      try {
        m_outBuffer.assign(static_cast<std::size_t>(m_outBytes), 0);
      } catch (const std::bad_alloc&) {
        return TRAMINO_E_ALLOC;
      }
    }
    *dstData = m_outBuffer.data();
  }

  Planes src;
  Planes dst;
  if (!FillPlanes(src, srcData, srcFormat, srcWidth, srcHeight) ||
      !FillPlanes(dst, *dstData, dstFormat, dstWidth, dstHeight)) {
    return TRAMINO_E_ARGUMENT;
  }
  if (flip) {
    if (IsPackedRgbCode(srcFormat)) FlipPlanes(src, srcFormat, srcHeight);
    else if (IsPackedRgbCode(dstFormat)) FlipPlanes(dst, dstFormat, dstHeight);
  }
  if (swapChroma) {
    if (srcFormat == kPixYuv420) SwapChromaPlanes(src);
    else if (dstFormat == kPixYuv420) SwapChromaPlanes(dst);
  }
  if (!m_padded.Scale(m_scaler.get(), src.data, src.linesize, srcHeight, ToAvPixelFormat(dstFormat), dstWidth,
                      dstHeight, dst.data, dst.linesize)) {
    return TRAMINO_E_ALLOC;
  }
  if (bytes) *bytes = m_outBytes;
  return TRAMINO_OK;
}

int CImgConvert::Create(int srcFormat, int dstFormat, int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
  if (m_created && srcFormat == m_srcFormat && dstFormat == m_dstFormat && srcWidth == m_srcWidth &&
      srcHeight == m_srcHeight && dstWidth == m_dstWidth && dstHeight == m_dstHeight) {
    return TRAMINO_OK;
  }
  Free();
  const bool farApart = std::abs(srcWidth - dstWidth) > 20 || std::abs(srcHeight - dstHeight) > 20;
  const int flags = farApart ? SWS_AREA : SWS_POINT;
  m_scaler.reset(sws_getContext(srcWidth, srcHeight, ToAvPixelFormat(srcFormat), dstWidth, dstHeight,
                                ToAvPixelFormat(dstFormat), flags, nullptr, nullptr, nullptr));
  if (!m_scaler) return TRAMINO_E_ALLOC;
  m_scalerFlags = flags;
  m_srcFormat = srcFormat;
  m_dstFormat = dstFormat;
  m_srcWidth = srcWidth;
  m_srcHeight = srcHeight;
  m_dstWidth = dstWidth;
  m_dstHeight = dstHeight;
  m_outBytes = ImageBytes(dstFormat, dstWidth, dstHeight);
  m_created = true;
  return TRAMINO_OK;
}

void CImgConvert::Free() {
  m_scaler.reset();
  m_padded.Free();
  m_outBuffer.clear();
  m_outBuffer.shrink_to_fit();
  m_created = false;
}

void CImgConvert::ClearCanvas() {
  if (m_canvasFormat == kPixYuv420) {
    const std::size_t luma = static_cast<std::size_t>(m_canvasWidth) * static_cast<std::size_t>(m_canvasHeight);
    std::memset(m_canvas.data(), 0, luma);
    std::memset(m_canvas.data() + luma, 128, m_canvas.size() - luma);
  } else {
    std::memset(m_canvas.data(), 0, m_canvas.size());
  }
}

bool CImgConvert::PrepareCanvas(int format, int width, int height, int sourceWidth, int sourceHeight) {
  if (format == m_canvasFormat && width == m_canvasWidth && height == m_canvasHeight && !m_canvas.empty()) {
    if (sourceWidth != m_canvasSourceWidth || sourceHeight != m_canvasSourceHeight) ClearCanvas();
  } else {
    try {
      // The canvas is a scaler's source, whose vector loads read past the end of narrow rows.
      m_canvas.assign(static_cast<std::size_t>(ImageBytes(format, width, height)) + PaddedPicture::kAlign, 0);
    } catch (const std::bad_alloc&) {
      m_canvas.clear();
      m_canvasFormat = -1;
      return false;
    }
    m_canvasFormat = format;
    m_canvasWidth = width;
    m_canvasHeight = height;
    ClearCanvas();
  }
  m_canvasSourceWidth = sourceWidth;
  m_canvasSourceHeight = sourceHeight;
  return true;
}

int CImgConvert::PadToAspect(int format, int targetWidth, int targetHeight, const std::uint8_t** data, int* width,
                             int* height) {
  const int w = *width;
  const int h = *height;
  if (targetWidth <= 0 || targetHeight <= 0 || w <= 0 || h <= 0) return TRAMINO_E_ARGUMENT;
  const double target = static_cast<double>(targetWidth) / targetHeight;
  const double source = static_cast<double>(w) / h;
  if (target == source) return TRAMINO_OK;
  int canvasWidth = w;
  int canvasHeight = h;
  if (target > source) {
    canvasWidth = static_cast<int>(h * target);
    if (canvasWidth % 16 != 0) canvasWidth += 16 - canvasWidth % 16;
  } else {
    canvasHeight = static_cast<int>(w / target);
    if (canvasHeight % 16 != 0) canvasHeight += 16 - canvasHeight % 16;
  }
  if (!PrepareCanvas(format, canvasWidth, canvasHeight, w, h)) return TRAMINO_E_ALLOC;

  const std::uint8_t* src = *data;
  std::uint8_t* canvas = m_canvas.data();
  if (format == kPixYuv420) {
    const int chromaWidth = w / 2;
    const int chromaHeight = h / 2;
    const int canvasChromaWidth = canvasWidth / 2;
    const int canvasChromaHeight = canvasHeight / 2;
    const std::size_t canvasLuma = static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(canvasHeight);
    const std::size_t canvasChroma = canvasLuma / 4;
    const std::size_t luma = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::size_t chroma = static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaHeight);
    const bool sameWidth = canvasWidth == w;
    const int lumaRow = sameWidth ? (canvasHeight - h) / 2 : 0;
    const int lumaColumn = sameWidth ? 0 : (canvasWidth - w) / 2;
    const int chromaRow = sameWidth ? (canvasChromaHeight - chromaHeight) / 2 : 0;
    const int chromaColumn = sameWidth ? 0 : (canvasChromaWidth - chromaWidth) / 2;
    CopyRows(canvas, canvasWidth, lumaColumn, lumaRow, src, w, h);
    for (int plane = 0; plane < 2; ++plane) {
      CopyRows(canvas + canvasLuma + plane * canvasChroma, canvasChromaWidth, chromaColumn, chromaRow,
               src + luma + plane * chroma, chromaWidth, chromaHeight);
    }
  } else {
    const int pixel = BytesPerPixel(format);
    const bool sameWidth = canvasWidth == w;
    CopyRows(canvas, canvasWidth * pixel, sameWidth ? 0 : (canvasWidth - w) / 2 * pixel,
             sameWidth ? (canvasHeight - h) / 2 : 0, src, w * pixel, h);
  }
  *data = canvas;
  *width = canvasWidth;
  *height = canvasHeight;
  return TRAMINO_OK;
}

int CImgConvert::PadToSize(int format, int targetWidth, int targetHeight, const std::uint8_t** data, int* width,
                           int* height) {
  const int w = *width;
  const int h = *height;
  if (targetWidth < w || targetHeight < h) return TRAMINO_E_ARGUMENT;
  if (targetWidth == w && targetHeight == h) return TRAMINO_OK;
  if (!PrepareCanvas(format, targetWidth, targetHeight, w, h)) return TRAMINO_E_ALLOC;
  const std::uint8_t* src = *data;
  std::uint8_t* canvas = m_canvas.data();
  if (format == kPixYuv420) {
    const std::size_t canvasLuma = static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight);
    const std::size_t canvasChroma = canvasLuma / 4;
    const std::size_t luma = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::size_t chroma = luma / 4;
    CopyRows(canvas, targetWidth, (targetWidth - w) / 2, (targetHeight - h) / 2, src, w, h);
    for (int plane = 0; plane < 2; ++plane) {
      CopyRows(canvas + canvasLuma + plane * canvasChroma, targetWidth / 2, (targetWidth - w) / 4,
               (targetHeight - h) / 4, src + luma + plane * chroma, w / 2, h / 2);
    }
  } else {
    const int pixel = BytesPerPixel(format);
    CopyRows(canvas, targetWidth * pixel, (targetWidth - w) / 2 * pixel, (targetHeight - h) / 2, src, w * pixel, h);
  }
  *data = canvas;
  *width = targetWidth;
  *height = targetHeight;
  return TRAMINO_OK;
}

}  // namespace tramino
