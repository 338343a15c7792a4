#include "media/src/FileProbe.h"

#include <cstring>
#include <limits>
#include <optional>

#include "platform/base/Checked.h"

#include "media/Tramino.h"
#include "media/src/FileReader.h"
#include "media/src/PixelFormat.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace tramino {
namespace {

constexpr const char* kMpegAudioLongName = "MP2/3 (MPEG audio layer 2/3)";
constexpr const char* kAsfLongName = "ASF (Advanced / Active Streaming Format)";
// A picture an hour: slower rates are a broken header, and the period is summed into times.
constexpr std::int64_t kMaxFramePeriodMs = 3600 * 1000;

// A count read from a container as an int, 0 (unknown) when it does not fit.
int FromContainer(std::int64_t value) {
  return value >= 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : 0;
}

// t advanced by a step in milliseconds; nothing when either leaves the int range.
std::optional<int> Advance(int t, double stepMs) {
  const std::optional<int> step = platform::CheckedFromDouble<int>(stepMs);
  if (!step) return std::nullopt;
  const std::int64_t sum = std::int64_t{t} + *step;
  if (sum != platform::ClampToInt(sum)) return std::nullopt;
  return static_cast<int>(sum);
}

int FramePeriodMs(const AVStream& stream) {
  const AVRational average = stream.avg_frame_rate;
  std::int64_t period = 0;
  if (average.den >= 1 && average.num >= 1 && average.num / average.den <= 100) {
    period = 1000LL * average.den / average.num;
  } else if (stream.r_frame_rate.num > 0 && stream.r_frame_rate.den > 0) {
    period = 1000LL * stream.r_frame_rate.den / stream.r_frame_rate.num;
  }
  if (period < 1) return 40;
  return period > kMaxFramePeriodMs ? kMaxFramePeriodMs : static_cast<int>(period);
}

int Channels(const AVCodecParameters& codec) {
  // Interleaved IMA ADPCM from WAV files is decoded as one channel.
  if (codec.codec_id == AV_CODEC_ID_ADPCM_IMA_WAV && codec.ch_layout.nb_channels > 1) return 1;
  return codec.ch_layout.nb_channels;
}

// Whether the demuxer parses this stream's packets itself (FFmpeg keeps the exact kind of
// parsing private; a parser attached during stream discovery is the public sign of it).
bool NeedsParsing(AVStream* stream) { return av_stream_get_parser(stream) != nullptr; }

double MsPerUnit(const AVStream& stream) {
  return stream.time_base.den > 0 ? 1000.0 * stream.time_base.num / stream.time_base.den : 0.0;
}

}  // namespace

int ProbeFile(CSource& source, MediaInfo& info, bool* needIndex) {
  *needIndex = false;
  FileReader reader;
  if (const int result = OpenFileReader(source, reader, nullptr); result != TRAMINO_OK) return result;
  info.Reset();
  AVFormatContext* format = reader.input.get();

  int videoIndex = -1;
  int audioIndex = -1;
  std::int64_t streamBitRates = 0;
  std::int64_t videoBitRate = 0;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream& stream = *format->streams[i];
    const AVCodecParameters& codec = *stream.codecpar;
    if (codec.codec_id == AV_CODEC_ID_NONE) continue;
    if (IsPictureStream(stream)) {
      videoIndex = static_cast<int>(i);
      info.width = codec.width;
      info.height = codec.height;
      videoBitRate = codec.bit_rate;
      info.framePeriodMs = FramePeriodMs(stream);
      streamBitRates = platform::SaturatingAdd(streamBitRates, codec.bit_rate);
    } else if (codec.codec_type == AVMEDIA_TYPE_AUDIO) {
      audioIndex = static_cast<int>(i);
      info.audioMarker = kFormatSound;
      info.sampleFormat = FromAvSampleFormat(static_cast<AVSampleFormat>(codec.format));
      info.channels = Channels(codec);
      info.sampleRate = codec.sample_rate;
      info.bitsPerSample = 8 * av_get_bytes_per_sample(static_cast<AVSampleFormat>(codec.format));
      streamBitRates = platform::SaturatingAdd(streamBitRates, codec.bit_rate);
    }
  }
  if (format->bit_rate > 0 && videoBitRate == 0) videoBitRate = platform::SaturatingSub(format->bit_rate, streamBitRates);
  info.bitRate = FromContainer(videoBitRate);

  const int defaultIndex = av_find_default_stream_index(format);
  const char* longName = format->iformat->long_name ? format->iformat->long_name : "";
  if (videoIndex < 0) {
    if (audioIndex < 0) return TRAMINO_E_UNRECOGNISED;
    info.audioOnly = true;
  }
  if (defaultIndex >= 0 && defaultIndex == audioIndex && std::strcmp(longName, kMpegAudioLongName) == 0) {
    info.audioOnly = true;
  }

  info.seekFlags |= MediaInfo::kCanSeek;
  const int demuxerFlags = format->iformat->flags;
  bool index = format->duration <= 0 || format->duration == AV_NOPTS_VALUE ||
               (demuxerFlags & (AVFMT_GENERIC_INDEX | AVFMT_TS_DISCONT)) != 0;
  if (std::strcmp(longName, kAsfLongName) == 0 && format->nb_streams > 1) {
    const int main = defaultIndex >= 0 ? defaultIndex : videoIndex;
    if (main >= 0 && NeedsParsing(format->streams[main])) index = true;
  }
  if (index) {
    if (demuxerFlags & AVFMT_NO_BYTE_SEEK) info.seekFlags &= ~MediaInfo::kCanSeek;
  } else {
    info.durationMs = FromContainer(format->duration / 1000);
    if (!info.audioOnly && info.framePeriodMs > 0) info.frameCount = info.durationMs / info.framePeriodMs;
  }
  *needIndex = index;
  if (!info.audioOnly) {
    info.seekFlags |= MediaInfo::kHasPictures;
    info.pixelFormat = kPixYuv420;
  }
  return TRAMINO_OK;
}

