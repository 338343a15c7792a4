#include "platform/av/NoiseSuppressor.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>

namespace platform::av {

struct NoiseSuppressor::Impl {
  std::unique_ptr<webrtc::AudioProcessing> processing;
  webrtc::StreamConfig stream;
};

NoiseSuppressor::NoiseSuppressor(std::unique_ptr<Impl> impl, int rate, int channels)
    : m_impl(std::move(impl)),
      m_rate(rate),
      m_channels(channels),
      m_frameLength(static_cast<std::size_t>(rate / 100)),
      m_planes(static_cast<std::size_t>(channels), std::vector<float>(m_frameLength)) {
  // One frame of silence ahead keeps every call able to hand back as much as it was given.
  m_output.assign(m_frameLength * static_cast<std::size_t>(channels), 0);
}

NoiseSuppressor::~NoiseSuppressor() = default;

Result<std::unique_ptr<NoiseSuppressor>> NoiseSuppressor::Create(int sampleRate, int channels, Policy policy) {
  // 10 ms must be a whole number of samples for the library's frames.
  if (sampleRate < 8000 || sampleRate > 96000 || sampleRate % 100 != 0 || channels < 1 || channels > 2) {
    return MakeError(2, "noise suppression needs 8000..96000 Hz and one or two channels");
  }
  auto impl = std::make_unique<Impl>();
  impl->processing.reset(webrtc::AudioProcessing::Create());
  if (!impl->processing) return MakeError(1, "webrtc::AudioProcessing::Create failed");
  impl->stream = webrtc::StreamConfig(sampleRate, channels);
  webrtc::ProcessingConfig config;
  config.input_stream() = impl->stream;
  config.output_stream() = impl->stream;
  config.reverse_input_stream() = webrtc::StreamConfig(sampleRate, 1);
  config.reverse_output_stream() = webrtc::StreamConfig(sampleRate, 1);
  if (int error = impl->processing->Initialize(config); error != webrtc::AudioProcessing::kNoError) {
    return MakeError(error, "webrtc::AudioProcessing::Initialize failed");
  }
  webrtc::NoiseSuppression* ns = impl->processing->noise_suppression();
  if (ns->set_level(static_cast<webrtc::NoiseSuppression::Level>(policy)) != webrtc::AudioProcessing::kNoError ||
      ns->Enable(true) != webrtc::AudioProcessing::kNoError) {
    return MakeError(1, "webrtc noise suppression could not be switched on");
  }
  return std::unique_ptr<NoiseSuppressor>(new NoiseSuppressor(std::move(impl), sampleRate, channels));
}

void NoiseSuppressor::ProcessOneFrame() {
  const std::size_t channels = static_cast<std::size_t>(m_channels);
  for (std::size_t i = 0; i < m_frameLength; ++i) {
    for (std::size_t c = 0; c < channels; ++c) m_planes[c][i] = m_input[i * channels + c] / 32768.0f;
  }
  std::vector<float*> planes;
  for (auto& plane : m_planes) planes.push_back(plane.data());
  // A frame the library refuses passes unchanged rather than leaving a hole.
  m_impl->processing->ProcessStream(planes.data(), m_impl->stream, m_impl->stream, planes.data());
  for (std::size_t i = 0; i < m_frameLength; ++i) {
    for (std::size_t c = 0; c < channels; ++c) {
      const float value = std::clamp(m_planes[c][i] * 32768.0f, -32768.0f, 32767.0f);
      m_output.push_back(static_cast<std::int16_t>(std::lrint(value)));
    }
  }
  m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(m_frameLength * channels));
}

void NoiseSuppressor::Process(std::int16_t* samples, std::size_t frames) {
  const std::size_t count = frames * static_cast<std::size_t>(m_channels);
  m_input.insert(m_input.end(), samples, samples + count);
  while (m_input.size() >= m_frameLength * static_cast<std::size_t>(m_channels)) ProcessOneFrame();
  std::copy_n(m_output.begin() + static_cast<std::ptrdiff_t>(m_outputRead), count, samples);
  m_outputRead += count;
  // Compact once the consumed part outgrows what is left, so the buffer stays small.
  if (m_outputRead > m_output.size() / 2) {
    m_output.erase(m_output.begin(), m_output.begin() + static_cast<std::ptrdiff_t>(m_outputRead));
    m_outputRead = 0;
  }
}

}  // namespace platform::av
