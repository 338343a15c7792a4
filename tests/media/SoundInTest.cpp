#include "media/src/capture/SoundIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>

#include "media/src/capture/SoundInEqualizer.h"
#include "platform/av/Microphones.h"
#include "tests/support/AvSession.h"

namespace {

using tramino::CSoundIn;
using tramino::WaveChoice;
using tramino::WaveGroup;
using testing_support::AvSession;

TEST(SoundInFormat, ChoosesTheFirstGroupThenThePreferredRate) {
  struct Case {
    const char* name;
    std::vector<tramino::WaveOffer> offers;
    std::optional<WaveChoice> want;
  };
  const Case kCases[] = {
      {"mono 16-bit at 48 kHz only", {{WaveGroup::Mono16, 48000}}, WaveChoice{1, 48000, TRAMINO_SAMPLE_S16}},
      {"stereo 16-bit beats a better rate in 8-bit",
       {{WaveGroup::Stereo8, 44100}, {WaveGroup::Stereo16, 22050}},
       WaveChoice{2, 22050, TRAMINO_SAMPLE_S16}},
      {"11025 before 48000", {{WaveGroup::Stereo16, 48000}, {WaveGroup::Stereo16, 11025}},
       WaveChoice{2, 11025, TRAMINO_SAMPLE_S16}},
      {"44100 first of all", {{WaveGroup::Mono16, 96000}, {WaveGroup::Mono16, 44100}},
       WaveChoice{1, 44100, TRAMINO_SAMPLE_S16}},
      {"mono 8-bit at 96 kHz", {{WaveGroup::Mono8, 96000}}, WaveChoice{1, 96000, TRAMINO_SAMPLE_U8}},
      {"an unusual rate only", {{WaveGroup::Stereo16, 32000}}, std::nullopt},
      {"nothing offered", {}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tramino::ChooseWaveFormat(c.offers), c.want);
  }
}

// Blocks a recording delivers, gathered for a test.
struct Blocks {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<FrameInfo> infos;
  std::vector<std::vector<std::uint8_t>> data;

  static void OnBlock(FrameInfo* info, const std::uint8_t* bytes, int count, void* self) {
    auto* b = static_cast<Blocks*>(self);
    std::lock_guard guard(b->lock);
    b->infos.push_back(*info);
    b->data.emplace_back(bytes, bytes + count);
    b->arrived.notify_all();
  }
  static void OnRaw(void*, const std::uint8_t* bytes, std::int32_t count, void* self) {
    FrameInfo none{};
    OnBlock(&none, bytes, count, self);
  }
  // Waits up to 10 s for that many blocks.
  bool WaitFor(std::size_t count) {
    std::unique_lock guard(lock);
    return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return data.size() >= count; });
  }
};

// The first channel of planar float blocks, or of interleaved 16-bit stereo buffers.
std::vector<std::int16_t> FirstChannel(const std::vector<std::vector<std::uint8_t>>& blocks, bool planarFloat,
                                       std::size_t skip) {
  std::vector<std::int16_t> mono;
  for (std::size_t b = skip; b < blocks.size(); ++b) {
    const auto& block = blocks[b];
    if (planarFloat) {
      const std::size_t samples = block.size() / sizeof(float) / 2;
      for (std::size_t i = 0; i < samples; ++i) {
        float v;
        std::memcpy(&v, &block[i * sizeof(float)], sizeof v);
        mono.push_back(static_cast<std::int16_t>(v * 32767));
      }
    } else {
      for (std::size_t i = 0; i + 4 <= block.size(); i += 4) {
        std::int16_t v;
        std::memcpy(&v, &block[i], 2);
        mono.push_back(v);
      }
    }
  }
  return mono;
}

class SoundInTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    m_tone = AvSession::Get().PlayTone(440);
    ASSERT_TRUE(platform::av::SetSourceMute(AvSession::kMicrophone, false));
  }
  static int MicrophoneVolume(const char* source = AvSession::kMicrophone) {
    auto info = platform::av::FindSoundSource(source);
    return info ? info->volumePercent : -100;
  }
  std::unique_ptr<AvSession::Tone> m_tone;
};

