// Files of many kinds, made by the ffmpeg program at test time, through what the main program
// does with a file: its facts (Tramino_GetFileInfo), its first picture and an export of it
// alone. The exported files are checked with ffprobe and ffmpeg: picture size, duration,
// picture count and spacing, every picture decodable, sound kept. Tiny and odd-sized
// pictures go through decoding, conversion and export in a table of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "media/src/ImgConvert.h"
#include "platform/sys/ChildProcess.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
using media_test::RunProgram;
using Clock = std::chrono::steady_clock;

// Runs a program and answers what it wrote to its output ("" when it failed).
std::string Capture(const std::vector<std::string>& argv, bool* ok = nullptr) {
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  auto child = platform::sys::ChildProcess::Start(argv, options);
  if (ok) *ok = false;
  if (!child) return {};
  std::string out;
  while (child->ReadOutput(out, 30000, 1 << 20) == platform::sys::ChildProcess::ReadStatus::Data) {
  }
  child->Wait(INFINITE);
  if (ok) *ok = child->ExitCode().value_or(-1) == 0;
  return out;
}

bool HasEncoder(const std::string& name) {
  static const std::string list = Capture({"ffmpeg", "-hide_banner", "-v", "error", "-encoders"});
  return list.find(" " + name + " ") != std::string::npos;
}

int RoundUp16(int v) { return (v + 15) / 16 * 16; }
int RoundToFour(int v) { return std::max(4, (v + 2) / 4 * 4); }

// What ffprobe says about a file's streams.
struct Probed {
  bool opened = false;
  int width = 0;
  int height = 0;
  int rotation = 0;  // as ffprobe prints the display matrix
  std::string frameRate;  // the picture stream's r_frame_rate
  double videoSeconds = 0;
  int pictures = 0;  // decoded by ffprobe
  bool sound = false;
  std::vector<std::int64_t> pts;  // of the picture packets, in presentation order
};

Probed FfProbe(const fs::path& file) {
  Probed p;
  bool ok = false;
  const std::string text = Capture({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                    "stream=codec_type,width,height,r_frame_rate,duration,nb_read_frames:"
                                    "stream_side_data=rotation",
                                    "-of", "default=nw=1", file.string()},
                                   &ok);
  if (!ok) return p;
  p.opened = true;
  std::istringstream lines(text);
  std::string line;
  bool video = false;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "codec_type") {
      video = value == "video";
      if (value == "audio") p.sound = true;
    } else if (!video) {
      continue;
    } else if (key == "width") {
      p.width = std::atoi(value.c_str());
    } else if (key == "height") {
      p.height = std::atoi(value.c_str());
    } else if (key == "r_frame_rate") {
      p.frameRate = value;
    } else if (key == "duration") {
      p.videoSeconds = std::atof(value.c_str());
    } else if (key == "nb_read_frames") {
      p.pictures = std::atoi(value.c_str());
    } else if (key == "rotation") {
      p.rotation = std::atoi(value.c_str());
    }
  }
  const std::string packets = Capture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                       "packet=pts", "-of", "csv=p=0", file.string()});
  std::istringstream rows(packets);
  while (std::getline(rows, line)) {
    if (!line.empty() && line != "N/A") p.pts.push_back(std::atoll(line.c_str()));
  }
  std::sort(p.pts.begin(), p.pts.end());
  if (p.videoSeconds <= 0) {
    // Matroska states no stream durations: the file's.
    const std::string format = Capture({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                        "default=nw=1:nk=1", file.string()});
    p.videoSeconds = std::atof(format.c_str());
  }
  return p;
}

// Where each picture stands, in pictures from the first: the gaps between presentation times
// as multiples of the smallest gap. Empty when a gap is not a whole multiple (uneven spacing).
std::vector<std::int64_t> Places(const std::vector<std::int64_t>& pts) {
  if (pts.size() < 2) return std::vector<std::int64_t>(pts.size(), 0);
  std::int64_t step = pts[1] - pts[0];
  for (std::size_t i = 1; i < pts.size(); ++i) step = std::min(step, pts[i] - pts[i - 1]);
  if (step <= 0) return {};
  std::vector<std::int64_t> places;
  for (const std::int64_t p : pts) {
    if ((p - pts[0]) % step != 0) return {};
    places.push_back((p - pts[0]) / step);
  }
  return places;
}

