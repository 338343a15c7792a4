// Clips through the interface: probing files into clips, cut, timeline start and speed, clip
// ownership between instances, file facts, and the probe notifications.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "tests/media/MediaFixtures.h"

namespace {

using media_test::Fixture;
using media_test::FixturePath;

// Exercises the clip functions of the Tramino interface on generated media files, from probing and
// cutting to deletion and probe callbacks. Each test starts the library and gets a player and an
// exporter, since several rules differ between the two or concern a clip of one being passed to
// the other. Most tests add a clip, call a function and read the state back through a getter, so
// that a refused call can be shown to have changed nothing. The callback tests register first and
// add the clip afterwards, then wait on an atomic flag before reading what was reported.
class StartedLibrary : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &m_player), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_EXPORTER, &m_exporter), TRAMINO_OK);
  }
  // The instances are not released one by one; finishing the library ends each test.
  void TearDown() override { Tramino_FiniLib(); }

  // Opens synchronously: the 1 after the clip address is the flag that the asynchronous tests pass
  // as 0. A failed open is recorded but does not stop the test, and null is returned, so callers
  // assert on the result before using it.
  CClip* AddVideo(void* instance, Fixture fixture, uint8_t enableAudio = 1) {
    CClip* clip = nullptr;
    const std::string path = FixturePath(fixture).string();
    EXPECT_EQ(Tramino_AddVFile(instance, path.c_str(), 3, 50, &clip, 1, enableAudio, 0), TRAMINO_OK) << path;
    return clip;
  }

  void* m_player = nullptr;
  void* m_exporter = nullptr;
};

struct FileFacts {
  int32_t result;
  int32_t width, height, framePeriodMs, bitRate, durationMs;
};

FileFacts GetFileInfo(const std::string& path) {
  // The facts start at -1, a value no real width or duration has, so a field the call did not
  // write can be told apart.
  FileFacts f{0, -1, -1, -1, -1, -1};
  f.result = Tramino_GetFileInfo(path.c_str(), &f.width, &f.height, &f.framePeriodMs, &f.bitRate, &f.durationMs);
  return f;
}

using TraminoFileInfo = StartedLibrary;

TEST_F(TraminoFileInfo, ProbesGeneratedFiles) {
  struct Case {
    const char* name;
    Fixture fixture;
    int32_t width;  // -1: not written (a sound file)
    int32_t durationMs;
  };
  const Case kCases[] = {
      {"mp4 H.264 + AAC", Fixture::Mp4H264Aac, 320, 4000},
      {"avi MPEG-4 + MP3", Fixture::AviMpeg4Mp3, 320, 3000},
      {"flv", Fixture::FlvH264, 320, 3000},
      {"transport stream, indexed", Fixture::TsH264Aac, 320, 3000},
      {"mp3", Fixture::Mp3Audio, -1, 3000},
      {"mp3 with a cover picture plays as sound", Fixture::Mp3WithCover, -1, 3000},
      {"wav", Fixture::WavAudio, -1, 2000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const FileFacts f = GetFileInfo(FixturePath(c.fixture).string());
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.width, c.width);
    // For sound files the width stays at the -1 set by GetFileInfo, so there is no height or frame
    // period to compare.
    if (c.width > 0) {
      EXPECT_EQ(f.height, 240);
      EXPECT_EQ(f.framePeriodMs, 40);
    }
    // Container and codec timing shifts the length a little. 120 ms is three pictures of 40 ms, so
    // a 4000 ms file may report 3880 to 4120.
    EXPECT_NEAR(f.durationMs, c.durationMs, 120);
  }
}

TEST_F(TraminoFileInfo, StillPictureIsOnePicture) {
  const FileFacts f = GetFileInfo(FixturePath(Fixture::StillPng).string());
  EXPECT_EQ(f.result, 1);
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 240);
  // How long a single picture lasts is left open; it only must not be negative or still hold the
  // -1 it started with.
  EXPECT_GE(f.durationMs, 0);
}

TEST_F(TraminoFileInfo, FailsCleanlyOnBrokenInput) {
  struct Case {
    const char* name;
    std::string path;
  };
  // The missing file and the folder are built from the path of an existing fixture, by adding a
  // suffix and by taking its parent, so neither needs a file of its own.
  const Case kCases[] = {
      {"truncated mp4", FixturePath(Fixture::Truncated).string()},
      {"garbage", FixturePath(Fixture::Garbage).string()},
      {"missing file", FixturePath(Fixture::Garbage).string() + ".missing"},
      {"a folder", FixturePath(Fixture::Garbage).parent_path().string()},
      {"camera", "Camera:"},
      {"empty text", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetFileInfo(c.path).result, 0);
  }
}

