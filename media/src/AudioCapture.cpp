#include "media/src/AudioCapture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include "media/src/ApiLock.h"
#include "media/src/EngineClock.h"
#include "media/src/EngineLog.h"
#include "media/src/FfmpegHandles.h"
#include "platform/av/Microphones.h"
#include "platform/av/NoiseSuppressor.h"
#include "platform/av/PulseSource.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr std::string_view kInputPrefix = "audio=";
constexpr int kDenoiseBlockFrames = 6400;
// Sample frames per read from the microphone: about 23 ms at 44.1 kHz.
constexpr int kReadFrames = 1024;
constexpr std::int64_t kStallMs = 2000;
constexpr auto kWatchPeriod = std::chrono::milliseconds(500);
constexpr auto kAbortGrace = std::chrono::milliseconds(100);

struct OutputFree {
  void operator()(AVFormatContext* c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using OutputCtx = std::unique_ptr<AVFormatContext, OutputFree>;

struct FifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using SampleFifo = std::unique_ptr<AVAudioFifo, FifoFree>;

bool Supports(const AVCodec* codec, int rate) {
  if (!codec->supported_samplerates) return true;
  for (const int* r = codec->supported_samplerates; *r; ++r) {
    if (*r == rate) return true;
  }
  return false;
}

}  // namespace

struct CAudioCapture::RunState {
  std::string deviceName;
  std::unique_ptr<platform::av::PulseSource> source;
  int inRate = 0;
  int inChannels = 0;
  std::vector<std::int16_t> readBuffer;

  OutputCtx output;
  AVStream* stream = nullptr;
  CodecCtx encoder;
  bool headerWritten = false;
  Resampler resampler;
  AvBuffer<std::uint8_t> resampledData;  // the converted samples of one block, all planes
  std::vector<std::uint8_t*> resampledPlanes;
  int resampledCapacity = 0;
  SampleFifo pending;
  std::int64_t samplesSent = 0;  // to the encoder, which gives packets out later
  Frame encoderFrame;
  Packet packet;

