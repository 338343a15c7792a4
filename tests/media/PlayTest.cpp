// Players through the interface, drawing into memory surfaces registered for made-up window
// handles. The clips show their own frame number in their luma (8 per frame) and their place
// on the timeline in their blue difference, so the picture on a surface says when it is from.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "platform/av/VideoSurface.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace {

using namespace std::chrono_literals;
using platform::av::MemorySurface;
using platform::av::VideoSurfaces;

constexpr int kClipMs = 1000;
constexpr int kFrameMs = 40;

// Clip k (0..2): 1 s of 160x120 at 25 fps, luma 8 * frame number, Cb 64 * (k + 1); lossless.
std::string NumberedClip(int k) {
  static std::mutex lock;
  static std::string made[3];
  std::lock_guard guard(lock);
  if (made[k].empty()) {
    const auto path = testing_support::MakeTempDir("numbered") / ("clip" + std::to_string(k) + ".mp4");
    // N is the frame number, 0 to 24, so luma peaks at 192 and fits in a byte; the three clips get
    // Cb 64, 128 and 192.
    const std::string filter = "color=c=black:s=160x120:r=25:d=1,format=yuv420p,geq=lum='N*8':cb=" +
                               std::to_string(64 * (k + 1)) + ":cr=128";
    const int rc = media_test::RunProgram({"ffmpeg", "-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i", filter,
                                           "-c:v", "libx264", "-qp", "0", "-preset", "ultrafast", "-g", "5",
                                           path.string()});
    EXPECT_EQ(rc, 0) << "ffmpeg";
    made[k] = path.string();
  }
  return made[k];
}

// Timeline time of a surface picture: clip from its chroma, frame from its luma.
int PictureTime(const MemorySurface::Picture& p) {
  const int luma = p.Luma(p.width / 2, p.height / 2);
  const std::size_t lumaBytes = static_cast<std::size_t>(p.width) * p.height;
  const int cb = p.bytes[lumaBytes];  // the surface holds Y, U, V
  // Adding half a step before dividing rounds to the nearest step. Luma 120 with Cb 128 gives clip
  // (128 + 32) / 64 - 1 = 1 and frame (120 + 4) / 8 = 15, so 1000 + 15 * 40 = 1600 ms.
  const int clip = (cb + 32) / 64 - 1;
  return clip * kClipMs + (luma + 4) / 8 * kFrameMs;
}

// Receives the player's end-of-run callback. The fields are atomic so that the callback may come
// on another thread than the one waiting.
struct Ended {
  std::atomic<int> calls{0};
  std::atomic<int> result{-1};
  static int32_t OnTaskJs(void*, int32_t result, void* user, int32_t) {
    auto* self = static_cast<Ended*>(user);
    // Stored before calls is raised, so a waiter that sees calls above zero also sees the result.
    self->result = result;
    ++self->calls;
    return 0;
  }
  bool Wait(std::chrono::milliseconds limit) const {
    for (auto waited = 0ms; waited < limit && calls == 0; waited += 10ms) std::this_thread::sleep_for(10ms);
    return calls > 0;
  }
};

