#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/src/EngineLog.h"
#include "tests/support/TestHome.h"

namespace {

using namespace tramino;

std::string Format(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Format(int level, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string line = FormatLogLine(level, format, args);
  va_end(args);
  return line;
}

TEST(EngineLog, LinesCarryModuleAndLevelWord) {
  struct Case {
    int level;
    const char* want;
  };
  const Case kCases[] = {
      {kLogError, "[Tramino]:Error-open 7"},   {kLogWarning, "[Tramino]:Warnning-open 7"},
      {kLogInfo, "[Tramino]:Info-open 7"},     {kLogDebug, "[Tramino]:Debug-open 7"},
      {7, "[Tramino]:Error-open 7"},           {0, "[Tramino]:Error-open 7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(Format(c.level, "open %d", 7), c.want);
  }
  EXPECT_EQ(Format(kLogDebug, "Run pos:%d, seek time:%d\r\n", 0, 0), "[Tramino]:Debug-Run pos:0, seek time:0")
      << "a line end in the message is not doubled";
}

TEST(EngineLog, LongMessagesAreCutAtACharacterBoundary) {
  const std::string ascii(3000, 'x');
  EXPECT_EQ(Format(kLogError, "%s", ascii.c_str()).size(), 1999u);
  std::string chinese;
  for (int i = 0; i < 1000; ++i) chinese += "\xE5\xBE\xAE";  // 微
  const std::string line = Format(kLogError, "%s", chinese.c_str());
  EXPECT_LE(line.size(), 1999u);
  EXPECT_EQ((line.size() - std::string("[Tramino]:Error-").size()) % 3, 0u) << "no half character at the end";
}

TEST(EngineLog, AppendsToTheFileInTheDataFolderFromManyThreads) {
  const std::filesystem::path path = LogFilePath();
  EXPECT_EQ(path, testing_support::TestHome() / "Documents" / "VelmarWeiKe" / "log" / "Tramino.log");
  LogLine(kLogError, "lost: the log is closed");
  OpenLog();
  ASSERT_TRUE(IsLogOpen());
  LogLine(kLogInfo, "first %s", "run");
  CloseLog();
  OpenLog();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) LogLine(kLogDebug, "thread %d line %d", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  CloseLog();

  std::istringstream in(testing_support::ReadFileBytes(path));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 801u) << "closing and opening again appends";
  EXPECT_EQ(lines.front(), "[Tramino]:Info-first run");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("[Tramino]:Debug-thread ", 0), 0u) << lines[i];
  }
}

std::vector<std::pair<int, std::string>> s_handedOver;

void TakeLine(std::int32_t level, const char* line) { s_handedOver.emplace_back(level, line); }

// A program with a log of its own gets every line, FFmpeg's among them, and the engine's file
// is neither written nor opened while it does.
TEST(EngineLog, AProgramsSinkTakesEveryLineInPlaceOfTheFile) {
  const std::filesystem::path path = LogFilePath();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  OpenLog();
  ASSERT_TRUE(IsLogOpen());
  SetLogSink(&TakeLine);
  EXPECT_FALSE(IsLogOpen()) << "the file closes when a sink takes over";
  OpenLog();
  EXPECT_FALSE(IsLogOpen());
  LogLine(kLogError, "open %d", 7);
  LogLine(kLogDebug, "Run pos:%d, seek time:%d\r\n", 0, 0);
  LogLine(9, "odd level");
  SetLogSink(nullptr);
  LogLine(kLogError, "lost: the file is still closed");
  const std::vector<std::pair<int, std::string>> want = {
      {kLogError, "[Tramino]:Error-open 7"},
      {kLogDebug, "[Tramino]:Debug-Run pos:0, seek time:0"},
      {kLogError, "[Tramino]:Error-odd level"},
  };
  EXPECT_EQ(s_handedOver, want);
  EXPECT_EQ(testing_support::ReadFileBytes(path), "") << "nothing reached the file";
}

}  // namespace
