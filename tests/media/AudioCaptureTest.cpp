// Dubbing through the interface: a microphone that hears a 440 Hz tone recorded into MP3 and
// AAC files, stop times, the watchdog and the failures reported through the error callback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace {

using testing_support::AvSession;
using namespace std::chrono_literals;

// What the callbacks of one run reported.
struct Outcome {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<int, int>> errors;  // code, flag
  int doneMs = -1;
  bool done = false;
  int calls = 0;

  static void OnError(int32_t code, int32_t flag, void* self) {
    auto* o = static_cast<Outcome*>(self);
    std::lock_guard guard(o->lock);
    o->errors.emplace_back(code, flag);
    ++o->calls;
    o->changed.notify_all();
  }
  static void OnDone(int32_t ms, void* self) {
    auto* o = static_cast<Outcome*>(self);
    std::lock_guard guard(o->lock);
    o->doneMs = ms;
    o->done = true;
    ++o->calls;
    o->changed.notify_all();
  }
  // Waits for the end of the run: onDone, or an error without a watchdog abort.
  bool WaitForEnd(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, limit, [&] {
      return done || (!errors.empty() && errors.front().first != 99);
    });
  }
};

class AudioCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    m_tone = AvSession::Get().PlayTone(440);
    ASSERT_EQ(Tramino_CreateACaptureObj(&m_capture), TRAMINO_OK);
    Tramino_RegACaptureCB(m_capture, &Outcome::OnError, &Outcome::OnDone, &m_outcome);
    m_folder = testing_support::MakeTempDir("dubbing");
  }
  void TearDown() override {
    Tramino_DestroyACaptureObj(&m_capture);
    AvSession::Get().Pactl({"suspend-source", AvSession::kMicrophone, "0"});
    Tramino_FiniLib();
  }
  std::string OutFile(const std::string& name) const { return (m_folder / name).string(); }
  int32_t Run(const std::string& input, int maxMs, const std::string& file, bool denoise = false) {
    return Tramino_RunACapture(m_capture, input.c_str(), maxMs, file.c_str(), denoise ? 1 : 0);
  }

  std::unique_ptr<AvSession::Tone> m_tone;
  ::CAudioCapture* m_capture = nullptr;
  Outcome m_outcome;
  std::filesystem::path m_folder;
};

const std::string kMic = std::string("audio=") + AvSession::kMicrophoneDescription;

// The file plays what the run reported, the last sound included: decoded, it is no shorter
// and at most one encoder frame longer (the last frame's padding), plus extraFrames.
void ExpectFileHoldsReported(const std::string& file, int reportedMs, int frameSize, int extraFrames = 0) {
  const std::vector<std::int16_t> sound = testing_support::DecodeMono(file, 44100);
  const double decodedMs = static_cast<double>(sound.size()) * 1000 / 44100;
  EXPECT_GE(decodedMs, reportedMs - 1.0) << "sound the run counted is missing from the file";
  EXPECT_LE(decodedMs, reportedMs + (1.0 + extraFrames) * frameSize * 1000 / 44100 + 1);
}

