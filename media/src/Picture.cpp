#include "media/src/Picture.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include "media/src/ImgConvert.h"
#include "media/src/PixelFormat.h"
#include "platform/av/FfmpegHandles.h"

namespace tramino {

using namespace platform::av;  // the FFmpeg handles
namespace {

constexpr std::uint8_t kFitLuma = 68;  // the dark grey of the bands FitToAspect adds
constexpr std::uint8_t kFitChroma = 128;

int RoundUp16(int v) { return (v + 15) / 16 * 16; }

void PutLe16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool NewBuffer(int bytes, PictureBuffer* out) {
  out->data.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
  out->bytes = out->data ? bytes : 0;
  return out->data != nullptr;
}

// A 4:2:0 picture as plane pointers; the chroma planes in the usual U, V order.
struct YuvPlanes {
  const std::uint8_t* data[4] = {};
  int linesize[4] = {};
};

YuvPlanes PlanesFromVU(const std::uint8_t* yuvVU, int width, int height) {
  YuvPlanes planes;
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  const std::size_t chroma = static_cast<std::size_t>(width / 2) * (height / 2);
  planes.data[0] = yuvVU;
  planes.data[2] = yuvVU + luma;  // V is stored first
  planes.data[1] = yuvVU + luma + chroma;
  planes.linesize[0] = width;
  planes.linesize[1] = planes.linesize[2] = width / 2;
  return planes;
}

// Places the frame in the middle of a dark grey canvas of the aspect ratio outWidth:outHeight
// (the side that grows rounded up to 16). Answers false when nothing had to change.
bool FitToAspect(const std::uint8_t* yuvVU, int width, int height, int outWidth, int outHeight,
                 std::vector<std::uint8_t>* canvas, int* canvasWidth, int* canvasHeight) {
  const float r = static_cast<float>(outWidth) / static_cast<float>(outHeight);
  if (r == static_cast<float>(width) / static_cast<float>(height)) return false;
  const bool wider = r > static_cast<float>(width) / static_cast<float>(height);
  const int cw = wider ? RoundUp16(static_cast<int>(static_cast<float>(height) * r)) : width;
  const int ch = wider ? height : RoundUp16(static_cast<int>(static_cast<float>(width) / r));
  const std::size_t canvasLuma = static_cast<std::size_t>(cw) * ch;
  const std::size_t canvasChroma = static_cast<std::size_t>(cw / 2) * (ch / 2);
  canvas->assign(canvasLuma + 2 * canvasChroma, kFitChroma);
  std::memset(canvas->data(), kFitLuma, canvasLuma);

  const std::size_t luma = static_cast<std::size_t>(width) * height;
  const std::size_t chroma = static_cast<std::size_t>(width / 2) * (height / 2);
  const int top = wider ? 0 : (ch - height) / 2;
  const int left = wider ? (cw - width) / 2 : 0;
  for (int y = 0; y < height; ++y) {
    std::memcpy(canvas->data() + static_cast<std::size_t>(top + y) * cw + left,
                yuvVU + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
  }
  for (int plane = 0; plane < 2; ++plane) {
    std::uint8_t* dst = canvas->data() + canvasLuma + plane * canvasChroma;
    const std::uint8_t* src = yuvVU + luma + plane * chroma;
    for (int y = 0; y < height / 2; ++y) {
      std::memcpy(dst + static_cast<std::size_t>(top / 2 + y) * (cw / 2) + left / 2,
                  src + static_cast<std::size_t>(y) * (width / 2), static_cast<std::size_t>(width / 2));
    }
  }
  *canvasWidth = cw;
  *canvasHeight = ch;
  return true;
}

struct MuxerFree {
  void operator()(AVFormatContext* c) const {
    if (c && c->pb) {
      std::uint8_t* rest = nullptr;
      avio_close_dyn_buf(c->pb, &rest);
      av_free(rest);
      c->pb = nullptr;
    }
    avformat_free_context(c);
  }
};
using Muxer = std::unique_ptr<AVFormatContext, MuxerFree>;

// Encodes the picture as a JPEG file image of W x H (rounded up to 16) at the best quality.
int EncodeJpeg(const YuvPlanes& picture, int width, int height, int outWidth, int outHeight, PictureBuffer* out) {
  const int w = RoundUp16(outWidth);
  const int h = RoundUp16(outHeight);
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "mjpeg", nullptr) < 0 || !raw) return TRAMINO_E_ALLOC;
  Muxer muxer(raw);
  const AVCodec* codec = avcodec_find_encoder(muxer->oformat->video_codec);
  if (!codec) return TRAMINO_E_MISSING;
  AVStream* stream = avformat_new_stream(muxer.get(), nullptr);
  if (!stream) return TRAMINO_E_ALLOC;
  stream->id = static_cast<int>(muxer->nb_streams) - 1;
  CodecCtx encoder(avcodec_alloc_context3(codec));
  if (!encoder) return TRAMINO_E_ALLOC;
  encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
  encoder->time_base = AVRational{1, 25};
  encoder->width = w;
  encoder->height = h;
  encoder->qmin = 1;
  encoder->qmax = 1;
  if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return TRAMINO_E_MISSING;
  if (avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0) return TRAMINO_E_ALLOC;
  stream->time_base = encoder->time_base;

