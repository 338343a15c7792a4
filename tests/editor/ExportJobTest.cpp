// A simple-edit job on its way to the job program and back: the job's records, the watermark
// overlay blended into frames, and the job program run, cancelled, lost and missing.
#include "editor/compose/ExportJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "editor/export/ExportJobProcess.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/AvSession.h"

namespace fs = std::filesystem;
using media_test::Fixture;
using media_test::FixturePath;

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The encoded text as an input stream.
File Stream(std::string& text) { return File(fmemopen(text.data(), text.size(), "r")); }

bool Decode(std::string text, ExportJobSpec& job) {
  if (text.empty()) text = " ";  // fmemopen takes no empty buffer; one blank is no record either
  File in = Stream(text);
  return in && DecodeExportJob(in.get(), job);
}

ExportJobSpec FullJob() {
  ExportJobSpec job;
  job.mode = ExportJobSpec::Mode::HeadTail;
  job.files = {"/videos/two words.mp4", "/videos/line\nbreak.mp4"};
  job.pieces = {{"/pictures/片头 1.png", true, 0, 5000, 1280, 720}, {"/videos/a b.mp4", false, 5000, 60000, 640, 480}};
  job.output = "/out/.lesson_带片头片尾.part.mp4";
  job.container = 2;
  job.fps = 25;
  job.width = -1;
  job.height = 720;
  job.quality = 80;
  job.bitRate = -1;
  job.overlayWidth = 3;
  job.overlayHeight = 2;
  job.overlay = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, '\n', 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 255};
  return job;
}

TEST(ExportJob, EncodedJobsReadBackWhole) {
  const ExportJobSpec job = FullJob();
  ExportJobSpec read;
  ASSERT_TRUE(Decode(EncodeExportJob(job), read));
  EXPECT_EQ(read.mode, job.mode);
  EXPECT_EQ(read.files, job.files);
  ASSERT_EQ(read.pieces.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.pieces[i].path, job.pieces[i].path);
    EXPECT_EQ(read.pieces[i].picture, job.pieces[i].picture);
    EXPECT_EQ(read.pieces[i].startMs, job.pieces[i].startMs);
    EXPECT_EQ(read.pieces[i].lengthMs, job.pieces[i].lengthMs);
    EXPECT_EQ(read.pieces[i].width, job.pieces[i].width);
    EXPECT_EQ(read.pieces[i].height, job.pieces[i].height);
  }
  EXPECT_EQ(read.output, job.output);
  EXPECT_EQ(read.container, 2);
  EXPECT_EQ(read.fps, 25);
  EXPECT_EQ(read.width, -1);
  EXPECT_EQ(read.height, 720);
  EXPECT_EQ(read.quality, 80);
  EXPECT_EQ(read.bitRate, -1);
  EXPECT_EQ(read.overlayWidth, 3);
  EXPECT_EQ(read.overlayHeight, 2);
  EXPECT_EQ(read.overlay, job.overlay);
}

TEST(ExportJob, DamagedJobsAreRefused) {
  const std::string whole = EncodeExportJob(FullJob());
  ExportJobSpec noOutput = FullJob();
  noOutput.output.clear();
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"cut inside a record", whole.substr(0, whole.size() / 2)},
      {"without its closing record", whole.substr(0, whole.rfind("run 0\n"))},
      {"a length that is no number", "mode x\n1\nrun 0\n"},
      {"a length beyond a frame", "output 99999999999\n"},
      {"a number that is no number", "mode 1\n1output 1\nxmode 2\nzzrun 0\n"},
      {"an unknown job", "mode 1\n9output 1\nxrun 0\n"},
      {"no output", EncodeExportJob(noOutput)},
      {"an overlay of another size", "mode 1\n1output 1\nxoverlay_width 1\n2overlay_height 1\n1overlay 3\nabcrun 0\n"},
      {"a piece without its path", "mode 1\n2output 1\nxpiece 10\n1 0 5 6 7 run 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportJobSpec read;
    EXPECT_FALSE(Decode(c.text, read));
  }
  ExportJobSpec read;
  EXPECT_TRUE(Decode("mode 1\n4later 3\nnewoutput 1\nxrun 0\n", read)) << "an unknown record is passed over";
  EXPECT_EQ(read.mode, ExportJobSpec::Mode::Convert);
}

