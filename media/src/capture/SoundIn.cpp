#include "media/src/capture/SoundIn.h"

#include <SoundTouch.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "media/src/ApiLock.h"
#include "media/src/EngineLog.h"
#include "media/src/PixelFormat.h"
#include "media/src/play/EngineClock.h"
#include "platform/av/Microphones.h"
#include "platform/av/NoiseSuppressor.h"
#include "platform/av/PulseSource.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr int kDefaultVolume = 70;
constexpr int kMaxVolume = 85;
constexpr int kBufferFrames = 1024;
// The pitch shifter is emptied in slices of this many bytes of sample frames.
constexpr int kPitchSliceBytes = 4096;
// The server's dating of each buffer wavers a little; the capture clock follows it a quarter
// of the way per buffer, and jumps when the two part by more than this (a gap in the
// recording, a server that was held up).
constexpr std::int64_t kResyncUs = 8000;
constexpr std::int64_t kFollowDivisor = 4;

using platform::av::SampleKind;

SampleKind KindOf(int sampleFormat) {
  switch (sampleFormat) {
    case TRAMINO_SAMPLE_U8: return SampleKind::U8;
    case TRAMINO_SAMPLE_S16: return SampleKind::S16;
    case TRAMINO_SAMPLE_S32: return SampleKind::S32;
    case TRAMINO_SAMPLE_FLT: return SampleKind::Float32;
    default: return SampleKind::Other;
  }
}

// Samples of an interleaved device format as floats in -1..1, and back.
float SampleToFloat(const std::uint8_t* p, int sampleFormat) {
  switch (sampleFormat) {
    case TRAMINO_SAMPLE_U8: return (static_cast<int>(*p) - 128) / 128.0f;
    case TRAMINO_SAMPLE_S16: {
      std::int16_t v;
      std::memcpy(&v, p, sizeof v);
      return v / 32768.0f;
    }
    case TRAMINO_SAMPLE_S32: {
      std::int32_t v;
      std::memcpy(&v, p, sizeof v);
      return static_cast<float>(v / 2147483648.0);
    }
    default: {
      float v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
  }
}

void FloatToSample(float value, std::uint8_t* p, int sampleFormat) {
  const double v = std::clamp(static_cast<double>(value), -1.0, 1.0);
  switch (sampleFormat) {
    case TRAMINO_SAMPLE_U8: *p = static_cast<std::uint8_t>(std::clamp(std::lround(v * 128.0) + 128, 0L, 255L)); break;
    case TRAMINO_SAMPLE_S16: {
      const auto s = static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0), -32768L, 32767L));
      std::memcpy(p, &s, sizeof s);
      break;
    }
    case TRAMINO_SAMPLE_S32: {
      const auto s = static_cast<std::int32_t>(std::clamp(std::llround(v * 2147483648.0), -2147483648LL, 2147483647LL));
      std::memcpy(p, &s, sizeof s);
      break;
    }
    default: {
      const float f = static_cast<float>(v);
      std::memcpy(p, &f, sizeof f);
    }
  }
}

std::vector<WaveOffer> OffersOf(const platform::av::SoundSourceInfo& source) {
  // The sound server converts any format and rate, so the device's own format is the only
  // one it offers natively; a rate outside the usual ones is offered as 44100 Hz, which the
  // server makes from it.
  constexpr std::array kUsualRates = {11025, 22050, 44100, 48000, 96000};
  const int rate = std::find(kUsualRates.begin(), kUsualRates.end(), source.rate) != kUsualRates.end() ? source.rate
                                                                                                      : 44100;
  const bool eightBit = source.format == SampleKind::U8;
  if (source.channels >= 2) return {{eightBit ? WaveGroup::Stereo8 : WaveGroup::Stereo16, rate}};
  if (source.channels == 1) return {{eightBit ? WaveGroup::Mono8 : WaveGroup::Mono16, rate}};
  return {};
}

}  // namespace