// A new fixture is built for each test, so the picture count and m_ended start from zero. Tests
// add clips, call Run, then watch the surface, the position or m_ended.
class Playing : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &m_player), TRAMINO_OK);
    m_surface = std::make_shared<MemorySurface>();
    VideoSurfaces::Get().Register(m_window, m_surface);
    // An unregistered handle would be accepted here too; Run is the call that refuses it.
    ASSERT_EQ(Tramino_SetVPlayWnd(m_player, m_window), TRAMINO_OK);
    ASSERT_EQ(Tramino_RegTaskJsCB(m_player, &Ended::OnTaskJs, &m_ended, 0), TRAMINO_OK);
  }
  void TearDown() override {
    // Closed down before the surface is unregistered and before the members go, because the player
    // was given the address of m_ended.
    Tramino_FiniLib();
    VideoSurfaces::Get().Unregister(m_window);
  }

  CClip* Add(const std::string& source) {
    CClip* clip = nullptr;
    EXPECT_EQ(Tramino_AddVFile(m_player, source.c_str(), 3, 50, &clip, 1, 1, 0), TRAMINO_OK) << source;
    return clip;
  }
  void AddTimeline() {
    for (int k = 0; k < 3; ++k) Add(NumberedClip(k));
    CClip* track = nullptr;
    // The sound lasts 2 s against 3 s of pictures, so it ends before the timeline does.
    const std::string sound = media_test::FixturePath(media_test::Fixture::WavAudio).string();
    ASSERT_EQ(Tramino_AddAFile(m_player, 1, sound.c_str(), 3, 50, &track, 1, 1, 0), TRAMINO_OK);
  }
  // The picture on the surface once count pictures have been drawn.
  MemorySurface::Picture Shown(int count = 1) {
    // count is the total since the surface was made, not since the last call. To wait for a new
    // picture, a caller reads PresentedCount first and passes that plus one.
    EXPECT_TRUE(m_surface->WaitForPresented(count, 3s));
    auto latest = m_surface->Latest();
    return latest ? *latest : MemorySurface::Picture{};
  }
  int Position() {
    int32_t ms = 0;
    EXPECT_EQ(Tramino_GetCurPosTime(m_player, &ms), TRAMINO_OK);
    return ms;
  }

  HWND m_window = reinterpret_cast<HWND>(0x5150);
  void* m_player = nullptr;
  std::shared_ptr<MemorySurface> m_surface;
  Ended m_ended;
};

class PlayingWithSound : public Playing {
 protected:
  // As a member it is built before SetUp and destroyed after TearDown, so the sound server
  // outlasts the library's whole use.
  testing_support::SoundServer m_server;
};

TEST_F(PlayingWithSound, TimelineRunsPausesSeeksAndEnds) {
  AddTimeline();
  // In these tests the fourth argument is the start position in ms and a fifth argument of 1
  // starts paused. Timeline tests pass no clip and a last argument of 1; sound-file tests pass
  // their clip and 0.
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_OK);
  int32_t total = 0;
  ASSERT_EQ(Tramino_GetCsTotalTimes(m_player, &total), TRAMINO_OK);
  EXPECT_EQ(total, 3 * kClipMs);

  // Running: a few pictures past the first one, however long a loaded machine takes for them.
  ASSERT_TRUE(m_surface->WaitForPresented(4, 3s));
  ASSERT_EQ(Tramino_Pause(m_player, 1), TRAMINO_OK);
  const MemorySurface::Picture paused = Shown();
  EXPECT_EQ(paused.width, 160);
  EXPECT_NEAR(PictureTime(paused), Position(), kFrameMs) << "the position is the picture shown";
  EXPECT_GT(PictureTime(paused), 0);
  // Read after the pause, so 200 ms, the length of five pictures, must add nothing; the refresh
  // then has to bring the count to drawn + 1.
  const int drawn = m_surface->PresentedCount();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(m_surface->PresentedCount(), drawn) << "nothing is drawn while paused";
  ASSERT_EQ(Tramino_Refresh(m_player), TRAMINO_OK);
  const MemorySurface::Picture refreshed = Shown(drawn + 1);
  EXPECT_EQ(refreshed.bytes, paused.bytes) << "a refresh draws the same picture";

  struct Case {
    const char* name;
    int32_t ms;
  };
  // The player is still paused during these seeks, so the awaited picture comes from the seek
  // itself. 600 ms is frame 15 of clip 0, with luma 120; 1500 ms falls between frames 12 and 13 of
  // clip 1, and either, at 1480 or 1520, is within the 40 ms allowed.
  const Case kSeeks[] = {{"within the first clip", 600}, {"into the second clip", 1500}, {"into the third clip", 2600},
                         {"back to the start", 0}};
  for (const Case& c : kSeeks) {
    SCOPED_TRACE(c.name);
    const int before = m_surface->PresentedCount();
    ASSERT_EQ(Tramino_SeekPTimeXxStartPlay(m_player, c.ms), TRAMINO_OK);
    EXPECT_NEAR(PictureTime(Shown(before + 1)), c.ms, kFrameMs);
    EXPECT_NEAR(Position(), c.ms, kFrameMs);
  }
  const int32_t before = Position();
  EXPECT_EQ(Tramino_SeekPTimeXxStartPlay(m_player, 5000), TRAMINO_E_ARGUMENT);
  EXPECT_EQ(Position(), before) << "a seek past the end changes nothing";

  ASSERT_EQ(Tramino_SeekPTimeXxStartPlay(m_player, 2400), TRAMINO_OK);
  ASSERT_EQ(Tramino_Pause(m_player, 0), TRAMINO_OK);
  ASSERT_TRUE(m_ended.Wait(3s)) << "the end of the timeline is reported";
  EXPECT_EQ(m_ended.result, TRAMINO_OK);
  EXPECT_EQ(m_ended.calls, 1);
  // The last picture is frame 24 of clip 2 and starts at 2000 + 24 * 40 = 2960 ms.
  EXPECT_NEAR(PictureTime(*m_surface->Latest()), 3 * kClipMs - kFrameMs, kFrameMs);
  EXPECT_EQ(Tramino_Stop(m_player, 1), TRAMINO_OK);
  EXPECT_EQ(Tramino_Refresh(m_player), TRAMINO_E_MISSING) << "no renderer after a stop";
}

