// A recording as a teacher makes one, on the test's private X and sound servers: F7 in the
// main window counts down and records, F9 finishes, and the video folder holds the first
// recording with picture and sound of the length recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <regex>
#include <thread>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/ipc/SideProcesses.h"
#include "core/SystemProbes.h"
#include "core/SystemUtils.h"
#include "core/db/SqliteDb.h"
#include "editor/compose/ExportJob.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/core/AppTestUtil.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/AvSession.h"
#include "tests/support/BusyLoad.h"
#include "tests/support/CountdownOnScreen.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using namespace testing_support;

namespace {

constexpr DWORD kLimitMs = 30000;
// The X server's key codes of its own keyboard map.
constexpr std::uint32_t kKeyF7 = 0xffc4;  // X keysyms
constexpr std::uint32_t kKeyF9 = 0xffc6;

// A stream's start and length in seconds, as decoded from the file; negative when it has none.
struct StreamTimes {
  double start = -1;
  double length = -1;
};
StreamTimes ReadStreamTimes(const fs::path& file, const char* stream) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=start_time,duration", "-of",
            "csv=p=0", file.string()},
           &out);
  StreamTimes times;
  if (out.empty()) return times;
  times.start = std::atof(out.c_str());
  if (const std::size_t comma = out.find(','); comma != std::string::npos) times.length = std::atof(out.c_str() + comma + 1);
  return times;
}

std::string StreamTypes(const fs::path& file) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file.string()}, &out);
  return out;
}

// A tick as the day's log stamps its lines (local time, ms).
std::string ClockText(DWORD tick) {
  const auto now = std::chrono::system_clock::now() - std::chrono::milliseconds(GetTickCount() - tick);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const long ms =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d_%03ld", local.tm_hour, local.tm_min, local.tm_sec, ms);
  return text;
}

// The main program copied into a folder of its own with the recorder programs it is to find,
// started on the test's desktop; F7 and F9 record about `lessonMs` of lesson into the first
// video of the video folder.
struct LessonRun {
  fs::path data;
  fs::path video;
  fs::path programFolder;
  std::vector<std::string> log;
  bool obsSeenRunning = false;
  std::string output;  // what the program wrote on its standard output and error
  double lessonSeconds = 0;  // from the countdown's going to F9, as the test gave it
};

// Which enhanced-mode recorder the program finds beside it.
enum class ObsRecorder {
  None,
  Real,
  // One that starts and never says a word; without F9 the program must give up on it.
  NeverAnswering,
};

// Whether the test loads the machine while the lesson is recorded: to twice as many runnable
// tasks as it has processors, from before F7 to F9.
enum class Load { Own, TwiceTheCores };

