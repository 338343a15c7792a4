// The waveform service on real files made by ffmpeg: envelopes, one decoder per file, peaks,
// drawn heights, file keys, the envelope cache, shutdown during a decode and the probe of a
// file's sound for taking it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/MediaFileKey.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/sys/ChildProcess.h"
#include "tests/editor/FakeEditorPage.h"
#include "tests/support/BackgroundWork.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;

// The files of this test process alone: a file that a test running beside renamed into place
// while this one read it would change its key (its time and identity) under it.
fs::path Folder() {
  static const fs::path folder = testing_support::MakeTempDir("waves");
  return folder;
}

// A tone of 0.5 full scale, or the recipe given, made once per name.
fs::path Make(const std::string& name, const std::vector<std::string>& codec, int seconds = 2) {
  const fs::path out = Folder() / name;
  if (fs::exists(out)) return out;
  std::vector<std::string> argv = {"ffmpeg", "-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                   "aevalsrc=0.5*sin(2*PI*440*t):s=44100", "-t", std::to_string(seconds)};
  argv.insert(argv.end(), codec.begin(), codec.end());
  argv.push_back(out.string());
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Discard;
  auto child = platform::sys::ChildProcess::Start(argv, options);
  EXPECT_TRUE(child && child->Wait(INFINITE) == WAIT_OBJECT_0 && child->ExitCode().value_or(-1) == 0) << name;
  return out;
}

class Waveforms : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::OpenCodecLibraries();
    m_cache = Folder() / ("cache-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_cache);
  }
  void TearDown() override { fs::remove_all(m_cache); }

  fs::path m_cache;
  FakeEditorPage page;
  CLayerListWnd list{&page};
};

TEST_F(Waveforms, ATwoSecondToneGivesFourThousandValuesAtItsAmplitude) {
  const fs::path tone = Make("tone.wav", {"-c:a", "pcm_s16le"});
  CAudioWaveSrv service(m_cache);
  service.RequestWaveform(&list, tone.string());
  service.RequestWaveform(&list, tone.string());  // a second material of the same file
  EXPECT_EQ(service.GetDecoderCount(), 1u);
  CAudWaveDec* decoder = service.FindDecoder(tone.string());
  ASSERT_NE(decoder, nullptr);
  ASSERT_TRUE(testing_support::WaitForBackgroundWork([&] { return decoder->IsDecoded(); }));
  const auto envelope = decoder->CopyEnvelope();
  EXPECT_NEAR(static_cast<double>(envelope.size()), 4000, 1);
  int peak = 0;
  for (int8_t v : envelope) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_NEAR(peak, 63, 3);
  EXPECT_GT(list.GetWaveNotices(), 0);
  EXPECT_EQ(decoder->GetDecodedMs(), decoder->GetTotalMs());

  struct Case {
    const char* name;
    int start, length, width;
    int wantPeak;  // every column's
  } const kCases[] = {
      {"whole file", 0, 2000, 100, 63},
      {"wider than twice its length", 0, 100, 300, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto peaks = std::make_shared<WavePeaks>();
    decoder->RequestPeaks(peaks, c.start, c.length, c.width);
    ASSERT_TRUE(testing_support::WaitForBackgroundWork([&] { return !decoder->IsPeakBusy(); }));
    std::lock_guard guard(peaks->lock);
    ASSERT_EQ(peaks->peaks.size(), static_cast<size_t>(c.width));
    EXPECT_EQ(peaks->state, (WavePeakState{1, c.start, c.length, c.width}));
    for (int8_t p : peaks->peaks) ASSERT_NEAR(p, c.wantPeak, 3);
  }
}

// The decoder has the demuxer skip every stream but the sound; the sound of a video file must
// still come out whole, value for value as from the same sound in a file of its own.
TEST_F(Waveforms, AVideoFilesSoundGivesTheEnvelopeOfTheSameSoundAlone) {
  const fs::path alone = Make("tone.m4a", {"-c:a", "aac"});
  const fs::path video = Make("tone-video.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-c:v",
                                                 "libx264", "-preset", "ultrafast", "-c:a", "aac", "-t", "2"});
  CAudioWaveSrv service(m_cache);
  std::vector<int8_t> envelopes[2];
  int n = 0;
  for (const fs::path& file : {alone, video}) {
    SCOPED_TRACE(file.filename().string());
    service.RequestWaveform(&list, file.string());
    CAudWaveDec* decoder = service.FindDecoder(file.string());
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(testing_support::WaitForBackgroundWork([&] { return decoder->IsDecoded(); }));
    envelopes[n++] = decoder->CopyEnvelope();
  }
  // The two files may end a frame apart; everything before that is the same sound.
  EXPECT_NEAR(static_cast<double>(envelopes[1].size()), static_cast<double>(envelopes[0].size()), 50);
  ASSERT_GT(envelopes[1].size(), 3900u);
  EXPECT_TRUE(std::equal(envelopes[1].begin(), envelopes[1].begin() + 3800, envelopes[0].begin()));
}