// Every packet of the file decodes without an error.
bool DecodesCleanly(const fs::path& file) {
  bool ok = false;
  Capture({"ffmpeg", "-v", "error", "-nostdin", "-xerror", "-i", file.string(), "-f", "null", "-"}, &ok);
  return ok;
}

// The first picture as grey levels, turned upright as ffmpeg shows it.
std::vector<std::uint8_t> FirstGrey(const fs::path& file) {
  const std::string bytes = Capture({"ffmpeg", "-v", "error", "-nostdin", "-i", file.string(), "-frames:v", "1", "-f",
                                     "rawvideo", "-pix_fmt", "gray", "-"});
  return {bytes.begin(), bytes.end()};
}

// The quarter (0 top left, 1 top right, 2 bottom left, 3 bottom right) that is brightest.
int BrightestQuarter(const std::uint8_t* luma, int width, int height) {
  std::array<double, 4> sums{};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      sums[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)] += luma[static_cast<std::size_t>(y) * width + x];
    }
  }
  return static_cast<int>(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

struct EndReport {
  std::atomic<int> ends{0};
  std::atomic<int> result{-1};
  static int32_t OnEnd(void*, int32_t result, void* user, int32_t) {
    auto* self = static_cast<EndReport*>(user);
    self->result = result;
    ++self->ends;
    return 0;
  }
};

// Exports one source alone with the default settings, as the simple export does.
int ExportAlone(const std::string& source, const fs::path& out, int fps = 0) {
  void* exporter = nullptr;
  if (Tramino_GetNewInstance(TRAMINO_EXPORTER, &exporter) != TRAMINO_OK) return -1;
  EndReport report;
  Tramino_RegTaskJsCB(exporter, &EndReport::OnEnd, &report, 0);
  CClip* clip = nullptr;
  int result = Tramino_AddVFile(exporter, source.c_str(), 3, 50, &clip, 1, 1, 0);
  if (result == TRAMINO_OK) {
    OutVParam params{};
    params.recordAudio = 1;
    params.micDevice = -1;
    params.micVolume = -1;
    params.fps = fps;
    Tramino_SetOutVParam(exporter, &params, 60, 0);
    Tramino_SetOutMediaTypeXxFileName(exporter, TRAMINO_CONTAINER_MP4, out.string().c_str());
    result = Tramino_Run(exporter, nullptr, 0, 0, 0, 0);
  }
  if (result == TRAMINO_OK) {
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (report.ends == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    result = report.ends > 0 ? report.result.load() : -2;
    const int stopped = Tramino_Stop(exporter, 0);
    if (result == TRAMINO_OK) result = stopped;
  }
  Tramino_FreeInstance(&exporter);
  return result;
}

// The first picture through the interface: its size and its pixels (planar 4:2:0, V before U).
struct Grabbed {
  int result = -1;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> yuv;
};

Grabbed GrabFirst(const std::string& source) {
  Grabbed g;
  void* player = nullptr;
  if (Tramino_GetNewInstance(TRAMINO_PLAYER, &player) != TRAMINO_OK) return g;
  CClip* clip = nullptr;
  g.result = Tramino_AddVFile(player, source.c_str(), 3, 50, &clip, 1, 1, 0);
  if (g.result == TRAMINO_OK) {
    FrameInfo info{};
    void* buffer = nullptr;
    int32_t bytes = 0;
    g.result = Tramino_GetVFileFirstFrame(player, clip, &info, &buffer, &bytes);
    if (g.result == TRAMINO_OK && buffer) {
      g.width = info.width;
      g.height = info.height;
      const auto* data = static_cast<const std::uint8_t*>(buffer);
      g.yuv.assign(data, data + bytes);
      Tramino_FreeBuf(&buffer);
    }
  }
  Tramino_FreeInstance(&player);
  return g;
}

class Corpus : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK); }
  void TearDown() override { Tramino_FiniLib(); }

  // Makes a file with "ffmpeg -y -v error -nostdin <args> <dir/name>".
  fs::path Make(const std::string& name, std::vector<std::string> args) {
    const fs::path out = m_dir / name;
    std::vector<std::string> argv = {"ffmpeg", "-y", "-v", "error", "-nostdin"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(out.string());
    if (RunProgram(argv) != 0 || !fs::exists(out)) return {};
    return out;
  }

  // Kept after the run, for a look at what was written.
  fs::path m_dir = testing_support::TestOutputDir("media-corpus");
};