  std::unique_ptr<platform::av::NoiseSuppressor> denoiser;
  std::vector<std::int16_t> denoiseBlock;
};

CAudioCapture::CAudioCapture() = default;

CAudioCapture::~CAudioCapture() {
  m_destroying = true;
  m_cut = true;
  m_stopRequested = true;
  WaitForThreads();
}

void CAudioCapture::RegisterCallbacks(::ACaptureErrorCB onError, ::ACaptureDoneCB onDone, void* user) {
  m_onError = onError;
  m_onDone = onDone;
  m_user = user;
}

void CAudioCapture::WaitForThreads() {
  JoinOutsideApiLock(m_captureThread);
  JoinOutsideApiLock(m_watchdogThread);
  m_run.reset();
}

int CAudioCapture::Run(const char* inputName, int maxMs, const char* outputPath, bool denoise) {
  if (m_captureThread.joinable()) {
    m_cut = true;
    m_stopRequested = true;
    WaitForThreads();
  }
  if (!inputName || !outputPath) return TRAMINO_E_ARGUMENT;
  // The caller's strings may go away while the run goes on.
  m_inputName = inputName;
  m_outputPath = outputPath;
  m_maxMs = maxMs;
  m_denoise = denoise;
  m_stopRequested = false;
  m_cut = false;
  m_maxFrames = 0;
  m_stopFrames = -1;
  m_framesWritten = 0;
  m_sampleRate = 0;
  m_frameSize = 0;
  m_finisher = Finisher::None;
  {
    std::lock_guard lock(m_stateLock);
    m_captureEnded = false;
    m_watching = false;
  }
  m_run = std::make_unique<RunState>();
  try {
    m_captureThread = platform::StartThread("acap-run", [this](std::stop_token) { CaptureThread(); });
    m_watchdogThread = platform::StartThread("acap-watch", [this](std::stop_token stop) { WatchdogThread(stop); });
  } catch (const std::system_error&) {
    m_cut = true;
    m_stopRequested = true;
    WaitForThreads();
    return kAcThreadNotStarted;
  }
  return TRAMINO_OK;
}

void CAudioCapture::Stop(bool cut, int ms) {
  m_cut = cut;
  const int rate = m_sampleRate, frameSize = m_frameSize;
  if (cut && ms != -1 && rate > 0 && frameSize > 0) {
    m_stopFrames = static_cast<int>(rate * (ms / 1000.0) / frameSize);
  }
  m_stopRequested = true;
}

bool CAudioCapture::Finished() const {
  const int written = m_framesWritten;
  if (written >= m_maxFrames) return true;
  if (!m_stopRequested) return false;
  // A stop without a cut ends the run as well: nobody who asks to stop wants it to go on.
  if (!m_cut) return true;
  const int stopFrames = m_stopFrames;
  return stopFrames == -1 || written >= stopFrames;
}

bool CAudioCapture::ClaimFinish(Finisher who) {
  Finisher expected = Finisher::None;
  return m_finisher.compare_exchange_strong(expected, who);
}

int CAudioCapture::DurationMs() const {
  const int rate = m_sampleRate;
  if (rate <= 0) return 0;
  return static_cast<int>(static_cast<double>(m_frameSize) * m_framesWritten / rate * 1000);
}

int CAudioCapture::OpenInput(RunState& run) {
  std::string_view name = m_inputName;
  if (name.substr(0, kInputPrefix.size()) == kInputPrefix) name.remove_prefix(kInputPrefix.size());
  auto device = platform::av::FindSoundSource(name);
  if (!device) {
    LogLine(kLogError, "audio capture input \"%s\": %s", m_inputName.c_str(), device.error().text.c_str());
    return kAcInputOpen;
  }
  run.deviceName = device->name;
  run.inChannels = std::clamp(device->channels, 1, 2);
  run.inRate = device->rate > 0 ? device->rate : 44100;
  return 0;
}

int CAudioCapture::OpenOutput(RunState& run) {
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, nullptr, m_outputPath.c_str()) < 0 || !raw) {
    LogLine(kLogError, "audio capture: no container for \"%s\".", m_outputPath.c_str());
    return kAcOutputContext;
  }
  run.output.reset(raw);
  AVFormatContext* out = run.output.get();
  const AVCodec* codec =
      out->oformat->audio_codec == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(out->oformat->audio_codec);
  run.stream = avformat_new_stream(out, nullptr);
  if (!run.stream) return kAcOutputStream;
  if (!codec) return kAcNoEncoder;

  // The input is asked for at a rate the encoder takes; the sound server converts.
  if (!Supports(codec, run.inRate)) run.inRate = Supports(codec, 48000) ? 48000 : 44100;

  run.encoder.reset(avcodec_alloc_context3(codec));
  if (!run.encoder) return kAcEncoderOpen;
  AVCodecContext* enc = run.encoder.get();
  const bool mp3 = codec->id == AV_CODEC_ID_MP3;
  enc->sample_rate = run.inRate;
  enc->frame_size = mp3 ? 1152 : 1024;
  enc->bit_rate = mp3 ? 320000 : 128000;
  av_channel_layout_default(&enc->ch_layout, 2);
  enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  enc->time_base = AVRational{1, run.inRate};
  enc->codec_tag = 0;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc, codec, nullptr) < 0) return kAcEncoderOpen;
  if (avcodec_parameters_from_context(run.stream->codecpar, enc) < 0) return kAcEncoderOpen;
  run.stream->time_base = enc->time_base;
  run.stream->codecpar->codec_tag = 0;

  if (!(out->oformat->flags & AVFMT_NOFILE) && avio_open(&out->pb, m_outputPath.c_str(), AVIO_FLAG_WRITE) < 0) {
    LogLine(kLogError, "audio capture: \"%s\" could not be opened for writing.", m_outputPath.c_str());
    return kAcFileOpen;
  }
  if (avformat_write_header(out, nullptr) < 0) {
    // What was created holds nothing playable.
    avio_closep(&out->pb);
    std::error_code ec;
    std::filesystem::remove(m_outputPath, ec);
    return kAcHeader;
  }
  run.headerWritten = true;

  AVChannelLayout inLayout{};
  av_channel_layout_default(&inLayout, run.inChannels);
  const bool sameFormat = enc->sample_fmt == AV_SAMPLE_FMT_S16 && av_channel_layout_compare(&inLayout, &enc->ch_layout) == 0;
  if (!sameFormat) {
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inLayout, AV_SAMPLE_FMT_S16,
                            run.inRate, 0, nullptr) < 0 ||
        !swr) {
      av_channel_layout_uninit(&inLayout);
      return kAcResamplerAlloc;
    }
    run.resampler.reset(swr);
    if (swr_init(swr) < 0) {
      av_channel_layout_uninit(&inLayout);
      return kAcResamplerInit;
    }
  }
  av_channel_layout_uninit(&inLayout);

  run.pending.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, enc->sample_rate));
  run.encoderFrame.reset(av_frame_alloc());
  run.packet.reset(av_packet_alloc());
  if (!run.pending || !run.encoderFrame || !run.packet) return kAcEncoderOpen;
  AVFrame* frame = run.encoderFrame.get();
  frame->format = enc->sample_fmt;
  frame->nb_samples = enc->frame_size;
  frame->sample_rate = enc->sample_rate;
  if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0) {
    return kAcEncoderOpen;
  }
  m_frameSize = enc->frame_size;
  m_sampleRate = enc->sample_rate;
  return 0;
}