TEST_F(Playing, PlaysSilentlyWithoutASoundServer) {
  testing_support::NoSoundServer none;
  AddTimeline();
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 2500, 0, 1), TRAMINO_OK);
  EXPECT_NEAR(PictureTime(Shown()), 2500, kFrameMs);
  ASSERT_TRUE(m_ended.Wait(3s));
  EXPECT_EQ(m_ended.result, TRAMINO_OK);
  // From 2500 ms about 12 pictures remain; asking for 10 leaves room for a dropped one.
  EXPECT_GE(m_surface->PresentedCount(), 10);
}

// Pictures of one and two pixels play to their end: the decoder's scaler writes whole vector
// registers, far wider than such rows.
TEST_F(Playing, TinyPicturesPlayToTheirEnd) {
  struct Case {
    const char* name;
    const char* size;
    const char* codec;
  };
  // libx264 takes only even sizes in yuv420p, so the odd sizes use ffv1.
  const Case cases[] = {{"1x1", "1:1", "ffv1"}, {"2x2", "2:2", "libx264"}, {"3x5", "3:5", "ffv1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = testing_support::MakeTempDir("tiny") / (std::string(c.name) + ".mkv");
    ASSERT_EQ(media_test::RunProgram({"ffmpeg", "-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                      std::string("testsrc=s=64x64:r=25:d=0.4,scale=") + c.size, "-c:v", c.codec,
                                      "-pix_fmt", "yuv420p", path.string()}),
              0);
    ASSERT_EQ(Tramino_DelAllClip(m_player), TRAMINO_OK);
    // Cleared because all cases share one player; a count left from the case before would let Wait
    // return at once.
    m_ended.calls = 0;
    Add(path.string());
    const int before = m_surface->PresentedCount();
    ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_OK);
    ASSERT_TRUE(m_ended.Wait(5s));
    EXPECT_EQ(m_ended.result, TRAMINO_OK);
    // 0.4 s at 25 fps is 10 pictures; half of them are enough here, as the point is reaching the
    // end.
    EXPECT_GE(m_surface->PresentedCount() - before, 5);
    EXPECT_TRUE(m_surface->Latest());
    EXPECT_EQ(Tramino_Stop(m_player, 1), TRAMINO_OK);
  }
}

TEST_F(Playing, RefusesWhatCannotPlay) {
  EXPECT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_E_NOT_STARTED) << "empty timeline";
  Add(NumberedClip(0));
  ASSERT_EQ(Tramino_SetVPlayWnd(m_player, reinterpret_cast<HWND>(0xDEAD)), TRAMINO_OK);
  EXPECT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_E_ARGUMENT) << "no such window";
  // Both runs were refused, so there is nothing to pause.
  EXPECT_EQ(Tramino_Pause(m_player, 1), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(m_surface->PresentedCount(), 0);
}