TEST_F(SoundInTest, DeviceFormatIsTheMicrophonesOwn) {
  int channels = 0, rate = 0, format = -1;
  ASSERT_TRUE(CSoundIn::GetWaveFmt(-1, &channels, &rate, &format));
  EXPECT_EQ(WaveChoice(channels, rate, format), WaveChoice(2, 44100, TRAMINO_SAMPLE_S16));
  EXPECT_TRUE(CSoundIn::GetWaveFmt(0, &channels, &rate, &format));
  EXPECT_FALSE(CSoundIn::GetWaveFmt(1, &channels, &rate, &format)) << "there is one microphone";
}

TEST_F(SoundInTest, LevelCheckGetsTheDevicesBuffers) {
  Blocks blocks;
  CSoundIn mic;
  mic.SetCheckSoundCallback(&Blocks::OnRaw, &blocks);
  ASSERT_EQ(mic.StartMic(-1, 2, 44100, TRAMINO_SAMPLE_S16, -1), TRAMINO_OK);
  ASSERT_TRUE(blocks.WaitFor(30));
  mic.StopMic();
  std::lock_guard guard(blocks.lock);
  EXPECT_EQ(blocks.data.front().size(), 1024u * 4) << "1024 sample frames per buffer";
  EXPECT_EQ(testing_support::DominantFrequency(FirstChannel(blocks.data, false, 10), 44100), 440);
}

TEST_F(SoundInTest, EncoderBlocksHaveTheTargetFormatAndRunningTimes) {
  Blocks blocks;
  CSoundIn mic;
  mic.SetTargetFormat(TRAMINO_SAMPLE_FLTP, 2, 48000, 1152);
  mic.SetBlockCallback(&Blocks::OnBlock, &blocks);
  ASSERT_EQ(mic.StartMic(-1, 2, 44100, TRAMINO_SAMPLE_S16, -1), TRAMINO_OK);
  ASSERT_TRUE(blocks.WaitFor(40));
  mic.StopMic();
  std::lock_guard guard(blocks.lock);
  const std::size_t count = blocks.infos.size();
  for (std::size_t i = 0; i < count; ++i) {
    const FrameInfo& info = blocks.infos[i];
    ASSERT_EQ(info.format, TRAMINO_FORMAT_SOUND);
    ASSERT_EQ(info.sampleFormat, TRAMINO_SAMPLE_FLTP);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.sampleRate, 48000);
    ASSERT_EQ(blocks.data[i].size(), 1152u * 2 * sizeof(float));
    ASSERT_EQ(info.durationMs, 24);
    if (i > 0) {
      ASSERT_GE(info.ptsMs, blocks.infos[i - 1].ptsMs + 24) << "block " << i;
    }
  }
  EXPECT_EQ(testing_support::DominantFrequency(FirstChannel(blocks.data, true, 10), 48000), 440);
}

TEST_F(SoundInTest, PitchEffectsShiftTheTone) {
  struct Case {
    int effect;
    int want;
  };
  const Case kCases[] = {{TRAMINO_AEFFECT_PITCH_LOW, 330}, {TRAMINO_AEFFECT_PITCH_HIGH, 550},
                         {TRAMINO_AEFFECT_DENOISE, 440}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.effect);
    Blocks blocks;
    CSoundIn mic;
    mic.SetTargetFormat(TRAMINO_SAMPLE_FLTP, 2, 44100, 1024);
    mic.SetAudioEffect(c.effect);
    mic.SetBlockCallback(&Blocks::OnBlock, &blocks);
    ASSERT_EQ(mic.StartMic(-1, 2, 44100, TRAMINO_SAMPLE_S16, -1), TRAMINO_OK);
    ASSERT_TRUE(blocks.WaitFor(40));
    mic.StopMic();
    std::lock_guard guard(blocks.lock);
    const int got = testing_support::DominantFrequency(FirstChannel(blocks.data, true, 10), 44100);
    EXPECT_NEAR(got, c.want, 10);
  }
}

