#include "media/src/decode/FfmpegDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

#include "media/src/ApiLock.h"
#include "media/src/EngineLog.h"
#include "media/src/PictureTurn.h"
#include "media/src/PixelFormat.h"
#include "media/src/TimeBase.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

// Sends one packet (null: drain the decoder at the end of the file) and hands every finished
// frame to onFrame. Answers a negative FFmpeg error, 0, or 1 when onFrame asked to stop.
template <typename OnFrame>
int DecodePacket(AVCodecContext* codec, const AVPacket* packet, AVFrame* frame, OnFrame&& onFrame) {
  int result = avcodec_send_packet(codec, packet);
  if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) return result;
  for (;;) {
    result = avcodec_receive_frame(codec, frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    if (result < 0) return result;
    const bool goOn = onFrame(*frame);
    av_frame_unref(frame);
    if (!goOn) return 1;
  }
}

enum class StreamEnd { EndOfFile, Stopped, DecodeError };

// Reads the packets of one stream (those that accept lets through) and decodes them until the
// file ends (the decoder is then drained), onFrame asks to stop or stop is set. A packet that
// does not decode ends the reading only when stopOnError is set.
template <typename Accept, typename OnFrame>
StreamEnd DecodeStream(AVFormatContext* input, AVCodecContext* codec, AVFrame* frame, int streamIndex,
                       const std::atomic<bool>& stop, bool stopOnError, Accept&& accept, OnFrame&& onFrame) {
  Packet packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  while (!stop) {
    if (av_read_frame(input, packet.get()) < 0) {
      DecodePacket(codec, nullptr, frame, onFrame);
      return StreamEnd::EndOfFile;
    }
    if (packet->stream_index != streamIndex || !accept(*packet)) {
      av_packet_unref(packet.get());
      continue;
    }
    const int result = DecodePacket(codec, packet.get(), frame, onFrame);
    av_packet_unref(packet.get());
    if (result < 0 && stopOnError) return StreamEnd::DecodeError;
    if (result > 0) return StreamEnd::Stopped;
  }
  return StreamEnd::Stopped;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int RoundToFour(int side) { return std::max(4, (side + 2) / 4 * 4); }

}  // namespace

CFfmpegDecoder::~CFfmpegDecoder() { Stop(1); }

int CFfmpegDecoder::Start() {
  if (const int result = Open(); result != TRAMINO_OK) {
    CloseReaders();
    return result;
  }
  if (const int result = StartThreads(); result != TRAMINO_OK) {
    CloseReaders();
    return result;
  }
  return TRAMINO_OK;
}

void CFfmpegDecoder::Stop(int) {
  m_stopFlag = true;
  JoinOutsideApiLock(m_videoThread);
  JoinOutsideApiLock(m_audioThread);
  CloseReaders();
  m_scaler.reset();
  m_padded.Free();
  m_scalerSourceFormat = -1;
  m_outBuffer.clear();
  m_outBuffer.shrink_to_fit();
  m_unturned.clear();
  m_unturned.shrink_to_fit();
  m_outWidth = m_outHeight = 0;
}

void CFfmpegDecoder::CloseReaders() {
  m_videoReader.reset();
  m_audioReader.reset();
}

