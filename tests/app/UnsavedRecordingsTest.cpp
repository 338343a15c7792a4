// Recovery of the segments a crashed recording left in the work folder. The tests run in the
// time zone UTC+8, so that UTC write times gain 8 hours in the names.
#include "app/UnsavedRecordings.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "core/Log.h"
#include "tests/core/AppTestUtil.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::ReadLogLines;
using testing_support::WriteFileBytes;

namespace {

// A UTC time as the file clock takes it.
fs::file_time_type Utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  using namespace std::chrono;
  // Plain calendar arithmetic in UTC: the process time zone set by the fixture plays no part here,
  // only in the names the repair produces.
  const sys_seconds time = sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
                           seconds{second};
  // The file clock may count from another epoch than the system clock, so the time point is
  // converted instead of reusing its tick count.
  return fs::file_time_type::clock::from_sys(time);
}

// Gives each test its own data folder and log, with the work folder nested inside the video
// folder. Tests plant files through Segment, run the repair once, then check both folders and the
// log.
class UnsavedRecordingsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // POSIX reverses the sign: "CST-8" lies 8 hours east of UTC. The tzset call makes the C
    // library take up the new value.
    setenv("TZ", "CST-8", 1);
    tzset();
  }

  void SetUp() override {
    m_data = MakeTempDir("data");
    LogInit(m_data);
    m_video = m_data / "Video";
    m_work = m_video / "temp";
    fs::create_directories(m_work);
  }

  void Segment(const std::string& name, fs::file_time_type written, const std::string& content = "segment") {
    WriteFileBytes(m_work / name, content);
    // Must follow the write, which would otherwise stamp the file with the current time.
    fs::last_write_time(m_work / name, written);
  }

  std::vector<std::string> LogTail(std::size_t count) {
    std::vector<std::string> lines = ReadLogLines(m_data);
    // A shorter log comes back whole, so callers assert the size before they index.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
  }

  fs::path m_data, m_video, m_work;
};

}  // namespace

TEST(RecoveredFileName, DateTimeWithFullWidthColonsThenTheExtension) {
  const SYSTEMTIME time{.wYear = 2019, .wMonth = 5, .wDay = 15, .wHour = 22, .wMinute = 30, .wSecond = 5};
  EXPECT_EQ(RecoveredFileName(time, ".mp4"), "2019-05-15 22：30：05：.mp4");
  EXPECT_EQ(RecoveredFileName(time, ".flv", 2), "2019-05-15 22：30：05：(2).flv");
}

TEST_F(UnsavedRecordingsTest, VideosMoveUnderTheirLocalTimeAndTheRestStays) {
  Segment("a.mp4", Utc(2019, 5, 15, 14, 30, 5), "first");
  Segment("b.txt", Utc(2019, 5, 15, 14, 30, 5));
  Segment(".c.mp4", Utc(2019, 5, 15, 14, 30, 5));  // hidden
  // The contents tell the two apart: a.mp4 must get the plain name and d.mp4 the "(2)", so the
  // result may not hang on the unspecified order of a directory listing.
  Segment("d.mp4", Utc(2019, 5, 15, 14, 30, 5), "second");  // same second as a.mp4
  Segment("G.MP4", Utc(2019, 5, 16, 1, 2, 3));              // capitals are a video too
  // 20:10 plus 8 hours is 28:10, hence 04:10 on 2020-01-01.
  Segment("e.flv", Utc(2019, 12, 31, 20, 10, 0));  // the shift carries into the next year
  fs::create_directories(m_work / "f.mp4");         // a folder is no segment

  ASSERT_TRUE(RepairUnsavedRecordingsIn(m_video, m_work));

  EXPECT_EQ(ReadFileBytes(m_video / "2019-05-15 22：30：05：.mp4"), "first");
  EXPECT_EQ(ReadFileBytes(m_video / "2019-05-15 22：30：05：(2).mp4"), "second");
  EXPECT_TRUE(fs::exists(m_video / "2019-05-16 09：02：03：.MP4"));
  EXPECT_TRUE(fs::exists(m_video / "2020-01-01 04：10：00：.flv"));
  EXPECT_TRUE(fs::exists(m_work / "b.txt"));
  EXPECT_TRUE(fs::exists(m_work / ".c.mp4"));
  EXPECT_TRUE(fs::is_directory(m_work / "f.mp4"));
  // The segment is moved, not copied.
  EXPECT_FALSE(fs::exists(m_work / "a.mp4"));
  const std::vector<std::string> lines = LogTail(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("尝试修复未保存的视频文件"), std::string::npos);
  EXPECT_NE(lines[1].find("录制文件修复成功"), std::string::npos);
}

TEST_F(UnsavedRecordingsTest, AFileOfTheSameNameInTheVideoFolderIsNeverReplaced) {
  // Takes the name that 14:30:05 UTC turns into, so the recovered segment has to go to "(2)".
  WriteFileBytes(m_video / "2019-05-15 22：30：05：.mp4", "kept");
  Segment("a.mp4", Utc(2019, 5, 15, 14, 30, 5), "recovered");

  ASSERT_TRUE(RepairUnsavedRecordingsIn(m_video, m_work));

  EXPECT_EQ(ReadFileBytes(m_video / "2019-05-15 22：30：05：.mp4"), "kept");
  EXPECT_EQ(ReadFileBytes(m_video / "2019-05-15 22：30：05：(2).mp4"), "recovered");
}

TEST_F(UnsavedRecordingsTest, AnEmptyWorkFolderSaysSo) {
  // Nothing to recover still counts as success.
  ASSERT_TRUE(RepairUnsavedRecordingsIn(m_video, m_work));
  const std::vector<std::string> lines = LogTail(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("没有未及时保存的文件"), std::string::npos);
}

TEST_F(UnsavedRecordingsTest, AMissingWorkFolderFailsAfterTheFirstLine) {
  fs::remove_all(m_work);
  EXPECT_FALSE(RepairUnsavedRecordingsIn(m_video, m_work));
  const std::vector<std::string> lines = ReadLogLines(m_data);
  // The whole log is read, so this also proves that neither a success line nor the
  // nothing-to-recover line follows the failure.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("尝试修复未保存的视频文件"), std::string::npos);
}
