// The rules of a recording that need no recorder: names, bit rates, the parameter check, the
// capture command, the progress texts and the join list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "record/LeadingNumber.h"
#include "record/RecorFFMPEGApp.h"
#include "record/RecordController.h"
#include "record/SegmentJoin.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

namespace {

// The value that follows `option` in argv; "" when the option is missing.
std::string ValueOf(const std::vector<std::string>& argv, const std::string& option) {
  // Only the first occurrence counts. Options that are repeated for each input, such as -i or
  // -thread_queue_size, need ValuesOf instead.
  const auto at = std::find(argv.begin(), argv.end(), option);
  return at == argv.end() || at + 1 == argv.end() ? std::string() : *(at + 1);
}

// Keeps the values in command order, so a comparison also proves the order of inputs and maps. An
// option at the very end has no value and is left out.
std::vector<std::string> ValuesOf(const std::vector<std::string>& argv, const std::string& option) {
  std::vector<std::string> values;
  for (auto at = argv.begin(); at != argv.end(); ++at) {
    if (*at == option && at + 1 != argv.end()) values.push_back(*(at + 1));
  }
  return values;
}

}  // namespace

TEST(RecordNames, FirstFreeNumberIsTakenAndNoneLeftGivesNothing) {
  const fs::path folder = MakeTempDir("video");
  // The extra zero keeps the number at four digits: 1 gives QM_0001 and 10 gives QM_0010.
  for (int i = 1; i <= 10; ++i) WriteFileBytes(folder / ("QM_00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".mp4"), "x");
  EXPECT_EQ(FindFreeOutputPath(folder.string(), "QM", ".mp4"), (folder / "QM_0011.mp4").string());
  fs::remove(folder / "QM_0003.mp4");
  EXPECT_EQ(FindFreeOutputPath(folder.string(), "QM", ".mp4"), (folder / "QM_0003.mp4").string()) << "a gap first";
  // Numbers are counted for each extension separately, so the .mp4 files do not push the first
  // .avi away from 0001.
  EXPECT_EQ(FindFreeOutputPath(folder.string(), "QM", ".avi"), (folder / "QM_0001.avi").string());
  // The link's target does not exist. A check that follows links would call this name free, and
  // the recording would then be written through the link to somewhere else.
  fs::create_symlink(folder / "nowhere", folder / "QM_0003.mp4");
  EXPECT_EQ(FindFreeOutputPath(folder.string(), "QM", ".mp4"), (folder / "QM_0011.mp4").string())
      << "a dangling link takes its name too";
  // The last argument is the highest number tried. With 1 to 10 taken, 3 by the link, the result
  // is empty instead of number 11, so callers must be ready for an empty path.
  EXPECT_EQ(FindFreeOutputPath(folder.string(), "QM", ".mp4", 10), "") << "every number taken";

  struct Case {
    const char* stored;
    const char* want;
  };
  // The stored text is matched with its case: .AVI is not .avi and ends as .mp4, just like an
  // unknown or empty format.
  for (const Case& c : {Case{".MP4", ".mp4"}, Case{"", ".mp4"}, Case{".flv", ".flv"}, Case{".avi", ".avi"},
                        Case{".wmv", ".wmv"}, Case{".AVI", ".mp4"}, Case{".mkv", ".mp4"}}) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(RecordExtensionFor(c.stored), c.want);
  }
}

TEST(RecordBitrates, QualityFrameRateAndCaptureArea) {
  EXPECT_EQ(BitrateForQuality(35), 2490);
  // The quality's rate holds for 25 frames a second and grows with the frame rate: 2490 * 30 / 25
  // = 2988.
  EXPECT_EQ(BitrateForFrameRate(BitrateForQuality(35), 30), 2988);
  struct Case {
    const char* name;
    int width, height, quality, want;
  };
  // Results below 1000 are raised to 1000, but there is no matching upper limit: 10124 is more
  // than the 10000 that CheckParams accepts. Beyond 16 megapixels the quality no longer matters
  // and the rate is the pixel count over 1024: 5000 * 4000 = 20000000, which gives 19531.
  const Case kCases[] = {
      {"1080p at 35: 976 raised to the floor", 1920, 1080, 35, 1000},
      {"1080p at 100", 1920, 1080, 100, 1953},
      {"640x480 at 35: 303 raised", 640, 480, 35, 1000},
      {"4K at 100: above what the check lets pass", 3840, 2160, 100, 10124},
      {"beyond 16 megapixels: the pixels", 5000, 4000, 100, 19531},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FfmpegBitrateForArea(c.width, c.height, c.quality), c.want);
  }
}

