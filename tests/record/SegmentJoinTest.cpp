// The join with stand-in joiners: progress keeps it alive, silence and failures keep every
// segment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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
      {"joiner succeeds with a file that holds no picture",
       "printf 'frame=    3 size=0kB\\rframe=    0 fps=0.0 q=-1.0 Lsize=0kB\\nvideo:0kB audio:0kB\\n'; printf header > \"$out\"",
       20000, kRecordJoinFailed},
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

// The recorder program itself as joiner: it joins segments without a picture into a bare
// container and says it succeeded. Segments as a recorder leaves them when it ends before its
// first picture: a fragmented MP4 header only, or not a byte.
TEST(SegmentJoin, SegmentsWithoutAPictureFailTheJoinAndAreKept) {
  const fs::path recorder = testing_support::BinDir() / "Tarvix";
  const fs::path source = MakeTempDir("Sources");
  const fs::path headerOnly = source / "header.mp4";
  const fs::path withPictures = source / "pictures.mp4";
  const std::string writer = " -c:v libx264 -movflags +frag_keyframe+empty_moov+default_base_moof -frag_duration 100000 ";
  ASSERT_EQ(std::system(("'" + recorder.string() + "' -v error -f rawvideo -s 64x64 -pix_fmt bgr0 -r 25 -i /dev/null" +
                         writer + "-y '" + headerOnly.string() + "'")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("'" + recorder.string() + "' -v error -f lavfi -i color=c=red:s=64x64:r=25 -t 1" + writer +
                         "-y '" + withPictures.string() + "'")
                            .c_str()),
            0);
  ASSERT_GT(fs::file_size(headerOnly), 0u);

  struct Case {
    const char* name;
    std::vector<fs::path> segments;  // an empty path: a zero-length segment
    int want;
  };
  const Case kCases[] = {
      {"headers only", {headerOnly, headerOnly}, kRecordJoinFailed},
      {"a header, then nothing", {headerOnly, {}}, kRecordJoinFailed},
      {"nothing at all", {{}, {}}, kRecordJoinFailed},
      {"pictures, then nothing", {withPictures, {}}, kRecordOk},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    JoinFixture f;
    for (const std::string& segment : f.segments) fs::remove(segment);
    f.segments.clear();
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
      const fs::path segment = f.temp / ("S" + std::to_string(i) + ".mp4");
      if (c.segments[i].empty()) WriteFileBytes(segment, "");
      else fs::copy_file(c.segments[i], segment);
      f.segments.push_back(segment.string());
    }
    EXPECT_EQ(JoinSegments(f.Request(recorder, "QM_0001.mp4", 20000)), c.want);
    const auto files = f.VideoFiles();
    if (c.want == kRecordOk) {
      EXPECT_EQ(files, std::vector<std::string>{"QM_0001.mp4"});
    } else {
      ASSERT_EQ(files.size(), c.segments.size()) << "every segment kept, no joined file, no list";
      for (const std::string& name : files) EXPECT_NE(name.find("："), std::string::npos) << name;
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
