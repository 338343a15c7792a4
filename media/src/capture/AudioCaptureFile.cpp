#include "media/src/capture/AudioCaptureFile.h"

#include <filesystem>
#include <system_error>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "media/src/EngineLog.h"
#include "media/src/capture/AudioCapture.h"

namespace tramino {
namespace {

bool Supports(const AVCodec* codec, int rate) {
  if (!codec->supported_samplerates) return true;
  for (const int* r = codec->supported_samplerates; *r; ++r) {
    if (*r == rate) return true;
  }
  return false;
}

}  // namespace

CAudioCaptureFile::CAudioCaptureFile(FrameLimit limit) : m_limit(std::move(limit)) {}

CAudioCaptureFile::~CAudioCaptureFile() = default;

int CAudioCaptureFile::SampleRate() const { return m_encoder ? m_encoder->sample_rate : 0; }

int CAudioCaptureFile::FrameSize() const { return m_encoder ? m_encoder->frame_size : 0; }

int CAudioCaptureFile::Open(const std::string& path, int* inRate, int inChannels) {
  m_path = path;
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str()) < 0 || !raw) {
    LogLine(kLogError, "audio capture: no container for \"%s\".", path.c_str());
    return kAcOutputContext;
  }
  m_output.reset(raw);
  AVFormatContext* out = m_output.get();
  const AVCodec* codec =
      out->oformat->audio_codec == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(out->oformat->audio_codec);
  m_stream = avformat_new_stream(out, nullptr);
  if (!m_stream) return kAcOutputStream;
  if (!codec) return kAcNoEncoder;

  // The input is asked for at a rate the encoder takes; the sound server converts.
  if (!Supports(codec, *inRate)) *inRate = Supports(codec, 48000) ? 48000 : 44100;

  m_encoder.reset(avcodec_alloc_context3(codec));
  if (!m_encoder) return kAcEncoderOpen;
  AVCodecContext* enc = m_encoder.get();
  const bool mp3 = codec->id == AV_CODEC_ID_MP3;
  enc->sample_rate = *inRate;
  enc->frame_size = mp3 ? 1152 : 1024;
  enc->bit_rate = mp3 ? 320000 : 128000;
  av_channel_layout_default(&enc->ch_layout, 2);
  enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  enc->time_base = AVRational{1, *inRate};
  enc->codec_tag = 0;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc, codec, nullptr) < 0) return kAcEncoderOpen;
  if (avcodec_parameters_from_context(m_stream->codecpar, enc) < 0) return kAcEncoderOpen;
  m_stream->time_base = enc->time_base;
  m_stream->codecpar->codec_tag = 0;

  if (!(out->oformat->flags & AVFMT_NOFILE) && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    LogLine(kLogError, "audio capture: \"%s\" could not be opened for writing.", path.c_str());
    return kAcFileOpen;
  }
  if (avformat_write_header(out, nullptr) < 0) {
    // What was created holds nothing playable.
    avio_closep(&out->pb);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return kAcHeader;
  }
  m_headerWritten = true;

  AVChannelLayout inLayout{};
  av_channel_layout_default(&inLayout, inChannels);
  const bool sameFormat =
      enc->sample_fmt == AV_SAMPLE_FMT_S16 && av_channel_layout_compare(&inLayout, &enc->ch_layout) == 0;
  if (!sameFormat) {
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inLayout, AV_SAMPLE_FMT_S16,
                            *inRate, 0, nullptr) < 0 ||
        !swr) {
      av_channel_layout_uninit(&inLayout);
      return kAcResamplerAlloc;
    }
    m_resampler.reset(swr);
    if (swr_init(swr) < 0) {
      av_channel_layout_uninit(&inLayout);
      return kAcResamplerInit;
    }
  }
  av_channel_layout_uninit(&inLayout);

  m_pending.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, enc->sample_rate));
  m_frame.reset(av_frame_alloc());
  m_packet.reset(av_packet_alloc());
  if (!m_pending || !m_frame || !m_packet) return kAcEncoderOpen;
  AVFrame* frame = m_frame.get();
  frame->format = enc->sample_fmt;
  frame->nb_samples = enc->frame_size;
  frame->sample_rate = enc->sample_rate;
  if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0) {
    return kAcEncoderOpen;
  }
  return 0;
}