TEST(RecordParamsCheck, RefusalsComeInTheirOrder) {
  const fs::path tools = MakeTempDir("tools");
  // An empty file is enough, because the check asks whether the recorder exists and not what it
  // contains.
  WriteFileBytes(tools / "Tarvix", "");
  RecordParams good;
  // The microphone is on by default and would then need a name, so it is switched off to make this
  // set valid.
  good.recordMicrophone = 0;
  good.rect = RECT{0, 0, 1366, 768};
  good.recorderPath = (tools / "Tarvix").string();
  good.toolFolder = tools.string() + "/";

  struct Case {
    const char* name;
    void (*change)(RecordParams&);
    int want;
  };
  // The result codes do not rise in the order of the checks, which is microphone name 1, bit rate
  // 4, rectangle 3, recorder 5, tool folder 6. Only the first refusal is returned, so the cases
  // that break several things at once are the ones that pin this order.
  const Case kCases[] = {
      {"good", [](RecordParams&) {}, 0},
      {"defaults: microphone on without a name", [](RecordParams& p) { p = RecordParams{}; }, 1},
      {"no microphone name beats everything else",
       [](RecordParams& p) {
         p.recordMicrophone = 1;
         p.bitrate = 1;
         p.rect = RECT{};
         p.recorderPath.clear();
       },
       1},
      {"bitrate 499", [](RecordParams& p) { p.bitrate = 499; }, 4},
      {"bitrate 500", [](RecordParams& p) { p.bitrate = 500; }, 0},
      {"bitrate 10000", [](RecordParams& p) { p.bitrate = 10000; }, 0},
      {"bitrate 10001 before a bad rectangle",
       [](RecordParams& p) {
         p.bitrate = 10001;
         p.rect = RECT{};
       },
       4},
      {"all zero", [](RecordParams& p) { p.rect = RECT{}; }, 3},
      {"9 px wide", [](RecordParams& p) { p.rect = RECT{0, 0, 9, 100}; }, 3},
      {"9 px high", [](RecordParams& p) { p.rect = RECT{5, 5, 100, 14}; }, 3},
      {"reversed", [](RecordParams& p) { p.rect = RECT{100, 100, 0, 0}; }, 3},
      {"no recorder before no tool folder",
       [](RecordParams& p) {
         // The path stays non-empty but names no file, which shows that the file itself is looked
         // for.
         p.recorderPath += "-missing";
         p.toolFolder.clear();
       },
       5},
      {"no tool folder", [](RecordParams& p) { p.toolFolder.clear(); }, 6},
  };
  CRecordApp engine;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy, so damage done by one cannot decide the result of the next.
    RecordParams params = good;
    c.change(params);
    EXPECT_EQ(engine.CheckParams(params), c.want);
  }
}

TEST(RecordEngineStates, IdleEngineRefusesPauseAndStopAndJoinsNothing) {
  CRecorFFMPEGApp engine;
  EXPECT_EQ(engine.GetState(), CRecordApp::kIdle);
  EXPECT_EQ(engine.Pause(), kRecordNotRunning);
  EXPECT_EQ(engine.Stop(), kRecordNotRunning);
  EXPECT_EQ(engine.Start(FALSE), kRecordOk) << "nothing to prepare";
  EXPECT_EQ(engine.GetState(), CRecordApp::kIdle);
  EXPECT_EQ(engine.ConcatSegments((MakeTempDir("out") / "QM_0001.mp4").string()), kRecordNoSegment);
  // The text starts out filled to prove that GetElapsed replaces it even when nothing has been
  // recorded.
  std::string text = "old";
  EXPECT_EQ(engine.GetElapsed(text), 0);
  EXPECT_EQ(text, "00:00:00");
  engine.PostText("nobody listens");  // without an owner window nothing is posted
}

