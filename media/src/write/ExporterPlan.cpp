#include "media/src/write/ExporterPlan.h"

namespace tramino {
namespace {

int RoundUp16(int v) { return (v + 15) / 16 * 16; }

}  // namespace

bool NeedsSourceFacts(const OutVParam& params) {
  return !(params.outWidth > 0 && params.outHeight > 0 && params.fps > 0 && params.bitRate > 0);
}

ExportPlan PlanExport(const OutVParam& params, const SourceFacts& source, bool timelineHasSound) {
  ExportPlan plan;
  if (params.fps > 0) {
    const int period = 1000 / params.fps;
    // A faster source is thinned to the asked rate.
    if (source.framePeriodMs < period) plan.minFrameIntervalMs = period;
    plan.fps = params.fps;
    plan.rateNum = params.fps;
  } else {
    plan.fps = source.framePeriodMs > 0 ? 1000 / source.framePeriodMs : 0;
    plan.rateNum = plan.fps;
    if (plan.fps > 0 && source.frameRateNum > 0 && source.frameRateDen > 0) {
      plan.rateNum = source.frameRateNum;
      plan.rateDen = source.frameRateDen;
    }
  }
  plan.withAudio = params.recordAudio != 0;
  if (!source.audioOnly && params.recordAudio) plan.withAudio = timelineHasSound;
  if (!source.audioOnly) {
    plan.width = params.outWidth;
    plan.height = params.outHeight;
    if (plan.width <= 0 && plan.height <= 0) {
      plan.width = source.width;
      plan.height = source.height;
    }
    // Encoders work on whole macroblocks.
    plan.width = RoundUp16(plan.width);
    plan.height = RoundUp16(plan.height);
    plan.bitRate = params.bitRate < 0 ? source.bitRate : params.bitRate;
  } else {
    plan.width = params.outWidth;
    plan.height = params.outHeight;
    plan.bitRate = params.bitRate;
  }
  return plan;
}

}  // namespace tramino