void CAudioCapture::CaptureThread() {
  RunState& run = *m_run;
  int code = OpenInput(run);
  if (code == 0) code = OpenOutput(run);
  if (code == 0) {
    auto source = platform::av::PulseSource::Open(run.deviceName,
                                                  {run.inChannels, run.inRate, platform::av::SampleKind::S16},
                                                  static_cast<std::size_t>(kReadFrames * run.inChannels) * 2,
                                                  "VelmarWeiKe dubbing");
    if (!source) {
      LogLine(kLogError, "audio capture input \"%s\": %s", m_inputName.c_str(), source.error().text.c_str());
      code = kAcInputOpen;
    } else {
      run.source = std::move(*source);
    }
  }
  if (code == 0) code = CaptureLoop(run);

  if (ClaimFinish(Finisher::Capture)) {
    const bool trailerWritten = FinishFile(run);
    if (code == 0 && run.headerWritten && !trailerWritten) code = kAcTrailer;
    if (!m_destroying) {
      if (code != 0) {
        if (m_onError) m_onError(code, 1, m_user);
      } else if (m_onDone) {
        m_onDone(DurationMs(), m_user);
      }
    }
  }
  std::lock_guard lock(m_stateLock);
  m_captureEnded = true;
  m_stateChanged.notify_all();
}

int CAudioCapture::CaptureLoop(RunState& run) {
  m_maxFrames = static_cast<int>(m_maxMs / 1000.0 * m_sampleRate / m_frameSize);
  if (m_denoise) {
    // The suppressor works at the microphone's own rate, which is what it is fed.
    auto denoiser = platform::av::NoiseSuppressor::Create(run.inRate, run.inChannels,
                                                          platform::av::NoiseSuppressor::Policy::Medium);
    if (denoiser) {
      run.denoiser = std::move(*denoiser);
    } else {
      LogLine(kLogError, "audio capture records without noise suppression: %s", denoiser.error().text.c_str());
    }
  }
  m_lastPacketMs = NowMs();
  {
    std::lock_guard lock(m_stateLock);
    m_watching = true;
    m_stateChanged.notify_all();
  }

  run.readBuffer.resize(static_cast<std::size_t>(kReadFrames * run.inChannels));
  auto* bytes = reinterpret_cast<std::uint8_t*>(run.readBuffer.data());
  const std::size_t byteCount = run.readBuffer.size() * sizeof(std::int16_t);
  for (;;) {
    if (m_finisher != Finisher::None) return 0;
    const auto status = run.source->Read(bytes, byteCount);
    // Only the watchdog interrupts a read; it finishes the file then.
    if (status == platform::av::PulseSource::ReadStatus::Interrupted) return 0;
    if (status == platform::av::PulseSource::ReadStatus::Failed) {
      LogLine(kLogError, "audio capture: the microphone \"%s\" went away.", run.source->SourceName().c_str());
      return 0;
    }
    m_lastPacketMs = NowMs();
    if (Finished()) return 0;
    const int code = run.denoiser ? DenoisePath(run, run.readBuffer.data(), kReadFrames)
                                  : EncodePath(run, bytes, kReadFrames);
    if (code != 0 || Finished()) return code;
  }
}

int CAudioCapture::DenoisePath(RunState& run, const std::int16_t* samples, int frames) {
  const std::size_t blockSamples = static_cast<std::size_t>(kDenoiseBlockFrames * run.inChannels);
  run.denoiseBlock.insert(run.denoiseBlock.end(), samples, samples + frames * run.inChannels);
  while (run.denoiseBlock.size() >= blockSamples) {
    run.denoiser->Process(run.denoiseBlock.data(), kDenoiseBlockFrames);
    const int code =
        EncodePath(run, reinterpret_cast<const std::uint8_t*>(run.denoiseBlock.data()), kDenoiseBlockFrames);
    run.denoiseBlock.erase(run.denoiseBlock.begin(), run.denoiseBlock.begin() + static_cast<std::ptrdiff_t>(blockSamples));
    if (code != 0 || Finished()) return code;
  }
  return 0;
}