TEST(RecordCaptureCommand, MatchesTheScreenTheSourcesAndTheBitrate) {
  RecordParams base;
  base.recorderPath = "/opt/velmar/Tarvix";
  base.microphoneName = "Test-Microphone";
  base.rect = RECT{0, 0, 1366, 767};
  base.bitrate = 2500;
  base.segmentFile = "/data/Video/temp/A.mp4";
  const SIZE screen{1366, 768};
  const CaptureSources both{"velmar_null.monitor", "velmar_mic"};

  {
    SCOPED_TRACE("odd height, both sources");
    // A copy is passed because the builder writes the normalised rectangle back into the
    // parameters it is given.
    RecordParams p = base;
    const auto argv = BuildFfmpegCaptureArgs(p, screen, ":7", both, false);
    EXPECT_EQ(argv.front(), "/opt/velmar/Tarvix");
    EXPECT_EQ(argv[1], "-y");
    // Both sides are cut down to even numbers: 767 becomes 766 and 1366 stays.
    EXPECT_EQ(ValueOf(argv, "-video_size"), "1366x766");
    // The order of inputs is fixed as system sound, microphone, screen. The -map values below
    // count on it: with two sounds ahead of it the screen is input 2.
    EXPECT_EQ(ValuesOf(argv, "-i"), (std::vector<std::string>{"velmar_null.monitor", "velmar_mic", ":7+0,0"}));
    EXPECT_EQ(ValuesOf(argv, "-thread_queue_size").size(), 3u);
    EXPECT_EQ(ValueOf(argv, "-framerate"), "15");
    EXPECT_EQ(ValueOf(argv, "-draw_mouse"), "1");
    EXPECT_EQ(ValueOf(argv, "-show_region"), "0");
    EXPECT_NE(ValueOf(argv, "-filter_complex").find("amix=inputs=2:duration=first:dropout_transition=0"),
              std::string::npos);
    EXPECT_EQ(ValuesOf(argv, "-map"), (std::vector<std::string>{"2:v", "[mix]"})) << "video first";
    EXPECT_EQ(ValueOf(argv, "-b:v"), "2500K");
    // The limits follow from the bit rate: a tenth of 2500 as the minimum and three times 2500 as
    // the maximum.
    EXPECT_EQ(ValueOf(argv, "-minrate"), "250k");
    EXPECT_EQ(ValueOf(argv, "-maxrate"), "7500k");
    EXPECT_EQ(ValueOf(argv, "-vcodec"), "mpeg4");
    EXPECT_EQ(ValueOf(argv, "-threads"), "") << "a slow processor";
    // These flags put the header first and write the rest in self-contained fragments, so a
    // segment whose recorder was killed can still be read up to its last whole fragment. The
    // duration below is in microseconds: 100000 is a tenth of a second.
    EXPECT_EQ(ValueOf(argv, "-movflags"), "+frag_keyframe+empty_moov+default_base_moof");
    EXPECT_EQ(ValueOf(argv, "-frag_duration"), "100000");
    // With the file: prefix ffmpeg takes the rest as a plain path, even if it contains a colon
    // that would otherwise look like a protocol.
    EXPECT_EQ(argv.back(), "file:/data/Video/temp/A.mp4");
  }
  {
    SCOPED_TRACE("past the right and bottom edges, reversed, fast processor");
    RecordParams p = base;
    // Turned round, this runs from 101,-20 to 1400,900, and the 1366x768 screen cuts it to 101,0
    // to 1366,768. The width of 1265 is then made even, which leaves 1264x768 at offset 101,0.
    p.rect = RECT{1400, 900, 101, -20};
    p.drawMouse = 0;
    const auto argv = BuildFfmpegCaptureArgs(p, screen, ":7", both, true);
    EXPECT_EQ(p.rect.left, 101) << "the stored rectangle is normalised";
    EXPECT_EQ(p.rect.top, -20);
    EXPECT_EQ(ValueOf(argv, "-video_size"), "1264x768");
    EXPECT_EQ(ValuesOf(argv, "-i").back(), ":7+101,0");
    EXPECT_EQ(ValueOf(argv, "-draw_mouse"), "0");
    EXPECT_EQ(ValueOf(argv, "-threads"), "2");
  }
  {
    SCOPED_TRACE("a Wayland desktop: raw frames on the input, the same writer");
    RecordParams x = base, raw = base;
    // The same limits apply to both inputs: 1366 - 101 = 1265 becomes 1264, and 768 - 21 = 747
    // becomes 746.
    x.rect = raw.rect = RECT{101, 21, 1400, 900};
    const auto xArgv = BuildFfmpegCaptureArgs(x, screen, ":7", both, false);
    const auto argv = BuildFfmpegCaptureArgs(raw, screen, ":7", both, false, 0, ScreenInput::RawFrames);
    EXPECT_EQ(ValuesOf(argv, "-i"), (std::vector<std::string>{"velmar_null.monitor", "velmar_mic", "pipe:0"}));
    EXPECT_EQ(ValuesOf(argv, "-f"), (std::vector<std::string>{"pulse", "pulse", "rawvideo"}));
    // Raw video has no header and no times of its own. The pixel format, size and rate must
    // therefore stand on the command line, and the clock at arrival supplies the timestamps.
    EXPECT_EQ(ValueOf(argv, "-pixel_format"), "bgr0");
    EXPECT_EQ(ValueOf(argv, "-video_size"), "1264x746") << "clamped and even, as for x11grab";
    EXPECT_EQ(ValueOf(argv, "-framerate"), "15");
    EXPECT_EQ(ValueOf(argv, "-use_wallclock_as_timestamps"), "1");
    EXPECT_NE(std::find(argv.begin(), argv.end(), "-shortest"), argv.end()) << "the input's end ends the segment";
    // Everything from the first -map onwards belongs to the output side, so equal tails mean that
    // the two kinds of screen input produce segments of the same make.
    const auto writer = [](const std::vector<std::string>& a) {
      return std::vector<std::string>(std::find(a.begin(), a.end(), "-map"), a.end());
    };
    EXPECT_EQ(writer(argv), writer(xArgv));
  }
  {
    SCOPED_TRACE("a hand-edited bitrate: the rates are written as they are, not wrapped round");
    RecordParams p = base;
    // Three times this rate is 6000000000, which does not fit a 32-bit int, so the products need a
    // wider type. The builder sets no limit of its own; the range is checked in CheckParams.
    p.bitrate = 2000000000;
    const auto argv = BuildFfmpegCaptureArgs(p, screen, ":7", both, false);
    EXPECT_EQ(ValueOf(argv, "-b:v"), "2000000000K");
    EXPECT_EQ(ValueOf(argv, "-minrate"), "200000000k");
    EXPECT_EQ(ValueOf(argv, "-maxrate"), "6000000000k");
  }
  {
    SCOPED_TRACE("no default sink: the microphone alone");
    RecordParams p = base;
    // An empty name leaves that input out and the later ones move up: the microphone becomes input
    // 0 and the screen input 1. A single sound needs no mixing, so the filter disappears as well.
    const auto argv = BuildFfmpegCaptureArgs(p, screen, ":7", CaptureSources{"", "velmar_mic"}, false);
    EXPECT_EQ(ValuesOf(argv, "-i"), (std::vector<std::string>{"velmar_mic", ":7+0,0"}));
    EXPECT_EQ(ValueOf(argv, "-filter_complex"), "");
    EXPECT_EQ(ValuesOf(argv, "-map"), (std::vector<std::string>{"1:v", "0:a"}));
  }
  {
    SCOPED_TRACE("sound off or lost: silence keeps the streams alike");
    RecordParams p = base;
    // The join copies streams without encoding them again, so segments need the same set of
    // streams. A generated silent track fills the place of the sound when both sources are off.
    p.recordSystemSound = 0;
    p.recordMicrophone = 0;
    const auto argv = BuildFfmpegCaptureArgs(p, screen, ":7", both, false);
    EXPECT_EQ(ValuesOf(argv, "-i"),
              (std::vector<std::string>{"anullsrc=channel_layout=stereo:sample_rate=44100", ":7+0,0"}));
    EXPECT_EQ(ValuesOf(argv, "-map"), (std::vector<std::string>{"1:v", "0:a"}));
    EXPECT_EQ(ValueOf(argv, "-ss"), "") << "started at once: nothing to drop";
  }
  {
    SCOPED_TRACE("started ahead: every live input drops what came before the start");
    RecordParams p = base;
    // The extra argument is the moment of the start in seconds on the wall clock, written with
    // three decimals. The 0 passed in other calls means that nothing is to be cut.
    const auto argv = BuildFfmpegCaptureArgs(p, screen, ":7", both, false, 1797285167.25);
    std::vector<std::string> startedInputs;
    for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
      if (argv[i] != "-i") continue;
      // The input's own options stand between the previous input and its "-i".
      for (std::size_t j = i; j-- > 0 && argv[j] != "-i";) {
        // Without -seek_timestamp 1 ffmpeg would add the input's own start time to -ss. With it
        // the value is an absolute timestamp, which is what a wall clock moment needs.
        if (argv[j] == "-ss" && argv[j + 1] == "1797285167.250" && argv[j - 2] == "-seek_timestamp" &&
            argv[j - 1] == "1")
          startedInputs.push_back(argv[i + 1]);
      }
    }
    EXPECT_EQ(startedInputs, (std::vector<std::string>{"velmar_null.monitor", "velmar_mic", ":7+0,0"}));
    p.recordSystemSound = 0;
    p.recordMicrophone = 0;
    const auto silent = BuildFfmpegCaptureArgs(p, screen, ":7", both, false, 1797285167.25);
    EXPECT_EQ(ValuesOf(silent, "-ss").size(), 1u) << "generated silence starts at zero and is not cut";
    EXPECT_EQ(ValuesOf(silent, "-i").front(), "anullsrc=channel_layout=stereo:sample_rate=44100");
  }
}

