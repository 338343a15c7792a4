// For test programs that drive the engine's classes without starting the library: FFmpeg's
// messages go where the library's start sends them, so that they do not fill the output.
#include <gtest/gtest.h>

#include "media/src/EngineLog.h"

namespace {

class FfmpegIntoEngineLog : public testing::Environment {
 public:
  void SetUp() override { tramino::RouteFfmpegLog(); }
};

testing::Environment* const kFfmpegIntoEngineLog = testing::AddGlobalTestEnvironment(new FfmpegIntoEngineLog);

}  // namespace
