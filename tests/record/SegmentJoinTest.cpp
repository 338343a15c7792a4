// The join with stand-in joiners: progress keeps it alive, silence and failures keep every
// segment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "platform/base/Tick.h"
#include "record/RecordApp.h"
#include "record/SegmentJoin.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// A joiner script: `body` runs with $out set to the output file (the last argument without
// "file:").
fs::path Joiner(const fs::path& folder, const std::string& body) {
  const fs::path script = folder / "joiner.sh";
  WriteFileBytes(script, "#!/bin/sh\nfor a; do last=$a; done\nout=${last#file:}\n" + body + "\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

struct JoinFixture {
  fs::path video = MakeTempDir("Video");
  fs::path temp = video / "temp";
  std::vector<std::string> segments;
  std::atomic<DWORD> lastProgress{0};
  std::vector<std::string> texts;

  JoinFixture() {
    fs::create_directories(temp);
    for (const char* name : {"A.mp4", "B.mp4"}) {
      WriteFileBytes(temp / name, std::string("segment ") + name);
      segments.push_back((temp / name).string());
    }
  }
  JoinRequest Request(const fs::path& joiner, const std::string& outputName, DWORD stallMs) {
    JoinRequest request;
    request.joiner = joiner.string();
    request.segments = segments;
    request.output = (video / outputName).string();
    request.stallMs = stallMs;
    request.onText = [this](const std::string& text) { texts.push_back(text); };
    request.onProgress = [this] { lastProgress = GetTickCount(); };
    request.msSinceProgress = [this] { return GetTickCount() - lastProgress.load(); };
    return request;
  }
  // The files of the video folder beside temp and the joiner.
  std::vector<std::string> VideoFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(video)) {
      const std::string name = entry.path().filename().string();
      if (name != "temp" && name != "joiner.sh") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST(SegmentJoin, FrameTextsKeepASlowJoinAliveAndTheAviNameComesLast) {
  JoinFixture f;
  const fs::path joiner =
      Joiner(f.video, "for i in 1 2 3 4 5 6; do echo \"frame=  $i\"; sleep 0.4; done; printf joined > \"$out\"");
  EXPECT_EQ(JoinSegments(f.Request(joiner, "QM_0001.avi", 1500)), kRecordOk);
  EXPECT_EQ(f.VideoFiles(), std::vector<std::string>{"QM_0001.avi"}) << "no list file, no .avi.mp4 left";
  EXPECT_EQ(ReadFileBytes(f.video / "QM_0001.avi"), "joined");
  EXPECT_TRUE(fs::is_empty(f.temp)) << "the segments are gone after a success";
  EXPECT_NE(std::find(f.texts.begin(), f.texts.end(), "【结束】\r\n"), f.texts.end());
}

TEST(SegmentJoin, FailuresKeepEverySegmentUnderRecoveredNames) {
  struct Case {
    const char* name;
    const char* body;
    DWORD stallMs;
    int want;
  };
  const Case kCases[] = {
      {"joiner fails", "printf partial > \"$out\"; exit 1", 20000, kRecordJoinFailed},
      {"joiner succeeds without output", "exit 0", 20000, kRecordJoinFailed},
      {"joiner falls silent", "printf partial > \"$out\"; exec sleep 30", 1200, kRecordJoinStalled},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    JoinFixture f;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(JoinSegments(f.Request(Joiner(f.video, c.body), "QM_0001.mp4", c.stallMs)), c.want);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "a stalled joiner is ended";
    const auto files = f.VideoFiles();
    ASSERT_EQ(files.size(), 2u) << "both segments, no partial output, no list";
    for (const std::string& name : files) {
      EXPECT_NE(name.find("："), std::string::npos) << name;
      EXPECT_EQ(fs::path(name).extension(), ".mp4");
    }
    EXPECT_TRUE(fs::is_empty(f.temp));
  }
}

TEST(SegmentJoin, NoSegmentGives10) {
  JoinFixture f;
  JoinRequest request = f.Request("/bin/true", "QM_0001.mp4", 20000);
  request.segments = {(f.temp / "gone.mp4").string()};
  EXPECT_EQ(JoinSegments(request), kRecordNoSegment);
}