// The grabbed pictures wait raw for the encoder: at 4K an encoder slower than the grabber filled
// the memory at some 150 MB a second. The sound's queue stays deep: its packets are small.
TEST(RecordCaptureCommand, ThePicturesWaitingForTheEncoderStayWithinHalfAGigabyte) {
  const CaptureSources both{"velmar_null.monitor", "velmar_mic"};
  struct Case {
    SIZE screen;
    ScreenInput input;
    // The expected count is 536870912 bytes over width * height * 4, rounded down and kept between
    // 8 and 1024. For 640x480 a picture takes 1228800 bytes, which gives 436; 7680x4320 would get
    // 4 and is raised to 8, while 160x120 would get 6990 and is cut to 1024.
    int pictures;
  } cases[] = {
      {{640, 480}, ScreenInput::X11, 436},   {{1920, 1080}, ScreenInput::X11, 64},
      {{3840, 2160}, ScreenInput::X11, 16},  {{3840, 2160}, ScreenInput::RawFrames, 16},
      {{7680, 4320}, ScreenInput::X11, 8},   {{160, 120}, ScreenInput::X11, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.cx) + "x" + std::to_string(c.screen.cy));
    RecordParams p;
    p.recorderPath = "Tarvix";
    p.microphoneName = "Test-Microphone";
    p.rect = RECT{0, 0, c.screen.cx, c.screen.cy};
    const auto argv = BuildFfmpegCaptureArgs(p, c.screen, ":7", both, false, 0, c.input);
    EXPECT_EQ(ValuesOf(argv, "-thread_queue_size"),
              (std::vector<std::string>{"1024", "1024", std::to_string(c.pictures)}));
  }
}

