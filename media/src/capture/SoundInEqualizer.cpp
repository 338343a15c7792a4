#include "media/src/capture/SoundInEqualizer.h"

#include <algorithm>
#include <cmath>

namespace tramino {
namespace {

constexpr std::array<double, CEqualizer::kBands> kCentres = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr std::array<double, CEqualizer::kBands> kLevels = {0.8, 0.8, 0.7, 0.6, 0.7, 0.55, 0.75, 0.8, 0.85, 0.9};
constexpr double kPreampLevel = 20;

double GainOf(double level) { return 0.25220207857061455 * std::exp(0.08017836180235399 * level) - 0.2522020785283656; }

double PreampOf(double level) {
  return 0.9999994649721758 * std::exp(0.06931473865667184 * level) + 3.7119444716771826e-7;
}

// A one-octave band-pass around centre, as the smaller root of the band's quadratic.
CEqualizer::Coefficients BandFor(double centre, int rate) {
  auto angle = [rate](double f) { return 6.2831852 * f / rate; };
  const double f1 = centre / std::sqrt(2.0);
  const double a = std::cos(angle(centre));
  const double c = std::cos(angle(f1));
  const double s = std::sin(angle(f1));
  const double b2 = 0.5 * a * a - c * a + 0.5 - s * s;
  const double b1 = c * c + 0.5 * a * a - c * a - 0.5 + s * s;
  const double b0 = 0.125 * a * a - 0.25 * c * a + 0.125 - 0.25 * s * s;
  const double discriminant = b1 * b1 - 4 * b2 * b0;
  if (discriminant < 0 || b2 == 0) return {};
  const double root1 = (-b1 - std::sqrt(discriminant)) / (2 * b2);
  const double root2 = (-b1 + std::sqrt(discriminant)) / (2 * b2);
  const double r = std::min(root1, root2);
  CEqualizer::Coefficients band;
  band.beta = static_cast<float>(2 * r);
  band.alpha = static_cast<float>(0.5 - r);
  band.gamma = static_cast<float>(2 * (0.5 + r) * a);
  return band;
}

}  // namespace

void CEqualizer::EqualizerInit(int sampleRate, int channels) {
  // Coefficients exist for the four usual rates; any other rate borrows the 44100 Hz set.
  const int rate = (sampleRate == 11025 || sampleRate == 22050 || sampleRate == 48000) ? sampleRate : 44100;
  for (int b = 0; b < kBands; ++b) m_coefficients[b] = BandFor(kCentres[b], rate);
  m_channels = std::max(channels, 1);
  m_preamp = PreampOf(kPreampLevel);
  std::array<double, kBands> gains{};
  for (int b = 0; b < kBands; ++b) gains[b] = GainOf(kLevels[b]);
  m_gains.assign(static_cast<std::size_t>(m_channels), gains);
  m_first.assign(static_cast<std::size_t>(m_channels), {});
  m_second.assign(static_cast<std::size_t>(m_channels), {});
}

double CEqualizer::Filter(const Coefficients& c, History& h, double x) {
  const double y = c.alpha * (x - h.x2) + c.gamma * h.y1 - c.beta * h.y2;
  h.x2 = h.x1;
  h.x1 = x;
  h.y2 = h.y1;
  h.y1 = y;
  return y;
}

void CEqualizer::EqualizerProcess(std::int16_t* samples, int bytes) {
  if (m_channels <= 0 || !samples) return;
  const int frames = bytes / 2 / m_channels;
  for (int n = 0; n < frames; ++n) {
    for (int ch = 0; ch < m_channels; ++ch) {
      std::int16_t& sample = samples[n * m_channels + ch];
      const double p = m_preamp * sample;
      double sum = 0;
      for (int b = 0; b < kBands; ++b) sum += Filter(m_coefficients[b], m_first[ch][b], p) * m_gains[ch][b];
      for (int b = 0; b < kBands; ++b) sum += Filter(m_coefficients[b], m_second[ch][b], sum) * m_gains[ch][b];
      const double out = std::trunc(0.25 * p + sum);
      sample = static_cast<std::int16_t>(std::clamp(out, -32768.0, 32767.0));
    }
  }
}

}  // namespace tramino
