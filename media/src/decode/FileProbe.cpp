#include "media/src/decode/FileProbe.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/base/Checked.h"

#include "media/Tramino.h"
#include "media/src/PixelFormat.h"
#include "media/src/decode/FileReader.h"

extern "C" {
#include <libavutil/display.h>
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

// The stream's picture period, and the rate it comes from (0/0 when none is stated).
int FramePeriodMs(const AVStream& stream, AVRational* rate) {
  const AVRational average = stream.avg_frame_rate;
  std::int64_t period = 0;
  *rate = AVRational{0, 0};
  if (average.den >= 1 && average.num >= 1 && average.num / average.den <= 100) {
    period = 1000LL * average.den / average.num;
    *rate = average;
  } else if (stream.r_frame_rate.num > 0 && stream.r_frame_rate.den > 0) {
    period = 1000LL * stream.r_frame_rate.den / stream.r_frame_rate.num;
    *rate = stream.r_frame_rate;
  }
  if (period < 1) {
    *rate = AVRational{0, 0};
    return 40;
  }
  if (period > kMaxFramePeriodMs) {
    *rate = AVRational{0, 0};
    return kMaxFramePeriodMs;
  }
  return static_cast<int>(period);
}

// Clockwise degrees (0, 90, 180 or 270) of the stream's display matrix; mirroring is not
// shown by any phone gallery either and is left alone.
int DisplayRotation(const AVStream& stream) {
  std::size_t size = 0;
  const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (!matrix || size < 9 * sizeof(std::int32_t)) return 0;
  const double counterClockwise = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
  if (std::isnan(counterClockwise)) return 0;
  int degrees = static_cast<int>(std::lround(-counterClockwise)) % 360;
  if (degrees < 0) degrees += 360;
  // The nearest quarter turn: pictures are only ever stored turned by whole quarters.
  return (degrees + 45) / 90 % 4 * 90;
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

// What a probe that needs no index learnt, kept per unchanged file. A timeline cuts many
// blocks from one recording, and probing it again for each block opened its demuxer and
// decoder every time.
struct ProbeFacts {
  int seekFlags = 0;
  int durationMs = 0;
  int frameCount = 0;
  int pixelFormat = -1;
  int width = 0;
  int height = 0;
  int bitRate = 0;
  int framePeriodMs = 40;
  int frameRateNum = 0;
  int frameRateDen = 0;
  int rotation = 0;
  bool audioOnly = false;
  int audioMarker = -1;
  int sampleFormat = -1;
  int channels = 0;
  int bitsPerSample = 0;
  int sampleRate = 0;
};

class ProbeMemory {
 public:
  static ProbeMemory& Get() {
    static ProbeMemory* memory = new ProbeMemory;  // probes may run while statics go away
    return *memory;
  }

  bool Recall(const FileStamp& stamp, MediaInfo& info) {
    ProbeFacts facts;
    {
      std::lock_guard guard(m_lock);
      const auto it = m_files.find({stamp.device, stamp.inode});
      if (it == m_files.end() || !(it->second.first == stamp)) return false;
      facts = it->second.second;
    }
    info.Reset();
    info.seekFlags = facts.seekFlags;
    info.durationMs = facts.durationMs;
    info.frameCount = facts.frameCount;
    info.pixelFormat = facts.pixelFormat;
    info.width = facts.width;
    info.height = facts.height;
    info.bitRate = facts.bitRate;
    info.framePeriodMs = facts.framePeriodMs;
    info.frameRateNum = facts.frameRateNum;
    info.frameRateDen = facts.frameRateDen;
    info.rotation = facts.rotation;
    info.audioOnly = facts.audioOnly;
    info.audioMarker = facts.audioMarker;
    info.sampleFormat = facts.sampleFormat;
    info.channels = facts.channels;
    info.bitsPerSample = facts.bitsPerSample;
    info.sampleRate = facts.sampleRate;
    return true;
  }

  void Keep(const FileStamp& stamp, const MediaInfo& info) {
    const ProbeFacts facts{info.seekFlags,     info.durationMs,    info.frameCount,   info.pixelFormat,
                           info.width,         info.height,        info.bitRate,      info.framePeriodMs,
                           info.frameRateNum,  info.frameRateDen,  info.rotation,     info.audioOnly,
                           info.audioMarker,   info.sampleFormat,  info.channels,     info.bitsPerSample,
                           info.sampleRate};
    std::lock_guard guard(m_lock);
    if (m_files.size() >= kFiles) m_files.clear();
    m_files[{stamp.device, stamp.inode}] = {stamp, facts};
  }

 private:
  static constexpr std::size_t kFiles = 256;
  std::mutex m_lock;
  // Guarded by m_lock:
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<FileStamp, ProbeFacts>> m_files;
};

int ProbeFileContents(CSource& source, MediaInfo& info, bool* needIndex);

}  // namespace

int ProbeFile(CSource& source, MediaInfo& info, bool* needIndex) {
  *needIndex = false;
  FileStamp stamp;
  const bool stamped = source.GetFileStamp(&stamp);
  if (stamped && ProbeMemory::Get().Recall(stamp, info)) return TRAMINO_OK;
  const int result = ProbeFileContents(source, info, needIndex);
  // A file that needs an index learns its duration on the index thread: probed anew each time.
  if (stamped && result == TRAMINO_OK && !*needIndex) ProbeMemory::Get().Keep(stamp, info);
  return result;
}

namespace {

int ProbeFileContents(CSource& source, MediaInfo& info, bool* needIndex) {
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
      info.rotation = DisplayRotation(stream);
      const bool quarterTurn = info.rotation == 90 || info.rotation == 270;
      info.width = quarterTurn ? codec.height : codec.width;
      info.height = quarterTurn ? codec.width : codec.height;
      videoBitRate = codec.bit_rate;
      AVRational rate{0, 0};
      info.framePeriodMs = FramePeriodMs(stream, &rate);
      info.frameRateNum = rate.num;
      info.frameRateDen = rate.den;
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

}  // namespace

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