TEST(RecordCaptureCommand, FastProcessorRule) {
  struct Case {
    const char* name;
    const char* cpu;
    int mhz, count;
    bool want;
  };
  // One condition is enough: the model name, 2800 MHz or four cores. Each fast case fails the
  // other two, so it proves its own condition. The name must hold its mark after the first
  // character, which is why "i7" alone is not enough.
  const Case kCases[] = {
      {"i5 in the name", "Intel(R) Core(TM) i5-8250U", 1600, 2, true},
      {"i7 at position 0 does not count", "i7", 1600, 2, false},
      {"2800 MHz", "AMD", 2800, 2, true},
      {"four cores", "", 0, 4, true},
      {"slow", "Celeron", 1600, 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFastProcessor(c.cpu, c.mhz, c.count), c.want);
  }
}

TEST(RecordProgress, SizeComesFromProgressTextsWithATime) {
  struct Case {
    const char* name;
    const char* chunk;
    int want;
  };
  // The cases build on each other and must keep their order: 2 MB sets 2048, and the texts after
  // it that are to be ignored must leave exactly that value standing.
  const Case kCases[] = {
      {"kB", "frame=  120 fps= 15 q=8.0 size=     512kB time=00:00:08.00 bitrate= 524.3kbits/s", 512},
      {"MB", "size=2MB time=00:01:00.00", 2048},
      {"no time= changes nothing", "size=   900kB bitrate=1", 2048},
      {"blank right after the value's start", "size=  time=00:00:01.00", 2048},
      {"no blank after the value", "time=00:00:01 size=77kB", 2048},
      {"MB past the int range: the largest", "size=99999999MB time=00:00:01.00", std::numeric_limits<int>::max()},
      {"kB past the int range: the largest", "size=99999999999kB time=00:00:01.00", std::numeric_limits<int>::max()},
      {"back in range", "size=1kB time=00:00:01.00", 1},
  };
  // The running size lives outside the parser call and outlasts a test, so it is reset here and
  // again at the end.
  ResetRunningSegmentKb();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ParseFfmpegProgress(c.chunk);
    EXPECT_EQ(RunningSegmentKb(), c.want);
  }
  ResetRunningSegmentKb();
}