TEST(WaveHeights, VolumeScalesTheDrawnHeight) {
  struct Case {
    int peak, h, volume, want;
  } const kCases[] = {{63, 40, 50, 19}, {63, 40, 100, 38}, {63, 40, 0, 0}, {127, 40, 100, 40}, {0, 40, 100, 0}};
  for (const Case& c : kCases) EXPECT_EQ(WaveColumnHeight(c.peak, c.h, c.volume), c.want) << c.volume;
}

TEST_F(Waveforms, TheCacheIsReadBackAndABrokenOneReplaced) {
  const fs::path tone = Make("tone.wav", {"-c:a", "pcm_s16le"});
  fs::path cacheFile;
  {
    CAudioWaveSrv first(m_cache);
    first.RequestWaveform(&list, tone.string());
    CAudWaveDec* decoder = first.FindDecoder(tone.string());
    ASSERT_TRUE(testing_support::WaitForBackgroundWork([&] { return decoder->IsDecoded(); }));
    cacheFile = decoder->CachePath();
  }
  ASSERT_TRUE(fs::exists(cacheFile));
  EXPECT_EQ(cacheFile.filename().string(), MakeFileKey(tone) + ".wave");
  const auto size = fs::file_size(cacheFile);
  EXPECT_EQ(size, 8 + 4 + 8 + 4000u);
  std::string magic(8, '\0');
  std::ifstream(cacheFile, std::ios::binary).read(magic.data(), 8);
  EXPECT_EQ(magic, std::string("VMWAVE1\0", 8));

  {
    CAudioWaveSrv second(m_cache);
    second.RequestWaveform(&list, tone.string());
    CAudWaveDec* decoder = second.FindDecoder(tone.string());
    ASSERT_TRUE(testing_support::WaitForBackgroundWork([&] { return decoder->IsDecoded(); }));
    EXPECT_EQ(decoder->CopyEnvelope().size(), 4000u);
  }
  fs::resize_file(cacheFile, size - 100);
  {
    CAudioWaveSrv third(m_cache);
    third.RequestWaveform(&list, tone.string());
    CAudWaveDec* decoder = third.FindDecoder(tone.string());
    ASSERT_TRUE(testing_support::WaitForBackgroundWork([&] { return decoder->IsDecoded(); }));
    EXPECT_EQ(decoder->CopyEnvelope().size(), 4000u);
  }
  EXPECT_EQ(fs::file_size(cacheFile), size);
}

TEST_F(Waveforms, ARewrittenFileGetsANewKeyAndAMissingOneNone) {
  const fs::path file = Folder() / "rewritten.wav";
  fs::copy_file(Make("tone.wav", {"-c:a", "pcm_s16le"}), file, fs::copy_options::overwrite_existing);
  const std::string before = MakeFileKey(file);
  std::ofstream(file, std::ios::binary | std::ios::app) << "more";
  EXPECT_NE(MakeFileKey(file), before);
  CAudioWaveSrv service(m_cache);
  service.RequestWaveform(&list, (Folder() / "missing.wav").string());
  EXPECT_EQ(service.GetDecoderCount(), 0u);
}

TEST_F(Waveforms, DestroyingTheServiceDuringADecodeJoinsItsThreads) {
  const fs::path longTone = Make("long.m4a", {"-c:a", "aac"}, 120);
  auto service = std::make_unique<CAudioWaveSrv>(m_cache);
  service->RequestWaveform(&list, longTone.string());
  CAudWaveDec* decoder = service->FindDecoder(longTone.string());
  ASSERT_NE(decoder, nullptr);
  auto peaks = std::make_shared<WavePeaks>();
  decoder->RequestPeaks(peaks, 0, 120000, 5000);
  service.reset();  // must not wait for the whole file nor leave a thread behind
  std::lock_guard guard(peaks->lock);  // the request's peaks outlive the decoder
  EXPECT_LE(peaks->peaks.size(), 5000u);
}

TEST(AudioProbe, NamesTheExtensionOfTheSoundItCanTakeOut) {
  struct Case {
    const char* file;
    std::vector<std::string> codec;
    const char* want;
  } const kCases[] = {
      {"probe.mp3", {"-c:a", "libmp3lame"}, ".mp3"},
      {"probe.m4a", {"-c:a", "aac"}, ".m4a"},
      {"probe.wma", {"-c:a", "wmav2"}, ".wav"},
      {"probe.ogg", {"-c:a", "libvorbis"}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ProbeAudioStream(Make(c.file, c.codec).string()), c.want);
  }
  EXPECT_EQ(ProbeAudioStream((Folder() / "none.mp3").string()), "");
}

}  // namespace