TEST_F(AudioCaptureTest, RecordsTheToneIntoMp3AndAac) {
  struct Case {
    const char* file;
    int frameSize;
    const char* codec;
    int extraFrames;  // a raw AAC stream plays the encoder's start-up frame as well
  };
  const Case kCases[] = {{"tone.mp3", 1152, "mp3", 0}, {"tone.aac", 1024, "aac", 1}, {"tone.m4a", 1024, "aac", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Outcome outcome;
    Tramino_RegACaptureCB(m_capture, &Outcome::OnError, &Outcome::OnDone, &outcome);
    ASSERT_EQ(Run(kMic, 1000, OutFile(c.file)), TRAMINO_OK);
    ASSERT_TRUE(outcome.WaitForEnd(10s));
    ASSERT_TRUE(outcome.errors.empty()) << "code " << outcome.errors.front().first;
    // maxMs 1000 at 44.1 kHz: trunc(44100 / frame size) frames.
    const int frames = 44100 / c.frameSize;
    EXPECT_EQ(outcome.doneMs, static_cast<int>(static_cast<double>(c.frameSize) * frames / 44100 * 1000));
    std::string codec;
    testing_support::RunToEnd({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                               "stream=codec_name", "-of", "csv=p=0", OutFile(c.file)},
                              &codec);
    EXPECT_EQ(codec.substr(0, codec.find('\n')), c.codec);
    const std::vector<std::int16_t> sound = testing_support::DecodeMono(OutFile(c.file), 44100);
    ASSERT_GT(sound.size(), 44100u * 9 / 10);
    EXPECT_EQ(testing_support::DominantFrequency(sound, 44100), 440);
    EXPECT_NEAR(testing_support::ProbeDuration(OutFile(c.file)), 1.0, 0.1);
    ExpectFileHoldsReported(OutFile(c.file), outcome.doneMs, c.frameSize, c.extraFrames);
  }
}

TEST_F(AudioCaptureTest, NoiseSuppressionKeepsTheRecordingUsable) {
  ASSERT_EQ(Run(kMic, 1000, OutFile("denoised.mp3"), true), TRAMINO_OK);
  ASSERT_TRUE(m_outcome.WaitForEnd(10s));
  ASSERT_TRUE(m_outcome.errors.empty());
  const std::vector<std::int16_t> sound = testing_support::DecodeMono(OutFile("denoised.mp3"), 44100);
  ASSERT_GT(sound.size(), 44100u * 9 / 10);
  EXPECT_EQ(testing_support::DominantFrequency(sound, 44100), 440);
  ExpectFileHoldsReported(OutFile("denoised.mp3"), m_outcome.doneMs, 1152);
}

TEST_F(AudioCaptureTest, StopsEndTheFileWhereTheyAsk) {
  struct Case {
    const char* name;
    uint8_t cut;
    int ms;
    int maxDoneMs;  // the run ends no later than this
    int minDoneMs;
    bool denoise = false;
  };
  // At 44.1 kHz into MP3: a cut at 500 ms is trunc(0.5 * 44100 / 1152) = 19 frames, 496 ms.
  const Case kCases[] = {
      {"cut at a time", 1, 500, 496, 496},
      {"cut at the next sound", 1, -1, 1000, 0},
      {"stop without a cut", 0, -1, 1000, 0},
      // Noise suppression takes sound in blocks of 145 ms: the part of a block heard before
      // the stop belongs in the file too.
      {"cut at the next sound with noise suppression", 1, -1, 1000, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    Tramino_RegACaptureCB(m_capture, &Outcome::OnError, &Outcome::OnDone, &outcome);
    ASSERT_EQ(Run(kMic, 60000, OutFile("stopped.mp3"), c.denoise), TRAMINO_OK);
    std::this_thread::sleep_for(300ms);
    Tramino_StopACapture(m_capture, c.cut, c.ms);
    ASSERT_TRUE(outcome.WaitForEnd(10s)) << "the run did not end";
    ASSERT_TRUE(outcome.errors.empty());
    EXPECT_LE(outcome.doneMs, c.maxDoneMs);
    EXPECT_GE(outcome.doneMs, c.minDoneMs);
    ExpectFileHoldsReported(OutFile("stopped.mp3"), outcome.doneMs, 1152);
  }
}

TEST_F(AudioCaptureTest, NoLengthRecordsNothing) {
  ASSERT_EQ(Run(kMic, 0, OutFile("empty.mp3")), TRAMINO_OK);
  ASSERT_TRUE(m_outcome.WaitForEnd(10s));
  EXPECT_TRUE(m_outcome.errors.empty());
  EXPECT_EQ(m_outcome.doneMs, 0);
}

TEST_F(AudioCaptureTest, WatchdogFinishesTheFileOfASilentMicrophone) {
  ASSERT_EQ(Run(kMic, 60000, OutFile("stalled.mp3")), TRAMINO_OK);
  std::this_thread::sleep_for(1000ms);
  // A suspended source delivers nothing more, like an unplugged or blocked device.
  ASSERT_EQ(AvSession::Get().Pactl({"suspend-source", AvSession::kMicrophone, "1"}), 0);
  ASSERT_TRUE(m_outcome.WaitForEnd(10s));
  std::lock_guard guard(m_outcome.lock);
  ASSERT_EQ(m_outcome.errors.size(), 1u);
  EXPECT_EQ(m_outcome.errors.front(), std::make_pair(99, 0)) << "abort, trailer written";
  EXPECT_GT(m_outcome.doneMs, 0);
  EXPECT_EQ(m_outcome.calls, 2);
  const double seconds = testing_support::ProbeDuration(OutFile("stalled.mp3"));
  EXPECT_NEAR(seconds * 1000, m_outcome.doneMs, 100) << "the finished file holds what was reported";
  ExpectFileHoldsReported(OutFile("stalled.mp3"), m_outcome.doneMs, 1152);
}

TEST_F(AudioCaptureTest, AMicrophoneThatGoesAwayIsReportedAndItsFileFinished) {
  auto microphone = AvSession::Get().AddMicrophone("velmar_spare_mic", "Spare-Microphone");
  ASSERT_TRUE(microphone);
  ASSERT_EQ(Run("audio=Spare-Microphone", 60000, OutFile("unplugged.mp3")), TRAMINO_OK);
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(microphone->Unload());
  ASSERT_TRUE(m_outcome.WaitForEnd(10s)) << "the run went on with another microphone";
  std::lock_guard guard(m_outcome.lock);
  ASSERT_EQ(m_outcome.errors.size(), 1u) << "a lost microphone is not a recording that ended well";
  EXPECT_EQ(m_outcome.errors.front(), std::make_pair(99, 0)) << "the microphone's message, trailer written";
  EXPECT_EQ(m_outcome.calls, 2);
  EXPECT_GT(m_outcome.doneMs, 0);
  ExpectFileHoldsReported(OutFile("unplugged.mp3"), m_outcome.doneMs, 1152);
}

TEST_F(AudioCaptureTest, FailuresAreReportedWithTheirCodes) {
  struct Case {
    const char* name;
    std::string input;
    std::string file;
    int code;
  };
  const Case kCases[] = {
      {"unknown extension", kMic, "dubbing.xyz", 120},
      {"container without sound", kMic, "dubbing.png", 125},
      {"unknown microphone", "audio=No Such Microphone", "dubbing.mp3", 100},
      {"folder that does not exist", kMic, "missing/dubbing.mp3", 129},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    Tramino_RegACaptureCB(m_capture, &Outcome::OnError, &Outcome::OnDone, &outcome);
    ASSERT_EQ(Run(c.input, 1000, OutFile(c.file)), TRAMINO_OK);
    ASSERT_TRUE(outcome.WaitForEnd(10s));
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors.front(), std::make_pair(c.code, 1));
    EXPECT_FALSE(outcome.done);
  }
}

TEST_F(AudioCaptureTest, DestroyingARunCallsNothingBack) {
  ASSERT_EQ(Run(kMic, 60000, OutFile("destroyed.mp3")), TRAMINO_OK);
  std::this_thread::sleep_for(300ms);
  Tramino_DestroyACaptureObj(&m_capture);
  EXPECT_EQ(m_capture, nullptr);
  std::this_thread::sleep_for(100ms);
  std::lock_guard guard(m_outcome.lock);
  EXPECT_EQ(m_outcome.calls, 0);
}

TEST_F(AudioCaptureTest, TheCallersStringsMayGoAtOnce) {
  {
    std::string input = kMic;
    std::string file = OutFile("copied.mp3");
    ASSERT_EQ(Run(input, 800, file), TRAMINO_OK);
    input.assign(input.size(), 'x');
    file.assign(file.size(), 'x');
  }
  ASSERT_TRUE(m_outcome.WaitForEnd(10s));
  EXPECT_TRUE(m_outcome.errors.empty());
  EXPECT_GT(testing_support::ProbeDuration(OutFile("copied.mp3")), 0.5);
}

TEST(AudioCaptureObjects, AnswerOnlyWhenStartedAndLive) {
  ::CAudioCapture* capture = nullptr;
  EXPECT_EQ(Tramino_CreateACaptureObj(&capture), TRAMINO_E_NOT_STARTED);
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  EXPECT_EQ(Tramino_RunACapture(nullptr, "audio=x", 1000, "x.mp3", 0), TRAMINO_E_NOT_STARTED);
  ASSERT_EQ(Tramino_CreateACaptureObj(&capture), TRAMINO_OK);
  ::CAudioCapture* stale = capture;
  Tramino_DestroyACaptureObj(&capture);
  EXPECT_EQ(capture, nullptr);
  EXPECT_EQ(Tramino_RunACapture(stale, "audio=x", 1000, "x.mp3", 0), TRAMINO_E_HANDLE) << "a destroyed object";
  Tramino_StopACapture(stale, 1, -1);  // ignored
  Tramino_FiniLib();
}

}  // namespace
