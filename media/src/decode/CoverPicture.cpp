#include "media/src/decode/CoverPicture.h"

#include <algorithm>
#include <cstring>

#include "platform/av/FfmpegHandles.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

namespace {

// A cover larger than this is shown scaled down: the view never needs more.
constexpr int kLargestSide = 2048;

}  // namespace

int ReadCoverPicture(const std::string& path, FrameInfo* info, std::vector<std::uint8_t>* picture) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return TRAMINO_E_OPEN_INPUT;
  InputCtx format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return TRAMINO_E_STREAM_INFO;
  const AVStream* cover = nullptr;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* s = format->streams[i];
    if ((s->disposition & AV_DISPOSITION_ATTACHED_PIC) && s->attached_pic.size > 0 &&
        s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      cover = s;
      break;
    }
  }
  if (!cover) return TRAMINO_E_MISSING;
  const AVCodec* codec = avcodec_find_decoder(cover->codecpar->codec_id);
  if (!codec) return TRAMINO_E_NO_DECODER;
  CodecCtx decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), cover->codecpar) < 0) return TRAMINO_E_ALLOC;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return TRAMINO_E_DECODER_OPEN;
  Packet packet(av_packet_clone(&cover->attached_pic));
  Frame frame(av_frame_alloc());
  if (!packet || !frame) return TRAMINO_E_ALLOC;
  if (avcodec_send_packet(decoder.get(), packet.get()) < 0) return TRAMINO_E_VIDEO_DECODE;
  avcodec_send_packet(decoder.get(), nullptr);
  if (avcodec_receive_frame(decoder.get(), frame.get()) < 0 || frame->width <= 0 || frame->height <= 0) {
    return TRAMINO_E_VIDEO_DECODE;
  }

  const double shrink = std::min(1.0, static_cast<double>(kLargestSide) / std::max(frame->width, frame->height));
  // Planar 4:2:0 wants even sides.
  const int width = std::max(2, static_cast<int>(frame->width * shrink) & ~1);
  const int height = std::max(2, static_cast<int>(frame->height * shrink) & ~1);
  Scaler scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width, height,
                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
  Frame scaled(av_frame_alloc());
  if (!scaler || !scaled) return TRAMINO_E_ALLOC;
  scaled->format = AV_PIX_FMT_YUV420P;
  scaled->width = width;
  scaled->height = height;
  // The frame's own buffer is aligned and padded, so the scaler may write whole registers.
  if (av_frame_get_buffer(scaled.get(), 0) < 0) return TRAMINO_E_ALLOC;
  sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);

  const int chromaWidth = width / 2;
  const int chromaHeight = height / 2;
  picture->resize(static_cast<std::size_t>(width) * height + 2 * static_cast<std::size_t>(chromaWidth) * chromaHeight);
  std::uint8_t* out = picture->data();
  auto copyPlane = [&out](const std::uint8_t* plane, int stride, int w, int h) {
    for (int y = 0; y < h; ++y, out += w) std::memcpy(out, plane + static_cast<std::ptrdiff_t>(y) * stride, w);
  };
  copyPlane(scaled->data[0], scaled->linesize[0], width, height);
  copyPlane(scaled->data[2], scaled->linesize[2], chromaWidth, chromaHeight);  // V first
  copyPlane(scaled->data[1], scaled->linesize[1], chromaWidth, chromaHeight);
  *info = FrameInfo{};
  info->format = TRAMINO_PIX_YUV420P;
  info->width = width;
  info->height = height;
  return TRAMINO_OK;
}

}  // namespace tramino
