#include "core/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/TextConvert.h"
#include "platform/base/Diagnostic.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;

namespace {

constexpr SYSTEMTIME kAfternoon{2019, 5, 3, 15, 14, 3, 7, 215};

// The bytes a UTF-16LE file holds for the text.
std::string Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

const std::string kBom = "\xFF\xFE";

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = MakeTempDir("log");
    ASSERT_TRUE(LogInit(m_folder));
    SetClock(kAfternoon);
  }
  void TearDown() override { SetLogClock({}); }

  static void SetClock(SYSTEMTIME time) {
    SetLogClock([time] { return time; });
  }
  fs::path LogFile(const char* day) const { return m_folder / "log" / day; }

  fs::path m_folder;
};

TEST_F(LogTest, WritesEachLevelAsItsLineWithOneByteOrderMark) {
  struct Case {
    const char* name;
    int level;
    const char* message;
    std::u16string_view line;
  };
  const Case kCases[] = {
      {"information", kLogInfo, "主程序  ：初始化皮肤", u"【14:03:07_215 *******】主程序  ：初始化皮肤\r\n"},
      {"warning", kLogWarning, "disk low", u"【14:03:07_215 warning】disk low\r\n"},
      {"error", kLogError, "主界面  ：失败", u"【14:03:07_215 *error*】主界面  ：失败\r\n"},
      {"unknown level reads as information", 7, "seven", u"【14:03:07_215 *******】seven\r\n"},
      {"trailing blanks trimmed", kLogInfo, "text \t \r\n", u"【14:03:07_215 *******】text\r\n"},
      {"leading blanks kept", kLogInfo, "  x", u"【14:03:07_215 *******】  x\r\n"},
      {"empty message", kLogInfo, "", u"【14:03:07_215 *******】\r\n"},
      {"only blanks", kLogWarning, "   ", u"【14:03:07_215 warning】\r\n"},
  };
  std::string want = kBom;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(LogWrite(c.level, c.message));
    want += Le(c.line);
  }
  EXPECT_EQ(ReadFileBytes(LogFile("2019-05-15.log")), want);
}

TEST_F(LogTest, FormatsPrintfArguments) {
  const std::string longText(5000, 'x');
  EXPECT_TRUE(Log(kLogError, "%s=%d", "答", 5));
  EXPECT_TRUE(LogInfo("[%s]", longText.c_str()));
  const std::u16string longLine = u"【14:03:07_215 *******】[" + std::u16string(5000, u'x') + u"]\r\n";
  EXPECT_EQ(ReadFileBytes(LogFile("2019-05-15.log")),
            kBom + Le(u"【14:03:07_215 *error*】答=5\r\n") + Le(longLine));
}

TEST_F(LogTest, LineAfterMidnightStartsTheNextDaysFile) {
  SetClock({2019, 5, 3, 15, 23, 59, 59, 999});
  EXPECT_TRUE(LogInfo("last"));
  SetClock({2019, 5, 4, 16, 0, 0, 0, 0});
  EXPECT_TRUE(LogInfo("first"));
  EXPECT_EQ(ReadFileBytes(LogFile("2019-05-15.log")), kBom + Le(u"【23:59:59_999 *******】last\r\n"));
  EXPECT_EQ(ReadFileBytes(LogFile("2019-05-16.log")), kBom + Le(u"【00:00:00_000 *******】first\r\n"));
}

// The engine hands its lines over with levels of its own; they land in the day's file like the
// program's, in its encoding.
TEST_F(LogTest, EngineLinesTakeTheLogsLevelsAndEncoding) {
  struct Case {
    int engineLevel;
    const char* line;
    std::u16string_view want;
  };
  const Case kCases[] = {
      {1, "[Tramino]:Error-打不开", u"【14:03:07_215 *error*】[Tramino]:Error-打不开\r\n"},
      {2, "[Tramino]:Warnning-w", u"【14:03:07_215 warning】[Tramino]:Warnning-w\r\n"},
      {3, "[Tramino]:Info-i", u"【14:03:07_215 *******】[Tramino]:Info-i\r\n"},
      {4, "[Tramino]:Debug-Run pos:0", u"【14:03:07_215 *******】[Tramino]:Debug-Run pos:0\r\n"},
  };
  std::string want = kBom;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.engineLevel);
    LogEngineLine(c.engineLevel, c.line);
    want += Le(c.want);
  }
  LogEngineLine(1, nullptr);
  EXPECT_EQ(ReadFileBytes(LogFile("2019-05-15.log")), want);
}

// The platform layer lies below the log and reports through the sink the log installs.
TEST_F(LogTest, ThePlatformLayersReportsAreLinesOfTheLog) {
  platform::Diagnose(platform::DiagnosticLevel::Warning, "usb-monitor: %s", "no udev");
  platform::Diagnose(platform::DiagnosticLevel::Error, "hot key %d: grab failed", 2);
  platform::Diagnose(platform::DiagnosticLevel::Info, "info");
  EXPECT_EQ(ReadFileBytes(LogFile("2019-05-15.log")),
            kBom + Le(u"【14:03:07_215 warning】usb-monitor: no udev\r\n") +
                Le(u"【14:03:07_215 *error*】hot key 2: grab failed\r\n") + Le(u"【14:03:07_215 *******】info\r\n"));
}

TEST_F(LogTest, TrailingSeparatorsOfTheFolderAreDropped) {
  for (const char* tail : {"/", "//"}) {
    SCOPED_TRACE(tail);
    const fs::path folder = MakeTempDir("slash");
    ASSERT_TRUE(LogInit(folder.string() + tail));
    EXPECT_TRUE(LogInfo("here"));
    EXPECT_TRUE(fs::is_regular_file(folder / "log" / "2019-05-15.log"));
  }
}

TEST_F(LogTest, MissingParentFolderCreatesNothingAndDropsLinesUntilAGoodFolder) {
  const fs::path missing = m_folder / "missing" / "data";
  EXPECT_FALSE(LogInit(missing));
  EXPECT_FALSE(LogInfo("dropped"));
  EXPECT_FALSE(fs::exists(m_folder / "missing"));

  ASSERT_TRUE(LogInit(m_folder));
  EXPECT_TRUE(LogInfo("kept"));
  EXPECT_EQ(ReadFileBytes(LogFile("2019-05-15.log")), kBom + Le(u"【14:03:07_215 *******】kept\r\n"));
}

TEST_F(LogTest, ManyThreadsWritingAtOnceLoseNoLine) {
  constexpr int kThreads = 8;
  constexpr int kLines = 250;
  {
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([t] {
        for (int i = 0; i < kLines; ++i) EXPECT_TRUE(LogInfo("线程 %d 行 %d", t, i));
      });
    }
  }
  const std::string bytes = ReadFileBytes(LogFile("2019-05-15.log"));
  ASSERT_EQ(bytes.substr(0, 2), kBom);
  const std::string text = Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
  std::set<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.insert(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  EXPECT_EQ(lines.size(), std::size_t{kThreads * kLines});
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      const std::string line = "【14:03:07_215 *******】线程 " + std::to_string(t) + " 行 " + std::to_string(i);
      EXPECT_TRUE(lines.count(line)) << line;
    }
  }
}

}  // namespace
