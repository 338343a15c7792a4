// How an export's output settings and its source's facts become the media writer's settings:
// picture size (rounded up to 16), frame rate and thinning, bit rate and whether the file gets
// a sound stream. Any thread.
#pragma once

#include <cstdint>

#include "media/Tramino.h"

namespace tramino {

// What the inner player's media information says about the timeline (all 0 when it was not
// read because the settings leave nothing to learn).
struct SourceFacts {
  int width = 0;
  int height = 0;
  int framePeriodMs = 0;
  int bitRate = 0;
  bool audioOnly = false;
  // The rate framePeriodMs comes from, as the file states it (0 / 0: none stated).
  int frameRateNum = 0;
  int frameRateDen = 0;
};

struct ExportPlan {
  int width = 0;
  int height = 0;
  int fps = 0;
  int minFrameIntervalMs = 0;  // 0: every picture is written
  int bitRate = 0;
  bool withAudio = false;
  // The rate the file is written at: fps, or the source's own rate where it is not whole
  // (30000/1001), so that its pictures keep their even spacing.
  int rateNum = 0;
  int rateDen = 1;
};

// The settings leave nothing to learn from the source: size, rate and bit rate are all given.
bool NeedsSourceFacts(const OutVParam& params);

// timelineHasSound: the clip (or the timeline) has its own sound or an audio track holds a clip.
ExportPlan PlanExport(const OutVParam& params, const SourceFacts& source, bool timelineHasSound);

}  // namespace tramino
