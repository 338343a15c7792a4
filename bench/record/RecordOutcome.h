// What the recording benchmarks measure of a recorded file and how they print it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/BenchProcess.h"

namespace bench {

struct RecordOutcome {
  double cpuSeconds = 0;
  double videoSeconds = 0;
  int frames = 0;
  double avOffsetMs = 0;  // where the sound starts against the pictures (positive: later)
};

// The file's length and its number of video packets.
inline void MeasureRecording(const std::filesystem::path& file, RecordOutcome* outcome) {
  std::istringstream facts(RunForOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                         "-show_entries", "stream=nb_read_packets:format=duration", "-of",
                                         "default=noprint_wrappers=1", file.string()}));
  for (std::string line; std::getline(facts, line);) {
    if (line.rfind("duration=", 0) == 0) outcome->videoSeconds = std::atof(line.c_str() + 9);
    if (line.rfind("nb_read_packets=", 0) == 0) outcome->frames = std::atoi(line.c_str() + 16);
  }
  auto startOf = [&file](const char* stream) {
    return std::atof(RunForOutput({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                   "stream=start_time", "-of", "csv=p=0", file.string()})
                         .c_str());
  };
  outcome->avOffsetMs = (startOf("a:0") - startOf("v:0")) * 1000.0;
}

inline void PrintRecording(const char* who, const RecordOutcome& o, int frameRate) {
  const int expected = static_cast<int>(o.videoSeconds * frameRate + 0.5);
  const int dropped = std::max(0, expected - o.frames);
  std::printf("  %-8s %6.2f s of video  %5d frames (%d expected, %d dropped, %.1f %%)  sound starts %+4.0f ms  "
              "%6.2f s processor  %5.3f s per video s\n",
              who, o.videoSeconds, o.frames, expected, dropped, expected ? 100.0 * dropped / expected : 0.0,
              o.avOffsetMs, o.cpuSeconds, o.videoSeconds > 0 ? o.cpuSeconds / o.videoSeconds : 0.0);
}

}  // namespace bench