int CFfmpegDecoder::Open() {
  CloseReaders();
  if (!m_source || !m_mediaInfo) return TRAMINO_E_MISSING;
  const MediaInfo& info = *m_mediaInfo;
  m_flvFlag = 1;
  auto main = std::make_unique<FileReader>();
  main->source = m_source.get();
  main->volume = m_volume;
  if (const int result = OpenFileReader(*m_source, *main, &m_flvFlag); result != TRAMINO_OK) return result;
  AVFormatContext* format = main->input.get();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream& stream = *format->streams[i];
    if (IsPictureStream(stream) && !info.audioOnly) main->videoIndex = static_cast<int>(i);
    else if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO && m_enableAudio) main->audioIndex = static_cast<int>(i);
  }
  main->isMain = true;
  const int decodeIndex = info.audioOnly ? main->audioIndex : main->videoIndex;
  if (decodeIndex < 0) return TRAMINO_E_MISSING;
  CodecCtx& codec = info.audioOnly ? main->audioCodec : main->videoCodec;
  if (const int result = OpenStreamDecoder(*format->streams[decodeIndex], &codec); result != TRAMINO_OK) return result;
  main->frame.reset(av_frame_alloc());
  if (!main->frame) return TRAMINO_E_ALLOC;
  if (info.audioOnly) {
    main->mode = FileReader::kSound;
    m_videoReader = std::move(main);
    return TRAMINO_OK;
  }
  main->mode = FileReader::kPictures;

  // The sound gets a reader of its own so that pictures and sound are read at their own pace;
  // when any of it fails the clip just plays without sound.
  if (HasAudio() && main->audioIndex >= 0) {
    auto sound = std::make_unique<FileReader>();
    sound->volume = m_volume;
    if (m_source->Clone(&sound->ownedSource) == TRAMINO_OK) {
      sound->source = sound->ownedSource.get();
      if (OpenFileReader(*sound->source, *sound, nullptr) == TRAMINO_OK &&
          main->audioIndex < static_cast<int>(sound->input->nb_streams) &&
          OpenStreamDecoder(*sound->input->streams[main->audioIndex], &sound->audioCodec) == TRAMINO_OK) {
        sound->frame.reset(av_frame_alloc());
        if (sound->frame) {
          sound->audioIndex = main->audioIndex;
          sound->mode = FileReader::kSound;
          m_audioReader = std::move(sound);
        }
      }
    }
  }
  main->audioIndex = -1;
  m_videoReader = std::move(main);
  return TRAMINO_OK;
}

int CFfmpegDecoder::StartThreads() {
  if (!m_videoReader) return TRAMINO_E_MISSING;
  m_stopFlag = false;
  // Both threads are counted before either runs, so the first to end never takes itself
  // for the last.
  m_runningThreads = m_audioReader ? 2 : 1;
  try {
    m_videoThread = platform::StartThread("dec-video", [this](std::stop_token) { Run(*m_videoReader); });
  } catch (const std::system_error&) {
    m_runningThreads = 0;
    return TRAMINO_E_THREAD;
  }
  if (m_audioReader) {
    try {
      m_audioThread = platform::StartThread("dec-sound", [this](std::stop_token) { Run(*m_audioReader); });
    } catch (const std::system_error&) {
      // The clip plays without sound; a picture thread that already ended took itself for
      // one of two.
      if (m_runningThreads.fetch_sub(1) == 1 && m_mode == Mode::Direct) NotifyEnd();
    }
  }
  return TRAMINO_OK;
}

void CFfmpegDecoder::Run(FileReader& reader) {
  try {
    if (reader.mode == FileReader::kPictures) RunPictures(reader);
    else RunSound(reader);
  } catch (const std::bad_alloc&) {
    m_lastResult = TRAMINO_E_ALLOC;
    LogLine(kLogError, "decoding %s stopped: out of memory", m_source ? m_source->GetText().c_str() : "");
  } catch (const std::exception& e) {
    m_lastResult = TRAMINO_E_MISSING;
    LogLine(kLogError, "decoding %s stopped: %s", m_source ? m_source->GetText().c_str() : "", e.what());
  }
  ThreadEnded(reader);
}

void CFfmpegDecoder::ThreadEnded(const FileReader& reader) {
  const bool last = m_runningThreads.fetch_sub(1) <= 1;
  // Direct mode ends with the last thread; render mode with the pictures, whatever the sound
  // still does.
  if (m_mode == Mode::Direct ? last : reader.isMain) NotifyEnd();
}

