// The zoom levels of the advanced editor's timeline: `span` milliseconds are drawn across
// `px` pixels. A tick stands every px pixels, a longer one every px x mediumFactor pixels and
// a labelled one every px x labelFactor pixels.
// Thread: any (the table is constant).
#pragma once

#include <string_view>

struct ZoomLevel {
  std::string_view label;
  int span;
  int px;
  int mediumFactor;
  int labelFactor;
};

inline constexpr int kZoomLevelCount = 11;
inline constexpr ZoomLevel ZoomLevels[kZoomLevelCount] = {
    {"1%", 100000, 10, 5, 10}, {"10%", 80000, 10, 5, 10}, {"20%", 60000, 10, 5, 10}, {"30%", 40000, 10, 5, 10},
    {"40%", 20000, 10, 5, 10}, {"50%", 10000, 10, 5, 10}, {"60%", 8000, 10, 5, 10},  {"70%", 4000, 10, 5, 10},
    {"80%", 1000, 10, 5, 10},  {"90%", 400, 10, 5, 10},   {"100%", 100, 10, 5, 10},
};

// The time of n pixels at a zoom level, in single precision and rounded as every timeline
// conversion is.
inline int PixelsToTime(const ZoomLevel& level, int pixels) {
  return static_cast<int>(static_cast<float>(level.span) * static_cast<float>(pixels) / static_cast<float>(level.px) +
                          0.5f);
}