// `prepare` runs before the program starts (the stored settings it is to find).
void RecordLesson(ObsRecorder obs, DWORD lessonMs, LessonRun& run, const std::function<void()>& prepare = {},
                  Load load = Load::Own) {
  ASSERT_TRUE(AvSession::Get().Ok());
  Result<XDisplay> display = XDisplay::Open();
  ASSERT_TRUE(display) << display.error().text;
  const fs::path folder = MakeTempDir("program");
  const fs::path program = folder / UniqueName("VelmarWeiKe");
  fs::copy_file(BinDir() / "VelmarWeiKe", program);
  fs::create_symlink(fs::read_symlink(BinDir() / "Tarvix"), folder / "Tarvix");
  run.programFolder = folder;
  if (obs != ObsRecorder::None) fs::create_directories(folder / "obs" / "32bit");
  if (obs == ObsRecorder::Real)
    fs::create_symlink(BinDir() / "obs" / "32bit" / "obs32", folder / "obs" / "32bit" / "obs32");
  if (obs == ObsRecorder::NeverAnswering) {
    const fs::path stub = folder / "obs" / "32bit" / "obs32";
    // Started by its full path, it keeps that as its argv[0]: the program finds it in its folder.
    WriteFileBytes(stub, "#!/bin/bash\nexec -a \"$0\" sleep 120\n");
    fs::permissions(stub, fs::perms::owner_all);
    // The repair the program asks for once it gives up on its recorder.
    WriteScript(folder, "VelmarUpdate", "echo \"$@\" >> \"$(dirname \"$0\")/update.log\"\n");
  }
  setenv("VELMAR_FAKE_CAMERAS", "Doc Camera@0AC8:C498,0AC8:C497=testsrc2", 1);
  run.data = GetDataFolder(FolderCreation::IfMissing);
  ForgetEarlierExit();
  if (prepare) prepare();
  const std::unique_ptr<AvSession::Tone> tone = AvSession::Get().PlayTone(440);

  // The tests of one run share the data folder: only this run's log lines and video count.
  const std::size_t earlierLines = ReadLogLines(run.data).size();
  const auto runLines = [&] {
    std::vector<std::string> lines = ReadLogLines(run.data);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(earlierLines, lines.size())));
    return lines;
  };
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  auto child = ChildProcess::Start({program.string()}, options);
  ASSERT_TRUE(child) << child.error().text;
  std::thread reader([&] {
    while (child->ReadOutput(run.output, INFINITE) == ChildProcess::ReadStatus::Data) {
    }
  });
  struct JoinReader {
    ChildProcess& child;
    std::thread& reader;
    ~JoinReader() {
      child.Kill();
      child.Wait(INFINITE);
      child.InterruptRead();
      reader.join();
    }
  } joinReader{*child, reader};
  std::optional<TopLevelWindow> frame;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const TopLevelWindow& w : display->WindowsOfProcess(child->Pid())) {
          if (w.viewable) frame = w;
        }
        return frame.has_value();
      },
      kLimitMs));
  ASSERT_TRUE(WaitUntil([&] { return ContainsInOrder(runLines(), {"主程序  ：Velmar微课程序开始工作..."}); }, kLimitMs));
  // Keys go to the window under the pointer (no window manager gives the focus).
  AvSession::Get().MovePointer((frame->rect.left + frame->rect.right) / 2, frame->rect.top + 20);
  Sleep(300);
  std::optional<BusyLoad> busy;
  if (load == Load::TwiceTheCores) busy.emplace();
  CountdownOnScreen countdown(*display, child->Pid());
  const DWORD pressed = GetTickCount();
  AvSession::Get().PressKey(kKeyF7);
  // As a teacher does it: the lesson begins when the countdown is gone from the screen.
  ASSERT_TRUE(countdown.WaitUntilGone(kLimitMs)) << "no countdown came and went";
  std::printf("%s F7; the countdown showed from %lu ms to %lu ms after it\n", ClockText(pressed).c_str(),
              static_cast<unsigned long>(countdown.TickFirstSeen() - pressed),
              static_cast<unsigned long>(countdown.TickGone() - pressed));
  ASSERT_TRUE(ContainsInOrder(runLines(), {"主界面  ：开始录制"}));
  Sleep(lessonMs);
  run.obsSeenRunning = IsProgramRunning("obs32", folder) != FALSE;
  // A loaded machine wakes the test late: the lesson is what it really gave.
  const DWORD ending = GetTickCount();
  run.lessonSeconds = (ending - countdown.TickGone()) / 1000.0;
  std::printf("%s F9, %.3f s after the countdown went\n", ClockText(ending).c_str(), run.lessonSeconds);
  if (obs != ObsRecorder::NeverAnswering) AvSession::Get().PressKey(kKeyF9);
  busy.reset();
  ASSERT_TRUE(WaitUntil([&] { return ContainsInOrder(runLines(), {"主界面  ：结束录制（"}); }, kLimitMs));
  run.log = runLines();
  // Where the time went, beside the test's own times above.
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string text;
  for (const std::string& line : run.log) text += line + "\n";
  WriteFileBytes(TestOutputDir("record") / (name + ".log"), text);
  // The line ends with the recording's file.
  for (const std::string& line : run.log) {
    if (const std::size_t end = line.find("）  "); line.find("主界面  ：结束录制（") != std::string::npos && end != std::string::npos)
      run.video = fs::path(line.substr(end + std::string("）  ").size()));
  }
  ASSERT_FALSE(run.video.empty());
}

bool LogHolds(const std::vector<std::string>& log, const std::string& text) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// What the recording's clock counted (the teacher's clock) in seconds; negative when the log
// does not say.
double ClockSeconds(const std::vector<std::string>& log) {
  static const std::regex kClock("录制时钟 (\\d+) 毫秒");
  std::smatch match;
  for (const std::string& line : log) {
    if (std::regex_search(line, match, kClock)) return std::atof(match[1].str().c_str()) / 1000;
  }
  return -1;
}

