// The level meter's arithmetic: the loudness of one capture buffer of 16-bit samples, on the
// voice pop-up's scale 56..100. Pure functions; any thread (the meter calls them on the
// engine's capture thread).
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

// The forward transform of `data` in place, unscaled, by the iterative radix-2
// decimation-in-time method. FALSE, leaving `data` alone, unless the size is a power of two.
bool ForwardFft(std::vector<std::complex<double>>& data);

// The level of a buffer of little-endian signed 16-bit samples (channels not separated): the
// mean of 20·log10|X[k]| over the lower half of its spectrum, cut to a whole number and held to
// 56..100. Nothing when the sample count is not a power of two or any bin of that half is
// silent (the mean is then minus infinity).
std::optional<int> MicLevelOf(const std::uint8_t* pcm, int bytes);