int CAudioCapture::EncodePath(RunState& run, const std::uint8_t* samples, int frames) {
  if (!run.resampler) {
    void* planes[] = {const_cast<std::uint8_t*>(samples)};
    if (av_audio_fifo_write(run.pending.get(), planes, frames) < frames) return kAcEncode;
    return EncodePending(run);
  }
  AVCodecContext* enc = run.encoder.get();
  const int needed = swr_get_out_samples(run.resampler.get(), frames);
  if (needed > run.resampledCapacity) {
    std::uint8_t** planes = nullptr;
    int lineSize = 0;
    if (av_samples_alloc_array_and_samples(&planes, &lineSize, enc->ch_layout.nb_channels, needed, enc->sample_fmt,
                                           0) < 0) {
      return kAcEncode;
    }
    run.resampledData.reset(planes[0]);
    run.resampledPlanes.assign(planes, planes + (av_sample_fmt_is_planar(enc->sample_fmt) ? enc->ch_layout.nb_channels : 1));
    av_freep(&planes);  // the array of plane pointers, not the samples
    run.resampledCapacity = needed;
  }
  const std::uint8_t* in[] = {samples};
  const int converted = swr_convert(run.resampler.get(), run.resampledPlanes.data(), run.resampledCapacity, in, frames);
  if (converted < 0) return kAcEncode;
  if (av_audio_fifo_write(run.pending.get(), reinterpret_cast<void**>(run.resampledPlanes.data()), converted) <
      converted) {
    return kAcEncode;
  }
  return EncodePending(run);
}

int CAudioCapture::EncodePending(RunState& run) {
  AVCodecContext* enc = run.encoder.get();
  AVFrame* frame = run.encoderFrame.get();
  AVPacket* packet = run.packet.get();
  const int frameSize = enc->frame_size;
  while (av_audio_fifo_size(run.pending.get()) >= frameSize && !Finished()) {
    if (av_frame_make_writable(frame) < 0) return kAcEncode;
    if (av_audio_fifo_read(run.pending.get(), reinterpret_cast<void**>(frame->data), frameSize) < frameSize) {
      return kAcEncode;
    }
    frame->pts = run.samplesSent;
    run.samplesSent += frameSize;
    if (avcodec_send_frame(enc, frame) < 0) return kAcEncode;
    for (;;) {
      const int received = avcodec_receive_packet(enc, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
      if (received < 0) return kAcEncode;
      // Packets are numbered by the frames written, so the file's length is what is reported.
      packet->pts = packet->dts = static_cast<std::int64_t>(frameSize) * m_framesWritten;
      packet->duration = frameSize;
      packet->stream_index = run.stream->index;
      av_packet_rescale_ts(packet, enc->time_base, run.stream->time_base);
      const int written = av_write_frame(run.output.get(), packet);
      av_packet_unref(packet);
      if (written < 0) return kAcWritePacket;
      ++m_framesWritten;
    }
  }
  return 0;
}

bool CAudioCapture::FinishFile(RunState& run) {
  run.denoiser.reset();
  run.source.reset();
  const bool trailerWritten = run.headerWritten && av_write_trailer(run.output.get()) >= 0;
  run.output.reset();
  run.encoder.reset();
  run.resampler.reset();
  run.pending.reset();
  return trailerWritten;
}

void CAudioCapture::WatchdogThread(std::stop_token) {
  std::unique_lock lock(m_stateLock);
  m_stateChanged.wait(lock, [this] { return m_watching || m_captureEnded; });
  while (!m_captureEnded) {
    if (m_stateChanged.wait_for(lock, kWatchPeriod, [this] { return m_captureEnded; })) return;
    if (NowMs() - m_lastPacketMs <= kStallMs) continue;
    if (m_stateChanged.wait_for(lock, kAbortGrace, [this] { return m_captureEnded; })) return;
    if (!ClaimFinish(Finisher::Watchdog)) return;  // the capture thread is finishing by itself
    // The reader is blocked on the silent microphone; it lets go of the run and touches
    // nothing of it afterwards.
    m_run->source->Interrupt();
    m_stateChanged.wait(lock, [this] { return m_captureEnded; });
    lock.unlock();
    LogLine(kLogError, "audio capture: no sound for %lld ms, the file is finished.",
            static_cast<long long>(NowMs() - m_lastPacketMs));
    const bool trailerWritten = FinishFile(*m_run);
    if (!m_destroying) {
      if (m_onError) m_onError(kAcWatchdog, trailerWritten ? 0 : 1, m_user);
      if (m_onDone) m_onDone(DurationMs(), m_user);
    }
    return;
  }
}

}  // namespace tramino
