// obs32, the enhanced mode's recorder: its launch line and texts, and the program itself beside
// a socket server in the main program's place, recording the test's private desktop.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/net/SocketServer.h"
#include "platform/sys/ChildProcess.h"
#include "tests/support/AvSession.h"
#include "tests/support/BusyLoad.h"
#include "tests/support/FlashClick.h"
#include "tests/support/TestHome.h"
#include "tools/obs32/ObsLaunch.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using testing_support::AvSession;
using testing_support::BinDir;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> Launch(const std::string& segment, const char* go, const char* rate = "15") {
  return {"0,0,686,448", segment, "/opt/v/obs/32bit/", "1500", "1,1,1", AvSession::kMicrophoneDescription, go, rate};
}

TEST(ObsLaunchLine, StrictReading) {
  const auto good = ParseObsLaunch(Launch("/t/a.flv", "1"));
  ASSERT_TRUE(good) << good.error().text;
  EXPECT_EQ(good->rightMargin, 686);
  EXPECT_EQ(good->bottomMargin, 448);
  EXPECT_EQ(good->segmentFile, "/t/a.flv");
  EXPECT_EQ(good->bitrateKbps, 1500);
  EXPECT_TRUE(good->drawMouse && good->systemSound && good->microphone && good->go);
  EXPECT_EQ(good->microphoneName, AvSession::kMicrophoneDescription);
  EXPECT_EQ(good->frameRate, 15);

  struct Case {
    const char* name;
    std::size_t index;
    const char* value;
  } const kCases[] = {
      {"three margins", 0, "0,0,686"},   {"negative margin", 0, "0,-1,686,448"}, {"margin with text", 0, "0,0,6x,4"},
      {"bitrate not a number", 3, "fast"}, {"bitrate 0", 3, "0"},             {"flag 2", 4, "1,2,1"},
      {"two flags", 4, "1,1"},           {"go 2", 6, "2"},                     {"rate 0", 7, "0"},
      {"rate 61", 7, "61"},              {"rate with blank", 7, "25 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto args = Launch("/t/a.flv", "1");
    args[c.index] = c.value;
    EXPECT_FALSE(ParseObsLaunch(args));
  }
  auto longer = Launch("/t/a.flv", "1");
  longer.push_back("extra");
  EXPECT_FALSE(ParseObsLaunch(longer));
  longer.resize(7);
  EXPECT_FALSE(ParseObsLaunch(longer));
}

TEST(ObsLaunchLine, TextsAreDecidedByTheirFirstTwoBytes) {
  struct Case {
    const char* text;
    ObsCommand::Kind kind;
    const char* file;
  } const kCases[] = {
      {"-s/v/temp/A-e-p.flv", ObsCommand::Start, "/v/temp/A-e-p.flv"},
      {"-p", ObsCommand::Finish, ""},
      {"-e", ObsCommand::Exit, ""},
      {"-r1,2,3,4", ObsCommand::Region, ""},
      {"-r1,2,3", ObsCommand::Unknown, ""},
      {"-a", ObsCommand::Unknown, ""},
      {"OK", ObsCommand::Unknown, ""},
      {"x-e", ObsCommand::Unknown, ""},
      {"-", ObsCommand::Unknown, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const ObsCommand command = ParseObsCommand(c.text);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.file, c.file);
  }
  EXPECT_EQ(ParseObsCommand("-r1,2,3,4").margins[3], 4);
  EXPECT_EQ(QualityForBitrate(2490), 35);
  EXPECT_EQ(QualityForBitrate(100), 0);
  EXPECT_EQ(QualityForBitrate(99999), 100);
}

// The main program's place: a server on its port that keeps what the recorder says.
class MainProgramStandIn {
 public:
  MainProgramStandIn() {
    m_server.SetReceiver([this](std::string_view, std::string_view text) {
      {
        std::lock_guard lock(m_lock);
        m_texts.emplace_back(text);
      }
      m_arrived.notify_all();
    });
    auto started = m_server.Start(6666);
    EXPECT_TRUE(started) << started.error().text;
  }
  // The next text within the time, or "" when none came.
  std::string Next(std::chrono::milliseconds within = 10s) {
    std::unique_lock lock(m_lock);
    if (!m_arrived.wait_for(lock, within, [this] { return !m_texts.empty(); })) return {};
    std::string text = std::move(m_texts.front());
    m_texts.pop_front();
    return text;
  }
  void Send(const std::string& text) { EXPECT_TRUE(m_server.Send(text)) << text; }
  void Stop() { m_server.Stop(); }

 private:
  platform::net::SocketServer m_server;
  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::deque<std::string> m_texts;
};

std::string Probe(const fs::path& file, const char* entries) {
  std::string text;
  testing_support::RunToEnd({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", file.string()}, &text);
  return text;
}

// Plays from start to end: decodes every frame without an error.
bool Plays(const fs::path& file) {
  std::string errors;
  return testing_support::RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-f", "null", "-"},
                                   &errors) == 0 &&
         errors.empty();
}

// Where one stream of a file begins and ends in the file's time (its first packet, the end
// of its last one), in seconds; begin is negative when the stream is missing.
struct StreamSpan {
  double begin = -1;
  double end = -1;
};
StreamSpan Span(const fs::path& file, const char* stream) {
  std::string text;
  testing_support::RunToEnd({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                             "packet=pts_time,duration_time", "-of", "csv=p=0", file.string()},
                            &text);
  StreamSpan span;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    double pts = 0, duration = 0;
    if (std::sscanf(line.c_str(), "%lf,%lf", &pts, &duration) < 1) continue;
    if (span.begin < 0 || pts < span.begin) span.begin = pts;
    span.end = std::max(span.end, pts + duration);
  }
  return span;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Obs32 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    m_folder = testing_support::MakeTempDir("obs32") / "Video-e-p" / "temp";
    fs::create_directories(m_folder);
  }
  ChildProcess Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{(BinDir() / "obs" / "32bit" / "obs32").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::sys::StartOptions options;
    options.output = platform::sys::ChildOutput::Discard;
    auto child = ChildProcess::Start(argv, options);
    EXPECT_TRUE(child) << child.error().text;
    return std::move(*child);
  }
  fs::path m_folder;
};

