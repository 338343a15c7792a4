// Ways of running the smoothing (ApplySmoothing in VideoEffects.h) beside the one the players
// use, so that tests and the benchmark can hold them against each other: every way gives the
// same bytes. Thread: any.
#pragma once

#include <cstdint>

namespace tramino {

struct SmoothingWay {
  enum class Isa { Best, Baseline };
  int threads = 0;   // threads of the engine's pool to use, the caller's included; 0: all
  int bandRows = 0;  // rows a thread takes at a time; 0: picked from the picture and the threads
  Isa isa = Isa::Best;  // Baseline: the x86-64 baseline even where AVX2 runs
};

void ApplySmoothing(std::uint8_t* bgr, int w, int h, const SmoothingWay& way);

// True when this processor runs the AVX2 form.
bool SmoothingHasAvx2();

}  // namespace tramino