void BuildKeyFrameIndex(IndexJob job) {
  MediaInfo& info = *job.info;
  auto report = [&](int ready) {
    if (job.callback) job.callback(info.durationMs, info.frameCount, ready);
  };
  FileReader reader;
  if (!job.source || OpenFileReader(*job.source, reader, nullptr) != TRAMINO_OK) return;
  AVFormatContext* format = reader.input.get();
  const int streamIndex =
      av_find_best_stream(format, info.audioOnly ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (streamIndex < 0) return;
  const AVStream& stream = *format->streams[streamIndex];
  const double msPerUnit = MsPerUnit(stream);
  const bool byteSeek = (format->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0;
  const int framePeriod = info.framePeriodMs;

  Packet packet(av_packet_alloc());
  if (!packet) return;
  bool haveBase = false;
  std::int64_t base = 0;
  bool haveCarried = false;
  std::int64_t carried = 0;
  int t = 0;
  while (!info.IsProbeDone() && av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index != streamIndex) {
      av_packet_unref(packet.get());
      continue;
    }
    const bool hasPts = packet->pts != AV_NOPTS_VALUE;
    const bool ptsUsable = hasPts && packet->pts != 0;
    const bool dtsUsable = packet->dts != AV_NOPTS_VALUE && packet->dts != 0;
    if (!haveBase && (hasPts || dtsUsable)) {
      base = hasPts ? packet->pts : packet->dts;
      haveBase = true;
    }
    // Every time comes from the file: one that leaves the int range skips its packet.
    std::optional<int> next;
    if (ptsUsable || dtsUsable) {
      const std::int64_t stamp = ptsUsable ? packet->pts : packet->dts;
      // Summed in double: the stamps themselves may be anything the container holds.
      const double units = static_cast<double>(packet->duration) + static_cast<double>(carried) +
                           static_cast<double>(stamp) - static_cast<double>(base);
      next = platform::CheckedFromDouble<int>(units * msPerUnit);
    } else if (packet->duration > 0) {
      next = Advance(t, static_cast<double>(packet->duration) * msPerUnit);
      if (!haveCarried) {
        carried = packet->duration;
        haveCarried = true;
      }
    } else {
      next = Advance(t, framePeriod);
    }
    if (!next) {
      av_packet_unref(packet.get());
      continue;
    }
    t = *next;
    if ((packet->flags & AV_PKT_FLAG_KEY) && byteSeek &&
        (!info.audioOnly || info.durationMs < 1 || std::int64_t{t} - info.durationMs > 999)) {
      info.durationMs = t;
      if (packet->pos >= 0) info.AppendIndex(IndexEntry{info.frameCount, t, packet->pos, packet->pts});
      if (!info.IsProbeDone()) report(0);
    }
    if (!info.audioOnly) ++info.frameCount;
    av_packet_unref(packet.get());
  }
  info.durationMs = t;
  if (!info.audioOnly && framePeriod > 0) info.frameCount = t / framePeriod;
  reader.Close();
  if (!info.IsProbeDone()) {
    report(1);
    info.SetProbeDone(true);
  }
}

}  // namespace tramino
