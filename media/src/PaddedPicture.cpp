#include "media/src/PaddedPicture.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tramino {

PaddedPicture::~PaddedPicture() { Free(); }

void PaddedPicture::Free() {
  av_freep(&m_data[0]);
  for (int i = 0; i < 4; ++i) {
    m_data[i] = nullptr;
    m_stride[i] = 0;
  }
  m_format = AV_PIX_FMT_NONE;
  m_width = m_height = 0;
}

bool PaddedPicture::Reserve(AVPixelFormat format, int width, int height) {
  if (m_data[0] && format == m_format && width == m_width && height == m_height) return true;
  Free();
  if (av_image_alloc(m_data, m_stride, width, height, format, kAlign) < 0) return false;
  m_format = format;
  m_width = width;
  m_height = height;
  return true;
}

bool PaddedPicture::Scale(SwsContext* scaler, const std::uint8_t* const srcData[4], const int srcStride[4],
                          int srcHeight, AVPixelFormat format, int width, int height, std::uint8_t* const dstData[4],
                          const int dstStride[4]) {
  const int planes = av_pix_fmt_count_planes(format);
  if (planes <= 0) return false;
  bool aligned = true;
  for (int i = 0; i < planes; ++i) aligned = aligned && std::abs(dstStride[i]) % kAlign == 0;
  if (aligned) {
    sws_scale(scaler, srcData, srcStride, 0, srcHeight, dstData, dstStride);
    return true;
  }
  if (!Reserve(format, width, height)) return false;
  sws_scale(scaler, srcData, srcStride, 0, srcHeight, m_data, m_stride);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  for (int i = 0; i < planes; ++i) {
    const int rowBytes = av_image_get_linesize(format, width, i);
    const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
    const int rows = chroma ? AV_CEIL_RSHIFT(height, desc->log2_chroma_h) : height;
    for (int row = 0; row < rows; ++row) {
      std::memcpy(dstData[i] + static_cast<std::ptrdiff_t>(row) * dstStride[i],
                  m_data[i] + static_cast<std::ptrdiff_t>(row) * m_stride[i], static_cast<std::size_t>(rowBytes));
    }
  }
  return true;
}

}  // namespace tramino
