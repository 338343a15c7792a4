#include "media/src/write/MediaWriter.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <system_error>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "media/src/ApiLock.h"
#include "media/src/PixelFormat.h"
#include "media/src/write/MediaWriterSettings.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

// Back-pressure between the picture encoder and the file: the video pusher waits above this.
constexpr std::size_t kVideoQueueLimit = 10;
// Sound is never held back; past this many packets with no picture to interleave with, the
// writer thread writes sound alone so that a missing picture stream cannot pile it up.
constexpr std::size_t kAudioBacklog = 64;
constexpr int kVariableFrameSamples = 320;
constexpr AVRational kMillisecond{1, 1000};
constexpr auto kRounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);

void SleepMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Removes a file this writer created when nothing usable could be made of it; never anything
// that is not a plain file (a device given as the output path stays).
void RemoveUnusable(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
}

}  // namespace

struct CMediaWriter::WriterStream {
  AVStream* stream = nullptr;  // owned by the output context
  CodecCtx codec;
  Frame frame;
  Packet packet;
  std::int64_t nextPts = 0;  // encoder time base
  // The time of the first input, which becomes time 0 of the file. Any value, negative ones
  // included, is a real time: a timeline may start before 0.
  std::optional<std::int64_t> firstMs;
  // The time of every input handed to the encoder, oldest first: packets come out in input
  // order (or decode order, which starts with the same inputs), each keyed by the oldest.
  std::deque<std::int64_t> msFifo;
  // How long each picture handed to the encoder shows, by its pts (encoder time base): the
  // encoders leave a packet's duration unset, and the file's last picture (its only one, for
  // a still) would then last nothing.
  std::map<std::int64_t, std::int64_t> durations;
};

CMediaWriter::CMediaWriter(CImgConvert::Stretch stretch) : m_stretch(stretch) {}

CMediaWriter::~CMediaWriter() { Close(CloseMode::Abort); }

void CMediaWriter::SetMinFrameInterval(int ms) {
  std::lock_guard guard(m_videoPushLock);
  m_minFrameIntervalMs = ms;
  m_accumulatedMs = ms;
}

