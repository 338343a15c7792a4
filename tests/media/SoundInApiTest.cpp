// Microphones through the interface: the device list, the level check and the volume.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "media/Tramino.h"
#include "tests/support/AvSession.h"

namespace {

using testing_support::AvSession;
using namespace std::chrono_literals;

class SoundInApiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(AvSession::Get().Pactl({"set-source-mute", AvSession::kMicrophone, "0"}), 0);
  }
  void TearDown() override { Tramino_FiniLib(); }

  static std::string PactlVolume() {
    std::string text;
    AvSession::Get().Pactl({"get-source-volume", AvSession::kMicrophone}, &text);
    return text;
  }
};

TEST_F(SoundInApiTest, ListsMicrophonesWithoutMonitors) {
  char names[4][256] = {};
  ASSERT_EQ(Tramino_GetAudioDevs(names, 4), 1);
  EXPECT_STREQ(names[0], AvSession::kMicrophoneDescription);
  EXPECT_EQ(Tramino_GetAudioDevs(names, 0), 0) << "no room, nothing filled";
}

TEST_F(SoundInApiTest, LevelCheckDeliversBuffersUntilStopped) {
  auto tone = AvSession::Get().PlayTone(440);
  std::atomic<int> buffers{0};
  std::atomic<int> loudest{0};
  auto onSound = [](void*, const uint8_t* data, int32_t bytes, void* user) {
    auto* counters = static_cast<std::pair<std::atomic<int>*, std::atomic<int>*>*>(user);
    ++*counters->first;
    const auto* samples = reinterpret_cast<const int16_t*>(data);
    for (int i = 0; i < bytes / 2; ++i) {
      if (std::abs(samples[i]) > *counters->second) *counters->second = std::abs(samples[i]);
    }
  };
  std::pair<std::atomic<int>*, std::atomic<int>*> counters{&buffers, &loudest};
  void* check = nullptr;
  ASSERT_EQ(Tramino_StartCheckSound(onSound, &counters, &check, -1), TRAMINO_OK);
  ASSERT_NE(check, nullptr);
  for (int i = 0; i < 100 && buffers < 20; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_GE(buffers, 20);
  EXPECT_GT(loudest, 1000) << "the tone is heard";
  EXPECT_EQ(Tramino_StopCheckSound(check), TRAMINO_OK);
  const int after = buffers;
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(buffers, after) << "nothing after the stop";
  EXPECT_EQ(Tramino_StopCheckSound(check), TRAMINO_E_HANDLE) << "a stopped check is gone";
  EXPECT_EQ(Tramino_StopCheckSound(nullptr), TRAMINO_OK);
}

TEST_F(SoundInApiTest, LevelCheckRefusesUnknownDevices) {
  void* check = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(Tramino_StartCheckSound(nullptr, nullptr, &check, -2), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(Tramino_StartCheckSound(nullptr, nullptr, &check, 3), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(check, reinterpret_cast<void*>(0x1)) << "left alone on failure";
}

TEST_F(SoundInApiTest, VolumeIsSetAndReadThroughTheSoundServer) {
  EXPECT_EQ(Tramino_SetSoundVolume(63), 1) << "one device set";
  EXPECT_NE(PactlVolume().find("63%"), std::string::npos) << PactlVolume();
  int32_t percent = 0;
  EXPECT_EQ(Tramino_GetSoundVolume(&percent), TRAMINO_OK);
  EXPECT_EQ(percent, 63);
  EXPECT_EQ(Tramino_SetSoundVolume(-1), 0);
  EXPECT_NE(PactlVolume().find("63%"), std::string::npos) << "a negative volume changes nothing";
}

TEST_F(SoundInApiTest, ReadingTheVolumeLeavesAMutedMicrophoneMuted) {
  ASSERT_EQ(AvSession::Get().Pactl({"set-source-mute", AvSession::kMicrophone, "1"}), 0);
  int32_t percent = 0;
  EXPECT_EQ(Tramino_GetSoundVolume(&percent), TRAMINO_OK);
  std::string mute;
  AvSession::Get().Pactl({"get-source-mute", AvSession::kMicrophone}, &mute);
  EXPECT_NE(mute.find("yes"), std::string::npos) << mute;
}

}  // namespace