TEST(ExportJob, TheOverlayBlendsOverFramesOfItsSizeAndScaledToOthers) {
  ExportJobSpec job;
  job.overlayWidth = 4;
  job.overlayHeight = 2;
  job.overlay.assign(4 * 2 * 4, 0);
  // Row 1, column 2: white at half strength, premultiplied; row 0, column 0: opaque blue.
  uint8_t* half = &job.overlay[(1 * 4 + 2) * 4];
  half[0] = half[1] = half[2] = half[3] = 128;
  uint8_t* blue = &job.overlay[0];
  blue[0] = 255;
  blue[3] = 255;
  const auto pixel = [](std::vector<uint8_t>& frame, int width, int x, int y) { return &frame[(y * width + x) * 3]; };

  std::vector<uint8_t> same(4 * 2 * 3, 100);
  BlendExportOverlay(job, same.data(), 4, 2);
  EXPECT_EQ(pixel(same, 4, 2, 1)[1], 128 + 50) << "half white over grey";
  EXPECT_EQ(pixel(same, 4, 0, 0)[0], 255);
  EXPECT_EQ(pixel(same, 4, 0, 0)[1], 0);
  EXPECT_EQ(pixel(same, 4, 1, 0)[1], 100) << "untouched where the overlay is clear";
  EXPECT_EQ(pixel(same, 4, 3, 1)[1], 100);

  std::vector<uint8_t> twice(8 * 4 * 3, 100);
  BlendExportOverlay(job, twice.data(), 8, 4);
  for (int y = 2; y < 4; ++y) {
    for (int x = 4; x < 6; ++x) EXPECT_EQ(pixel(twice, 8, x, y)[1], 178) << x << "," << y;
  }
  EXPECT_EQ(pixel(twice, 8, 1, 1)[0], 255);
  EXPECT_EQ(pixel(twice, 8, 2, 1)[0], 100);
  EXPECT_EQ(pixel(twice, 8, 6, 3)[1], 100);

  ExportJobSpec none;
  std::vector<uint8_t> untouched(4 * 2 * 3, 100);
  BlendExportOverlay(none, untouched.data(), 4, 2);
  EXPECT_EQ(untouched, std::vector<uint8_t>(4 * 2 * 3, 100));
}

// What the job program said.
class Heard : public ExportJobEvents {
 public:
  void OnFrames(int durationMs) override { frames += durationMs; }
  void OnRunning() override { ++running; }
  void OnPosition(int ms) override { lastPosition = ms; }
  std::atomic<int> frames{0}, running{0}, lastPosition{-1};
};

class ExportJobProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::path(testing::TempDir()) /
               (std::string("export-job-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  ExportJobSpec Convert(Fixture source, const std::string& name) {
    ExportJobSpec job;
    job.mode = ExportJobSpec::Mode::Convert;
    job.files = {FixturePath(source).string()};
    job.output = (m_folder / name).string();
    job.width = 160;
    job.height = 120;
    job.quality = 80;
    return job;
  }
  // A stand-in for the job program: a shell script.
  fs::path Script(const std::string& name, const std::string& body) {
    const fs::path path = m_folder / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  fs::path m_folder;
};

TEST_F(ExportJobProcessTest, TheProgramWritesTheFileAndSaysHowFarItGot) {
  ExportJobProcess process(ExportJobProcess::DefaultProgram());
  Heard heard;
  const ExportJobSpec job = Convert(Fixture::RedMp4, "red.mp4");
  EXPECT_EQ(process.Run(job, heard), 0);
  EXPECT_TRUE(fs::exists(job.output));
  EXPECT_GT(fs::file_size(job.output), 0u);
  EXPECT_EQ(heard.running, 1);
  EXPECT_GT(heard.frames, 900);
  EXPECT_GT(heard.lastPosition, 0) << "where the engine got, said before the end";
}

TEST_F(ExportJobProcessTest, ACancelEndsTheProgramBeforeRunReturns) {
  ExportJobProcess process(ExportJobProcess::DefaultProgram());
  Heard heard;
  const ExportJobSpec job = Convert(Fixture::Mp4H264Aac, "cancelled.mp4");
  std::thread canceller([&] {
    while (heard.running == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    process.Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(process.Run(job, heard), exportjob::kCancelled);
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ExportJobProcess::kStopGraceMs))
      << "the program stopped when its input ended, without being ended";
  // Nothing writes the output after Run: its size stays.
  const auto size = fs::exists(job.output) ? fs::file_size(job.output) : 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(fs::exists(job.output) ? fs::file_size(job.output) : 0, size);

  ExportJobProcess early(ExportJobProcess::DefaultProgram());
  early.Cancel();
  EXPECT_EQ(early.Run(job, heard), exportjob::kCancelled) << "a cancel before the start";
}

TEST_F(ExportJobProcessTest, AProgramThatFailsEndsTheJobWithAResult) {
  struct Case {
    const char* name;
    std::string program;  // empty: the real one
    bool unreadable;      // the real program gets a job without an output
    int want;
  };
  const Case cases[] = {
      {"missing", (m_folder / "no-such-program").string(), false, exportjob::kProgramMissing},
      {"ends without a word", Script("lost", "read line; echo @running; echo @pos 40; kill -SEGV $$").string(), false,
       exportjob::kProgramLost},
      {"says how it ended", Script("ends", "read line; echo noise; echo @end 7").string(), false, 7},
      {"cannot read the job", "", true, exportjob::kUnreadableJob},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportJobSpec job = Convert(Fixture::RedMp4, "out.mp4");
    if (c.unreadable) job.output.clear();
    ExportJobProcess process(c.program.empty() ? ExportJobProcess::DefaultProgram() : fs::path(c.program));
    Heard heard;
    EXPECT_EQ(process.Run(job, heard), c.want);
  }
}

// One number ffprobe reads from a file (an entry such as "stream=bit_rate"); negative when it
// cannot.
double Probe(const fs::path& file, const std::string& entry) {
  std::string text;
  if (testing_support::RunToEnd({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", entry, "-of",
                                 "csv=p=0", file.string()},
                                &text) != 0) {
    return -1;
  }
  try {
    return std::stod(text);
  } catch (...) {
    return -1;
  }
}

// A video kept at its size and picture rate keeps its bit rate too, whatever quality the
// teacher chose: a busy picture (moving pattern under fresh grain every picture) needs far
// more than that at a fine quantiser, so only the encoder's rate control holds it there.
TEST_F(ExportJobProcessTest, AConvertKeepsTheSourcesBitRateAtEveryQuality) {
  const fs::path source = m_folder / "busy.mp4";
  ASSERT_EQ(testing_support::RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                       "testsrc2=s=640x360:r=25,noise=alls=40:allf=t+u", "-t", "4", "-c:v",
                                       "libx264", "-b:v", "700k", "-maxrate", "700k", "-bufsize", "700k",
                                       "-pix_fmt", "yuv420p", source.string()}),
            0);
  const double asked = Probe(source, "stream=bit_rate");
  ASSERT_GT(asked, 500000);
  // H.264 holds the rate from the first pictures on. The older codecs' one-pass rate control
  // starts high and settles over the first seconds (this 4 s source comes out about 1.5 times
  // the rate, 8 s about 1.25 times); held to their quality's few quantisers they wrote 2 to 5
  // times the rate.
  constexpr double kH264 = 1.3;
  constexpr double kSettling = 1.6;
  struct Case {
    const char* name;
    int container;
    const char* extension;
    int quality;
    double most;  // times the asked rate
  } const kCases[] = {
      {"mp4 at quality 100", 1, ".mp4", 100, kH264},     {"mp4 at quality 30", 1, ".mp4", 30, kH264},
      {"avi at quality 100", 0, ".avi", 100, kSettling}, {"avi at quality 30", 0, ".avi", 30, kSettling},
      {"flv at quality 100", 2, ".flv", 100, kSettling}, {"flv at quality 30", 2, ".flv", 30, kSettling},
      {"wmv at quality 100", 3, ".wmv", 100, kSettling}, {"wmv at quality 30", 3, ".wmv", 30, kSettling},
      {"H.264 flv at quality 100", TRAMINO_CONTAINER_FLV_H264, ".flv", 100, kH264},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExportJobSpec job;
    job.mode = ExportJobSpec::Mode::Convert;
    job.files = {source.string()};
    job.output = (m_folder / (std::to_string(c.quality) + c.extension)).string();
    job.container = c.container;
    job.fps = job.width = job.height = job.bitRate = -1;
    job.quality = c.quality;
    ExportJobProcess process(ExportJobProcess::DefaultProgram());
    Heard heard;
    ASSERT_EQ(process.Run(job, heard), 0);
    // Only the FLV keeps no rate of its own stream; the files hold no sound.
    double written = Probe(job.output, "stream=bit_rate");
    if (written < 0) written = Probe(job.output, "format=bit_rate");
    EXPECT_GT(written, asked * 0.6) << "asked " << asked;
    EXPECT_LT(written, asked * c.most) << "asked " << asked;
    // What the engine writes is read by ffmpeg's filters as by its players: a part cut out of
    // a picture.
    const fs::path cut = m_folder / (std::to_string(c.container) + "-" + std::to_string(c.quality) + "-cut.png");
    std::string said;
    EXPECT_EQ(testing_support::RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", job.output, "-vf",
                                         "crop=200:100:31:17", "-frames:v", "1", cut.string()},
                                        &said),
              0)
        << said;
    EXPECT_EQ(testing_support::ProbePictureSize(cut.string()), "200x100");
  }
}

}  // namespace