int CMediaWriter::Open(int containerType, int width, int height, AVRational rate, int quality,
                       const std::filesystem::path& path, int bitRate, bool withAudio) {
  {
    std::lock_guard guard(m_writerLock);
    CloseLocked(CloseMode::Abort);
    m_closing = false;
    m_abort = false;
    m_writeError = 0;
    if (const int result = OpenLocked(containerType, width, height, rate, quality, path, bitRate, withAudio);
        result != TRAMINO_OK) {
      CloseLocked(CloseMode::Abort);
      if (m_createdFile) RemoveUnusable(path);
      m_createdFile = false;
      return result;
    }
  }
  try {
    m_thread = platform::StartThread("media-writer", [this](std::stop_token stop) { WriterLoop(stop); });
  } catch (const std::system_error&) {
    Close(CloseMode::Abort);
    RemoveUnusable(path);
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

int CMediaWriter::OpenLocked(int containerType, int width, int height, AVRational rate, int quality,
                             const std::filesystem::path& path, int bitRate, bool withAudio) {
  if (avformat_alloc_output_context2(&m_output, nullptr, ContainerName(containerType), nullptr) < 0 || !m_output ||
      !m_output->oformat) {
    return TRAMINO_E_ALLOC;
  }
  const AVOutputFormat* format = m_output->oformat;
  if (format->video_codec != AV_CODEC_ID_NONE) {
    if (const int result =
            AddVideoStream(format, VideoEncoderFor(containerType, *format), VideoPresetFor(containerType), width,
                           height, rate, quality, bitRate);
        result != TRAMINO_OK) {
      return result;
    }
  }
  if (withAudio && format->audio_codec != AV_CODEC_ID_NONE) {
    if (const int result = AddAudioStream(format, AudioEncoderFor(containerType, *format)); result != TRAMINO_OK)
      return result;
  }
  m_path = path;
  // Always the file protocol: a name with a colon in it must not pick another protocol.
  const std::string url = "file:" + path.string();
  if (avio_open(&m_output->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return TRAMINO_E_FILE_OPEN;
  m_createdFile = true;
  int ret = avformat_write_header(m_output, nullptr);
  if (ret >= 0) {
    m_headerWritten = true;
    // The header may still sit in the I/O buffer: a full disk shows only once it is written.
    avio_flush(m_output->pb);
    ret = m_output->pb->error;
  }
  if (ret < 0) return WriteErrorCode(ret);
  return TRAMINO_OK;
}

int CMediaWriter::AddVideoStream(const AVOutputFormat* format, const AVCodec* codec, const char* preset, int width,
                                 int height, AVRational rate, int quality, int bitRate) {
  if (!codec) return TRAMINO_E_NO_ENCODER;
  auto stream = std::make_unique<WriterStream>();
  stream->stream = avformat_new_stream(m_output, nullptr);
  if (!stream->stream) return TRAMINO_E_ALLOC;
  stream->stream->id = static_cast<int>(m_output->nb_streams) - 1;
  stream->packet.reset(av_packet_alloc());
  stream->codec.reset(avcodec_alloc_context3(codec));
  if (!stream->packet || !stream->codec) return TRAMINO_E_ALLOC;

  AVCodecContext* c = stream->codec.get();
  c->codec_id = codec->id;
  c->width = width;
  c->height = height;
  // Encoders keep time bases within 16 bits (MPEG-4 Part 2 refuses more).
  if (rate.num > 0 && rate.den > 0) av_reduce(&rate.num, &rate.den, rate.num, rate.den, 65535);
  c->time_base = AVRational{rate.den, rate.num};
  c->framerate = rate;
  c->gop_size = 12;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->bit_rate = VideoBitRate(codec->id, width, height, rate, bitRate);
  c->qmin = VideoQmin(codec->id, quality);
  c->qmax = VideoQmax(codec->id);
  // As many threads as the machine has, as the ffmpeg program does; encoders without thread
  // support fall back to one.
  c->thread_count = 0;
  if (codec->id == AV_CODEC_ID_MPEG2VIDEO && c->max_b_frames > 2) c->max_b_frames = 2;
  if (codec->id == AV_CODEC_ID_MPEG1VIDEO) c->mb_decision = 2;
  if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (preset) av_dict_set(&options, "preset", preset, 0);
  const int opened = rate.num <= 0 || rate.den <= 0 ? -1 : avcodec_open2(c, codec, &options);
  av_dict_free(&options);
  if (opened < 0) return TRAMINO_E_ENCODER_OPEN;
  if (avcodec_parameters_from_context(stream->stream->codecpar, c) < 0) return TRAMINO_E_ALLOC;
  stream->stream->time_base = c->time_base;
  stream->frame.reset(av_frame_alloc());
  if (!stream->frame) return TRAMINO_E_ALLOC;
  stream->frame->format = c->pix_fmt;
  stream->frame->width = width;
  stream->frame->height = height;
  stream->frame->pts = 0;
  m_video = std::move(stream);
  return TRAMINO_OK;
}

int CMediaWriter::AddAudioStream(const AVOutputFormat* format, const AVCodec* codec) {
  if (!codec) return TRAMINO_E_NO_ENCODER;
  auto stream = std::make_unique<WriterStream>();
  stream->stream = avformat_new_stream(m_output, nullptr);
  if (!stream->stream) return TRAMINO_E_ALLOC;
  stream->stream->id = static_cast<int>(m_output->nb_streams) - 1;
  stream->packet.reset(av_packet_alloc());
  stream->codec.reset(avcodec_alloc_context3(codec));
  if (!stream->packet || !stream->codec) return TRAMINO_E_ALLOC;

  AVCodecContext* c = stream->codec.get();
  c->sample_fmt = AudioSampleFormat(*codec);
  c->bit_rate = AudioBitRate(codec->id);
  c->sample_rate = AudioSampleRate(*codec);
  const AVChannelLayout layout = AudioChannelLayout(*codec, c->sample_fmt);
  if (av_channel_layout_copy(&c->ch_layout, &layout) < 0) return TRAMINO_E_ALLOC;
  c->time_base = AVRational{1, c->sample_rate};
  if (format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) return TRAMINO_E_ENCODER_OPEN;
  if (avcodec_parameters_from_context(stream->stream->codecpar, c) < 0) return TRAMINO_E_ALLOC;
  stream->stream->time_base = c->time_base;

  m_frameSamples = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? kVariableFrameSamples : c->frame_size;
  stream->frame.reset(av_frame_alloc());
  if (!stream->frame) return TRAMINO_E_ALLOC;
  AVFrame* frame = stream->frame.get();
  frame->format = c->sample_fmt;
  frame->sample_rate = c->sample_rate;
  frame->nb_samples = m_frameSamples;
  if (av_channel_layout_copy(&frame->ch_layout, &c->ch_layout) < 0) return TRAMINO_E_ALLOC;
  m_sampleFormat = c->sample_fmt;
  m_sampleRate = c->sample_rate;
  m_channels = c->ch_layout.nb_channels;
  m_audio = std::move(stream);
  return TRAMINO_OK;
}

bool CMediaWriter::GetAudioFormat(int* sampleFormat, int* channels, int* sampleRate, int* frameSamples) const {
  if (m_sampleFormat < 0) return false;
  if (sampleFormat) *sampleFormat = FromAvSampleFormat(static_cast<AVSampleFormat>(m_sampleFormat));
  if (channels) *channels = m_channels;
  if (sampleRate) *sampleRate = m_sampleRate;
  if (frameSamples) *frameSamples = m_frameSamples;
  return true;
}

int CMediaWriter::PushFrame(const FrameInfo& info, const std::uint8_t* data, int bytes, FillSilence fill,
                            Chroma chroma) {
  if (info.format == kFormatSound || (!data && bytes > 0)) return PushAudio(info, data, bytes);
  int result = PushVideo(info, data, bytes, chroma);
  if (result == TRAMINO_OK && fill == FillSilence::Yes && m_audio) {
    // The sound lasts as long as the picture shows, so the file's last picture has sound too.
    FillSilenceUpTo(info.ptsMs, info.ptsMs + std::max(0, info.durationMs));
  }
  return result;
}

int CMediaWriter::PushVideo(const FrameInfo& info, const std::uint8_t* data, int bytes, Chroma chroma) {
  std::lock_guard guard(m_videoPushLock);
  WriterStream* stream = m_video.get();
  if (!stream) return TRAMINO_E_MISSING;
  if (!stream->firstMs) stream->firstMs = info.ptsMs;
  if (!data || info.width <= 0 || info.height <= 0) return TRAMINO_E_ARGUMENT;
  if (const int error = m_writeError.load(); error != 0) return WriteErrorCode(error);

  if (m_minFrameIntervalMs > 0) {
    if (m_accumulatedMs < m_minFrameIntervalMs) {
      m_accumulatedMs += info.durationMs;
      return TRAMINO_OK;
    }
    m_accumulatedMs = info.durationMs;
  }

  // A caller's buffer shorter than its picture is refused rather than read past its end.
  if (ToAvPixelFormat(info.format) == AV_PIX_FMT_NONE) return TRAMINO_E_ARGUMENT;
  if (bytes < PictureBytes(info.format, info.width, info.height)) return TRAMINO_E_ARGUMENT;

  AVCodecContext* c = stream->codec.get();
  AVFrame* frame = stream->frame.get();
  const std::uint8_t* picture = data;
  bool swapChroma = chroma == Chroma::VU;
  if (info.format != kPixYuv420 || info.width != c->width || info.height != c->height) {
    if (!m_converter) m_converter = std::make_unique<CImgConvert>(m_stretch);
    std::uint8_t* converted = nullptr;
    bool letterbox = false;
    // Pictures leave the converter with their chroma planes in the usual order, so only a
    // YUV source needs its planes exchanged on the way in.
    const int result = m_converter->Convert(info.format, info.width, info.height, data, kPixYuv420, &converted,
                                            nullptr, IsPackedRgbCode(info.format),
                                            info.format == kPixYuv420 && swapChroma, c->width, c->height, &letterbox);
    if (result != TRAMINO_OK) return result;
    picture = converted;
    swapChroma = false;
  }
  std::uint8_t* planes[4] = {};
  int linesizes[4] = {};
  if (av_image_fill_arrays(planes, linesizes, picture, AV_PIX_FMT_YUV420P, c->width, c->height, 1) < 0) {
    return TRAMINO_E_ARGUMENT;
  }
  if (swapChroma) std::swap(planes[1], planes[2]);
  for (int i = 0; i < 3; ++i) {
    frame->data[i] = planes[i];
    frame->linesize[i] = linesizes[i];
  }

  const std::int64_t pts = av_rescale_q_rnd(info.ptsMs - *stream->firstMs, kMillisecond, c->time_base, kRounding);
  if (pts < stream->nextPts) return TRAMINO_OK;  // a second picture for the same output frame
  stream->nextPts = pts;
  frame->pts = pts;
  const std::int64_t duration = av_rescale_q_rnd(std::max(0, info.durationMs), kMillisecond, c->time_base, kRounding);
  stream->durations[pts] = std::max<std::int64_t>(1, duration);
  stream->msFifo.push_back(info.ptsMs);
  // The encoder copies a picture it has to keep, so the caller's buffer is free on return.
  const int result = Encode(*stream, frame, m_videoQueue, true);
  for (auto& plane : frame->data) plane = nullptr;
  stream->nextPts += 1;
  return result;
}

int CMediaWriter::PushAudio(const FrameInfo& info, const std::uint8_t* data, int bytes) {
  std::lock_guard guard(m_audioPushLock);
  if (!m_audio) return TRAMINO_E_MISSING;
  if (!m_audio->firstMs) m_audio->firstMs = info.ptsMs;
  return EncodeAudioLocked(info.ptsMs, data, bytes);
}

int CMediaWriter::SetAudioInputFormat(int sampleFormat) {
  std::lock_guard guard(m_audioPushLock);
  if (!m_audio) return TRAMINO_E_MISSING;
  const AVSampleFormat input = ToAvSampleFormat(sampleFormat);
  if (input == AV_SAMPLE_FMT_NONE) return TRAMINO_E_ARGUMENT;
  m_inputConverter.reset();
  m_inputSampleFormat = -1;
  if (input == static_cast<AVSampleFormat>(m_sampleFormat)) return TRAMINO_OK;
  AVCodecContext* c = m_audio->codec.get();
  SwrContext* raw = nullptr;
  if (swr_alloc_set_opts2(&raw, &c->ch_layout, c->sample_fmt, c->sample_rate, &c->ch_layout, input, c->sample_rate, 0,
                          nullptr) < 0) {
    return TRAMINO_E_ALLOC;
  }
  m_inputConverter.reset(raw);
  if (swr_init(raw) < 0) {
    m_inputConverter.reset();
    return TRAMINO_E_ARGUMENT;
  }
  m_inputSampleFormat = input;
  return TRAMINO_OK;
}

int CMediaWriter::EncodeAudioLocked(std::int64_t ptsMs, const std::uint8_t* data, int bytes) {
  WriterStream& stream = *m_audio;
  const auto format = static_cast<AVSampleFormat>(m_sampleFormat);
  const int frameBytes = av_samples_get_buffer_size(nullptr, m_channels, m_frameSamples, format, 1);
  if (frameBytes <= 0) return TRAMINO_E_ENCODE;
  if (data && m_inputConverter) {
    const auto input = static_cast<AVSampleFormat>(m_inputSampleFormat);
    const int inputBytes = av_samples_get_buffer_size(nullptr, m_channels, m_frameSamples, input, 1);
    if (bytes < inputBytes) return TRAMINO_E_ARGUMENT;
    m_converted.resize(static_cast<std::size_t>(frameBytes));
    std::uint8_t* in[AV_NUM_DATA_POINTERS] = {};
    std::uint8_t* out[AV_NUM_DATA_POINTERS] = {};
    int inLinesize = 0;
    int outLinesize = 0;
    if (av_samples_fill_arrays(in, &inLinesize, data, m_channels, m_frameSamples, input, 1) < 0 ||
        av_samples_fill_arrays(out, &outLinesize, m_converted.data(), m_channels, m_frameSamples, format, 1) < 0 ||
        swr_convert(m_inputConverter.get(), out, m_frameSamples, const_cast<const std::uint8_t**>(in),
                    m_frameSamples) != m_frameSamples) {
      return TRAMINO_E_ENCODE;
    }
    data = m_converted.data();
    bytes = frameBytes;
  }
  if (!data) {
    if (m_silence.size() != static_cast<std::size_t>(frameBytes)) {
      // Unsigned 8-bit silence is the middle value; every other format's is zero.
      const bool unsigned8 = format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_U8P;
      m_silence.assign(static_cast<std::size_t>(frameBytes), unsigned8 ? 0x80 : 0);
    }
    data = m_silence.data();
  } else if (bytes < frameBytes) {
    return TRAMINO_E_ARGUMENT;
  }
  AVFrame* frame = stream.frame.get();
  frame->nb_samples = m_frameSamples;
  if (avcodec_fill_audio_frame(frame, m_channels, format, data, frameBytes, 1) < 0) return TRAMINO_E_ENCODE;

  std::int64_t pts = stream.nextPts;
  if (!m_audioPtsFromSamples) {
    pts = av_rescale_q_rnd(ptsMs - stream.firstMs.value_or(ptsMs), kMillisecond, stream.codec->time_base, kRounding);
    if (pts < stream.nextPts) pts = stream.nextPts;
    stream.nextPts = pts;
  }
  frame->pts = pts;
  stream.msFifo.push_back(ptsMs);
  const int result = Encode(stream, frame, m_audioQueue, false);
  for (auto& plane : frame->data) plane = nullptr;
  frame->extended_data = frame->data;
  stream.nextPts += m_frameSamples;
  return result == TRAMINO_E_ENCODE ? result : TRAMINO_OK;
}

void CMediaWriter::FillSilenceUpTo(std::int64_t pictureMs, std::int64_t untilMs) {
  std::lock_guard guard(m_audioPushLock);
  if (!m_audio || m_sampleRate <= 0 || m_frameSamples <= 0) return;
  if (!m_audio->firstMs) m_audio->firstMs = pictureMs;
  // The silence goes on from where the sound written so far ends, real sound included: a
  // clock counting only the silence would fall behind while a track plays, and then put
  // that stretch into the file a second time as silence, shifting all later sound.
  const auto writtenEndMs = [this] { return *m_audio->firstMs + m_audio->nextPts * 1000 / m_sampleRate; };
  std::int64_t audioMs = writtenEndMs();
  // After a long stretch without any sound, the silence starts at the picture's time.
  if (pictureMs - audioMs > 2000) audioMs = pictureMs;
  const bool nothingWritten = m_audio->nextPts == 0;
  while (audioMs < untilMs || (nothingWritten && m_audio->nextPts == 0)) {
    if (EncodeAudioLocked(audioMs, nullptr, 0) != TRAMINO_OK) return;
    audioMs = writtenEndMs();
  }
}

int CMediaWriter::Encode(WriterStream& stream, AVFrame* frame, PacketQueue& queue, bool waitForRoom) {
  AVCodecContext* c = stream.codec.get();
  int ret = avcodec_send_frame(c, frame);
  if (ret < 0 && ret != AVERROR_EOF) return TRAMINO_E_ENCODE;
  AVPacket* packet = stream.packet.get();
  for (;;) {
    ret = avcodec_receive_packet(c, packet);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return TRAMINO_OK;
    if (ret < 0) return TRAMINO_E_ENCODE;
    QueuedPacket entry;
    if (!stream.msFifo.empty()) {
      entry.keyMs = static_cast<std::int32_t>(stream.msFifo.front());
      stream.msFifo.pop_front();
    }
    if (const auto shown = stream.durations.find(packet->pts); shown != stream.durations.end()) {
      packet->duration = shown->second;
      stream.durations.erase(shown);
    }
    const AVRational streamBase = stream.stream->time_base;
    packet->pts = av_rescale_q_rnd(packet->pts, c->time_base, streamBase, kRounding);
    packet->dts = av_rescale_q_rnd(packet->dts, c->time_base, streamBase, kRounding);
    packet->duration = av_rescale_q(packet->duration, c->time_base, streamBase);
    packet->stream_index = stream.stream->index;
    entry.packet.reset(av_packet_alloc());
    if (!entry.packet) {
      av_packet_unref(packet);
      return TRAMINO_E_ALLOC;
    }
    av_packet_move_ref(entry.packet.get(), packet);
    if (waitForRoom) {
      auto full = [&queue] {
        std::lock_guard guard(queue.lock);
        return queue.entries.size() >= kVideoQueueLimit;
      };
      while (!m_abort && full()) SleepMs();
      if (m_abort) continue;  // closing without writing: the packet goes
    }
    std::lock_guard guard(queue.lock);
    queue.entries.push_back(std::move(entry));
  }
}

void CMediaWriter::WriterLoop(std::stop_token) {
  const bool hasVideo = m_video != nullptr;
  const bool hasAudio = m_audio != nullptr;
  auto frontKey = [](PacketQueue& queue, std::int32_t* key) {
    std::lock_guard guard(queue.lock);
    if (queue.entries.empty()) return std::size_t{0};
    *key = queue.entries.front().keyMs;
    return queue.entries.size();
  };
  for (;;) {
    const bool closing = m_closing.load();
    if (closing && m_abort) break;
    std::int32_t videoKey = 0;
    std::int32_t audioKey = 0;
    const std::size_t videoCount = frontKey(m_videoQueue, &videoKey);
    const std::size_t audioCount = frontKey(m_audioQueue, &audioKey);
    PacketQueue* next = nullptr;
    if (videoCount > 0 && audioCount > 0) {
      next = audioKey < videoKey ? &m_audioQueue : &m_videoQueue;
    } else if (videoCount > 0) {
      // Waiting for sound that may never come would stall the pictures for good.
      if (!hasAudio || closing || videoCount >= kVideoQueueLimit) next = &m_videoQueue;
    } else if (audioCount > 0) {
      if (!hasVideo || closing || audioCount >= kAudioBacklog) next = &m_audioQueue;
    } else if (closing) {
      break;
    }
    if (!next) {
      SleepMs();
      continue;
    }
    WritePacket(*next);
  }
  // Dropping what is left on abort.
  for (PacketQueue* queue : {&m_videoQueue, &m_audioQueue}) {
    std::lock_guard guard(queue->lock);
    queue->entries.clear();
  }
}

bool CMediaWriter::WritePacket(PacketQueue& queue) {
  QueuedPacket entry;
  {
    std::lock_guard guard(queue.lock);
    if (queue.entries.empty()) return false;
    entry = std::move(queue.entries.front());
    queue.entries.pop_front();
  }
  // After a failed write the rest is dropped: the file is finished as far as it got.
  if (m_writeError != 0) return false;
  const int ret = av_interleaved_write_frame(m_output, entry.packet.get());
  if (ret < 0) {
    RecordWriteError(ret);
    return false;
  }
  if (m_flushEachPacket && m_output->pb) {
    avio_flush(m_output->pb);
    if (m_output->pb->error < 0) {
      RecordWriteError(m_output->pb->error);
      return false;
    }
  }
  return true;
}

void CMediaWriter::RecordWriteError(int averror) {
  int none = 0;
  m_writeError.compare_exchange_strong(none, averror);
}

int CMediaWriter::Close(CloseMode mode) {
  std::lock_guard guard(m_writerLock);
  if (!m_output) return TRAMINO_OK;
  const bool hadFile = m_createdFile;
  CloseLocked(mode);
  const int error = m_writeError.load();
  m_writeError = 0;
  m_createdFile = false;
  if (error == 0) return TRAMINO_OK;
  return hadFile ? WriteErrorCode(error) : TRAMINO_OK;
}

void CMediaWriter::CloseLocked(CloseMode mode) {
  if (!m_output) {
    ReleaseAll();
    return;
  }
  if (mode == CloseMode::Finish && m_writeError == 0 && m_thread.joinable()) {
    // The encoders hold pictures and sound back (look-ahead, frame sizes): take them out.
    if (m_video) {
      std::lock_guard push(m_videoPushLock);
      Encode(*m_video, nullptr, m_videoQueue, true);
    }
    if (m_audio) {
      std::lock_guard push(m_audioPushLock);
      Encode(*m_audio, nullptr, m_audioQueue, false);
    }
  }
  m_abort = mode == CloseMode::Abort;
  m_closing = true;
  if (m_thread.joinable()) JoinOutsideApiLock(m_thread);

  bool finished = false;
  if (m_headerWritten) {
    const int ret = av_write_trailer(m_output);
    if (ret < 0) RecordWriteError(ret);
    finished = ret >= 0;
  }
  if (m_output->pb && !(m_output->oformat->flags & AVFMT_NOFILE)) {
    avio_flush(m_output->pb);
    if (m_output->pb->error < 0) {
      RecordWriteError(m_output->pb->error);
      finished = false;
    }
    avio_closep(&m_output->pb);
  }
  // A file whose end could not be written is no use to anyone and must not pass for a
  // recording; one that was finished plays up to where writing failed and stays.
  if (m_createdFile && !finished && m_writeError != 0) RemoveUnusable(m_path);
  ReleaseAll();
}

void CMediaWriter::ReleaseAll() {
  if (m_output) {
    if (m_output->pb && !(m_output->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_output->pb);
    avformat_free_context(m_output);
    m_output = nullptr;
  }
  m_headerWritten = false;
  m_video.reset();
  m_audio.reset();
  for (PacketQueue* queue : {&m_videoQueue, &m_audioQueue}) {
    std::lock_guard guard(queue->lock);
    queue->entries.clear();
  }
  m_converter.reset();
  m_sampleFormat = -1;
  m_sampleRate = 0;
  m_channels = 0;
  m_frameSamples = 0;
  m_silence.clear();
  m_silence.shrink_to_fit();
  m_inputSampleFormat = -1;
  m_inputConverter.reset();
  m_converted.clear();
}

}  // namespace tramino