// A sound file played into a window: nothing is drawn, the sound reaches the sound server and
// the sound's own clock moves the position on to the end.
class PlayingSound : public PlayingWithSound {
 protected:
  static double Rms(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (const std::int16_t v : samples) sum += static_cast<double>(v) * v;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
  }
};

TEST_F(PlayingSound, SoundFilePlaysItsSoundToTheEnd) {
  ASSERT_TRUE(m_server.Running());
  const auto started = std::chrono::steady_clock::now();
  CClip* clip = Add(media_test::FixturePath(media_test::Fixture::Mp3Audio).string());
  ASSERT_EQ(Tramino_Run(m_player, clip, 1, 0, 0, 0), TRAMINO_OK);
  const std::vector<std::int16_t> heard = testing_support::RecordSinkMono(44100, 1.0);
  ASSERT_GT(heard.size(), 20000u) << "the sink was recorded";
  EXPECT_GT(Rms(heard), 1000) << "the tone is heard";
  const int32_t early = Position();
  EXPECT_GT(early, 300);
  EXPECT_LT(early, 3000);
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(Position(), early) << "the sound moves the position on";
  EXPECT_EQ(m_surface->PresentedCount(), 0) << "a sound file draws nothing";
  void* buffer = nullptr;
  int32_t bytes = 0;
  FrameInfo info{};
  EXPECT_EQ(Tramino_CapturePictureByPTime(m_player, &info, &buffer, &bytes, -1), TRAMINO_E_NOT_SUPPORTED)
      << "no picture to capture, and no wait for one";

  ASSERT_TRUE(m_ended.Wait(5s)) << "the end of the sound is reported";
  EXPECT_EQ(m_ended.result, TRAMINO_OK);
  EXPECT_EQ(m_ended.calls, 1);
  // The sound lasts 3 s; the lower bound shows that it was played in real time rather than read
  // through at once.
  EXPECT_GT(std::chrono::steady_clock::now() - started, 2500ms) << "the sound played its length";
  EXPECT_NEAR(Position(), 3000, 200);
  EXPECT_EQ(Tramino_Stop(m_player, 1), TRAMINO_OK);
}

TEST_F(PlayingSound, PausedSoundFileHoldsItsPlaceAndGoesOn) {
  CClip* clip = Add(media_test::FixturePath(media_test::Fixture::WavAudio).string());
  ASSERT_EQ(Tramino_Run(m_player, clip, 1, 0, 1, 0), TRAMINO_OK) << "a paused start has no picture to wait for";
  std::this_thread::sleep_for(300ms);
  EXPECT_LE(Position(), 0) << "nothing plays before the pause ends";
  ASSERT_EQ(Tramino_Pause(m_player, 0), TRAMINO_OK);
  std::this_thread::sleep_for(600ms);
  ASSERT_EQ(Tramino_Pause(m_player, 1), TRAMINO_OK);
  const int32_t held = Position();
  // 600 ms of play must give more than 300, which leaves time for sound to start.
  EXPECT_GT(held, 300);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(Position(), held) << "a pause holds the position";
  // With the 400 ms above this gives queued sound a full second to drain before recording.
  std::this_thread::sleep_for(600ms);
  const std::vector<std::int16_t> quiet = testing_support::RecordSinkMono(44100, 0.5);
  ASSERT_FALSE(quiet.empty()) << "the sink was recorded";
  EXPECT_LT(Rms(quiet), 50) << "a pause is silent once the queued sound has gone";
  EXPECT_EQ(m_ended.calls, 0);
  ASSERT_EQ(Tramino_Pause(m_player, 0), TRAMINO_OK);
  ASSERT_TRUE(m_ended.Wait(4s));
  EXPECT_EQ(m_ended.result, TRAMINO_OK);
}