// 5 s of lesson after the countdown, as a teacher makes it: the file holds 5 s of picture and
// of sound, the two begin and end together, and they hold what the clock showed.
void ExpectAFiveSecondLesson(const LessonRun& run, const char* mode) {
  ASSERT_TRUE(fs::exists(run.video)) << run.video;
  const StreamTimes picture = ReadStreamTimes(run.video, "v:0");
  const StreamTimes sound = ReadStreamTimes(run.video, "a:0");
  const double clock = ClockSeconds(run.log);
  std::printf("%s: %.3f s after the countdown gave %.3f s of picture from %.3f s, %.3f s of sound from %.3f s; the "
              "clock counted %.3f s\n",
              mode, run.lessonSeconds, picture.length, picture.start, sound.length, sound.start, clock);
  EXPECT_NEAR(picture.length, run.lessonSeconds, 0.3);
  EXPECT_NEAR(sound.length, run.lessonSeconds, 0.3);
  EXPECT_NEAR(sound.start, picture.start, 0.1);
  // The join ends a segment at its first packet past the stop: a picture (1/15 s in the normal
  // mode) against a tenth of a second of sound.
  EXPECT_NEAR(sound.start + sound.length, picture.start + picture.length, 0.2);
  EXPECT_NEAR(clock, picture.length, 0.3) << "the file holds what the clock showed";
  std::string errors;
  EXPECT_EQ(RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", run.video.string(), "-f", "null", "-"}, &errors), 0);
  EXPECT_EQ(errors, "") << "plays to its end";
}

// The enhanced mode's recorder reports the start once its file takes sound: no file of the
// lesson begins with silence made up for the time its writer took to open (4800 samples, about
// a tenth of a second, stand for the sound server's own delay).
void ExpectNoSilenceMadeUpAtTheStart(const LessonRun& run) {
  static const std::regex kLead(R"(made up as silence \((\d+) before its first sound\))");
  int seen = 0;
  std::smatch match;
  for (const std::string& line : run.log) {
    if (!std::regex_search(line, match, kLead)) continue;
    ++seen;
    EXPECT_LE(std::atoll(match[1].str().c_str()), 4800) << line;
  }
  EXPECT_GT(seen, 0) << "the recorder told nothing of its sound";
}

TEST(RecordEndToEnd, F7CountsDownAndRecordsF9FinishesTheFirstVideo) {
  LessonRun run;
  ASSERT_NO_FATAL_FAILURE(RecordLesson(ObsRecorder::None, 5000, run));
  // The recorder starts with the countdown and keeps what comes after its end.
  ExpectAFiveSecondLesson(run, "normal");
  EXPECT_EQ(run.output, "") << "the program writes nothing on standard output or error";
}

// On a machine loaded so far that the recorder takes seconds to load, the countdown's last
// number stays until it grabs, the screen shows the countdown gone late and F9 reaches the
// program late: the file still holds the lesson as the teacher gave it, from the countdown
// seen gone to the key.
TEST(RecordEndToEnd, UnderLoadTheCountdownWaitsForTheRecorderAndNothingIsLost) {
  LessonRun run;
  ASSERT_NO_FATAL_FAILURE(RecordLesson(ObsRecorder::None, 5000, run, {}, Load::TwiceTheCores));
  ExpectAFiveSecondLesson(run, "normal under load");
}

std::string PictureSize(const fs::path& file) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
            "csv=p=0:s=x", file.string()},
           &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// What the recording pop-ups store: no microphone, no system sound, AVI, the custom region.
constexpr std::pair<const char*, const char*> kPopUpSettings[] = {
    {kCfgRecordPhone, "0"}, {kCfgRecordSpeaker, "0"}, {kCfgRecordFmt, ".avi"},
    {kCfgQingxiIndex, "4"}, {kCfgWeikeRecordRect, "rect(300,200,1100,700)"}};

// The tests of one run share the store: the next one finds it as it was.
struct ClearPopUpSettings {
  ~ClearPopUpSettings() {
    if (!GetSqliteDb().Open()) return;
    for (const auto& [key, value] : kPopUpSettings) GetSqliteDb().SetConfig(key, "");
    GetSqliteDb().Close();
  }
};

