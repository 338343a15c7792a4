#include "media/src/decode/CameraDecoder.h"

#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "media/Tramino.h"
#include "media/src/ApiLock.h"
#include "media/src/EngineLog.h"
#include "media/src/PixelFormat.h"
#include "media/src/decode/DeviceFormats.h"
#include "media/src/decode/FileReader.h"
#include "platform/av/Cameras.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr int kDefaultPeriodMs = 40;

int RoundToFour(int side) { return (side + 3) / 4 * 4; }

struct DictFree {
  void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

int Interrupt(void* stop) { return stop && static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

// Frames per second in whole numbers; a camera slower than one picture a second (or one that
// does not say) counts as 25.
int FramePeriodMs(const AVStream& stream) {
  int rate = 0;
  if (stream.avg_frame_rate.den > 0 && stream.avg_frame_rate.num / stream.avg_frame_rate.den <= 100) {
    rate = stream.avg_frame_rate.num / stream.avg_frame_rate.den;
  } else if (stream.r_frame_rate.den > 0) {
    rate = stream.r_frame_rate.num / stream.r_frame_rate.den;
  }
  if (rate <= 0) return kDefaultPeriodMs;
  const int period = 1000 / rate;
  return period < 1 ? kDefaultPeriodMs : period;
}

}  // namespace

int OpenCamera(const std::string& text, InputCtx* out, const std::atomic<bool>* stop) {
  std::string url = text;
  std::string size;
  if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
    url = text.substr(0, colon);
    size = text.substr(colon + 1);
  }
  constexpr std::string_view kPrefix = "video=";
  const std::string name = url.rfind(kPrefix, 0) == 0 ? url.substr(kPrefix.size()) : url;
  RegisterDeviceFormats();
  const std::optional<platform::av::CameraInput> input = platform::av::ResolveCamera(name, size);
  if (!input) return TRAMINO_E_OPEN_INPUT;
  const AVInputFormat* format = av_find_input_format(input->inputFormat.c_str());
  if (!format) return TRAMINO_E_DEVICE_INPUT;
  AVFormatContext* context = avformat_alloc_context();
  if (!context) return TRAMINO_E_DEMUX_ALLOC;
  context->interrupt_callback.callback = &Interrupt;
  context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
  AVDictionary* raw = nullptr;
  for (const auto& [key, value] : input->options) av_dict_set(&raw, key.c_str(), value.c_str(), 0);
  std::unique_ptr<AVDictionary, DictFree> options(raw);
  AVDictionary* optionsIn = options.release();
  const int opened = avformat_open_input(&context, input->url.c_str(), format, &optionsIn);
  options.reset(optionsIn);
  if (opened < 0) return TRAMINO_E_OPEN_INPUT;  // the context is freed on failure
  InputCtx owned(context);
  if (avformat_find_stream_info(owned.get(), nullptr) < 0) return TRAMINO_E_STREAM_INFO;
  *out = std::move(owned);
  return TRAMINO_OK;
}

int ProbeCamera(CSource& source, MediaInfo& info, bool* needIndex) {
  *needIndex = false;
  if (source.GetKind() != SourceKind::Camera) return TRAMINO_E_UNRECOGNISED;
  InputCtx input;
  if (const int result = OpenCamera(source.GetText(), &input); result != TRAMINO_OK) return result;
  info.Reset();
  bool video = false;
  bool audio = false;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream& stream = *input->streams[i];
    const AVCodecParameters& codec = *stream.codecpar;
    if (codec.codec_id == AV_CODEC_ID_NONE) continue;
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
      video = true;
      info.pixelFormat = kPixYuv420;
      info.width = codec.width;
      info.height = codec.height;
      info.framePeriodMs = FramePeriodMs(stream);
    } else if (codec.codec_type == AVMEDIA_TYPE_AUDIO) {
      audio = true;
      info.audioMarker = kFormatSound;
      info.sampleFormat = FromAvSampleFormat(static_cast<AVSampleFormat>(codec.format));
      info.channels = codec.codec_id == AV_CODEC_ID_ADPCM_IMA_WAV && codec.ch_layout.nb_channels > 1
                          ? 1
                          : codec.ch_layout.nb_channels;
      info.bitsPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(codec.format)) * 8;
      info.sampleRate = codec.sample_rate;
    }
  }
  if (!video && !audio) return TRAMINO_E_UNRECOGNISED;
  info.audioOnly = !video;
  info.seekFlags = 0;
  info.durationMs = 0;
  return TRAMINO_OK;
}

CCameraDecoder::~CCameraDecoder() { Stop(1); }