std::optional<WaveChoice> ChooseWaveFormat(const std::vector<WaveOffer>& offers) {
  constexpr std::array kGroups = {WaveGroup::Stereo16, WaveGroup::Stereo8, WaveGroup::Mono16, WaveGroup::Mono8};
  constexpr std::array kRates = {44100, 22050, 11025, 48000, 96000};
  for (WaveGroup group : kGroups) {
    for (int rate : kRates) {
      const bool offered = std::any_of(offers.begin(), offers.end(),
                                       [&](const WaveOffer& o) { return o.group == group && o.rate == rate; });
      if (!offered) continue;
      const bool stereo = group == WaveGroup::Stereo16 || group == WaveGroup::Stereo8;
      const bool sixteen = group == WaveGroup::Stereo16 || group == WaveGroup::Mono16;
      return WaveChoice{stereo ? 2 : 1, rate, sixteen ? TRAMINO_SAMPLE_S16 : TRAMINO_SAMPLE_U8};
    }
  }
  return std::nullopt;
}

CSoundIn::CSoundIn() = default;

CSoundIn::~CSoundIn() { StopMic(); }

bool CSoundIn::GetWaveFmt(int deviceId, int* channels, int* sampleRate, int* sampleFormat) {
  auto source = platform::av::FindMicrophone(deviceId);
  if (!source) {
    auto microphones = platform::av::ListMicrophones();
    if (microphones && microphones->empty()) {
      LogLine(kLogDebug, "No Sound Device");
    } else {
      LogLine(kLogError, "sound device %d: %s", deviceId, source.error().text.c_str());
    }
    return false;
  }
  const std::optional<WaveChoice> choice = ChooseWaveFormat(OffersOf(*source));
  if (!choice) return false;
  *channels = choice->channels;
  *sampleRate = choice->sampleRate;
  *sampleFormat = choice->sampleFormat;
  return true;
}

void CSoundIn::SetTargetFormat(int sampleFormat, int channels, int sampleRate, int frameSamples) {
  m_targetFormat = sampleFormat;
  m_targetChannels = channels;
  m_targetRate = sampleRate;
  m_frameSamples = frameSamples;
}

void CSoundIn::SetBlockCallback(BlockCallback callback, void* user) {
  m_blockCallback = callback;
  m_blockUser = user;
}

void CSoundIn::SetCheckSoundCallback(::CheckSoundCB callback, void* user) {
  m_checkSoundCallback = callback;
  m_checkSoundUser = user;
}