// The loudest sample of the file's sound in dB; 0 when it cannot be read.
double MaxVolume(const fs::path& file) {
  std::string out;
  RunToEnd({"ffmpeg", "-nostdin", "-hide_banner", "-i", file.string(), "-af", "volumedetect", "-f", "null", "-"}, &out);
  const std::size_t at = out.find("max_volume:");
  return at == std::string::npos ? 0 : std::atof(out.c_str() + at + std::string("max_volume:").size());
}

// What the recording pop-ups store reaches the next recording: the format's extension, the
// custom region's size, and silence where the tone plays (the recorder keeps a silent sound
// track, so that segments join by stream copy).
TEST(RecordEndToEnd, TheStoredRecordingSettingsShapeTheNextRecording) {
  const ClearPopUpSettings clear;
  LessonRun run;
  ASSERT_NO_FATAL_FAILURE(RecordLesson(ObsRecorder::None, 3000, run, [&] {
    ASSERT_TRUE(GetSqliteDb().Open());
    for (const auto& [key, value] : kPopUpSettings) ASSERT_TRUE(GetSqliteDb().SetConfig(key, value));
    GetSqliteDb().Close();
  }));
  ASSERT_TRUE(fs::exists(run.video)) << run.video;
  EXPECT_EQ(run.video.extension(), ".avi");
  const std::string streams = StreamTypes(run.video);
  EXPECT_NE(streams.find("video"), std::string::npos) << streams;
  EXPECT_LT(MaxVolume(run.video), -80.0);
  EXPECT_EQ(PictureSize(run.video), "800x500");
}

// The enhanced mode where the machine has the processors for it; elsewhere the program must
// refuse it and record in the normal mode.
TEST(RecordEndToEnd, EnhancedModeRecordsWithTheObsRecorder) {
  LessonRun run;
  ASSERT_NO_FATAL_FAILURE(RecordLesson(ObsRecorder::Real, 5000, run));
  std::string cpuName, cpuType;
  int processors = 0, mhz = 0;
  GetCpuInfo(cpuName, cpuType, processors, mhz);
  const bool usable = processors >= 3;
  EXPECT_EQ(LogHolds(run.log, "增强模式录制参数"), usable);
  EXPECT_EQ(LogHolds(run.log, "普通模式录制参数"), !usable);
  EXPECT_EQ(run.obsSeenRunning, usable);
  // The recorder is launched with the countdown and has the screen and the sound open at its
  // end, so the lesson starts then.
  ExpectAFiveSecondLesson(run, usable ? "enhanced" : "normal (enhanced refused)");
  if (usable) ExpectNoSilenceMadeUpAtTheStart(run);
  KillProcessesByName("obs32", run.programFolder);
}

// The enhanced mode on a machine loaded so far that its recorder takes seconds to load, to open
// the screen and the sound and to open each file: the countdown's last number stays until the
// file records.
TEST(RecordEndToEnd, EnhancedModeUnderLoadWaitsForTheObsRecorderAndLosesNothing) {
  LessonRun run;
  ASSERT_NO_FATAL_FAILURE(RecordLesson(ObsRecorder::Real, 5000, run, {}, Load::TwiceTheCores));
  std::string cpuName, cpuType;
  int processors = 0, mhz = 0;
  GetCpuInfo(cpuName, cpuType, processors, mhz);
  ExpectAFiveSecondLesson(run, processors >= 3 ? "enhanced under load" : "normal (enhanced refused) under load");
  if (processors >= 3) ExpectNoSilenceMadeUpAtTheStart(run);
  KillProcessesByName("obs32", run.programFolder);
}