CFfmpegDecoder::ReaderClock CFfmpegDecoder::PrepareReader(FileReader& reader, int* positionMs, int* frameNumber) {
  ReaderClock clock;
  const MediaInfo& info = *m_mediaInfo;
  AVFormatContext* format = reader.input.get();
  const bool pictures = reader.mode == FileReader::kPictures;
  const AVStream& stream = *format->streams[pictures ? reader.videoIndex : reader.audioIndex];
  clock.msPerUnit = stream.time_base.den > 0 ? 1000.0 * stream.time_base.num / stream.time_base.den : 1.0;
  clock.streamStart = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
  const int cutStart = std::max(m_cutStartMs, 0);
  clock.cutStartTicks = static_cast<std::int64_t>(cutStart / clock.msPerUnit);

  *positionMs = 0;
  *frameNumber = 0;
  int seekTargetMs = 0;
  const int start = m_startPosMs;
  if (start >= 0 && (info.seekFlags & MediaInfo::kCanSeek)) {
    *positionMs = start;
    if (const std::optional<IndexEntry> entry = info.FindIndexEntry(start)) {
      av_seek_frame(format, -1, entry->bytePos, AVSEEK_FLAG_BYTE);
      *positionMs = entry->timeMs;
      *frameNumber = entry->frameNumber;
    } else if (start > 0) {
      if (!pictures) {
        const int whole = start / 1000;
        double seconds;
        if (m_flvFlag == 2) seconds = whole > 10 ? whole - 10 : 0.0005;
        else seconds = whole > 1 ? whole - 1 : 0;
        *positionMs = static_cast<int>(seconds * 1000);
        av_seek_frame(format, -1, static_cast<std::int64_t>(seconds * AV_TIME_BASE), AVSEEK_FLAG_ANY);
      } else {
        const std::int64_t target =
            av_rescale_q_rnd(start, AVRational{1, 1000}, stream.time_base,
                             static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX)) +
            clock.streamStart;
        av_seek_frame(format, reader.videoIndex, target, AVSEEK_FLAG_BACKWARD);
      }
      if (info.framePeriodMs > 0) *frameNumber = start / info.framePeriodMs;
    }
    seekTargetMs = start;
  }
  LogLine(kLogDebug, "Run pos:%d, seek time:%d", start, seekTargetMs);
  clock.targetMs = cutStart + FfToCc(m_speedIndex, seekTargetMs - cutStart);
  if (!pictures) *positionMs = cutStart + FfToCc(m_speedIndex, *positionMs - cutStart);
  return clock;
}

bool CFfmpegDecoder::FrameTimeMs(const AVFrame& frame, const ReaderClock& clock, int* ms) const {
  std::int64_t ts = frame.pts;
  if (ts == AV_NOPTS_VALUE) ts = frame.best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) ts = frame.pkt_dts;
  if (ts == AV_NOPTS_VALUE || ts < clock.streamStart) return false;
  const std::int64_t onClip = clock.cutStartTicks + FfToCc64(m_speedIndex, ts - clock.cutStartTicks) - clock.streamStart;
  const double value = static_cast<double>(onClip) * clock.msPerUnit;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    *ms = std::numeric_limits<int>::min();
  } else {
    *ms = static_cast<int>(value);
  }
  return true;
}

int CFfmpegDecoder::Copies(int frameCount) const {
  switch (m_speedIndex) {
    case 0: return 4;
    case 1: return 3;
    case 2: return 2;
    case 4: return frameCount % 2 == 0 ? 1 : 0;
    case 5: return frameCount % 3 == 0 ? 1 : 0;
    case 6: return frameCount % 4 == 0 ? 1 : 0;
    default: return 1;
  }
}