int CSoundIn::StartMic(int deviceId, int channels, int sampleRate, int sampleFormat, int volume) {
  StopMic();
  if (deviceId < -1) {
    LogLine(kLogError, "StartMic  nDevId  error.");
    return kMicBadDevice;
  }
  // A named source is another program's sound (a monitor): its level is not ours to set.
  if (m_sourceName.empty()) SetMicVolume(volume < 0 ? kDefaultVolume : std::min(volume, kMaxVolume), deviceId);

  const int bytesPerSample = av_get_bytes_per_sample(ToAvSampleFormat(sampleFormat));
  if (KindOf(sampleFormat) == SampleKind::Other || channels < 1 || sampleRate < 1 || bytesPerSample <= 0) {
    LogLine(kLogError, "waveInOpen error(%d).", TRAMINO_E_ARGUMENT);
    return kMicNotOpened;
  }
  m_deviceFormat = sampleFormat;
  m_deviceChannels = channels;
  m_deviceRate = sampleRate;
  m_blockAlign = bytesPerSample * channels;
  m_stopped = false;

  int bufferBytes = m_blockAlign * kBufferFrames;
  const bool converting = m_targetFormat >= 0 && m_targetChannels > 0 && m_targetRate > 0;
  if (converting) {
    if (m_frameSamples > 0) {
      const auto inputFrames = static_cast<int>(
          (static_cast<std::int64_t>(m_frameSamples) * sampleRate + m_targetRate - 1) / m_targetRate);
      bufferBytes = av_samples_get_buffer_size(nullptr, channels, inputFrames, ToAvSampleFormat(sampleFormat), 1);
    }
    m_converter = std::make_unique<CCvtAudioFmt>();
    int code = m_converter->StartCvt(channels, sampleRate, sampleFormat, m_targetChannels, m_targetRate, m_targetFormat);
    if (code == TRAMINO_OK && m_frameSamples > 0) code = m_converter->SetChunk(m_frameSamples, true);
    if (code != TRAMINO_OK) {
      StopMic();
      return code;
    }
    m_blockInfo.sampleFormat = m_targetFormat;
    m_blockInfo.channels = m_targetChannels;
    m_blockInfo.bitsPerSample = 0;
    m_blockInfo.sampleRate = m_targetRate;
  } else {
    m_blockInfo.sampleFormat = -1;
    m_blockInfo.channels = channels;
    m_blockInfo.bitsPerSample = bytesPerSample;
    m_blockInfo.sampleRate = sampleRate;
  }
  m_blockInfo.format = kFormatSound;
  m_blockInfo.ptsMs = 0;
  m_blockInfo.durationMs = 0;
  m_buffer.assign(static_cast<std::size_t>(bufferBytes), 0);

  auto device = m_sourceName.empty() ? platform::av::FindMicrophone(deviceId)
                                     : platform::av::FindSoundSource(m_sourceName);
  auto source = device ? platform::av::PulseSource::Open(
                             device->name, {channels, sampleRate, KindOf(sampleFormat)},
                             static_cast<std::size_t>(bufferBytes),
                             m_sourceName.empty() ? "VelmarWeiKe microphone" : "VelmarWeiKe system sound")
                       : Result<std::unique_ptr<platform::av::PulseSource>>(Unexpected{device.error()});
  if (!source) {
    LogLine(kLogError, "waveInOpen error(%d).", source.error().code);
    LogLine(kLogError, "microphone %d: %s", deviceId, source.error().text.c_str());
    StopMic();
    return kMicNotOpened;
  }
  m_source = std::move(*source);

  if (m_audioEffect == TRAMINO_AEFFECT_DENOISE) {
    auto denoiser = platform::av::NoiseSuppressor::Create(sampleRate, channels,
                                                          platform::av::NoiseSuppressor::Policy::Aggressive);
    if (!denoiser) {
      LogLine(kLogError, "Noise_Suppression WebRtcNs_Init err! (%s)", denoiser.error().text.c_str());
      StopMic();
      return TRAMINO_E_NOISE_SUPPRESS;
    }
    m_denoiser = std::move(*denoiser);
  } else if ((m_audioEffect == TRAMINO_AEFFECT_PITCH_LOW || m_audioEffect == TRAMINO_AEFFECT_PITCH_HIGH) &&
             m_blockCallback && m_blockAlign >= 1 && m_blockAlign <= 8) {
    auto pitch = std::make_unique<soundtouch::SoundTouch>();
    pitch->setSampleRate(static_cast<unsigned>(sampleRate));
    pitch->setChannels(static_cast<unsigned>(channels));
    pitch->setPitch(m_audioEffect == TRAMINO_AEFFECT_PITCH_LOW ? 0.75 : 1.25);
    pitch->setTempo(1.0);
    pitch->setSetting(SETTING_USE_QUICKSEEK, 1);
    pitch->setSetting(SETTING_USE_AA_FILTER, 1);
    {
      std::lock_guard lock(m_pitchLock);
      m_pitch = std::move(pitch);
    }
    try {
      m_pitchThread = platform::StartThread("mic-pitch", [this](std::stop_token stop) { PitchLoop(stop); });
    } catch (const std::system_error&) {
      LogLine(kLogError, "start ThreadSoundTouch error.");
      std::lock_guard lock(m_pitchLock);
      m_pitch.reset();
    }
  }

  m_startMs = NowMs();
  m_anchored = false;
  m_anchorUs = SteadyUs();
  m_deviceFrames = 0;
  m_deliveredFrames = 0;
  try {
    m_readThread = platform::StartThread("mic-in", [this](std::stop_token stop) { ReadLoop(stop); });
  } catch (const std::system_error&) {
    LogLine(kLogError, "waveInStart error.");
    StopMic();
    return kMicNotStarted;
  }
  return TRAMINO_OK;
}

