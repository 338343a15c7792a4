#include "editor/timeline/AudioWaveSrv.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/Log.h"
#include "core/MediaFileKey.h"
#include "core/MediaFileNames.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/av/FfmpegHandles.h"
#include "platform/base/ThreadPriority.h"

namespace {

constexpr char kCacheMagic[8] = {'V', 'M', 'W', 'A', 'V', 'E', '1', '\0'};
constexpr size_t kCacheHeader = sizeof kCacheMagic + 4 + 8;
// Notices while decoding: at most one per 30 s of sound and four a second.
constexpr size_t kNoticeValues = 30 * CAudWaveDec::kRate;
constexpr auto kNoticeGap = std::chrono::milliseconds(250);

CAudioWaveSrv* s_service = nullptr;

using platform::av::CodecCtx;
using platform::av::Frame;
using platform::av::InputCtx;
using platform::av::Packet;
using platform::av::Resampler;

InputCtx OpenInput(const std::string& path, std::string& error) {
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);  // frees raw itself on failure
  if (rc < 0) {
    error = "avformat_open_input " + std::to_string(rc);
    return nullptr;
  }
  InputCtx input(raw);
  rc = avformat_find_stream_info(input.get(), nullptr);
  if (rc < 0) {
    error = "avformat_find_stream_info " + std::to_string(rc);
    return nullptr;
  }
  return input;
}

int FirstAudioStream(AVFormatContext* input) {
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return static_cast<int>(i);
  }
  return -1;
}

int8_t ToEnvelope(int16_t sample) { return static_cast<int8_t>(std::clamp(sample * 127 / 32767, -127, 127)); }

}  // namespace

CAudioWaveSrv* GetAudioWaveSrv() { return s_service; }

void SetAudioWaveSrv(CAudioWaveSrv* service) { s_service = service; }

// ---- decoder ----

CAudWaveDec::CAudWaveDec(CLayerListWnd* owner, std::string path, std::string key, std::filesystem::path cacheFolder)
    : m_owner(owner), m_path(std::move(path)), m_key(std::move(key)), m_cacheFolder(std::move(cacheFolder)) {}

CAudWaveDec::~CAudWaveDec() {
  // Both threads stop at their next check and are joined before the envelope goes.
  m_decodeThread.request_stop();
  m_peakThread.request_stop();
  if (m_decodeThread.joinable()) m_decodeThread.join();
  if (m_peakThread.joinable()) m_peakThread.join();
}

std::filesystem::path CAudWaveDec::CachePath() const { return m_cacheFolder / (m_key + ".wave"); }

void CAudWaveDec::Notify() {
  if (m_owner) m_owner->PostWaveReady();
}

void CAudWaveDec::StartDecode() {
  if (m_decoded || m_decoding.exchange(true)) return;
  if (m_decodeThread.joinable()) m_decodeThread.join();
  // The thread starts at normal priority: a cached envelope is read in a moment and is
  // awaited by the timeline, while a busy machine can keep a background thread waiting for a
  // long time. Decoding lowers it.
  m_decodeThread = platform::StartThread("wave-decode", [this](std::stop_token stop) { Decode(stop); });
}

std::vector<int8_t> CAudWaveDec::CopyEnvelope() const {
  std::shared_lock read(m_envelopeLock);
  return m_envelope;
}

bool CAudWaveDec::ReadCache() {
  std::error_code ec;
  const std::filesystem::path file = CachePath();
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size < kCacheHeader) return false;
  std::ifstream in(file, std::ios::binary);
  char magic[8];
  uint32_t rate = 0;
  uint64_t count = 0;
  in.read(magic, sizeof magic);
  in.read(reinterpret_cast<char*>(&rate), sizeof rate);
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  if (!in || std::memcmp(magic, kCacheMagic, sizeof magic) != 0 || rate != kRate || count != size - kCacheHeader) {
    LogInfo("高级编辑：波形缓存 %s 无效，重新解码", file.c_str());
    return false;
  }
  std::vector<int8_t> envelope(count);
  in.read(reinterpret_cast<char*>(envelope.data()), static_cast<std::streamsize>(count));
  if (!in) return false;
  std::unique_lock write(m_envelopeLock);
  m_envelope = std::move(envelope);
  m_decodedMs = m_totalMs = static_cast<int64_t>(m_envelope.size()) * 1000 / kRate;
  return true;
}

void CAudWaveDec::WriteCache() const {
  std::error_code ec;
  std::filesystem::create_directories(m_cacheFolder, ec);
  const std::filesystem::path file = CachePath();
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::shared_lock read(m_envelopeLock);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const uint32_t rate = kRate;
    const uint64_t count = m_envelope.size();
    out.write(kCacheMagic, sizeof kCacheMagic);
    out.write(reinterpret_cast<const char*>(&rate), sizeof rate);
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(m_envelope.data()), static_cast<std::streamsize>(count));
    out.close();
    if (!out) {
      LogInfo("高级编辑：波形缓存 %s 写入失败", temp.c_str());
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  // A reader sees the old file or the whole new one, never half of it.
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    LogInfo("高级编辑：波形缓存 %s 改名失败：%s", file.c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
  }
}