int CFfmpegDecoder::ScalePicture(const AVFrame& frame) {
  const AVPixelFormat source = static_cast<AVPixelFormat>(frame.format);
  if (source < 0 || !sws_isSupportedInput(source)) return TRAMINO_E_MISSING;
  const int width = RoundToFour(frame.width);
  const int height = RoundToFour(frame.height);
  const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t chroma = luma / 4;
  // A picture stored on its side is scaled as stored, then turned upright into the output.
  const int turn = m_mediaInfo ? m_mediaInfo->rotation : 0;
  const bool quarterTurn = turn == 90 || turn == 270;
  const int outWidth = quarterTurn ? height : width;
  const int outHeight = quarterTurn ? width : height;
  // The picture goes on to scalers as their source (the writer's, a snapshot's), whose vector
  // loads read past the end of narrow rows: the buffers end in a scaler's row of room.
  const std::size_t room = PaddedPicture::kAlign;
  if (outWidth != m_outWidth || outHeight != m_outHeight || m_outBuffer.size() != luma + 2 * chroma + room ||
      (turn != 0) != !m_unturned.empty()) {
    try {
      m_outBuffer.assign(luma + 2 * chroma + room, 0);
      if (turn != 0) m_unturned.assign(luma + 2 * chroma + room, 0);
      else m_unturned.clear();
    } catch (const std::bad_alloc&) {
      return TRAMINO_E_ALLOC;
    }
    m_outWidth = outWidth;
    m_outHeight = outHeight;
  }
  std::uint8_t* y = turn != 0 ? m_unturned.data() : m_outBuffer.data();
  std::uint8_t* v = y + luma;
  std::uint8_t* u = v + chroma;
  if (const int result = ScaleInto(frame, width, height, y, u, v); result != TRAMINO_OK) return result;
  if (turn != 0) TurnPicture420(m_unturned.data(), width, height, turn, m_outBuffer.data());
  return TRAMINO_OK;
}

int CFfmpegDecoder::ScaleInto(const AVFrame& frame, int width, int height, std::uint8_t* y, std::uint8_t* u,
                              std::uint8_t* v) {
  const AVPixelFormat source = static_cast<AVPixelFormat>(frame.format);

  if (source == AV_PIX_FMT_YUV420P && frame.width == width && frame.height == height) {
    // Already the engine's layout at the engine's size: only the row padding and the order
    // of the chroma planes change.
    for (int row = 0; row < height; ++row) {
      std::memcpy(y + static_cast<std::size_t>(row) * width, frame.data[0] + static_cast<std::ptrdiff_t>(row) * frame.linesize[0],
                  static_cast<std::size_t>(width));
    }
    const int chromaWidth = width / 2;
    for (int row = 0; row < height / 2; ++row) {
      std::memcpy(u + static_cast<std::size_t>(row) * chromaWidth,
                  frame.data[1] + static_cast<std::ptrdiff_t>(row) * frame.linesize[1], static_cast<std::size_t>(chromaWidth));
      std::memcpy(v + static_cast<std::size_t>(row) * chromaWidth,
                  frame.data[2] + static_cast<std::ptrdiff_t>(row) * frame.linesize[2], static_cast<std::size_t>(chromaWidth));
    }
    return TRAMINO_OK;
  }

  if (!m_scaler || m_scalerSourceFormat != frame.format || m_scalerSourceWidth != frame.width ||
      m_scalerSourceHeight != frame.height) {
    m_scaler.reset(sws_getContext(frame.width, frame.height, source, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                  nullptr, nullptr, nullptr));
    if (!m_scaler) return TRAMINO_E_ALLOC;
    m_scalerSourceFormat = frame.format;
    m_scalerSourceWidth = frame.width;
    m_scalerSourceHeight = frame.height;
  }
  std::uint8_t* const planes[4] = {y, u, v, nullptr};
  const int strides[4] = {width, width / 2, width / 2, 0};
  if (!m_padded.Scale(m_scaler.get(), frame.data, frame.linesize, frame.height, AV_PIX_FMT_YUV420P, width, height,
                      planes, strides)) {
    return TRAMINO_E_ALLOC;
  }
  return TRAMINO_OK;
}