// The recorder's status numbers: the join's picture count says -1 for none, the progress size 0.
TEST(RecordProgress, LeadingNumberReadsTheRecordersStatusNumbers) {
  struct Case {
    const char* text;
    long long noDigits;
    long long want;
  };
  // The function returns a wider type but keeps its results within the int range: 2147483648, one
  // past the largest int, comes back as 2147483647.
  constexpr long long kLargest = std::numeric_limits<int>::max();
  constexpr long long kSmallest = std::numeric_limits<int>::min();
  // Blanks and one sign may come before the digits, and reading stops at the first other
  // character. Without digits the caller's own value is returned, so the same empty text gives -1
  // or 0 depending on who asks.
  const Case kCases[] = {
      {"   12 fps=25", -1, 12}, {"\t7", -1, 7},    {"0", -1, 0},     {"007x", -1, 7},
      {"", -1, -1},            {"", 0, 0},         {"N/A", -1, -1},  {"N/A", 0, 0},
      {"   ", -1, -1},         {"+5", -1, 5},      {"-5", 0, -5},    {"- 5", -1, -1},
      {"99999999999", -1, kLargest}, {"-99999999999", -1, kSmallest}, {"2147483648", 0, kLargest},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeadingNumber(c.text, c.noDigits), c.want);
  }
}

