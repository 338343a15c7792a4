// FFmpeg's own messages once the library has started: into the engine log, never onto the
// program's standard error, and never a flood.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "media/Tramino.h"
#include "tests/support/TestHome.h"

namespace {

// Something that speaks through FFmpeg's log, as its codecs and muxers do.
struct Speaker {
  const AVClass* avClass;
};
AVClass SpeakerClass() {
  AVClass avClass{};
  avClass.class_name = "test-speaker";
  avClass.item_name = av_default_item_name;
  avClass.version = LIBAVUTIL_VERSION_INT;
  return avClass;
}
const AVClass kSpeakerClass = SpeakerClass();

std::filesystem::path LogFile() {
  return testing_support::TestHome() / "Documents" / "VelmarWeiKe" / "log" / "Tramino.log";
}

// The lines the log gained after its first `from` bytes.
std::vector<std::string> LinesAfter(std::size_t from) {
  const std::string all = testing_support::ReadFileBytes(LogFile());
  std::istringstream in(all.substr(std::min(from, all.size())));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t LogSize() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(LogFile(), ec);
  return ec ? 0 : static_cast<std::size_t>(size);
}

// One test, because what FFmpeg said last and how much it said this minute belong to the
// whole process.
TEST(FfmpegLog, GoesIntoTheEngineLogAndNotOntoStandardError) {
  Speaker speaker{&kSpeakerClass};
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  std::size_t start = LogSize();
  testing::internal::CaptureStderr();
  av_log(&speaker, AV_LOG_WARNING, "clock drift of %d ms\n", 5);
  av_log(&speaker, AV_LOG_INFO, "encoder statistics\n");
  av_log(&speaker, AV_LOG_ERROR, "said in ");
  av_log(&speaker, AV_LOG_ERROR, "two pieces\n");
  for (int i = 0; i < 50; ++i) av_log(&speaker, AV_LOG_WARNING, "the same again\n");
  av_log(nullptr, AV_LOG_WARNING, "from nobody in particular\n");
  Tramino_FiniLib();
  av_log(&speaker, AV_LOG_WARNING, "after the end\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const std::vector<std::string> want = {
      "[Tramino]:Warnning-FFmpeg test-speaker: clock drift of 5 ms",
      "[Tramino]:Error-FFmpeg test-speaker: said in two pieces",
      "[Tramino]:Warnning-FFmpeg test-speaker: the same again",
      "[Tramino]:Warnning-FFmpeg: the message before came 49 more times",
      "[Tramino]:Warnning-FFmpeg: from nobody in particular",
  };
  EXPECT_EQ(LinesAfter(start), want) << "information is left out, repeats are counted";

  // A message per frame, each one different.
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  start = LogSize();
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 500; ++frame) av_log(&speaker, AV_LOG_WARNING, "frame %d came late\n", frame);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Tramino_FiniLib();
  int late = 0;
  int leftOut = 0;
  for (const std::string& line : LinesAfter(start)) {
    if (line.find("came late") != std::string::npos) ++late;
    if (line.find("left out") != std::string::npos) ++leftOut;
  }
  EXPECT_GT(late, 0);
  EXPECT_LE(late, 20);
  EXPECT_EQ(leftOut, 1);
}

}  // namespace