void CFfmpegDecoder::RunPictures(FileReader& reader) {
  int videoPos = 0;
  int frameNumber = 0;
  const ReaderClock clock = PrepareReader(reader, &videoPos, &frameNumber);
  const MediaInfo& info = *m_mediaInfo;
  const int framePeriod = info.framePeriodMs > 0 ? info.framePeriodMs : 40;
  const int keepEvery = static_cast<int>((static_cast<unsigned>(info.bitRate) / 1000u + 4999u) / 5000u);
  bool skipToKey = m_startPosMs > 0;
  bool scaledAny = false;
  int duration = framePeriod;
  int prevDuration = framePeriod;
  int decoded = 0;
  bool failed = false;
  bool pastCutEnd = false;

  auto onPicture = [&](const AVFrame& frame) -> bool {
    if (m_stopFlag) return false;
    const int copies = Copies(++decoded);
    if (copies == 0) return true;
    int time = 0;
    if (FrameTimeMs(frame, clock, &time)) videoPos = time;
    else videoPos += prevDuration;
    duration = frame.pkt_duration > 0 ? static_cast<int>(static_cast<double>(frame.pkt_duration) * clock.msPerUnit)
                                      : framePeriod;
    if (const int result = ScalePicture(frame); result != TRAMINO_OK) {
      m_lastResult = result;
      failed = true;
      return false;
    }
    scaledAny = true;
    if (clock.targetMs < videoPos + duration) {
      const int bytes = OutBytes();
      for (int copy = 0; copy < copies; ++copy) {
        const int copyDuration = copy == 0 && videoPos < clock.targetMs ? clock.targetMs - videoPos : duration;
        const int delivered = DeliverVideo(m_outBuffer.data(), bytes, m_outWidth, m_outHeight, videoPos,
                                           copyDuration, frameNumber, false, keepEvery);
        if (delivered == TRAMINO_E_ARGUMENT && PastCutEnd(videoPos)) {
          // The pictures reached the cut end: this thread is done, the sound plays on to it.
          pastCutEnd = true;
          return false;
        }
        if (delivered != TRAMINO_OK) {
          RequestStop();
          return false;
        }
        if (copy + 1 < copies) {
          videoPos += copyDuration;
          ++frameNumber;
        }
      }
    }
    ++frameNumber;
    prevDuration = duration;
    m_videoPosMs = videoPos;
    return true;
  };

  // After a seek, decoding starts at a key frame.
  auto accept = [&](const AVPacket& packet) {
    if (skipToKey && !(packet.flags & AV_PKT_FLAG_KEY)) return false;
    skipToKey = false;
    return true;
  };
  const StreamEnd end = DecodeStream(reader.input.get(), reader.videoCodec.get(), reader.frame.get(),
                                     reader.videoIndex, m_stopFlag, true, accept, onPicture);
  if (end == StreamEnd::DecodeError) {
    m_lastResult = TRAMINO_E_VIDEO_DECODE;
    return;
  }
  const bool endOfFile = end == StreamEnd::EndOfFile;
  // A cut that ends after the file keeps the last picture up until the cut end.
  if (endOfFile && scaledAny && !m_stopFlag && !failed && videoPos + duration < m_cutEndMs) {
    const int tailPos = videoPos + duration;
    const int tailDuration = std::max(0, m_cutEndMs - tailPos - duration);
    DeliverVideo(m_outBuffer.data(), OutBytes(), m_outWidth, m_outHeight, tailPos,
                 tailDuration, frameNumber, false, 1);
  }
}