// With no server to take the sound, position and end must still follow real time: the end may not
// come before 1500 ms of the 2 s file.
TEST_F(Playing, SoundFileRunsItsLengthWithoutASoundServer) {
  testing_support::NoSoundServer none;
  const auto started = std::chrono::steady_clock::now();
  CClip* clip = Add(media_test::FixturePath(media_test::Fixture::WavAudio).string());
  ASSERT_EQ(Tramino_Run(m_player, clip, 1, 0, 0, 0), TRAMINO_OK);
  std::this_thread::sleep_for(700ms);
  EXPECT_GT(Position(), 200) << "the position moves on in time";
  ASSERT_TRUE(m_ended.Wait(4s));
  EXPECT_EQ(m_ended.result, TRAMINO_OK);
  EXPECT_GT(std::chrono::steady_clock::now() - started, 1500ms) << "the end comes after the sound's length";
  EXPECT_EQ(m_surface->PresentedCount(), 0);
}

// A registered 64 x 32 picture, left half white and right half black, as a paused still.
class Turning : public Playing {
 protected:
  void StartStill() {
    std::vector<std::uint8_t> bgr(64 * 32 * 3, 0);
    for (int y = 0; y < 32; ++y) {
      // The buffer starts black, so only columns 0 to 31 of each row are set to white.
      for (int x = 0; x < 32; ++x) std::fill_n(&bgr[(y * 64 + x) * 3], 3, 255);
    }
    int32_t id = 0;
    ASSERT_EQ(Tramino_RegBlankPicture(TRAMINO_PIX_RGB24, 64, 32, bgr.data(), static_cast<int32_t>(bgr.size()), &id),
              TRAMINO_OK);
    // The parts are length in ms, width, height and the id just registered, which ties the source
    // to that picture.
    Add("BlankSource:2000:64:32:" + std::to_string(id));
  }
};

TEST_F(Playing, RegisteredPictureOfTheSourcesSizeFillsIt) {
  const std::vector<std::uint8_t> white(32 * 64 * 3, 255);
  int32_t id = 0;
  ASSERT_EQ(Tramino_RegBlankPicture(TRAMINO_PIX_RGB24, 32, 64, white.data(), static_cast<int32_t>(white.size()), &id),
            TRAMINO_OK);
  Add("BlankSource:2000:32:64:" + std::to_string(id));
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 1, 1), TRAMINO_OK);
  const MemorySurface::Picture p = Shown();
  ASSERT_EQ(p.width, 32);
  ASSERT_EQ(p.height, 64);
  // First, middle and last row, with columns at and near both edges, so a border or a shifted
  // picture is caught as well as a wrong one.
  for (int y : {0, 32, 63}) {
    for (int x : {0, 2, 5, 16, 27, 31}) ASSERT_GT(p.Luma(x, y), 200) << x << "," << y << " is not the picture";
  }
}

TEST_F(Turning, RotationAndMirrorsReachTheSurface) {
  StartStill();
  struct Case {
    const char* name;
    int degrees;
    uint8_t mirrorUpDown;
    int width, height;
    // A quarter turn is clockwise and swaps the sides: at 90 the white left half becomes the top
    // of a 32x64 picture, so (16, 8) is white and (16, 56) black. At 45 the size stays 64x32; (24,
    // 16), 8 left of the centre, turns back to about (26, 22) in the white half.
    int whiteX, whiteY, blackX, blackY;  // a pixel that must be white and one that must be black
  };
  const Case kCases[] = {
      {"as it is", 0, 0, 64, 32, 8, 16, 56, 16},
      {"turned 90", 90, 0, 32, 64, 16, 8, 16, 56},
      {"turned 180", 180, 0, 64, 32, 56, 16, 8, 16},
      {"turned 270", 270, 0, 32, 64, 16, 56, 16, 8},
      {"rows reversed", 0, 1, 64, 32, 56, 16, 8, 16},
      {"turned 45 onto black", 45, 0, 64, 32, 24, 16, 44, 12},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Tramino_SetVRotateAngle(m_player, c.degrees, 0x000000), TRAMINO_OK);
    ASSERT_EQ(Tramino_SetVMirrorUpDown(m_player, c.mirrorUpDown), TRAMINO_OK);
    const int before = m_surface->PresentedCount();
    ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 1, 1), TRAMINO_OK);
    const MemorySurface::Picture p = Shown(before + 1);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_GT(p.Luma(c.whiteX, c.whiteY), 200);
    EXPECT_LT(p.Luma(c.blackX, c.blackY), 40);
    int32_t w = 0, h = 0;
    EXPECT_EQ(Tramino_GetVSizeByPTime(m_player, &w, &h, -1), TRAMINO_OK);
    EXPECT_EQ(w, c.width);
  }
}

