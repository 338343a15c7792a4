// CEqualizer: a ten-band graphic equaliser (31 Hz to 16 kHz, one octave per band) for 16-bit
// interleaved sound, kept beside the microphone input for callers that want to colour it.
// Thread: one owner thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tramino {

class CEqualizer {
 public:
  static constexpr int kBands = 10;

  // Pre-amplification 20 and the built-in band levels for every channel; history cleared.
  void EqualizerInit(int sampleRate, int channels);
  // Filters bytes of 16-bit interleaved samples in place.
  void EqualizerProcess(std::int16_t* samples, int bytes);

  struct Coefficients {
    float alpha = 0, beta = 0, gamma = 0;
  };
  const Coefficients& Band(int band) const { return m_coefficients[static_cast<std::size_t>(band)]; }

 private:
  struct History {
    // x(n-1), x(n-2) and y(n-1), y(n-2) of one band's filter on one channel.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  static double Filter(const Coefficients& c, History& h, double x);

  std::array<Coefficients, kBands> m_coefficients{};
  int m_channels = 0;
  double m_preamp = 1.0;
  std::vector<std::array<double, kBands>> m_gains;          // per channel
  std::vector<std::array<History, kBands>> m_first;         // per channel: bands on the input
  std::vector<std::array<History, kBands>> m_second;        // per channel: bands on the running sum
};

}  // namespace tramino