void CAudWaveDec::Decode(std::stop_token stop) {
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{m_decoding};
  if (ReadCache()) {
    m_decoded = true;
    Notify();
    return;
  }
  platform::SetCurrentThreadPriority(platform::ThreadPriority::Background);
  std::string error;
  InputCtx input = OpenInput(m_path, error);
  if (!input) {
    LogInfo("高级编辑：波形 %s：%s", m_path.c_str(), error.c_str());
    return;
  }
  const int index = FirstAudioStream(input.get());
  if (index < 0) return;
  // The demuxer then skips the other streams' packets instead of reading each one into memory
  // for the loop below to drop; in a video file those are most of the bytes.
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    if (static_cast<int>(i) != index) input->streams[i]->discard = AVDISCARD_ALL;
  }
  AVStream* stream = input->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return;
  CodecCtx decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    LogInfo("高级编辑：波形 %s：解码器无法打开", m_path.c_str());
    return;
  }
  if (stream->duration > 0) {
    m_totalMs = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
  } else if (input->duration > 0) {
    m_totalMs = input->duration / 1000;
  }

  AVChannelLayout inLayout{};
  if (decoder->ch_layout.nb_channels > 0 && decoder->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_copy(&inLayout, &decoder->ch_layout);
  } else {
    av_channel_layout_default(&inLayout, std::max(decoder->ch_layout.nb_channels, 1));
  }
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  SwrContext* rawSwr = nullptr;
  int rc = swr_alloc_set_opts2(&rawSwr, &mono, AV_SAMPLE_FMT_S16P, kRate, &inLayout, decoder->sample_fmt,
                               decoder->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  Resampler swr(rawSwr);
  if (rc < 0 || !swr || swr_init(swr.get()) < 0) {
    LogInfo("高级编辑：波形 %s：重采样无法建立", m_path.c_str());
    return;
  }

  if (m_totalMs > 0) {
    // Room for the whole envelope at once, so that it is not copied again and again as it
    // grows; a length the header may overstate gets no more than four hours of room.
    constexpr int64_t kMostReservedMs = 4LL * 3600 * 1000;
    std::unique_lock write(m_envelopeLock);
    m_envelope.reserve(static_cast<size_t>(std::min(m_totalMs.load(), kMostReservedMs)) * kRate / 1000 + kRate);
  }
  Frame frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  std::vector<int16_t> out(4096);
  size_t noticedAt = 0;
  auto lastNotice = std::chrono::steady_clock::now();
  auto append = [&](const uint8_t** data, int samples) {
    for (;;) {
      uint8_t* outData[1] = {reinterpret_cast<uint8_t*>(out.data())};
      int made = swr_convert(swr.get(), outData, static_cast<int>(out.size()), data, samples);
      if (made <= 0) return;
      {
        std::unique_lock write(m_envelopeLock);
        for (int i = 0; i < made; ++i) m_envelope.push_back(ToEnvelope(out[i]));
        m_decodedMs = static_cast<int64_t>(m_envelope.size()) * 1000 / kRate;
      }
      if (made < static_cast<int>(out.size())) return;
      data = nullptr;  // drain what the resampler still holds
      samples = 0;
    }
  };
  auto receive = [&] {
    while (!stop.stop_requested() && avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      append(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame.get());
    }
  };
  while (!stop.stop_requested() && av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) == 0) receive();
    av_packet_unref(packet.get());
    const size_t size = static_cast<size_t>(m_decodedMs) * kRate / 1000;
    const auto now = std::chrono::steady_clock::now();
    if (size - noticedAt >= kNoticeValues && now - lastNotice >= kNoticeGap) {
      noticedAt = size;
      lastNotice = now;
      Notify();
    }
  }
  if (stop.stop_requested()) return;
  avcodec_send_packet(decoder.get(), nullptr);
  receive();
  append(nullptr, 0);
  if (stop.stop_requested()) return;
  m_totalMs = m_decodedMs.load();
  WriteCache();
  m_decoded = true;
  Notify();
}