// Collects the time of each marked picture; the lock is there because the callback need not run on
// the test's thread.
struct Marks {
  std::mutex lock;
  std::vector<int> times;
  static void OnMark(void*, int32_t format, uint8_t*, int32_t, int32_t, int32_t, int32_t ptsMs, void* user) {
    auto* self = static_cast<Marks*>(user);
    EXPECT_EQ(format, TRAMINO_PIX_RGB24);
    std::lock_guard guard(self->lock);
    self->times.push_back(ptsMs);
  }
};

TEST_F(Playing, BlankSourceOfFourSecondsIsAHundredPictures) {
  Add("BlankSource:4000:64:48");
  Marks marks;
  ASSERT_EQ(Tramino_RegMarkCB(m_player, &Marks::OnMark, &marks), TRAMINO_OK);
  ASSERT_EQ(Tramino_SetVEnableMark(m_player, 1), TRAMINO_OK);
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 0, 0, 0, 1), TRAMINO_OK);
  ASSERT_TRUE(m_ended.Wait(5s));
  EXPECT_EQ(m_ended.result, TRAMINO_OK);
  // Stopped while marks is still in scope, since the player holds its address.
  Tramino_Stop(m_player, 0);
  std::lock_guard guard(marks.lock);
  ASSERT_EQ(marks.times.size(), 100u);
  // Picture i is due at i * 40 ms, so 4000 / 40 = 100 pictures run from 0 to 3960 with no gap or
  // repeat.
  for (std::size_t i = 0; i < marks.times.size(); ++i) ASSERT_EQ(marks.times[i], static_cast<int>(i) * 40);
}

class Cameras : public Playing {
 protected:
  void SetUp() override {
    // Set before the library starts, so the list is there whenever it is read. Entries are split
    // by semicolons and the name ends at the first equals sign: the second is Gone, with the
    // source testsrc2=duration=1, which runs dry after 1 s.
    setenv("VELMAR_FAKE_CAMERAS", "Test Camera=testsrc2;Gone=testsrc2=duration=1", 1);
    Playing::SetUp();
  }
  void TearDown() override {
    Playing::TearDown();
    unsetenv("VELMAR_FAKE_CAMERAS");
  }
};

TEST_F(Cameras, FakeCameraIsListedAndPlaysIntoASurface) {
  char names[10][256] = {};
  char paths[10][1024] = {};
  const int32_t count = Tramino_GetCameras(names, paths);
  ASSERT_GE(count, 2);
  // Real cameras may come first in the list, so the two fake ones are looked up from its end; the
  // check above keeps the index from going negative.
  EXPECT_STREQ(names[count - 2], "Test Camera");
  Add("Camera:Test Camera:320x240");
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_OK);
  const MemorySurface::Picture p = Shown(5);
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 240);
  EXPECT_EQ(Tramino_Stop(m_player, 1), TRAMINO_OK);
}

TEST_F(Cameras, UnpluggedCameraEndsWithTheDeviceError) {
  Add("Camera:Gone:160x120");
  ASSERT_EQ(Tramino_Run(m_player, nullptr, 1, 0, 0, 1), TRAMINO_OK);
  ASSERT_TRUE(m_ended.Wait(4s));
  // A camera has no planned end, so its source stopping after 1 s counts as a failed read, not as
  // a normal end.
  EXPECT_EQ(m_ended.result, TRAMINO_E_DEVICE_READ);
  EXPECT_EQ(m_ended.calls, 1);
}

}  // namespace