int CAudioCaptureFile::Write(const std::int16_t* samples, int frames) {
  if (!m_headerWritten) return kAcEncode;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
  if (!m_resampler) {
    std::uint8_t* planes[] = {const_cast<std::uint8_t*>(bytes)};  // only read
    if (const int code = Queue(planes, frames); code != 0) return code;
    return EncodeWholeFrames();
  }
  AVCodecContext* enc = m_encoder.get();
  const int needed = swr_get_out_samples(m_resampler.get(), frames);
  if (needed > m_resampledCapacity) {
    std::uint8_t** planes = nullptr;
    int lineSize = 0;
    if (av_samples_alloc_array_and_samples(&planes, &lineSize, enc->ch_layout.nb_channels, needed, enc->sample_fmt,
                                           0) < 0) {
      return kAcEncode;
    }
    m_resampledData.reset(planes[0]);
    m_resampledPlanes.assign(planes,
                             planes + (av_sample_fmt_is_planar(enc->sample_fmt) ? enc->ch_layout.nb_channels : 1));
    av_freep(&planes);  // the array of plane pointers, not the samples
    m_resampledCapacity = needed;
  }
  const std::uint8_t* in[] = {bytes};
  const int converted = swr_convert(m_resampler.get(), m_resampledPlanes.data(), m_resampledCapacity, in, frames);
  if (converted < 0) return kAcEncode;
  if (const int code = Queue(m_resampledPlanes.data(), converted); code != 0) return code;
  return EncodeWholeFrames();
}

int CAudioCaptureFile::Queue(std::uint8_t** planes, int frames) {
  if (frames <= 0) return 0;
  return av_audio_fifo_write(m_pending.get(), reinterpret_cast<void**>(planes), frames) < frames ? kAcEncode : 0;
}

int CAudioCaptureFile::EncodeWholeFrames() {
  const int frameSize = m_encoder->frame_size;
  while (av_audio_fifo_size(m_pending.get()) >= frameSize && m_framesEncoded < m_limit()) {
    if (const int code = EncodeFrame(frameSize); code != 0) return code;
  }
  return 0;
}

int CAudioCaptureFile::EncodeFrame(int samples) {
  AVCodecContext* enc = m_encoder.get();
  AVFrame* frame = m_frame.get();
  const int frameSize = enc->frame_size;
  frame->nb_samples = frameSize;
  if (av_frame_make_writable(frame) < 0) return kAcEncode;
  if (av_audio_fifo_read(m_pending.get(), reinterpret_cast<void**>(frame->data), samples) < samples) {
    return kAcEncode;
  }
  if (samples < frameSize) {
    if (enc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
      frame->nb_samples = samples;
    } else {
      av_samples_set_silence(frame->data, samples, frameSize - samples, enc->ch_layout.nb_channels, enc->sample_fmt);
    }
  }
  frame->pts = m_samplesEncoded;
  m_samplesEncoded += samples;
  ++m_framesEncoded;
  if (avcodec_send_frame(enc, frame) < 0) return kAcEncode;
  return WritePackets();
}

int CAudioCaptureFile::WritePackets() {
  AVCodecContext* enc = m_encoder.get();
  AVPacket* packet = m_packet.get();
  for (;;) {
    const int received = avcodec_receive_packet(enc, packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
    if (received < 0) return kAcEncode;
    // The encoder's own times carry its start-up delay and the padding of the last frame, so
    // that players leave both out and the file plays exactly what was encoded.
    packet->stream_index = m_stream->index;
    av_packet_rescale_ts(packet, enc->time_base, m_stream->time_base);
    const int written = av_write_frame(m_output.get(), packet);
    av_packet_unref(packet);
    if (written < 0) return kAcWritePacket;
  }
}

int CAudioCaptureFile::Finish() {
  if (!m_headerWritten) {
    Release();
    return 0;
  }
  int code = 0;
  if (m_resampler) {
    // The converter may still hold a few samples of the last block.
    const int held = swr_get_out_samples(m_resampler.get(), 0);
    if (held > 0 && held <= m_resampledCapacity) {
      const int converted =
          swr_convert(m_resampler.get(), m_resampledPlanes.data(), m_resampledCapacity, nullptr, 0);
      code = converted < 0 ? kAcEncode : Queue(m_resampledPlanes.data(), converted);
    }
  }
  if (code == 0) code = EncodeWholeFrames();
  const int rest = av_audio_fifo_size(m_pending.get());
  if (code == 0 && rest > 0 && m_framesEncoded < m_limit()) code = EncodeFrame(rest);
  if (code == 0) {
    code = avcodec_send_frame(m_encoder.get(), nullptr) < 0 ? kAcEncode : WritePackets();
  }
  if (code != 0) LogLine(kLogError, "audio capture: the end of \"%s\" could not be written (%d).", m_path.c_str(), code);
  const bool trailerWritten = av_write_trailer(m_output.get()) >= 0;
  Release();
  return trailerWritten ? code : kAcTrailer;
}

void CAudioCaptureFile::Release() {
  m_output.reset();
  m_stream = nullptr;
  m_encoder.reset();
  m_headerWritten = false;
  m_resampler.reset();
  m_pending.reset();
}

}  // namespace tramino