// The status window waits 15 s for a recorder that never reports its start, then tells the
// teacher, asks for the recorder's repair and stops the recording.
TEST(RecordEndToEnd, ARecorderThatNeverAnswersIsGivenUpAndRepaired) {
  std::string cpuName, cpuType;
  int processors = 0, mhz = 0;
  GetCpuInfo(cpuName, cpuType, processors, mhz);
  if (processors < 3) GTEST_SKIP() << "fewer than 3 processors: the enhanced mode is refused here";
  LessonRun run;
  // The countdown's last number stays while the recorder does not answer, until the give-up.
  ASSERT_NO_FATAL_FAILURE(RecordLesson(ObsRecorder::NeverAnswering, 0, run));
  KillProcessesByName("obs32", run.programFolder);
  EXPECT_TRUE(run.obsSeenRunning);
  EXPECT_TRUE(ContainsInOrder(run.log, {"增强模式录制参数", "录制程序加载失败", "主界面  ：结束录制（"}));
  EXPECT_EQ(ReadFileBytes(run.programFolder / "update.log"), "repair_obs\n");
  EXPECT_FALSE(fs::exists(run.video)) << "nothing was recorded";
}

// Why the text of one log file is not the day's log readable line by line; empty when it is.
std::string UnreadableLogFile(const fs::path& file) {
  static const std::regex kDayName(R"(\d{4}-\d{2}-\d{2}\.log)");
  if (!std::regex_match(file.filename().string(), kDayName)) return "not a day's log";
  const std::string bytes = ReadFileBytes(file);
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return "no UTF-16LE byte-order mark";
  if (bytes.size() % 2 != 0) return "an odd number of bytes";
  std::u16string text;
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return "a lone surrogate at unit " + std::to_string(i);
    }
  }
  if (text.size() < 2 || text.compare(text.size() - 2, 2, u"\r\n") != 0) return "the last line is cut off";
  // Every line is stamped by the one writer; anything else came in by another way.
  static const std::regex kStamp(R"(^【\d{2}:\d{2}:\d{2}_\d{3} (\*\*\*\*\*\*\*|warning|\*error\*)】)");
  const std::string all = Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find("\r\n", start);
    const std::string line = all.substr(start, end - start);
    if (!std::regex_search(line, kStamp)) return "a line without its stamp: " + line.substr(0, 80);
    start = end + 2;
  }
  return {};
}

// Everything of a day goes into the day's UTF-16LE log through one writer: the program's own
// lines, the recorder's, the job program's and the media engine's in each of them.
TEST(RecordEndToEnd, TheDaysLogReadsLineByLineAfterARecordingAndAnExport) {
  LessonRun run;
  ASSERT_NO_FATAL_FAILURE(RecordLesson(ObsRecorder::Real, 2000, run));
  KillProcessesByName("obs32", run.programFolder);
  ASSERT_TRUE(fs::exists(run.video)) << run.video;

  ExportJobSpec job;
  job.mode = ExportJobSpec::Mode::Convert;
  job.files = {run.video.string()};
  job.output = (MakeTempDir("export") / "lesson.mp4").string();
  job.width = 160;
  job.height = 120;
  job.quality = 80;
  platform::sys::StartOptions options;
  options.input = platform::sys::ChildInput::Pipe;
  options.output = platform::sys::ChildOutput::Pipe;
  auto exporter = ChildProcess::Start({(BinDir() / "VelmarExport").string()}, options);
  ASSERT_TRUE(exporter) << exporter.error().text;
  ASSERT_TRUE(exporter->WriteInput(EncodeExportJob(job)));
  std::string said;
  while (said.find(exportjob::kEnd) == std::string::npos &&
         exporter->ReadOutput(said, kLimitMs) == ChildProcess::ReadStatus::Data) {
  }
  exporter->CloseInput();
  ASSERT_EQ(exporter->Wait(kLimitMs), WAIT_OBJECT_0);
  EXPECT_NE(said.find(std::string(exportjob::kEnd) + " 0"), std::string::npos) << "[" << said << "]";

  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(run.data / "log")) files.push_back(entry.path());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(UnreadableLogFile(file), "");
  }
  // The engine spoke, and its lines are among the readable ones.
  const std::vector<std::string> lines = ReadLogLines(run.data);
  EXPECT_TRUE(LogHolds(lines, "[Tramino]:Debug-Run pos:")) << "no line of the export's engine";
  std::string cpuName, cpuType;
  int processors = 0, mhz = 0;
  GetCpuInfo(cpuName, cpuType, processors, mhz);
  if (processors >= 3) {
    EXPECT_TRUE(LogHolds(lines, "obs32: 启动参数")) << "no line of the recorder program";
  }
}

}  // namespace
