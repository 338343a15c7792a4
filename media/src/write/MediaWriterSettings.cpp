#include "media/src/write/MediaWriterSettings.h"

#include <cerrno>

#include "media/Tramino.h"

namespace tramino {

const char* ContainerName(int containerType) {
  switch (containerType) {
    case 1: return "mp4";
    case 2: return "flv";
    case 3: return "asf";
    case TRAMINO_CONTAINER_FLV_H264: return "flv";
    default: return "avi";
  }
}

const AVCodec* VideoEncoderFor(int containerType, const AVOutputFormat& format) {
  if (containerType == TRAMINO_CONTAINER_FLV_H264) return avcodec_find_encoder_by_name("libx264");
  return format.video_codec == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(format.video_codec);
}

const char* VideoPresetFor(int containerType) {
  return containerType == TRAMINO_CONTAINER_FLV_H264 ? "veryfast" : nullptr;
}

const AVCodec* AudioEncoderFor(int containerType, const AVOutputFormat& format) {
  if (containerType == TRAMINO_CONTAINER_FLV_H264) return avcodec_find_encoder(AV_CODEC_ID_AAC);
  return format.audio_codec == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(format.audio_codec);
}

int VideoQmin(AVCodecID codec, int quality) {
  const int d = 100 - quality;
  int qmin = 0;
  switch (codec) {
    case AV_CODEC_ID_MSMPEG4V3: qmin = d / 4 + 5; break;
    case AV_CODEC_ID_FLV1: qmin = d / 10 + 2; break;
    case AV_CODEC_ID_H264: qmin = d / 10 + 23; break;
    default: qmin = d / 4; break;
  }
  return qmin < 1 ? 1 : qmin;
}

int VideoQmax(AVCodecID codec) { return codec == AV_CODEC_ID_H264 ? 51 : 31; }

std::int64_t VideoBitRate(AVCodecID codec, int width, int height, AVRational rate, int bitRate) {
  std::int64_t chosen = bitRate;
  if (bitRate < 1) {
    const std::int64_t units = static_cast<std::int64_t>(width) * height * 12 * rate.num / (rate.den > 0 ? rate.den : 1);
    const bool mpeg4Family = codec == AV_CODEC_ID_MPEG4 || codec == AV_CODEC_ID_MSMPEG4V3;
    chosen = units / (mpeg4Family ? 150 : 100);
  }
  // libx264 counts its rate in whole kbit/s: anything less reads as no rate at all, and the
  // encoder then refuses to open (a 16 x 16 picture at 25 fps computes 768 bit/s).
  return chosen < kMinVideoBitRate ? kMinVideoBitRate : chosen;
}

std::int64_t VideoBitRate(AVCodecID codec, int width, int height, int fps, int bitRate) {
  return VideoBitRate(codec, width, height, AVRational{fps, 1}, bitRate);
}

std::int64_t AudioBitRate(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_MP3: return 320000;
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_WMAV2: return 128000;
    default: return 640000;
  }
}

AVSampleFormat AudioSampleFormat(const AVCodec& codec) {
  if (codec.sample_fmts && codec.sample_fmts[0] != AV_SAMPLE_FMT_NONE) return codec.sample_fmts[0];
  return AV_SAMPLE_FMT_FLTP;
}

int AudioSampleRate(const AVCodec& codec) {
  if (!codec.supported_samplerates || codec.supported_samplerates[0] == 0) return 44100;
  int highest = 0;
  for (const int* rate = codec.supported_samplerates; *rate; ++rate) {
    if (*rate == 44100) return 44100;
    if (*rate > highest) highest = *rate;
  }
  return highest;
}

AVChannelLayout AudioChannelLayout(const AVCodec& codec, AVSampleFormat format) {
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (!codec.ch_layouts) return stereo;
  const AVChannelLayout& wanted = av_sample_fmt_is_planar(format) ? mono : stereo;
  const AVChannelLayout* last = nullptr;
  for (const AVChannelLayout* layout = codec.ch_layouts; layout->nb_channels; ++layout) {
    if (av_channel_layout_compare(layout, &wanted) == 0) return *layout;
    last = layout;
  }
  return last ? *last : mono;
}

int WriteErrorCode(int averror) {
  return averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT) ? TRAMINO_E_DISK_FULL : TRAMINO_E_WRITE;
}

}  // namespace tramino
