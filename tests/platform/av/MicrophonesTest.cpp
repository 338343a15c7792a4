/*
 * Runs the listing, finding and adjusting of sound sources against the sound server of the shared
 * AvSession, which has one microphone and a sink whose monitor is a source too. Changes are made
 * by source name and checked by looking the source up again. Volume and mute belong to the server
 * and outlast a single test, so a test that checks a volume first sets it.
 */
#include "platform/av/Microphones.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/AvSession.h"

namespace {

using platform::av::SoundSourceInfo;
using testing_support::AvSession;

class Microphones : public testing::Test {
 protected:
  // Without a working session the test bodies do not run.
  void SetUp() override { ASSERT_TRUE(AvSession::Get().Ok()); }

  // Looks the source up afresh, so the values are current. On failure it records the error and
  // returns an empty description, which lets the calling test go on without dereferencing an
  // error.
  static SoundSourceInfo Source(const std::string& name) {
    auto source = platform::av::FindSoundSource(name);
    EXPECT_TRUE(source) << source.error().text;
    return source ? *source : SoundSourceInfo{};
  }
};

bool Contains(const std::vector<SoundSourceInfo>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const SoundSourceInfo& s) { return s.name == name; });
}

TEST_F(Microphones, MonitorsAreSourcesButNotMicrophones) {
  auto sources = platform::av::ListSoundSources();
  ASSERT_TRUE(sources) << sources.error().text;
  // The general list has both kinds; the microphone list below must leave the monitor out.
  EXPECT_TRUE(Contains(*sources, AvSession::kSinkMonitor));
  EXPECT_TRUE(Contains(*sources, AvSession::kMicrophone));

  auto microphones = platform::av::ListMicrophones();
  ASSERT_TRUE(microphones) << microphones.error().text;
  EXPECT_FALSE(Contains(*microphones, AvSession::kSinkMonitor));
  ASSERT_EQ(microphones->size(), 1u);
  const SoundSourceInfo& mic = microphones->front();
  EXPECT_EQ(mic.name, AvSession::kMicrophone);
  EXPECT_EQ(mic.description, AvSession::kMicrophoneDescription);
  EXPECT_FALSE(mic.monitor);
  EXPECT_EQ(mic.channels, 2);
  EXPECT_EQ(mic.rate, 44100);
  EXPECT_EQ(mic.format, platform::av::SampleKind::S16);
}

TEST_F(Microphones, FoundByDeviceIdNameOrDescription) {
  struct Case {
    const char* name;
    int deviceId;
    bool found;
  };
  // -1 asks for the default and numbers from 0 count through the microphones. With only one
  // present, 1 is already past the end.
  const Case kIds[] = {{"default", -1, true}, {"first", 0, true}, {"past the end", 1, false}, {"below -1", -2, false}};
  for (const Case& c : kIds) {
    SCOPED_TRACE(c.name);
    auto mic = platform::av::FindMicrophone(c.deviceId);
    ASSERT_EQ(static_cast<bool>(mic), c.found);
    // An unsuccessful result holds no microphone to look at.
    if (c.found) {
      EXPECT_EQ(mic->name, AvSession::kMicrophone);
    }
  }
  // An empty text and "default" both mean the default source; the others match by name and by
  // description.
  const char* const kTexts[] = {"", "default", AvSession::kMicrophone, AvSession::kMicrophoneDescription};
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Source(text).name, AvSession::kMicrophone);
  }
  EXPECT_EQ(Source(AvSession::kSinkMonitor).name, AvSession::kSinkMonitor) << "a monitor can still be opened by name";
  EXPECT_FALSE(platform::av::FindSoundSource("no such microphone"));
}

TEST_F(Microphones, VolumeIsSetOnTheChosenSourceOnly) {
  // Gives the monitor a known volume, so that a change reaching the wrong source shows up in the
  // loop.
  ASSERT_TRUE(platform::av::SetSourceVolume(AvSession::kSinkMonitor, 100));
  struct Case {
    int set;
    int read;
  };
  // Values outside 0 to 100 are clamped: 150 reads back as 100 and -5 as 0. 33 must return as 33,
  // so converting to the server's scale and back may not lose a percent.
  const Case kCases[] = {{0, 0}, {33, 33}, {70, 70}, {100, 100}, {150, 100}, {-5, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(platform::av::SetSourceVolume(AvSession::kMicrophone, c.set));
    EXPECT_EQ(Source(AvSession::kMicrophone).volumePercent, c.read);
    EXPECT_EQ(Source(AvSession::kSinkMonitor).volumePercent, 100) << "another source changed";
  }
  // Asks the server through another program, because matching mistakes in setting and reading
  // would cancel out above.
  ASSERT_TRUE(platform::av::SetSourceVolume(AvSession::kMicrophone, 42));
  std::string pactl;
  AvSession::Get().Pactl({"get-source-volume", AvSession::kMicrophone}, &pactl);
  EXPECT_NE(pactl.find("42%"), std::string::npos) << "the sound server itself reports " << pactl;
  EXPECT_FALSE(platform::av::SetSourceVolume("no such microphone", 50));
}

TEST_F(Microphones, MuteIsSetAndReadWithoutTouchingTheVolume) {
  ASSERT_TRUE(platform::av::SetSourceVolume(AvSession::kMicrophone, 60));
  // Ends with false, which leaves the shared microphone unmuted for later tests.
  for (bool muted : {true, false}) {
    SCOPED_TRACE(muted);
    ASSERT_TRUE(platform::av::SetSourceMute(AvSession::kMicrophone, muted));
    const SoundSourceInfo mic = Source(AvSession::kMicrophone);
    EXPECT_EQ(mic.muted, muted);
    EXPECT_EQ(mic.volumePercent, 60);
  }
}

// Recording what the computer plays means reading the monitor of the default sink, so the name
// returned must be one that opens as a source.
TEST_F(Microphones, SystemSoundIsTheDefaultSinksMonitor) {
  auto monitor = platform::av::DefaultSinkMonitor();
  ASSERT_TRUE(monitor) << monitor.error().text;
  EXPECT_EQ(*monitor, AvSession::kSinkMonitor);
}

}  // namespace