// lavfi sources of pictures and sound.
std::vector<std::string> Pictures(const std::string& size, const std::string& rate, const std::string& seconds) {
  return {"-f", "lavfi", "-i", "testsrc2=s=" + size + ":r=" + rate + ":d=" + seconds};
}
std::vector<std::string> Sound(const std::string& seconds) {
  return {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=" + seconds};
}
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One kind of file: how ffmpeg makes it and what its export must be.
struct Kind {
  const char* name;  // letters and digits: it names the test
  const char* file;
  const char* encoder;  // the kind is skipped when ffmpeg has no such encoder
  std::vector<std::string> args;
  int width;  // upright
  int height;
  bool sound;
  const char* rate;  // the exported picture stream's rate
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

std::vector<Kind> Kinds() {
  const std::vector<std::string> x264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast"};
  const std::vector<std::string> aac = {"-c:a", "aac", "-shortest"};
  return {
      {"H264AndAac", "h264.mp4", "libx264", Join({Pictures("160x90", "25", "2"), Sound("2"), x264, aac}), 160, 90,
       true, "25/1"},
      {"Hevc", "hevc.mp4", "libx265",
       Join({Pictures("160x96", "25", "1"), {"-c:v", "libx265", "-preset", "ultrafast", "-tag:v", "hvc1",
                                            "-x265-params", "log-level=none"}}),
       160, 96, false, "25/1"},
      {"Vp9AndOpus", "vp9.webm", "libvpx-vp9",
       Join({Pictures("160x96", "25", "1"), Sound("1"),
             {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus", "-shortest"}}),
       160, 96, true, "25/1"},
      {"Av1", "av1.mkv", "libaom-av1",
       Join({Pictures("128x72", "25", "1"), {"-c:v", "libaom-av1", "-cpu-used", "8", "-usage", "realtime"}}), 128,
       72, false, "25/1"},
      {"Mpeg4AndMp3", "mpeg4.avi", "mpeg4",
       Join({Pictures("176x144", "25", "1"), Sound("1"), {"-c:v", "mpeg4", "-c:a", "libmp3lame", "-shortest"}}), 176,
       144, true, "25/1"},
      {"MotionJpeg", "mjpeg.avi", "mjpeg", Join({Pictures("160x120", "25", "1"), {"-c:v", "mjpeg"}}), 160, 120,
       false, "25/1"},
      {"ProResAndPcm", "prores.mov", "prores_ks",
       Join({Pictures("160x90", "25", "1"), Sound("1"), {"-c:v", "prores_ks", "-c:a", "pcm_s16le", "-shortest"}}),
       160, 90, true, "25/1"},
      {"OddSize", "odd.mkv", "ffv1",
       {"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=1,scale=161:91", "-c:v", "ffv1", "-pix_fmt", "yuv420p"}, 161,
       91, false, "25/1"},
      {"TwoByTwo", "2x2.mp4", "libx264", Join({{"-f", "lavfi", "-i", "testsrc=s=64x64:r=25:d=1,scale=2:2"}, x264}), 2, 2,
       false, "25/1"},
      {"OneByOne", "1x1.mkv", "ffv1",
       {"-f", "lavfi", "-i", "testsrc=s=64x64:r=25:d=1,scale=1:1", "-c:v", "ffv1", "-pix_fmt", "yuv420p"}, 1, 1, false,
       "25/1"},
      {"Portrait", "portrait.mp4", "libx264", Join({Pictures("90x160", "25", "1"), x264}), 90, 160, false, "25/1"},
      {"Rate5994", "5994.mp4", "libx264", Join({Pictures("160x90", "60000/1001", "1"), x264}), 160, 90, false,
       "60000/1001"},
      {"Rate2997", "2997.mp4", "libx264", Join({Pictures("160x90", "30000/1001", "1"), Sound("1"), x264, aac}), 160,
       90, true, "30000/1001"},
      {"Rate23976", "23976.mp4", "libx264", Join({Pictures("160x90", "24000/1001", "1"), x264}), 160, 90, false,
       "24000/1001"},
      {"OnePicture", "one.mp4", "libx264",
       Join({Pictures("160x90", "25", "0.04"), x264}), 160, 90, false, "25/1"},
  };
}

// Every kind through facts, first picture and export, and the export checked from outside.
class EveryKind : public Corpus, public testing::WithParamInterface<Kind> {};

TEST_P(EveryKind, GoesThroughInfoFirstPictureAndExport) {
  const Kind& c = GetParam();
  if (!HasEncoder(c.encoder)) GTEST_SKIP() << "ffmpeg has no " << c.encoder << " encoder";
  const fs::path source = Make(c.file, c.args);
  ASSERT_FALSE(source.empty()) << "ffmpeg could not make " << c.file;
  const Probed original = FfProbe(source);
  ASSERT_TRUE(original.opened);

  int32_t width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
  ASSERT_EQ(Tramino_GetFileInfo(source.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);

  const Grabbed first = GrabFirst(source.string());
  ASSERT_EQ(first.result, TRAMINO_OK);
  EXPECT_EQ(first.width, RoundToFour(c.width));
  EXPECT_EQ(first.height, RoundToFour(c.height));
  EXPECT_EQ(first.yuv.size(), static_cast<std::size_t>(first.width) * first.height * 3 / 2);

  const fs::path out = m_dir / (std::string(c.file) + ".export.mp4");
  ASSERT_EQ(ExportAlone(source.string(), out), TRAMINO_OK);
  const Probed written = FfProbe(out);
  ASSERT_TRUE(written.opened);
  EXPECT_EQ(written.width, RoundUp16(c.width));
  EXPECT_EQ(written.height, RoundUp16(c.height));
  EXPECT_EQ(written.frameRate, c.rate);
  EXPECT_EQ(written.pictures, original.pictures);
  const double frameSeconds = period / 1000.0;
  EXPECT_NEAR(written.videoSeconds, original.videoSeconds, frameSeconds + 0.001);
  EXPECT_EQ(written.sound, c.sound);
  EXPECT_TRUE(DecodesCleanly(out));
  // Pictures stand where the source's stand, on an even grid of picture periods.
  const std::vector<std::int64_t> places = Places(written.pts);
  EXPECT_FALSE(places.empty()) << "uneven spacing";
  EXPECT_EQ(places, Places(original.pts));
}

INSTANTIATE_TEST_SUITE_P(Files, EveryKind, testing::ValuesIn(Kinds()),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// Phones store pictures as the sensor sees them and say how to turn them: the facts, the
// first picture and the export are all upright, as ffmpeg shows the file.
TEST_F(Corpus, TurnedPhoneVideosComeOutUpright) {
  struct Case {
    const char* name;
    const char* rotate;
    bool quarter;
  };
  const Case cases[] = {{"quarter turn", "90", true}, {"half turn", "180", false}, {"three quarters", "270", true}};
  // A picture whose white quarter shows which way up it is.
  const fs::path stored =
      Make("stored.mp4", {"-f", "lavfi", "-i", "color=black:s=160x96:r=25:d=1,drawbox=x=0:y=0:w=80:h=48:color=white:t=fill",
                          "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast"});
  ASSERT_FALSE(stored.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path phone = Make(std::string("phone") + c.rotate + ".mp4",
                                {"-i", stored.string(), "-c", "copy", "-metadata:s:v:0", std::string("rotate=") + c.rotate});
    ASSERT_FALSE(phone.empty());
    ASSERT_NE(FfProbe(phone).rotation, 0) << "the file has no display matrix";
    const int uprightWidth = c.quarter ? 96 : 160;
    const int uprightHeight = c.quarter ? 160 : 96;
    const std::vector<std::uint8_t> shown = FirstGrey(phone);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(uprightWidth) * uprightHeight);
    const int want = BrightestQuarter(shown.data(), uprightWidth, uprightHeight);

    int32_t width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
    ASSERT_EQ(Tramino_GetFileInfo(phone.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
    EXPECT_EQ(width, uprightWidth);
    EXPECT_EQ(height, uprightHeight);

    const Grabbed first = GrabFirst(phone.string());
    ASSERT_EQ(first.result, TRAMINO_OK);
    ASSERT_EQ(first.width, uprightWidth);
    ASSERT_EQ(first.height, uprightHeight);
    EXPECT_EQ(BrightestQuarter(first.yuv.data(), first.width, first.height), want);

    const fs::path out = m_dir / (std::string("phone") + c.rotate + ".export.mp4");
    ASSERT_EQ(ExportAlone(phone.string(), out), TRAMINO_OK);
    const Probed written = FfProbe(out);
    EXPECT_EQ(written.width, uprightWidth);
    EXPECT_EQ(written.height, uprightHeight);
    EXPECT_EQ(written.rotation, 0);
    const std::vector<std::uint8_t> exported = FirstGrey(out);
    ASSERT_EQ(exported.size(), static_cast<std::size_t>(uprightWidth) * uprightHeight);
    EXPECT_EQ(BrightestQuarter(exported.data(), uprightWidth, uprightHeight), want);
  }
}

// Sound-only files, stills and broken files: facts and exports where they make sense, clean
// refusals where they do not.
TEST_F(Corpus, SoundStillsAndBrokenFiles) {
  const fs::path mp3 = Make("sound.mp3", Join({Sound("1"), {"-c:a", "libmp3lame"}}));
  const fs::path m4a = Make("sound.m4a", Join({Sound("1"), {"-c:a", "aac"}}));
  const fs::path png = Make("still.png", {"-f", "lavfi", "-i", "testsrc2=s=64x48", "-frames:v", "1"});
  const fs::path jpg = Make("still.jpg", {"-f", "lavfi", "-i", "testsrc=s=64x64,scale=63:47", "-frames:v", "1"});
  ASSERT_FALSE(mp3.empty() || m4a.empty() || png.empty() || jpg.empty());

  for (const fs::path& sound : {mp3, m4a}) {
    SCOPED_TRACE(sound.filename().string());
    int32_t width = -1, height = -1, period = 0, bitRate = 0, duration = 0;
    ASSERT_EQ(Tramino_GetFileInfo(sound.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
    EXPECT_NEAR(duration, FfProbe(sound).videoSeconds * 1000, 30);
  }
  struct Still {
    fs::path file;
    int width;
    int height;
  };
  for (const Still& still : {Still{png, 64, 48}, Still{jpg, 63, 47}}) {
    SCOPED_TRACE(still.file.filename().string());
    int32_t width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
    ASSERT_EQ(Tramino_GetFileInfo(still.file.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
    EXPECT_EQ(width, still.width);
    EXPECT_EQ(height, still.height);
    const Grabbed first = GrabFirst(still.file.string());
    ASSERT_EQ(first.result, TRAMINO_OK);
    EXPECT_EQ(first.width, RoundToFour(still.width));
    // A file of one picture exports as one picture that lasts its picture period.
    const fs::path out = m_dir / (still.file.filename().string() + ".export.mp4");
    ASSERT_EQ(ExportAlone(still.file.string(), out), TRAMINO_OK);
    const Probed written = FfProbe(out);
    EXPECT_EQ(written.pictures, 1);
    EXPECT_NEAR(written.videoSeconds, period / 1000.0, 0.002);
    EXPECT_TRUE(DecodesCleanly(out));
  }

  const fs::path whole = Make("whole.mp4", Join({Pictures("160x90", "25", "2"), {"-c:v", "libx264", "-preset",
                                                                                  "ultrafast", "-pix_fmt", "yuv420p"}}));
  ASSERT_FALSE(whole.empty());
  std::string bytes = testing_support::ReadFileBytes(whole);
  const fs::path truncated = m_dir / "truncated.mp4";
  testing_support::WriteFileBytes(truncated, bytes.substr(0, bytes.size() / 2));
  const fs::path garbage = m_dir / "garbage.mp4";
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  testing_support::WriteFileBytes(garbage, bytes);
  const fs::path empty = m_dir / "empty.mp4";
  testing_support::WriteFileBytes(empty, "");
  for (const fs::path& broken : {truncated, garbage, empty}) {
    SCOPED_TRACE(broken.filename().string());
    int32_t width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
    EXPECT_EQ(Tramino_GetFileInfo(broken.string().c_str(), &width, &height, &period, &bitRate, &duration), 0);
    const fs::path out = m_dir / (broken.filename().string() + ".export.mp4");
    EXPECT_NE(ExportAlone(broken.string(), out), TRAMINO_OK);
  }
}

// Whole seconds at 25 pictures a second give exactly that many pictures, the last one lasting
// its period: the file's duration covers it.
TEST_F(Corpus, TwoSecondsAtTwentyFiveGiveFiftyPictures) {
  const fs::path source = Make("two.mp4", Join({Pictures("320x240", "25", "2"), {"-c:v", "libx264", "-preset",
                                                                                  "ultrafast", "-pix_fmt", "yuv420p"}}));
  ASSERT_FALSE(source.empty());
  const fs::path out = m_dir / "two.export.mp4";
  ASSERT_EQ(ExportAlone(source.string(), out), TRAMINO_OK);
  const Probed written = FfProbe(out);
  EXPECT_EQ(written.pictures, 50);
  EXPECT_NEAR(written.videoSeconds, 2.0, 0.001);
  const std::string shown = Capture({"ffmpeg", "-v", "error", "-nostdin", "-i", out.string(), "-f", "framemd5", "-"});
  std::istringstream lines(shown);
  int pictures = 0;
  for (std::string line; std::getline(lines, line);) pictures += !line.empty() && line[0] != '#';
  EXPECT_EQ(pictures, 50) << "pictures the ffmpeg program shows";
}

// Pictures 1 to 33 pixels wide with odd heights: decoded, converted to pictures and sizes of
// every kind, and exported, with no write outside the buffers (the sanitizer build checks
// that) and the right size everywhere. One width a test, so that they run side by side.
class TinyPicture : public Corpus, public testing::WithParamInterface<int> {};

TEST_P(TinyPicture, DecodesConvertsAndExports) {
  const int w = GetParam();
  const int h = (w * 7) % 16 * 2 + 1;  // odd, 1 to 31
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const fs::path source =
      Make("tiny" + size + ".mkv", {"-f", "lavfi", "-i", "testsrc=s=64x64:r=25:d=0.2,scale=" + std::to_string(w) +
                                                             ":" + std::to_string(h),
                                    "-c:v", "ffv1", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(source.empty());

  int32_t width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
  ASSERT_EQ(Tramino_GetFileInfo(source.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);

  const Grabbed first = GrabFirst(source.string());
  ASSERT_EQ(first.result, TRAMINO_OK);
  ASSERT_EQ(first.width, RoundToFour(w));
  ASSERT_EQ(first.height, RoundToFour(h));

  // The grabbed picture saved as JPEG and BMP, at its size and at odd sizes.
  FrameInfo info{};
  info.format = 0;
  info.width = first.width;
  info.height = first.height;
  for (const auto& [outWidth, outHeight] : {std::pair{0, 0}, std::pair{w, h}, std::pair{1, 1}, std::pair{35, 3}}) {
    for (int kind : {TRAMINO_PICTURE_JPEG, TRAMINO_PICTURE_BMP}) {
      void* picture = nullptr;
      int32_t pictureBytes = 0;
      EXPECT_EQ(Tramino_CvtToPicture(&info, first.yuv.data(), static_cast<int32_t>(first.yuv.size()), kind,
                                     &picture, &pictureBytes, outWidth, outHeight),
                TRAMINO_OK);
      EXPECT_GT(pictureBytes, 0);
      Tramino_FreeBuf(&picture);
    }
  }
  // The converter between every pair of formats at tiny and odd sizes.
  tramino::CImgConvert converter;
  for (const int format : {0, 2, 30, 46}) {
    for (const auto& [dw, dh] : {std::pair{w, h}, std::pair{h, w}, std::pair{1, 1}, std::pair{2, 2}, std::pair{17, 9}}) {
      std::uint8_t* out = nullptr;
      int bytes = 0;
      const int even = std::max(2, w / 2 * 2);
      const int evenHeight = std::max(2, h / 2 * 2);
      std::vector<std::uint8_t> yuv(static_cast<std::size_t>(tramino::ImageBytes(0, even, evenHeight)), 100);
      EXPECT_EQ(converter.Convert(0, even, evenHeight, yuv.data(), format, &out, &bytes, true, true, dw, dh, nullptr),
                TRAMINO_OK);
      EXPECT_EQ(bytes, tramino::ImageBytes(format, dw, dh));
    }
  }

  const fs::path out = m_dir / ("tiny" + size + ".export.mp4");
  ASSERT_EQ(ExportAlone(source.string(), out), TRAMINO_OK);
  const Probed written = FfProbe(out);
  EXPECT_EQ(written.width, RoundUp16(w));
  EXPECT_EQ(written.height, RoundUp16(h));
  EXPECT_EQ(written.pictures, 5);
  EXPECT_TRUE(DecodesCleanly(out));
}

INSTANTIATE_TEST_SUITE_P(Widths, TinyPicture, testing::Range(1, 34));

}  // namespace