TEST_F(SoundInTest, StartSetsTheChosenMicrophonesVolumeOnly) {
  ASSERT_TRUE(platform::av::SetSourceVolume(AvSession::kSinkMonitor, 100));
  struct Case {
    int volume;
    int want;
  };
  const Case kCases[] = {{-1, 70}, {120, 85}, {40, 40}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.volume);
    CSoundIn mic;
    mic.SetCheckSoundCallback(&Blocks::OnRaw, nullptr);
    ASSERT_TRUE(platform::av::SetSourceVolume(AvSession::kMicrophone, 10));
    ASSERT_EQ(mic.StartMic(0, 2, 44100, TRAMINO_SAMPLE_S16, c.volume), TRAMINO_OK);
    mic.StopMic();
    EXPECT_EQ(MicrophoneVolume(), c.want);
    EXPECT_EQ(MicrophoneVolume(AvSession::kSinkMonitor), 100);
  }
}

TEST_F(SoundInTest, VolumeIsReadWithoutUnmuting) {
  ASSERT_EQ(CSoundIn::SetMicVolume(55), 1);
  EXPECT_EQ(CSoundIn::SetMicVolume(-1), 0) << "a negative percent sets nothing";
  ASSERT_TRUE(platform::av::SetSourceMute(AvSession::kMicrophone, true));
  std::int32_t percent = 0;
  EXPECT_EQ(CSoundIn::GetVolume(&percent), TRAMINO_OK);
  EXPECT_EQ(percent, 55);
  EXPECT_TRUE(platform::av::FindSoundSource(AvSession::kMicrophone)->muted) << "still muted";
  percent = -3;
  EXPECT_EQ(CSoundIn::GetVolume(&percent), TRAMINO_E_ARGUMENT);
}

TEST_F(SoundInTest, BadDevicesAreRefused) {
  struct Case {
    int deviceId;
    int sampleFormat;
    int want;
  };
  const Case kCases[] = {
      {-2, TRAMINO_SAMPLE_S16, tramino::kMicBadDevice},
      {7, TRAMINO_SAMPLE_S16, tramino::kMicNotOpened},
      {-1, TRAMINO_SAMPLE_FLTP, tramino::kMicNotOpened},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.deviceId);
    CSoundIn mic;
    EXPECT_EQ(mic.StartMic(c.deviceId, 2, 44100, c.sampleFormat, -1), c.want);
  }
}

TEST(SoundInEqualizer, KeepsSoundNearItsLevelAndInsideSixteenBits) {
  struct Case {
    const char* name;
    double amplitude;
    double minRatio, maxRatio;  // output level over input level
  };
  const Case kCases[] = {{"silence", 0, 0, 0}, {"a quiet tone", 2000, 0.8, 1.6}, {"full scale", 32767, 0.5, 1.1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    tramino::CEqualizer equalizer;
    equalizer.EqualizerInit(44100, 2);
    std::vector<std::int16_t> sound(44100 * 2);
    for (std::size_t i = 0; i < sound.size() / 2; ++i) {
      const auto v = static_cast<std::int16_t>(c.amplitude * std::sin(2 * std::numbers::pi * 1000 * i / 44100));
      sound[2 * i] = sound[2 * i + 1] = v;
    }
    const std::vector<std::int16_t> before = sound;
    equalizer.EqualizerProcess(sound.data(), static_cast<int>(sound.size() * 2));
    double in = 0, out = 0;
    for (std::size_t i = sound.size() / 2; i < sound.size(); ++i) {
      in += std::abs(before[i]);
      out += std::abs(sound[i]);
    }
    if (c.amplitude == 0) {
      EXPECT_EQ(out, 0);
    } else {
      EXPECT_GE(out / in, c.minRatio);
      EXPECT_LE(out / in, c.maxRatio);
    }
  }
}

}  // namespace