void CSoundIn::StopMic() {
  {
    std::lock_guard lock(m_pitchLock);
    if (m_pitch) m_pitch->flush();
  }
  m_stopped = true;
  if (m_source) m_source->Interrupt();
  JoinOutsideApiLock(m_readThread);
  JoinOutsideApiLock(m_pitchThread);
  FreeAll();
}

void CSoundIn::FreeAll() {
  m_source.reset();
  m_denoiser.reset();
  m_converter.reset();
  std::lock_guard lock(m_pitchLock);
  m_pitch.reset();
}

void CSoundIn::ReadLoop(std::stop_token stop) {
  while (!stop.stop_requested() && !m_stopped) {
    std::int64_t capturedUs = 0;
    const auto status = m_source->Read(m_buffer.data(), m_buffer.size(), &capturedUs);
    if (status != platform::av::PulseSource::ReadStatus::Ok) {
      if (status == platform::av::PulseSource::ReadStatus::Failed && !m_stopped) {
        LogLine(kLogError, "microphone \"%s\" stopped delivering sound.", m_source->SourceName().c_str());
      }
      return;
    }
    TrackCaptureTime(capturedUs, static_cast<int>(m_buffer.size()) / m_blockAlign);
    HandleBuffer(m_buffer.data(), static_cast<int>(m_buffer.size()));
  }
}

void CSoundIn::TrackCaptureTime(std::int64_t capturedUs, int frames) {
  // Dating every buffer by the sample count keeps the blocks exactly one block apart; the
  // server's dates only steer where that count starts.
  const std::int64_t anchorFromBuffer = capturedUs - m_deviceFrames * 1000000 / m_deviceRate;
  if (!m_anchored) {
    m_anchorUs = anchorFromBuffer;
    m_anchored = true;
  } else {
    const std::int64_t error = anchorFromBuffer - m_anchorUs;
    m_anchorUs += error > kResyncUs || error < -kResyncUs ? error : error / kFollowDivisor;
  }
  m_deviceFrames += frames;
}

std::int64_t CSoundIn::NextBlockCapturedUs(int rate) const {
  return m_anchorUs + m_deliveredFrames * 1000000 / std::max(rate, 1);
}

void CSoundIn::HandleBuffer(std::uint8_t* data, int bytes) {
  if (m_denoiser) Denoise(data, bytes);
  if (!m_blockCallback) {
    if (m_checkSoundCallback) m_checkSoundCallback(this, data, bytes, m_checkSoundUser);
    return;
  }
  {
    std::lock_guard lock(m_pitchLock);
    if (m_pitch) {
      const int bytesPerSample = m_blockAlign / m_deviceChannels;
      const int samples = bytes / bytesPerSample;
      m_pitchIn.resize(static_cast<std::size_t>(samples));
      for (int i = 0; i < samples; ++i) m_pitchIn[i] = SampleToFloat(data + i * bytesPerSample, m_deviceFormat);
      m_pitch->putSamples(m_pitchIn.data(), static_cast<unsigned>(bytes / m_blockAlign));
      return;
    }
  }
  ConvertAndDeliver(data, bytes, static_cast<int>(NowMs() - m_startMs));
}

void CSoundIn::Denoise(std::uint8_t* data, int bytes) {
  const int frames = bytes / m_blockAlign;
  if (m_deviceFormat == TRAMINO_SAMPLE_S16) {
    m_denoiser->Process(reinterpret_cast<std::int16_t*>(data), static_cast<std::size_t>(frames));
    return;
  }
  // The suppressor takes 16-bit sound; other device formats pass through it widened.
  const int bytesPerSample = m_blockAlign / m_deviceChannels;
  const int samples = frames * m_deviceChannels;
  m_wide.resize(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    m_wide[i] = static_cast<std::int16_t>(
        std::clamp(std::lround(SampleToFloat(data + i * bytesPerSample, m_deviceFormat) * 32768.0f), -32768L, 32767L));
  }
  m_denoiser->Process(m_wide.data(), static_cast<std::size_t>(frames));
  for (int i = 0; i < samples; ++i) FloatToSample(m_wide[i] / 32768.0f, data + i * bytesPerSample, m_deviceFormat);
}