void CAudWaveDec::RequestPeaks(const std::shared_ptr<WavePeaks>& target, int start, int length, int width) {
  std::lock_guard guard(m_requestLock);
  if (m_peakBusy || !target || width <= 0) return;
  m_peakBusy = true;
  {
    std::lock_guard peaks(target->lock);
    const WavePeakState& s = target->state;
    if (s.start != start || s.length != length || s.width != width || m_decoded) {
      target->peaks.clear();
    } else if (!target->peaks.empty()) {
      target->peaks.pop_back();  // the last column may have been short of samples
    }
    ++target->version;
  }
  if (m_peakThread.joinable()) m_peakThread.join();
  m_peakThread = platform::StartThread("wave-peaks", platform::ThreadPriority::Background,
                                       [this, target, start, length, width](std::stop_token stop) {
                                         ComputePeaks(stop, target, start, length, width);
                                       });
}

void CAudWaveDec::ComputePeaks(std::stop_token stop, std::shared_ptr<WavePeaks> target, int start, int length,
                               int width) {
  const int decoded = m_decoded ? 1 : 0;
  const int64_t first = static_cast<int64_t>(start) * kRate / 1000;
  const int64_t count = static_cast<int64_t>(length) * kRate / 1000;
  const int64_t perColumn = count / width;
  int64_t column;
  {
    std::lock_guard peaks(target->lock);
    column = static_cast<int64_t>(target->peaks.size());
  }
  std::vector<int8_t> made;
  {
    std::shared_lock read(m_envelopeLock);
    const int64_t available = static_cast<int64_t>(m_envelope.size());
    for (; column < width && !stop.stop_requested(); ++column) {
      int peak = 0;
      const int64_t from = first + column * perColumn;
      if (perColumn > 0 && from + perColumn > available) break;  // not decoded yet
      for (int64_t i = from; i < from + perColumn; ++i) peak = std::max(peak, std::abs(static_cast<int>(m_envelope[i])));
      made.push_back(static_cast<int8_t>(peak));
    }
  }
  {
    std::lock_guard peaks(target->lock);
    target->peaks.insert(target->peaks.end(), made.begin(), made.end());
    target->state = WavePeakState{decoded, start, length, width};
    ++target->version;
  }
  if (!stop.stop_requested() && decoded) Notify();
  m_peakBusy = false;
}

// ---- service ----

CAudioWaveSrv::CAudioWaveSrv(std::filesystem::path cacheFolder) : m_cacheFolder(std::move(cacheFolder)) {
  if (m_cacheFolder.empty()) {
    std::filesystem::path media = GetMediaCacheFolder();
    if (!media.empty()) m_cacheFolder = media / "waves";
  }
}

CAudioWaveSrv::~CAudioWaveSrv() {
  std::lock_guard guard(m_lock);
  m_byPath.clear();
  m_decoders.clear();
}

int CAudioWaveSrv::RequestWaveform(CLayerListWnd* owner, const std::string& path) {
  const std::string key = MakeFileKey(path);
  std::lock_guard guard(m_lock);
  m_owner = owner;
  if (key.empty()) {
    m_byPath.erase(path);
    return 1;
  }
  auto& decoder = m_decoders[key];
  if (!decoder) decoder = std::make_unique<CAudWaveDec>(m_owner, path, key, m_cacheFolder);
  m_byPath[path] = decoder.get();
  decoder->StartDecode();
  return 1;
}

CAudWaveDec* CAudioWaveSrv::FindDecoder(const std::string& path) {
  std::lock_guard guard(m_lock);
  auto it = m_byPath.find(path);
  return it == m_byPath.end() ? nullptr : it->second;
}

void CAudioWaveSrv::RequestPeaks(const std::string& path, const std::shared_ptr<WavePeaks>& target, int start,
                                 int length, int width) {
  if (CAudWaveDec* decoder = FindDecoder(path)) decoder->RequestPeaks(target, start, length, width);
}

size_t CAudioWaveSrv::GetDecoderCount() {
  std::lock_guard guard(m_lock);
  return m_decoders.size();
}

// ---- probe ----

std::string ProbeAudioStream(const std::string& path) {
  std::string error;
  InputCtx input = OpenInput(path, error);
  if (!input) {
    LogInfo("高级编辑：分离音频 %s：%s", path.c_str(), error.c_str());
    return {};
  }
  const int index = FirstAudioStream(input.get());
  if (index < 0) {
    LogInfo("高级编辑：分离音频 %s：没有音频流", path.c_str());
    return {};
  }
  switch (input->streams[index]->codecpar->codec_id) {
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3: return ".mp3";
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_AC3: return ".m4a";
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2: return ".wav";
    default: return {};
  }
}

int MeasureAudioLength(const std::string& path) {
  std::string error;
  InputCtx input = OpenInput(path, error);
  if (!input) return -1;
  const int index = FirstAudioStream(input.get());
  if (index < 0) return -1;
  const AVStream* stream = input->streams[index];
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    return static_cast<int>(av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000}));
  }
  if (input->duration != AV_NOPTS_VALUE && input->duration > 0) {
    return static_cast<int>(av_rescale(input->duration, 1000, AV_TIME_BASE));
  }
  return -1;
}