TEST_F(Obs32, ABadLaunchLineEndsWith2) {
  for (const char* rate : {"0", "sixty"}) {
    SCOPED_TRACE(rate);
    ChildProcess recorder = Start(Launch((m_folder / "a.flv").string(), "1", rate));
    ASSERT_EQ(recorder.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(recorder.ExitCode(), 2);
  }
  ChildProcess few = Start({"0,0,0,0", "x.flv"});
  ASSERT_EQ(few.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(few.ExitCode(), 2);
  EXPECT_FALSE(fs::exists(m_folder / "a.flv"));
}

TEST_F(Obs32, RecordsSegmentsAsTheMainProgramAsks) {
  auto tone = AvSession::Get().PlayTone(440);
  MainProgramStandIn main;
  const fs::path first = m_folder / "first.flv";
  ChildProcess recorder = Start(Launch(first.string(), "1"));
  EXPECT_EQ(main.Next(), "OK");
  EXPECT_EQ(main.Next(), "-s") << "go 1 records the launch line's segment";
  std::this_thread::sleep_for(1500ms);
  main.Send("-s" + first.string());
  EXPECT_EQ(main.Next(), "-s") << "the same segment asked again is answered again";
  main.Send("-p");
  EXPECT_EQ(main.Next(), "-e");
  EXPECT_EQ(Probe(first, "stream=codec_name"), "h264\naac\n");
  EXPECT_TRUE(Plays(first));
  EXPECT_GT(testing_support::ProbeDuration(first.string()), 1.0);

  main.Send("-p");
  main.Send("-s" + first.string());
  main.Send("-sVideo/relative.flv");
  main.Send("-s" + (m_folder / "wrong.mp4").string());
  EXPECT_EQ(main.Next(1500ms), "") << "nothing recording, an existing file and bad names get no answer";
  EXPECT_FALSE(fs::exists(m_folder / "wrong.mp4"));

  // Its folder holds "-e" and "-p": only the first two bytes of a text decide.
  const fs::path second = m_folder / "second-e.flv";
  main.Send("-r10,10,900,500");
  main.Send("-s" + second.string());
  EXPECT_EQ(main.Next(), "-s");
  std::this_thread::sleep_for(1s);
  main.Send("-p");
  EXPECT_EQ(main.Next(), "-e");
  EXPECT_TRUE(Plays(second));
  EXPECT_EQ(Probe(second, "stream=width,height").substr(0, 8), "464,272\n") << "the new margins' area, up to 16";

  main.Send("-e");
  ASSERT_EQ(recorder.Wait(1000), WAIT_OBJECT_0) << "ends within a second";
  EXPECT_EQ(recorder.ExitCode(), 0);
}

TEST_F(Obs32, FlashesAndClicksLineUpInTheSegment) {
  // The screen flashes white each second while the click plays; the recorder hears it through
  // the microphone and the system sound at once.
  testing_support::FlashClicker flasher(AvSession::Get().Display(), testing_support::FlashClicker::kHoldMs);
  ASSERT_TRUE(flasher.Ok());
  MainProgramStandIn main;
  const fs::path segment = m_folder / "sync.flv";
  ChildProcess recorder = Start(Launch(segment.string(), "0", "30"));
  EXPECT_EQ(main.Next(), "OK");
  main.Send("-s" + segment.string());
  ASSERT_EQ(main.Next(), "-s");
  flasher.Begin(500);
  EXPECT_TRUE(flasher.WaitForFlashes(4, 20000));  // a second apart, later on a busy machine
  flasher.End();
  main.Send("-p");
  EXPECT_EQ(main.Next(), "-e");
  main.Send("-e");
  ASSERT_EQ(recorder.Wait(10000), WAIT_OBJECT_0);

  const testing_support::AvMarks marks = testing_support::MeasureAvMarks(segment.string());
  ASSERT_TRUE(marks.error.empty()) << marks.error;
  const std::vector<testing_support::FlashOffset> offsets = testing_support::FlashClickOffsets(marks, flasher);
  testing_support::PrintFlashes(marks, offsets, flasher);
  EXPECT_NEAR(marks.firstPicture, marks.firstSound, 0.100);
  EXPECT_EQ(marks.flashes.size(), static_cast<std::size_t>(flasher.Flashes()));
  EXPECT_EQ(marks.clicks.size(), static_cast<std::size_t>(flasher.Flashes()));
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    EXPECT_TRUE(offsets[i].Within(0.040))
        << "flash " << i + 1 << ": " << offsets[i].early * 1000 << " .. " << offsets[i].late * 1000 << " ms";
  }
}

TEST_F(Obs32, ALostMainProgramLeavesAFinishedSegment) {
  MainProgramStandIn main;
  const fs::path segment = m_folder / "lost.flv";
  ChildProcess recorder = Start(Launch(segment.string(), "0"));
  EXPECT_EQ(main.Next(), "OK");
  EXPECT_EQ(main.Next(500ms), "") << "go 0 only gets ready";
  main.Send("-s" + segment.string());
  EXPECT_EQ(main.Next(), "-s");
  std::this_thread::sleep_for(1s);
  main.Stop();
  ASSERT_EQ(recorder.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(recorder.ExitCode(), 0);
  EXPECT_TRUE(Plays(segment));
}

// A lesson recorded in three stretches with two pauses, as the main program asks for it: each
// resume records from the moment it is asked for (the screen and the sound stay open between
// segments), each pause ends its segment there, the segments together hold the time the
// teacher recorded, and sound and picture stay together in every segment. On a machine loaded
// beyond its processors, nothing recorded before a pause is missing.
TEST_F(Obs32, APausedLessonKeepsItsTimeInEverySegment) {
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* name;
    bool loaded;
  } const kCases[] = {{"quiet", false}, {"loaded", true}};
  constexpr double kStretches[] = {3.0, 3.0, 2.0};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<testing_support::BusyLoad> load;
    if (c.loaded) load.emplace();
    testing_support::FlashClicker flasher(AvSession::Get().Display(), 1000 / 30 + 10);
    ASSERT_TRUE(flasher.Ok());
    MainProgramStandIn main;
    ChildProcess recorder = Start(Launch((m_folder / "unused.flv").string(), "0", "30"));
    ASSERT_EQ(main.Next(), "OK");
    const Clock::time_point flashesFrom = Clock::now();
    flasher.Begin(700);
    double recorded = 0, held = 0;
    for (std::size_t i = 0; i < std::size(kStretches); ++i) {
      SCOPED_TRACE("segment " + std::to_string(i + 1));
      const fs::path segment = m_folder / (std::string(c.name) + std::to_string(i + 1) + ".flv");
      const Clock::time_point asked = Clock::now();
      main.Send("-s" + segment.string());
      ASSERT_EQ(main.Next(), "-s");
      const Clock::time_point answered = Clock::now();
      // The main program counts from the answer, which comes once the segment's file records.
      // A resume has the screen and the sound open: it answers at once on a quiet machine.
      const Clock::time_point from = i == 0 ? answered : asked;
      std::this_thread::sleep_until(from + std::chrono::duration<double>(kStretches[i]));
      const Clock::time_point paused = Clock::now();
      main.Send("-p");
      EXPECT_EQ(main.Next(), "-e");
      const double wall = Seconds(paused - from);
      std::printf("  %s segment %zu: answered after %.3f s, recorded %.3f s", c.name, i + 1,
                  Seconds(answered - asked), wall);

      ASSERT_TRUE(Plays(segment));
      const StreamSpan video = Span(segment, "v:0");
      const StreamSpan sound = Span(segment, "a:0");
      std::printf(", video %.3f..%.3f s, sound %.3f..%.3f s\n", video.begin, video.end, sound.begin, sound.end);
      ASSERT_GE(video.begin, 0.0);
      ASSERT_GE(sound.begin, 0.0);
      EXPECT_NEAR(video.begin, sound.begin, 0.1);
      EXPECT_NEAR(video.end, sound.end, 0.1);
      // The file's time may start a few frames in (the muxer's room for reordered pictures);
      // a join counts from there.
      const double origin = std::min(video.begin, sound.begin);
      const double length = std::max(video.end, sound.end) - origin;
      // Nothing before the pause is missing, and nothing after it was added.
      const double answerToPause = Seconds(paused - answered);
      EXPECT_GE(video.end - origin, answerToPause - 0.1);
      EXPECT_GE(sound.end - origin, answerToPause - 0.1);
      EXPECT_LE(length, Seconds(paused - asked) + 0.3);
      // What a resume lost: the time from the ask to the pause that the segment does not hold.
      if (i > 0 && !c.loaded) {
        EXPECT_LE(wall - length, 0.2) << "the resume waited";
      }
      recorded += wall;
      held += length;

      if (!c.loaded) {
        // The flashes and clicks well inside the segment line up.
        const testing_support::AvMarks marks = testing_support::MeasureAvMarks(segment.string());
        ASSERT_TRUE(marks.error.empty()) << marks.error;
        const std::vector<double> offsets = testing_support::FlashClickOffsets(marks);
        // Each flash was due a whole second after the first: that finds how late the flashing
        // thread showed it.
        const std::vector<double> lateness = flasher.FlashLateness();
        int inside = 0;
        for (std::size_t f = 0; f < offsets.size(); ++f) {
          if (marks.flashes[f] < 0.15 || marks.flashes[f] > video.end - 0.15) continue;
          ++inside;
          const long due = std::lround(Seconds(from - flashesFrom) + marks.flashes[f] - origin - 0.7);
          const double late = due >= 0 && static_cast<std::size_t>(due) < lateness.size() ? lateness[due] : 0.0;
          EXPECT_LE(std::abs(offsets[f] - late), 0.040) << "flash at " << marks.flashes[f] << " s, shown late by " << late;
        }
        EXPECT_GE(inside, static_cast<int>(kStretches[i]) - 1);
      }
      if (i + 1 < std::size(kStretches)) std::this_thread::sleep_for(1s);
    }
    flasher.End();
    std::printf("  %s: recorded %.3f s, the segments hold %.3f s\n", c.name, recorded, held);
    if (!c.loaded) {
      EXPECT_NEAR(held, recorded, 0.3);
    }
    main.Send("-e");
    ASSERT_EQ(recorder.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(recorder.ExitCode(), 0);
  }
}

}  // namespace