void CSoundIn::ConvertAndDeliver(const std::uint8_t* data, int bytes, int ptsMs) {
  if (!m_converter) {
    FrameInfo info = m_blockInfo;
    info.ptsMs = ptsMs;
    info.durationMs = static_cast<int>(static_cast<std::int64_t>(bytes / m_blockAlign) * 1000 / m_deviceRate);
    m_blockCapturedUs = NextBlockCapturedUs(m_deviceRate);
    m_deliveredFrames += bytes / m_blockAlign;
    m_blockCallback(&info, data, bytes, m_blockUser);
    return;
  }
  if (m_converter->Push(data, bytes, ptsMs) != TRAMINO_OK) return;
  std::uint8_t* block = nullptr;
  int blockBytes = 0, blockPts = 0, blockMs = 0;
  while (!m_stopped && m_converter->Peek(&block, &blockBytes, &blockPts, &blockMs)) {
    FrameInfo info = m_blockInfo;
    info.ptsMs = blockPts;
    info.durationMs = blockMs;
    m_blockCapturedUs = NextBlockCapturedUs(m_targetRate);
    m_deliveredFrames += m_converter->ChunkSamples() > 0
                             ? m_converter->ChunkSamples()
                             : blockBytes / std::max(1, av_get_bytes_per_sample(ToAvSampleFormat(m_targetFormat)) *
                                                            m_targetChannels);
    m_blockCallback(&info, block, blockBytes, m_blockUser);
    m_converter->Consume();
  }
}

void CSoundIn::PitchLoop(std::stop_token stop) {
  const int bytesPerSample = m_blockAlign / m_deviceChannels;
  const int sliceFrames = std::max(1, kPitchSliceBytes / m_blockAlign);
  std::vector<float> shifted(static_cast<std::size_t>(sliceFrames * m_deviceChannels));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sliceFrames * m_blockAlign));
  std::int64_t deliveredFrames = 0;
  while (!stop.stop_requested() && !m_stopped) {
    unsigned frames = 0;
    {
      std::lock_guard lock(m_pitchLock);
      if (m_pitch) frames = m_pitch->receiveSamples(shifted.data(), static_cast<unsigned>(sliceFrames));
    }
    if (frames == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    const int samples = static_cast<int>(frames) * m_deviceChannels;
    for (int i = 0; i < samples; ++i) FloatToSample(shifted[i], bytes.data() + i * bytesPerSample, m_deviceFormat);
    ConvertAndDeliver(bytes.data(), static_cast<int>(frames) * m_blockAlign,
                      static_cast<int>(deliveredFrames * 1000 / m_deviceRate));
    deliveredFrames += frames;
  }
}

int CSoundIn::SetMicVolume(int percent, int deviceId) {
  if (percent < 0) return 0;
  auto device = platform::av::FindMicrophone(deviceId);
  if (!device) {
    LogLine(kLogError, "microphone %d for the volume: %s", deviceId, device.error().text.c_str());
    return 0;
  }
  if (auto set = platform::av::SetSourceVolume(device->name, percent); !set) {
    LogLine(kLogError, "microphone volume of \"%s\": %s", device->name.c_str(), set.error().text.c_str());
    return 0;
  }
  return 1;
}

int CSoundIn::GetVolume(std::int32_t* percent) {
  if (*percent < 0) return TRAMINO_E_ARGUMENT;
  auto device = platform::av::FindSoundSource("");
  if (!device) {
    LogLine(kLogError, "GetDefaultAudioEndpoint error(%s).", device.error().text.c_str());
    return -1;
  }
  *percent = device->volumePercent;
  return TRAMINO_OK;
}

}  // namespace tramino