using TraminoClips = StartedLibrary;

// Each source fails at a different stage, and the code tells which: a path that cannot be opened,
// an input that opens but cannot be read, or a malformed source text. The camera prefix is matched
// with its capital letter, so the lower-case form falls through to being a file path.
TEST_F(TraminoClips, OpenErrorsNameTheCause) {
  struct Case {
    const char* name;
    std::string source;
    int32_t want;
  };
  const Case kCases[] = {
      {"missing file", FixturePath(Fixture::Garbage).string() + ".missing", TRAMINO_E_FILE_OPEN},
      {"camera prefix in lower case is a path", "camera:Dev:640x480", TRAMINO_E_FILE_OPEN},
      {"camera that is not plugged in", "Camera:Document Camera:1600x1200", TRAMINO_E_OPEN_INPUT},
      {"blank text without a size is no blank source", "BlankSource:4000", TRAMINO_E_FORMAT},
      {"truncated mp4", FixturePath(Fixture::Truncated).string(), TRAMINO_E_OPEN_INPUT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A marker address that is never dereferenced. Starting from null would not show whether a
    // failing call had written null to the variable.
    CClip* clip = reinterpret_cast<CClip*>(0x10);
    EXPECT_EQ(Tramino_AddVFile(m_player, c.source.c_str(), 3, 50, &clip, 1, 1, 0), c.want);
    EXPECT_EQ(clip, reinterpret_cast<CClip*>(0x10)) << "no clip on failure";
  }
  CClip* clip = nullptr;
  EXPECT_EQ(Tramino_AddVFile(m_player, nullptr, 3, 50, &clip, 1, 1, 0), TRAMINO_E_ARGUMENT);
  EXPECT_EQ(Tramino_AddVFile(m_player, "x", 3, 50, nullptr, 1, 1, 0), TRAMINO_E_ARGUMENT);
  const std::string garbage = FixturePath(Fixture::Garbage).string();
  // Garbage only has to fail; which code it gives is not fixed here.
  EXPECT_NE(Tramino_AddVFile(m_player, garbage.c_str(), 3, 50, &clip, 1, 1, 0), TRAMINO_OK);
}

TEST_F(TraminoClips, CutIsValidatedAgainstTheSource) {
  CClip* clip = AddVideo(m_player, Fixture::Mp4H264Aac);  // 4000 ms
  ASSERT_NE(clip, nullptr);
  struct Case {
    const char* name;
    int32_t start, end;
    int32_t want;
  };
  const Case kCases[] = {
      {"start after end", 3000, 2000, TRAMINO_E_ARGUMENT},
      {"empty cut", 2000, 2000, TRAMINO_E_ARGUMENT},
      {"end past the source", 1000, 4500, TRAMINO_E_ARGUMENT},
      {"start past the source", 4500, -1, TRAMINO_E_ARGUMENT},
      {"open start", -1, 3000, TRAMINO_OK},
      {"open end", 1000, -1, TRAMINO_OK},
      {"inside", 500, 2500, TRAMINO_OK},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int32_t start = 0, end = 0, timeline = 0;
    // All rows work on the same clip, so an accepted cut stays for the next row. The values are
    // read afresh each time, as they are what a refused cut must leave in place.
    ASSERT_EQ(Tramino_GetInfo(m_player, clip, &start, &end, &timeline), TRAMINO_OK);
    EXPECT_EQ(Tramino_SetInfo(m_player, clip, c.start, c.end, 0), c.want);
    int32_t newStart = 0, newEnd = 0;
    ASSERT_EQ(Tramino_GetInfo(m_player, clip, &newStart, &newEnd, &timeline), TRAMINO_OK);
    if (c.want == TRAMINO_OK) {
      // An open end is handed back as -1 and is not resolved to a time: after "open start" the
      // getter gives -1 and 3000, not 0 and 3000.
      EXPECT_EQ(newStart, c.start);
      EXPECT_EQ(newEnd, c.end);
    } else {
      EXPECT_EQ(newStart, start) << "a refused cut changes nothing";
      EXPECT_EQ(newEnd, end);
    }
  }
}

TEST_F(TraminoClips, TimelineStartAndSpeed) {
  CClip* clip = AddVideo(m_player, Fixture::Mp4H264Aac);
  ASSERT_NE(clip, nullptr);
  int32_t start, end, timeline, speed;
  ASSERT_EQ(Tramino_GetInfoXxSpeed(m_player, clip, &start, &end, &timeline, &speed), TRAMINO_OK);
  // A new clip has both ends of its cut open and sits at the start of the timeline at normal
  // speed.
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
  EXPECT_EQ(timeline, 0);
  EXPECT_EQ(speed, TRAMINO_SPEED_NORMAL);

  // The order is cut start, cut end, place on the timeline, speed: the first 2000 ms of the
  // source, placed at 4000 ms and played at double speed.
  ASSERT_EQ(Tramino_SetInfoXxSpeed(m_player, clip, 0, 2000, 4000, TRAMINO_SPEED_DOUBLE), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetInfoXxSpeed(m_player, clip, &start, &end, &timeline, &speed), TRAMINO_OK);
  EXPECT_EQ(timeline, 4000);
  EXPECT_EQ(speed, TRAMINO_SPEED_DOUBLE);

  EXPECT_EQ(Tramino_SetInfo(m_player, clip, 0, 2000, 0), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetInfo(m_player, clip, &start, &end, &timeline), TRAMINO_OK);
  EXPECT_EQ(timeline, 0) << "a clip can be moved back to the start of the timeline";
  EXPECT_EQ(Tramino_SetInfo(m_player, clip, 0, 2000, -1), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetInfo(m_player, clip, &start, &end, &timeline), TRAMINO_OK);
  EXPECT_EQ(timeline, 0) << "a negative start leaves the place as it is";

  struct Case {
    const char* name;
    int32_t speed;
    int32_t want;
  };
  const Case kSpeeds[] = {
      {"slowest", TRAMINO_SPEED_QUARTER, TRAMINO_OK}, {"fastest", TRAMINO_SPEED_QUADRUPLE, TRAMINO_OK},
      {"above the table", 7, TRAMINO_E_ARGUMENT},       {"below the table", -1, TRAMINO_E_ARGUMENT},
  };
  for (const Case& c : kSpeeds) {
    SCOPED_TRACE(c.name);
    // Back to normal before each row, so a refused speed has a known value to leave in place, and
    // an accepted one cannot be left over from the row before.
    ASSERT_EQ(Tramino_SetPlaySpeed(m_player, clip, TRAMINO_SPEED_NORMAL), TRAMINO_OK);
    EXPECT_EQ(Tramino_SetPlaySpeed(m_player, clip, c.speed), c.want);
    // The combined setter must judge the speed exactly as the single one does. For speed 7 both
    // calls are refused and the getter still gives the normal speed.
    EXPECT_EQ(Tramino_SetInfoXxSpeed(m_player, clip, -1, -1, 0, c.speed), c.want);
    ASSERT_EQ(Tramino_GetPlaySpeed(m_player, clip, &speed), TRAMINO_OK);
    EXPECT_EQ(speed, c.want == TRAMINO_OK ? c.speed : TRAMINO_SPEED_NORMAL);
  }
}

TEST_F(TraminoClips, PropertiesDefaultsAndRoundTrips) {
  CClip* clip = AddVideo(m_player, Fixture::Mp4H264Aac, 0);
  ASSERT_NE(clip, nullptr);
  // The variables start with values other than the expected ones, so a getter that writes nothing
  // is noticed.
  int32_t volume = 0, param = -1;
  uint8_t enabled = 9;
  ASSERT_EQ(Tramino_GetParamXxVolume(m_player, clip, &param, &volume), TRAMINO_OK);
  EXPECT_EQ(param, 0);
  // 50 is the volume that AddVideo passes when it adds the clip.
  EXPECT_EQ(volume, 50);
  ASSERT_EQ(Tramino_GetEnableA(m_player, clip, &enabled), TRAMINO_OK);
  EXPECT_EQ(enabled, 0) << "a player's clip takes the caller's sound switch";
  // Parameter and volume are set in one call but read back through separate getters, with
  // different numbers, so swapped values would show.
  EXPECT_EQ(Tramino_SetParamXxVolume(m_player, clip, 7, 80), TRAMINO_OK);
  EXPECT_EQ(Tramino_SetEnableA(m_player, clip, 1), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetVolume(m_player, clip, &volume), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetParam(m_player, clip, &param), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetEnableA(m_player, clip, &enabled), TRAMINO_OK);
  EXPECT_EQ(volume, 80);
  EXPECT_EQ(param, 7);
  EXPECT_EQ(enabled, 1);

  // Added with the sound switch at 0, like the player's clip above, but read back as 1.
  CClip* exported = AddVideo(m_exporter, Fixture::Mp4H264Aac, 0);
  ASSERT_NE(exported, nullptr);
  ASSERT_EQ(Tramino_GetEnableA(m_exporter, exported, &enabled), TRAMINO_OK);
  EXPECT_EQ(enabled, 1) << "an exporter's clips always carry their sound";
}

TEST_F(TraminoClips, ClipsOfOtherInstancesAreRefused) {
  CClip* mine = AddVideo(m_player, Fixture::Mp4H264Aac);
  CClip* theirs = AddVideo(m_exporter, Fixture::AviMpeg4Mp3);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  // Starts at -1 so that the 0 expected below can only have been written by the call.
  int32_t ms = -1;
  EXPECT_EQ(Tramino_GetCfTimes(m_player, theirs, &ms), TRAMINO_E_HANDLE);
  EXPECT_EQ(ms, 0) << "the duration is cleared before the clip is looked up";
  // The same foreign clip gives an argument error here but a handle error from SetVolume. Callers
  // see these codes, so both are pinned down as they are.
  EXPECT_EQ(Tramino_SetParam(m_player, theirs, 1), TRAMINO_E_ARGUMENT);
  EXPECT_EQ(Tramino_SetVolume(m_player, theirs, 1), TRAMINO_E_HANDLE);
  EXPECT_EQ(Tramino_SetInfo(m_player, nullptr, -1, -1, 0), TRAMINO_E_HANDLE);

  CClip* variable = theirs;
  // Deletion takes the address of the caller's variable and sets it to null when the clip goes.
  // For a clip it does not find the call still returns OK, so the unchanged variable is the only
  // sign that nothing was deleted.
  EXPECT_EQ(Tramino_DelVClip(m_player, &variable), TRAMINO_OK);
  EXPECT_EQ(variable, theirs) << "another instance's clip is not deleted";
  // Asked through its owner, the clip still answers, so the refused deletion left it alive.
  EXPECT_EQ(Tramino_GetCfTimes(m_exporter, theirs, &ms), TRAMINO_OK);
  EXPECT_NEAR(ms, 3000, 120);

  // Deleting sets mine to null, so the old address is kept here to ask about the clip afterwards.
  CClip* copy = mine;
  EXPECT_EQ(Tramino_DelVClip(m_player, &mine), TRAMINO_OK);
  EXPECT_EQ(mine, nullptr);
  EXPECT_EQ(Tramino_GetCfTimes(m_player, copy, &ms), TRAMINO_E_HANDLE) << "a deleted clip is unknown";
  // A stale address is treated like a foreign one and returns OK. Only a null clip is a handle
  // error, as the next call shows.
  EXPECT_EQ(Tramino_DelVClip(m_player, &copy), TRAMINO_OK);
  CClip* none = nullptr;
  EXPECT_EQ(Tramino_DelVClip(m_player, &none), TRAMINO_E_HANDLE);
}

TEST_F(TraminoClips, AudioTracksHoldTheirOwnClips) {
  CClip* first = nullptr;
  CClip* second = nullptr;
  const std::string sound = FixturePath(Fixture::WavAudio).string();
  // The second argument names the audio track. The same sound goes on tracks 7 and 9, so the two
  // clips differ only in where they are held.
  ASSERT_EQ(Tramino_AddAFile(m_player, 7, sound.c_str(), 3, 50, &first, 1, 1, 0), TRAMINO_OK);
  ASSERT_EQ(Tramino_AddAFile(m_player, 9, sound.c_str(), 3, 50, &second, 1, 1, 0), TRAMINO_OK);
  int32_t ms = 0;
  EXPECT_EQ(Tramino_GetCfTimes(m_player, first, &ms), TRAMINO_OK);
  EXPECT_NEAR(ms, 2000, 50);
  CClip* variable = first;
  // The clip is on track 7, so the search of track 9 finds nothing; the result is still OK and the
  // variable keeps its address.
  EXPECT_EQ(Tramino_DelAClip(m_player, 9, &variable), TRAMINO_OK);
  EXPECT_EQ(variable, first) << "only the named track is searched";
  EXPECT_EQ(Tramino_DelAClip(m_player, 7, &variable), TRAMINO_OK);
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(Tramino_DelAllClip(m_player), TRAMINO_OK);
  // The second clip was never deleted by name, so this shows that clearing the instance empties
  // its audio tracks too.
  EXPECT_EQ(Tramino_GetCfTimes(m_player, second, &ms), TRAMINO_E_HANDLE);
}

TEST_F(TraminoClips, PictureFactsOfOneClipOrTheList) {
  int32_t w = -1, h = -1, period = -1, bitRate = -1;
  // A null clip asks about the instance's list as a whole, which has no facts to give until a clip
  // is added.
  EXPECT_EQ(Tramino_GetVSize(m_player, nullptr, &w, &h), TRAMINO_E_NOT_STARTED) << "empty list";
  EXPECT_EQ(Tramino_GetCMediaInfo(m_player, nullptr, &w, &h, &period, &bitRate), TRAMINO_E_NOT_STARTED);

  CClip* video = AddVideo(m_player, Fixture::Mp4H264Aac);
  CClip* avi = AddVideo(m_player, Fixture::AviMpeg4Mp3);
  ASSERT_NE(video, nullptr);
  ASSERT_NE(avi, nullptr);
  ASSERT_EQ(Tramino_GetVSize(m_player, nullptr, &w, &h), TRAMINO_OK);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  ASSERT_EQ(Tramino_GetCMediaInfo(m_player, nullptr, &w, &h, &period, &bitRate), TRAMINO_OK);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(period, 40);
  EXPECT_GT(bitRate, 0);

  CClip* sound = nullptr;
  const std::string mp3 = FixturePath(Fixture::Mp3Audio).string();
  ASSERT_EQ(Tramino_AddVFile(m_exporter, mp3.c_str(), 3, 50, &sound, 1, 1, 0), TRAMINO_OK);
  // The calls above left 320 and 240 here, so the values are reset to show that a sound clip
  // writes neither.
  w = h = -1;
  EXPECT_EQ(Tramino_GetCMediaInfo(m_exporter, sound, &w, &h, &period, &bitRate), TRAMINO_OK);
  EXPECT_EQ(w, -1) << "a sound clip leaves the picture facts alone";
  // With no picture in the clip, asking for its size alone is an error, while the media facts
  // above still succeed and just skip the picture fields.
  EXPECT_EQ(Tramino_GetVSize(m_exporter, sound, &w, &h), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(Tramino_GetCMediaInfo(m_player, sound, &w, &h, &period, &bitRate), TRAMINO_OK)
      << "a live clip of another instance may be asked about";

  // Deletion nulls video, so the old address is kept. The look-up accepts live clips of other
  // instances but must still reject this one.
  CClip* stale = video;
  ASSERT_EQ(Tramino_DelVClip(m_player, &video), TRAMINO_OK);
  EXPECT_EQ(Tramino_GetCMediaInfo(m_player, stale, &w, &h, &period, &bitRate), TRAMINO_E_HANDLE)
      << "a deleted clip is never read";
}

// A sound file has no picture of its own: the cover it carries is its first picture, which
// a view shows while the sound plays; without a cover there is none to give.
TEST_F(TraminoClips, SoundFileFirstPictureIsItsCover) {
  struct Case {
    const char* name;
    Fixture fixture;
    int32_t want;
  };
  const Case kCases[] = {
      {"mp3 with a blue cover", Fixture::Mp3WithCover, TRAMINO_OK},
      {"mp3 without a cover", Fixture::Mp3Audio, TRAMINO_E_MISSING},
      {"wav", Fixture::WavAudio, TRAMINO_E_MISSING},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CClip* clip = AddVideo(m_player, c.fixture);
    ASSERT_NE(clip, nullptr);
    FrameInfo info{};
    void* buffer = nullptr;
    int32_t bytes = 0;
    // The library allocates the buffer and reports its size in bytes. Without a cover it must
    // leave the pointer null, so those rows have nothing to free.
    ASSERT_EQ(Tramino_GetVFileFirstFrame(m_player, clip, &info, &buffer, &bytes), c.want);
    if (c.want != TRAMINO_OK) {
      EXPECT_EQ(buffer, nullptr);
      continue;
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(info.format, TRAMINO_PIX_YUV420P);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 64);
    // Planar 4:2:0: 64 * 64 = 4096 bytes of Y, then two chroma planes of 32 * 32 = 1024 bytes
    // each, 6144 in all.
    ASSERT_EQ(bytes, 64 * 64 * 3 / 2);
    // Blue in BT.601 limited range: Y 41, V (first chroma plane) 110, U 240.
    const auto* yvu = static_cast<const std::uint8_t*>(buffer);
    // The centre of each plane is sampled, away from edges that compression may blur. The offsets
    // are 2080 in Y, 4096 + 528 = 4624 in the first chroma plane and 4096 + 1024 + 528 = 5648 in
    // the second.
    EXPECT_NEAR(yvu[32 * 64 + 32], 41, 6);
    EXPECT_NEAR(yvu[64 * 64 + 16 * 32 + 16], 110, 6);
    EXPECT_NEAR(yvu[64 * 64 + 32 * 32 + 16 * 32 + 16], 240, 6);
    // The caller owns the returned buffer and gives it back through the library, not with free or
    // delete.
    Tramino_FreeBuf(&buffer);
  }
}

// Probe notifications: what FIdxCB reports and on which thread.
struct ProbeLog {
  // Guards the fields below except done, because the callback may run on a thread of the library
  // while the test reads them.
  std::mutex lock;
  std::vector<int32_t> ready;
  std::vector<int32_t> durations;
  std::thread::id thread;
  void* handle = nullptr;
  CClip* clip = nullptr;
  // Atomic, so that a test can poll it without taking the lock.
  std::atomic<bool> done{false};
};

// The user pointer carries the log. The lists keep one entry per report, while thread, handle and
// clip hold those of the latest one.
void RecordProbe(void* handle, CClip* clip, int32_t durationMs, int32_t, int32_t ready, void* user) {
  auto* log = static_cast<ProbeLog*>(user);
  std::lock_guard guard(log->lock);
  log->ready.push_back(ready);
  log->durations.push_back(durationMs);
  log->thread = std::this_thread::get_id();
  log->handle = handle;
  log->clip = clip;
  // Set last and still under the lock: a test that sees done and then takes the lock finds the
  // final report complete.
  if (ready) log->done = true;
}

// Polls every 2 ms for up to 10 seconds, so a report that never comes fails the test instead of
// hanging it. The result is the flag itself, which is false on a timeout.
bool WaitFor(const std::atomic<bool>& flag) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return flag;
}

using TraminoProbeNotices = StartedLibrary;

TEST_F(TraminoProbeNotices, IndexedFileReportsEachStepOnTheCallersThreadWhenSync) {
  ProbeLog log;
  // Registered before the clip is added, since a synchronous open sends its reports during that
  // call.
  ASSERT_EQ(Tramino_RegFIdxCB(m_exporter, &RecordProbe, &log), TRAMINO_OK);
  CClip* clip = AddVideo(m_exporter, Fixture::TsH264Aac);
  ASSERT_TRUE(log.done) << "a synchronous open of an indexed file reports before it returns";
  std::lock_guard guard(log.lock);
  EXPECT_EQ(log.thread, std::this_thread::get_id());
  EXPECT_EQ(log.handle, m_exporter) << "the exporter reports with its own handle";
  EXPECT_EQ(log.clip, clip);
  // At least two reports with ready 0 while the index grows, then the closing one with ready 1.
  ASSERT_GE(log.ready.size(), 3u);
  EXPECT_EQ(log.ready.back(), 1);
  // Stops one short of the end, because each step looks at its successor. The last pair also
  // compares the final duration with the one before it.
  for (std::size_t i = 0; i + 1 < log.ready.size(); ++i) {
    EXPECT_EQ(log.ready[i], 0);
    EXPECT_LE(log.durations[i], log.durations[i + 1]) << "the duration grows with every key frame";
  }
  EXPECT_NEAR(log.durations.back(), 3000, 120);
}

TEST_F(TraminoProbeNotices, PlainFileIsReportedOnceFromAnotherThread) {
  ProbeLog log;
  ASSERT_EQ(Tramino_RegFIdxCB(m_player, &RecordProbe, &log), TRAMINO_OK);
  CClip* clip = AddVideo(m_player, Fixture::Mp4H264Aac);
  // Even though the open was synchronous, the report comes from another thread and may arrive
  // after the call has returned, so it has to be waited for.
  ASSERT_TRUE(WaitFor(log.done));
  std::lock_guard guard(log.lock);
  EXPECT_NE(log.thread, std::this_thread::get_id());
  // Comparing the whole list proves that there was exactly one report and that it was already the
  // final one.
  EXPECT_EQ(log.ready, std::vector<int32_t>{1});
  EXPECT_EQ(log.handle, m_player);
  EXPECT_EQ(log.clip, clip);
}

TEST_F(TraminoProbeNotices, AsyncIndexCompletesLater) {
  ProbeLog log;
  ASSERT_EQ(Tramino_RegFIdxCB(m_player, &RecordProbe, &log), TRAMINO_OK);
  CClip* clip = nullptr;
  const std::string path = FixturePath(Fixture::TsH264Aac).string();
  // With the flag after the clip address at 0 the call hands back a clip while the index is still
  // being built. The duration is therefore asked for only after the final report.
  ASSERT_EQ(Tramino_AddVFile(m_player, path.c_str(), 3, 50, &clip, 0, 1, 0), TRAMINO_OK);
  ASSERT_TRUE(WaitFor(log.done));
  int32_t ms = 0;
  ASSERT_EQ(Tramino_GetCfTimes(m_player, clip, &ms), TRAMINO_OK);
  EXPECT_NEAR(ms, 3000, 120);
}

// A callback that calls the interface for another instance must not deadlock against a
// caller that waits for the callback's thread (here: deleting the clip being probed).
struct ReentrantProbe {
  void* other = nullptr;
  CClip* otherClip = nullptr;
  std::atomic<bool> entered{false};
  // Stays at -1 if the callback never gets its answer, which the test can tell from a result of
  // OK.
  std::atomic<int32_t> answer{-1};
};

void CallOtherInstance(void*, CClip*, int32_t, int32_t, int32_t ready, void* user) {
  auto* probe = static_cast<ReentrantProbe*>(user);
  // Acts only on a report made while indexing is still under way, and only on the first: exchange
  // returns the old value, so later reports find true and leave at once.
  if (ready != 0 || probe->entered.exchange(true)) return;
  // Give the main thread time to start waiting for this thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int32_t ms = 0;
  // Made from inside the player's callback but for the exporter, which is the call that would
  // block if deletion held a lock shared by both instances.
  probe->answer = Tramino_GetCfTimes(probe->other, probe->otherClip, &ms);
}

// The player indexes a file asynchronously and its callback stops inside the first report.
// Meanwhile the clip is deleted, which has to wait for that callback, and the callback then calls
// the exporter. Both calls must finish.
TEST_F(TraminoProbeNotices, CallbackMayCallAnotherInstanceWhileItsClipIsDeleted) {
  ReentrantProbe probe;
  probe.other = m_exporter;
  probe.otherClip = AddVideo(m_exporter, Fixture::WavAudio);
  ASSERT_EQ(Tramino_RegFIdxCB(m_player, &CallOtherInstance, &probe), TRAMINO_OK);
  CClip* clip = nullptr;
  const std::string path = FixturePath(Fixture::TsH264Aac).string();
  // A transport stream is used because its indexing gives reports with ready 0, the only ones the
  // callback acts on.
  ASSERT_EQ(Tramino_AddVFile(m_player, path.c_str(), 3, 50, &clip, 0, 1, 0), TRAMINO_OK);
  // Deletion must begin while the callback is running; started earlier, it could end the probe
  // before any report and the test would prove nothing.
  ASSERT_TRUE(WaitFor(probe.entered));

  // Deletes on a second thread so that this one stays free to notice when the call does not come
  // back.
  auto deleted = std::async(std::launch::async, [&] { return Tramino_DelVClip(m_player, &clip); });
  if (deleted.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "deleting the clip deadlocked against its probe callback";
    // The future of std::async waits for its thread when destroyed, so returning from a deadlocked
    // test would hang as well. Ending the process at once, without destructors, is the way out.
    std::_Exit(1);
  }
  EXPECT_EQ(deleted.get(), TRAMINO_OK);
  // Read only after the deletion has returned, as that call waits for the callback's thread.
  EXPECT_EQ(probe.answer, TRAMINO_OK) << "the callback's own call went through";
}

}  // namespace
