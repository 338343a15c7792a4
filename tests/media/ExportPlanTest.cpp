// How an export's settings and its source's facts become the writer's settings.
#include <gtest/gtest.h>

#include "media/src/write/Exporter.h"
#include "media/src/write/ExporterPlan.h"

namespace {

using tramino::ExportPlan;
using tramino::SourceFacts;

OutVParam Params(int outWidth, int outHeight, int fps, int bitRate, bool recordAudio = true) {
  OutVParam params = tramino::DefaultOutVParam();
  params.outWidth = outWidth;
  params.outHeight = outHeight;
  params.fps = fps;
  params.bitRate = bitRate;
  params.recordAudio = recordAudio ? 1 : 0;
  return params;
}

TEST(ExportPlan, SettingsAndSourceFactsGiveTheWriterSettings) {
  struct Case {
    const char* name;
    OutVParam params;
    SourceFacts source;
    bool hasSound;
    ExportPlan want;
  } const kCases[] = {
      {"defaults from a 720p 25 fps clip with sound", Params(0, 0, 0, 0), {1280, 720, 40, 2000000, false}, true,
       {1280, 720, 25, 0, 0, true}},
      {"thinned to 10 fps, width rounded up", Params(0, 0, 10, 0), {1366, 768, 40, 0, false}, false,
       {1376, 768, 10, 100, 0, false}},
      {"everything given", Params(640, 360, 30, 800000), {}, true, {640, 368, 30, 33, 800000, true}},
      {"negative bit rate takes the source's", Params(0, 0, 0, -1), {320, 240, 40, 123456, false}, false,
       {320, 240, 25, 0, 123456, false}},
      {"a slower source is not thinned", Params(0, 0, 25, 0), {320, 240, 100, 0, false}, false,
       {320, 240, 25, 0, 0, false}},
      {"no sound asked for", Params(0, 0, 0, 0, false), {320, 240, 40, 0, false}, true, {320, 240, 25, 0, 0, false}},
      {"audio-only source keeps the settings as they are", Params(0, 0, 0, 0), {0, 0, 40, 0, true}, false,
       {0, 0, 25, 0, 0, true}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExportPlan plan = tramino::PlanExport(c.params, c.source, c.hasSound);
    EXPECT_EQ(plan.width, c.want.width);
    EXPECT_EQ(plan.height, c.want.height);
    EXPECT_EQ(plan.fps, c.want.fps);
    EXPECT_EQ(plan.minFrameIntervalMs, c.want.minFrameIntervalMs);
    EXPECT_EQ(plan.bitRate, c.want.bitRate);
    EXPECT_EQ(plan.withAudio, c.want.withAudio);
    EXPECT_EQ(plan.rateNum, c.want.fps) << "a whole rate is written as it is";
    EXPECT_EQ(plan.rateDen, 1);
  }
}

// Broadcast rates are written at the source's own rate: its whole-millisecond period would
// put 59.94 pictures a second at 62 a second, unevenly spaced.
TEST(ExportPlan, SourceRateIsWrittenAsTheFileStatesIt) {
  struct Case {
    const char* name;
    OutVParam params;
    SourceFacts source;
    int wantNum;
    int wantDen;
  } const kCases[] = {
      {"59.94", Params(0, 0, 0, 0), {320, 240, 16, 0, false, 60000, 1001}, 60000, 1001},
      {"29.97", Params(0, 0, 0, 0), {320, 240, 33, 0, false, 30000, 1001}, 30000, 1001},
      {"23.976", Params(0, 0, 0, 0), {320, 240, 41, 0, false, 24000, 1001}, 24000, 1001},
      {"25", Params(0, 0, 0, 0), {320, 240, 40, 0, false, 25, 1}, 25, 1},
      {"no rate stated: the period's", Params(0, 0, 0, 0), {320, 240, 40, 0, false, 0, 0}, 25, 1},
      {"a rate asked for wins", Params(0, 0, 30, 0), {320, 240, 16, 0, false, 60000, 1001}, 30, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExportPlan plan = tramino::PlanExport(c.params, c.source, false);
    EXPECT_EQ(plan.rateNum, c.wantNum);
    EXPECT_EQ(plan.rateDen, c.wantDen);
  }
}

TEST(ExportPlan, SourceIsReadUnlessEverythingIsGiven) {
  EXPECT_FALSE(tramino::NeedsSourceFacts(Params(640, 360, 30, 800000)));
  EXPECT_TRUE(tramino::NeedsSourceFacts(Params(640, 360, 30, 0)));
  EXPECT_TRUE(tramino::NeedsSourceFacts(Params(0, 360, 30, 800000)));
  EXPECT_TRUE(tramino::NeedsSourceFacts(Params(640, 360, 0, 800000)));
}

}  // namespace