  Frame frame(av_frame_alloc());
  if (!frame) return TRAMINO_E_ALLOC;
  frame->format = AV_PIX_FMT_YUVJ420P;
  frame->width = w;
  frame->height = h;
  frame->pts = 0;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return TRAMINO_E_ALLOC;
  {
    const bool farApart = std::abs(width - w) > 20 || std::abs(height - h) > 20;
    Scaler scaler(sws_getContext(width, height, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_YUVJ420P,
                                 farApart ? SWS_AREA : SWS_POINT, nullptr, nullptr, nullptr));
    if (!scaler) return TRAMINO_E_ALLOC;
    sws_scale(scaler.get(), picture.data, picture.linesize, 0, height, frame->data, frame->linesize);
  }

  if (avio_open_dyn_buf(&muxer->pb) < 0) return TRAMINO_E_MISSING;
  if (avformat_write_header(muxer.get(), nullptr) < 0) return TRAMINO_E_ARGUMENT;
  Packet packet(av_packet_alloc());
  if (!packet) return TRAMINO_E_ALLOC;
  if (avcodec_send_frame(encoder.get(), frame.get()) < 0) return TRAMINO_E_MISSING;
  avcodec_send_frame(encoder.get(), nullptr);
  if (avcodec_receive_packet(encoder.get(), packet.get()) < 0 || packet->size <= 0) return TRAMINO_E_MISSING;
  packet->stream_index = stream->index;
  if (av_write_frame(muxer.get(), packet.get()) < 0) return TRAMINO_E_MISSING;
  if (av_write_trailer(muxer.get()) < 0) return TRAMINO_E_MISSING;

  std::uint8_t* bytes = nullptr;
  const int size = avio_close_dyn_buf(muxer->pb, &bytes);
  muxer->pb = nullptr;
  AvBuffer<std::uint8_t> owned(bytes);
  if (size <= 0 || !bytes) return TRAMINO_E_ALLOC;
  if (!NewBuffer(size, out)) return TRAMINO_E_ALLOC;
  std::memcpy(out->data.get(), bytes, static_cast<std::size_t>(size));
  return TRAMINO_OK;
}

// The size of the black canvas a picture gets before it is scaled to target: the target's
// aspect ratio, each side then grown to the next multiple of 4.
void LetterboxSize(int width, int height, int targetWidth, int targetHeight, int* canvasWidth, int* canvasHeight) {
  const double ratio = static_cast<double>(targetWidth) / targetHeight;
  int cw = width;
  int ch = height;
  if (static_cast<double>(width) / height > ratio) {
    ch = static_cast<int>(width / ratio);
  } else {
    cw = static_cast<int>(height * ratio);
  }
  *canvasWidth = cw + 4 - cw % 4;
  *canvasHeight = ch + 4 - ch % 4;
}

// Pads (when the width allows it) and scales a picture to the target size and format.
int LetterboxAndScale(CImgConvert& converter, int format, const std::uint8_t* pixels, int width, int height,
                      int targetWidth, int targetHeight, int dstFormat, bool swapChroma, std::uint8_t** result,
                      int* resultBytes) {
  const std::uint8_t* source = pixels;
  int w = width;
  int h = height;
  if (width % 4 == 0) {
    int cw = 0;
    int ch = 0;
    LetterboxSize(width, height, targetWidth, targetHeight, &cw, &ch);
    if (const int r = converter.PadToAspect(format, cw, ch, &source, &w, &h); r != TRAMINO_OK) return r;
  }
  return converter.Convert(format, w, h, source, dstFormat, result, resultBytes, true, swapChroma, targetWidth,
                           targetHeight, nullptr);
}

}  // namespace

int JpegFromYuv(const std::uint8_t* yuvVU, int width, int height, int outWidth, int outHeight, PictureBuffer* out) {
  if (!yuvVU || width <= 0 || height <= 0) return TRAMINO_E_ARGUMENT;
  std::vector<std::uint8_t> canvas;
  const std::uint8_t* picture = yuvVU;
  if (outWidth > 0 && outHeight > 0) {
    try {
      int cw = 0;
      int ch = 0;
      if (FitToAspect(yuvVU, width, height, outWidth, outHeight, &canvas, &cw, &ch)) {
        picture = canvas.data();
        width = cw;
        height = ch;
      }
    } catch (const std::bad_alloc&) {
      return TRAMINO_E_ALLOC;
    }
  } else {
    outWidth = width;
    outHeight = height;
  }
  return EncodeJpeg(PlanesFromVU(picture, width, height), width, height, outWidth, outHeight, out);
}