TEST(RecordTexts, SizesAndDurations) {
  struct SizeCase {
    int kb;
    const char* want;
  };
  // The unit changes at 1048576 kB and is chosen before rounding. One kB less is 1023.999 MB,
  // which is still shown in MB and rounds to 1024.00.
  for (const SizeCase& c : {SizeCase{0, " 0.00MB"}, SizeCase{1536, " 1.50MB"}, SizeCase{1048575, " 1024.00MB"},
                            SizeCase{1048576, " 1.00GB"}, SizeCase{3 * 1048576 / 2, " 1.50GB"}}) {
    SCOPED_TRACE(c.kb);
    EXPECT_EQ(FormatSizeKb(c.kb), c.want);
  }
  EXPECT_EQ(FormatDurationMs((3600 + 2 * 60 + 5) * 1000LL), "01:02:05");
  // Hours are not folded into days and may grow past two digits; the milliseconds below are cut
  // off, not rounded.
  EXPECT_EQ(FormatDurationMs(100 * 3600 * 1000LL), "100:00:00");
  EXPECT_EQ(FormatDurationMs(999), "00:00:00");

  // Both kinds of slash separate folders, and the last one of either kind wins. A text without any
  // slash gives an empty name.
  EXPECT_EQ(GetPathFileName("/a/b\\QM_0001.mp4"), "QM_0001.mp4");
  EXPECT_EQ(GetPathFileName("QM"), "");
  EXPECT_EQ(GetPathExtension("/a/QM_0001.avi"), ".avi");
  EXPECT_EQ(GetPathExtension("/a.b/QM_0001"), "") << "a dot in a folder name";
  const std::string guid = MakeGuidName();
  // 32 digits and 4 separators; the underscores take the place of the usual hyphens.
  EXPECT_EQ(guid.size(), 36u);
  EXPECT_EQ(std::count(guid.begin(), guid.end(), '_'), 4);
}

TEST(RecordJoinList, QuotesAreEscapedAndLinesEndInLf) {
  // A quote cannot be escaped inside a quoted text of the list, so the text is closed, an escaped
  // quote is added and the text is opened again.
  EXPECT_EQ(SegmentListText({"/v/temp/A.mp4", "/v/it's here/B.mp4"}),
            "file '/v/temp/A.mp4'\nfile '/v/it'\\''s here/B.mp4'\n");
  // The second list holds lengths in milliseconds, written as seconds: 5042 becomes 5.042. A
  // length of 0 means that none is known, so its outpoint line is left out and the segment plays
  // to its end.
  EXPECT_EQ(SegmentListText({"/v/A.mp4", "/v/B.mp4", "/v/C.mp4"}, {5042, 0, 7}),
            "file '/v/A.mp4'\noutpoint 5.042\nfile '/v/B.mp4'\nfile '/v/C.mp4'\noutpoint 0.007\n")
      << "each segment ends where its recording stopped";
  // The third list holds the beginnings. Since a length counts from there, the end moves along:
  // 0.250 + 5.042 = 5.292. The last segment has a beginning but no known length, so it gets an
  // inpoint alone.
  EXPECT_EQ(SegmentListText({"/v/A.mp4", "/v/B.mp4", "/v/C.mp4"}, {5042, 3000, 0}, {250, 0, 1200}),
            "file '/v/A.mp4'\ninpoint 0.250\noutpoint 5.292\nfile '/v/B.mp4'\noutpoint 3.000\nfile '/v/C.mp4'\n"
            "inpoint 1.200\n")
      << "a segment begins where the teacher saw it begin and keeps its length from there";
  // With -n ffmpeg refuses to overwrite an existing file, and -safe 0 lets the list name absolute
  // paths, which the concat reader otherwise rejects.
  EXPECT_EQ(BuildJoinArgs("/p/Tarvix", "/v/videolist.txt", "/v/QM_0001.avi.mp4"),
            (std::vector<std::string>{"/p/Tarvix", "-n", "-safe", "0", "-f", "concat", "-i", "file:/v/videolist.txt",
                                      "-c", "copy", "file:/v/QM_0001.avi.mp4"}));
}

TEST(RecordMicrophones, ChoiceOrder) {
  // The USB device is not the first name, so a choice that simply took the first would fail the
  // USB cases.
  const std::vector<std::string> names = {"Built-in", "USB PnP Audio Device", "Headset"};
  struct Case {
    const char* name;
    std::vector<std::string> names;
    const char* configured;
    const char* want;
  };
  const Case kCases[] = {
      {"nothing configured: the USB one", names, "", "USB PnP Audio Device"},
      {"configured, any case", names, "headset", "Headset"},
      {"configured one gone: the USB one", names, "Old", "USB PnP Audio Device"},
      {"no USB: the first", {"Built-in", "Headset"}, "Old", "Built-in"},
      {"none", {}, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseMicrophoneAmong(c.names, c.configured), c.want);
  }
}