void CFfmpegDecoder::RunSound(FileReader& reader) {
  int audioPos = 0;
  int unusedFrameNumber = 0;
  const ReaderClock clock = PrepareReader(reader, &audioPos, &unusedFrameNumber);
  AVCodecContext* codec = reader.audioCodec.get();
  const AVSampleFormat format = codec->sample_fmt;
  const int bytesPerSample = av_get_bytes_per_sample(format);
  const std::uint8_t silenceByte = (format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_U8P) ? 0x80 : 0;
  const bool imaWav = codec->codec_id == AV_CODEC_ID_ADPCM_IMA_WAV;
  std::vector<std::uint8_t> chunk;
  std::vector<std::uint8_t> silence;
  int prevChunk = 0;
  int lastLength = 0;
  bool delivered = false;
  bool pastCutEnd = false;
  int decoded = 0;

  auto onSound = [&](const AVFrame& frame) -> bool {
    if (m_stopFlag) return false;
    const int copies = Copies(++decoded);
    if (copies == 0) return true;
    const int prevPos = audioPos;
    audioPos += prevChunk;
    int time = 0;
    if (FrameTimeMs(frame, clock, &time) && time > prevPos + prevChunk) audioPos = time;
    int channels = frame.ch_layout.nb_channels;
    if (imaWav && channels > 1) channels = 1;
    const int rate = codec->sample_rate > 0 ? codec->sample_rate : 1;
    const int length = static_cast<int>(static_cast<std::int64_t>(frame.nb_samples) * 1000 / rate);
    if (audioPos < clock.targetMs || channels <= 0 || bytesPerSample <= 0) {
      prevChunk = length;
      return true;
    }
    // The chunk: the samples as one block, planes one after another.
    const std::size_t planeBytes = static_cast<std::size_t>(frame.nb_samples) * static_cast<std::size_t>(bytesPerSample);
    const bool planar = av_sample_fmt_is_planar(format) && channels > 1;
    const std::size_t bytes = planeBytes * static_cast<std::size_t>(channels);
    chunk.resize(bytes);
    if (planar) {
      for (int c = 0; c < channels; ++c) std::memcpy(chunk.data() + c * planeBytes, frame.extended_data[c], planeBytes);
    } else {
      std::memcpy(chunk.data(), frame.extended_data[0], bytes);
    }
    // Direct delivery has no pool to pace it: keep the sound within a second of the pictures.
    while (m_mode == Mode::Direct && !m_stopRequested && !m_stopFlag && m_runningThreads == 2 &&
           m_videoPosMs + 1000 < audioPos) {
      SleepMs(5);
    }
    // A jump forward in the sound is filled with silence.
    if (silence.size() != bytes) silence.assign(bytes, silenceByte);
    for (double p = prevPos, q = prevChunk; p + 1.2 * q < audioPos && !m_stopFlag;) {
      p += q;
      DeliverAudio(silence.data(), static_cast<int>(bytes), static_cast<int>(p), nullptr, reader.volume);
      if (length <= 0) break;
      q = length;
    }
    if (PastCutEnd(audioPos)) {
      pastCutEnd = true;
      return false;
    }
    // A slowed-down frame plays once, its repeats are silent.
    for (int copy = 0; copy < copies && !m_stopFlag; ++copy) {
      if (!DeliverAudio(copy == 0 ? chunk.data() : silence.data(), static_cast<int>(bytes), audioPos, nullptr,
                        reader.volume)) {
        break;
      }
      delivered = true;
      if (copy + 1 < copies) audioPos += length;
    }
    prevChunk = length;
    lastLength = length;
    return true;
  };

  // A sound packet that does not decode is only skipped.
  const StreamEnd end = DecodeStream(reader.input.get(), codec, reader.frame.get(), reader.audioIndex, m_stopFlag,
                                     false, [](const AVPacket&) { return true; }, onSound);
  const bool endOfFile = end == StreamEnd::EndOfFile;
  // A cut that ends after the file continues with silence up to the cut end.
  if (endOfFile && !silence.empty()) {
    while (!m_stopFlag && m_cutEndMs > 0 && delivered && lastLength > 0 && audioPos + lastLength < m_cutEndMs) {
      audioPos += lastLength;
      if (!DeliverAudio(silence.data(), static_cast<int>(silence.size()), audioPos, nullptr, reader.volume)) break;
    }
  }
}

}  // namespace tramino