int JpegFromRgb(const std::uint8_t* bgrBottomUp, int width, int height, int outWidth, int outHeight,
                PictureBuffer* out) {
  if (!bgrBottomUp || width <= 0 || height <= 0) return TRAMINO_E_ARGUMENT;
  const int tw = RoundUp16(outWidth > 0 ? outWidth : width);
  const int th = RoundUp16(outHeight > 0 ? outHeight : height);
  CImgConvert converter(CImgConvert::Stretch::Never);
  std::uint8_t* yuv = nullptr;
  // Converted with V before U, which is how the JPEG step reads 4:2:0 pictures.
  if (const int r = LetterboxAndScale(converter, kPixRgb24, bgrBottomUp, width, height, tw, th, kPixYuv420, true,
                                      &yuv, nullptr);
      r != TRAMINO_OK) {
    return r;
  }
  return JpegFromYuv(yuv, tw, th, tw, th, out);
}

int BmpFromYuv(const std::uint8_t* yuvVU, int width, int height, int outWidth, int outHeight, PictureBuffer* out) {
  if (!yuvVU || width <= 0 || height <= 0) return TRAMINO_E_ARGUMENT;
  const int tw = RoundUp16(outWidth > 0 ? outWidth : width);
  const int th = RoundUp16(outHeight > 0 ? outHeight : height);
  CImgConvert converter(CImgConvert::Stretch::Never);
  std::uint8_t* rgb = nullptr;
  int rgbBytes = 0;
  // The engine's pictures carry V before U: read that way, or red and blue trade places.
  if (const int r = LetterboxAndScale(converter, kPixYuv420, yuvVU, width, height, tw, th, kPixRgb24, true, &rgb,
                                      &rgbBytes);
      r != TRAMINO_OK) {
    return r;
  }
  return BmpWrap(rgb, rgbBytes, tw, th, out);
}

int BmpWrap(const std::uint8_t* pixels, int bytes, int width, int height, PictureBuffer* out) {
  if (!pixels || bytes <= 0) return TRAMINO_E_ARGUMENT;
  const int rowBytes = width * 3;
  const int paddedRow = (rowBytes + 3) / 4 * 4;
  const bool pad = width > 0 && height > 0 && static_cast<std::int64_t>(rowBytes) * height == bytes &&
                   paddedRow != rowBytes;
  const int pixelBytes = pad ? paddedRow * height : bytes;
  if (pixelBytes > INT32_MAX - kBmpHeaderBytes) return TRAMINO_E_ARGUMENT;
  if (!NewBuffer(pixelBytes + kBmpHeaderBytes, out)) return TRAMINO_E_ALLOC;
  std::uint8_t* b = out->data.get();
  std::memset(b, 0, kBmpHeaderBytes);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b + 2, static_cast<std::uint32_t>(pixelBytes + kBmpHeaderBytes));
  PutLe32(b + 10, kBmpHeaderBytes);
  PutLe32(b + 14, 40);
  PutLe32(b + 18, static_cast<std::uint32_t>(width));
  PutLe32(b + 22, static_cast<std::uint32_t>(height));
  PutLe16(b + 26, 1);
  PutLe16(b + 28, 24);
  PutLe32(b + 34, static_cast<std::uint32_t>(pixelBytes));
  if (!pad) {
    std::memcpy(b + kBmpHeaderBytes, pixels, static_cast<std::size_t>(bytes));
    return TRAMINO_OK;
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b + kBmpHeaderBytes + static_cast<std::size_t>(y) * paddedRow;
    std::memcpy(row, pixels + static_cast<std::size_t>(y) * rowBytes, static_cast<std::size_t>(rowBytes));
    std::memset(row + rowBytes, 0, static_cast<std::size_t>(paddedRow - rowBytes));
  }
  return TRAMINO_OK;
}

int CvtToPicture(const FrameInfo& info, const std::uint8_t* pixels, int bytes, int kind, int outWidth, int outHeight,
                 PictureBuffer* out) {
  if (kind != static_cast<int>(PictureKind::Jpeg) && kind != static_cast<int>(PictureKind::Bmp)) {
    return TRAMINO_E_ARGUMENT;
  }
  if (info.format != kPixYuv420 && info.format != kPixRgb24) return TRAMINO_E_ARGUMENT;
  if (!pixels || info.width <= 0 || info.height <= 0) return TRAMINO_E_ARGUMENT;
  // Never read past the caller's buffer: it must hold the whole picture its record describes.
  if (bytes < PictureBytes(info.format, info.width, info.height)) return TRAMINO_E_ARGUMENT;
  const bool jpeg = kind == static_cast<int>(PictureKind::Jpeg);
  if (info.format == kPixYuv420) {
    return jpeg ? JpegFromYuv(pixels, info.width, info.height, outWidth, outHeight, out)
                : BmpFromYuv(pixels, info.width, info.height, outWidth, outHeight, out);
  }
  return jpeg ? JpegFromRgb(pixels, info.width, info.height, outWidth, outHeight, out)
              : BmpWrap(pixels, static_cast<int>(PictureBytes(kPixRgb24, info.width, info.height)), info.width,
                        info.height, out);
}

}  // namespace tramino