int CCameraDecoder::Open() {
  Close();
  if (!m_source || !m_mediaInfo) return TRAMINO_E_MISSING;
  if (const int result = OpenCamera(m_source->GetText(), &m_input, &m_stopFlag); result != TRAMINO_OK) return result;
  for (unsigned i = 0; i < m_input->nb_streams; ++i) {
    if (m_input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) m_videoIndex = static_cast<int>(i);
  }
  if (m_videoIndex < 0) return TRAMINO_E_MISSING;
  if (const int result = OpenStreamDecoder(*m_input->streams[m_videoIndex], &m_codec); result != TRAMINO_OK) {
    return result;
  }
  m_codec->flags2 |= AV_CODEC_FLAG2_FAST;
  m_frame.reset(av_frame_alloc());
  return m_frame ? TRAMINO_OK : TRAMINO_E_ALLOC;
}

void CCameraDecoder::Close() {
  m_frame.reset();
  m_codec.reset();
  m_input.reset();
  m_videoIndex = -1;
  m_scaler.reset();
  m_scalerFormat = -1;
}

int CCameraDecoder::Start() {
  m_stopFlag = false;
  if (const int result = Open(); result != TRAMINO_OK) {
    Close();
    m_stopFlag = true;
    return result;
  }
  m_frameNumber = 0;
  try {
    m_thread = platform::StartThread("cam-read", [this](std::stop_token) { Read(); });
  } catch (const std::system_error&) {
    Close();
    m_stopFlag = true;
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

void CCameraDecoder::Stop(int) {
  m_stopFlag = true;
  JoinOutsideApiLock(m_thread);
  Close();
}

int CCameraDecoder::Scale(const AVFrame& frame) {
  const AVPixelFormat source = static_cast<AVPixelFormat>(frame.format);
  if (source < 0 || !sws_isSupportedInput(source)) return TRAMINO_E_MISSING;
  const int width = RoundToFour(frame.width);
  const int height = RoundToFour(frame.height);
  if (!m_scaler || m_scalerFormat != frame.format || m_scalerWidth != frame.width || m_scalerHeight != frame.height) {
    m_scaler.reset(sws_getContext(frame.width, frame.height, source, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                  nullptr, nullptr, nullptr));
    if (!m_scaler) return TRAMINO_E_ALLOC;
    m_scalerFormat = frame.format;
    m_scalerWidth = frame.width;
    m_scalerHeight = frame.height;
    m_out.assign(static_cast<std::size_t>(width) * height * 3 / 2, 0);
    m_outWidth = width;
    m_outHeight = height;
  }
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  std::uint8_t* const planes[4] = {m_out.data(), m_out.data() + luma, m_out.data() + luma + luma / 4, nullptr};
  const int strides[4] = {width, width / 2, width / 2, 0};
  if (!m_padded.Scale(m_scaler.get(), frame.data, frame.linesize, frame.height, AV_PIX_FMT_YUV420P, width, height,
                      planes, strides)) {
    return TRAMINO_E_ALLOC;
  }
  return TRAMINO_OK;
}

void CCameraDecoder::Read() {
  Packet packet(av_packet_alloc());
  bool firstDropped = false;
  if (!packet || !m_input || !m_frame || !m_mediaInfo) {
    m_lastResult = TRAMINO_E_MISSING;
    NotifyEnd();
    return;
  }
  while (!m_stopFlag) {
    if (av_read_frame(m_input.get(), packet.get()) < 0) {
      if (!m_stopFlag) m_lastResult = TRAMINO_E_DEVICE_READ;  // the camera is gone
      break;
    }
    if (packet->stream_index != m_videoIndex || !firstDropped) {
      // The first picture after opening is often incomplete.
      if (packet->stream_index == m_videoIndex) firstDropped = true;
      av_packet_unref(packet.get());
      continue;
    }
    const int sent = avcodec_send_packet(m_codec.get(), packet.get());
    av_packet_unref(packet.get());
    if (sent < 0) continue;
    if (avcodec_receive_frame(m_codec.get(), m_frame.get()) < 0) continue;
    const int scaled = Scale(*m_frame);
    av_frame_unref(m_frame.get());
    if (scaled != TRAMINO_OK) {
      m_lastResult = scaled;
      RequestStop();
      break;
    }
    const int delivered = DeliverVideo(m_out.data(), static_cast<int>(m_out.size()), m_outWidth, m_outHeight, 0, 0,
                                       m_frameNumber++, true, 1);
    m_lastResult = delivered;
    if (delivered != TRAMINO_OK) {
      RequestStop();
      break;
    }
  }
  NotifyEnd();
}

}  // namespace tramino
