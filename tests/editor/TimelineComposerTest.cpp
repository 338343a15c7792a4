// The timeline composer with the real engine and small generated files: where gaps, videos,
// pictures and audio land (read back from the engine), which overlays a build keeps, and what
// the overlay draws on a frame.
#include "editor/compose/TimelineComposer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/compose/Material.h"
#include "media/Tramino.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/editor/TimelineFixture.h"
#include "tests/media/MediaFixtures.h"

namespace ui = platform::ui::testing;
using media_test::Fixture;
using media_test::FixturePath;

namespace {

// What the engine reports about one clip. The tests compare these values rather than the
// composer's own list, so a clip that the composer recorded but the engine placed elsewhere shows
// up as a difference.
struct ClipPlace {
  std::string source;  // a blank source without its picture id
  int in = 0, out = 0, start = 0, speed = 0;
};

class ComposerTest : public TimelineFixture {
 protected:
  // The library has to be up before an instance can be made, and the track list is handed over
  // last. SetTrackList is static, so the pointer outlives this test unless TearDown takes it back.
  void SetUp() override {
    TimelineFixture::SetUp();
    ui::EnsureUiRuntime();
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &m_instance), TRAMINO_OK);
    TimelineComposer::SetTrackList(&list);
  }

  // Undoes SetUp from the inside out: the clips go while their instance still exists, the shared
  // pointer is cleared before the fixture's list is destroyed, and the instance is freed before
  // the library is shut down.
  void TearDown() override {
    composer.ClearClips();
    TimelineComposer::SetTrackList(nullptr);
    Tramino_FreeInstance(&m_instance);
    Tramino_FiniLib();
  }

  CLayer* Track(int type) { return list.FindTrack(type, FALSE); }

  // Demands the exact start, so a block that was pushed or snapped elsewhere is reported here. The
  // assertion leaves only this helper; the calling test carries on.
  void Put(int type, int start, std::unique_ptr<CMaterial> material) {
    ASSERT_EQ(Track(type)->AddMaterial(start, std::move(material), FALSE), start);
  }

  // Builds the block with a nominal length of 4000, then replaces its lip list by one entry from 0
  // to `length` and sets Dur to match, so that both agree on the length the test wants.
  std::unique_ptr<CMaterial> Video(int length, int width = 320, int height = 240) {
    auto video = std::make_unique<CVideoMaterial>(&list, FixturePath(Fixture::Mp4H264Silent).string(), 4000, width,
                                                  height, 0);
    video->lipList.clear();
    video->lipList[0] = length;
    video->Dur = length;
    return video;
  }

  std::unique_ptr<CMaterial> Picture(int length, int width, int height) {
    return std::make_unique<CPicMaterial>(&list, FixturePath(Fixture::StillPng).string(), length, width, height);
  }

  // Both x and y are fractions of the frame: 0.9 on a frame 240 high means row 216, which is where
  // the lower edge of the text box belongs.
  std::unique_ptr<CMaterial> Subtitle(const std::string& text, int length, COLORREF colour, float x, float y) {
    LOGFONTW font{};
    font.lfHeight = -24;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    return std::make_unique<CTextMaterial>(&list, text, length, font, colour, x, y, 0, 0);
  }

  // Every clip the engine holds, as it reports it.
  std::vector<ClipPlace> Places() {
    std::vector<ClipPlace> places;
    for (const TimelineComposer::AddedClip& added : composer.GetClips()) {
      ClipPlace place;
      place.source = added.source;
      // The first rfind is a starts-with test. The erase then cuts behind the last colon, so a
      // source ending in "320:240:" plus an id keeps only the stable part that the tests can spell
      // out.
      if (place.source.rfind("BlankSource:", 0) == 0) place.source.erase(place.source.rfind(':') + 1);
      EXPECT_EQ(Tramino_GetInfoXxSpeed(m_instance, added.clip, &place.in, &place.out, &place.start, &place.speed), 0);
      places.push_back(place);
    }
    return places;
  }

  void* m_instance = nullptr;
  TimelineComposer composer;
};

TEST_F(ComposerTest, AVideoLateByMoreThanTheToleranceGetsABlackGapBeforeIt) {
  // `sources` and `starts` run in parallel, one entry for each expected clip. At 5000 a blank clip
  // fills 0 to 5000 and the video follows; at 80 the lateness is tolerated, no blank is added and
  // the video still keeps its start of 80.
  struct Case {
    const char* name;
    int start;
    std::vector<std::string> sources;
    std::vector<int> starts;
  };
  const std::string video = FixturePath(Fixture::Mp4H264Silent).string();
  for (const Case& c : {Case{"5000", 5000, {"BlankSource:5000:320:240:", video}, {0, 5000}},
                        Case{"80", 80, {video}, {80}}}) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so the previous case's block has to go first. The
    // build in turn has to replace the previous clips, or the counts below would be too high.
    Track(kLayerVideo)->Clear();
    Put(kLayerVideo, c.start, Video(1000));
    ASSERT_EQ(composer.BuildFromTracks(m_instance, TRUE), static_cast<int>(c.sources.size()));
    const std::vector<ClipPlace> places = Places();
    ASSERT_EQ(places.size(), c.sources.size());
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].source, c.sources[i]);
      EXPECT_EQ(places[i].start, c.starts[i]);
    }
  }
}

TEST_F(ComposerTest, APictureCloseBehindAVideoMovesUpAndOneFurtherGetsAGap) {
  struct Case {
    const char* name;
    int videoLength;
    std::vector<int> starts;  // of every clip: video, [gap,] picture, next video
  };
  // A video ending at 2950 leaves 50 ms before the picture at 3000, so the picture moves up to
  // 2950. One ending at 2000 leaves a full second, which becomes a gap clip, and the picture stays
  // at 3000. The moved picture ends at 3950, so the last video is then 100 ms late and still gets
  // no gap.
  for (const Case& c : {Case{"ends at 2950", 2950, {0, 2950, 4050}}, Case{"ends at 2000", 2000, {0, 2000, 3000, 4050}}}) {
    SCOPED_TRACE(c.name);
    Track(kLayerVideo)->Clear();
    Put(kLayerVideo, 0, Video(c.videoLength));
    Put(kLayerVideo, 3000, Picture(1000, 320, 240));
    // 50 ms after the picture's own end: close enough to need no gap, from either position.
    Put(kLayerVideo, 4050, Video(500));
    composer.BuildFromTracks(m_instance, TRUE);
    const std::vector<ClipPlace> places = Places();
    ASSERT_EQ(places.size(), c.starts.size());
    for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ(places[i].start, c.starts[i]) << i;
    // Next to last is the picture in both cases. Pictures are blank sources just like gaps, and
    // the 1000 in the name shows that moving up did not lengthen it.
    EXPECT_EQ(places[places.size() - 2].source, "BlankSource:1000:320:240:");
  }
}

TEST_F(ComposerTest, PictureSizesRoundToSixteen) {
  struct Case {
    int size, rounded;
  };
  // Rounding goes down to a multiple of 16: 1366 is 85 × 16 + 6 and becomes 1360. Positive sizes
  // below 16 are raised to 16, while zero and negative sizes come back unchanged.
  for (const Case& c : {Case{1280, 1280}, Case{720, 720}, Case{1366, 1360}, Case{768, 768}, Case{20, 16}, Case{10, 16},
                        Case{1, 16}, Case{0, 0}, Case{-5, -5}}) {
    EXPECT_EQ(TimelineComposer::RoundPictureSize(c.size), c.rounded) << c.size;
  }
  Put(kLayerVideo, 0, Picture(1000, 1366, 768));
  composer.BuildFromTracks(m_instance, TRUE);
  ASSERT_EQ(Places().size(), 1u);
  EXPECT_EQ(Places()[0].source, "BlankSource:1000:1360:768:");
  int width = 0, height = 0;
  // Asks the engine for the size as well, because the source name alone would only prove what the
  // composer requested.
  ASSERT_EQ(Tramino_GetVSize(m_instance, composer.GetClips()[0].clip, &width, &height), 0);
  EXPECT_EQ(width, 1360);
  EXPECT_EQ(height, 768);
}

TEST_F(ComposerTest, APictureReachesTheEngineUprightAndStretched) {
  // 64 × 32, red above blue, given a 32 × 64 block: stretched, not kept in proportion.
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "upright.png";
  {
    Gdiplus::Bitmap picture(64, 32, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 32; ++y) {
      // Rows 0 to 15 are red and rows 16 to 31 blue, so a picture turned upside down on its way to
      // the engine swaps the two samples taken below.
      for (int x = 0; x < 64; ++x) picture.SetPixel(x, y, Gdiplus::Color(255, y < 16 ? 255 : 0, 0, y < 16 ? 0 : 255));
    }
    ASSERT_EQ(picture.Save(file.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
  }
  // Both 32 and 64 are multiples of 16, so rounding changes nothing here. Kept in proportion, the
  // picture would fill only 32 × 16 of the block and the samples near the top and bottom would
  // miss it.
  auto material = std::make_unique<CPicMaterial>(&list, file.string(), 1000, 32, 64);
  Put(kLayerVideo, 0, std::move(material));
  ASSERT_EQ(composer.BuildFromTracks(m_instance, TRUE), 1);
  FrameInfo info{};
  void* buffer = nullptr;
  int32_t bytes = 0;
  ASSERT_EQ(Tramino_GetVFileFirstFrame(m_instance, composer.GetClips()[0].clip, &info, &buffer, &bytes), TRAMINO_OK);
  ASSERT_EQ(info.width, 32);
  ASSERT_EQ(info.height, 64);
  const auto* p = static_cast<const uint8_t*>(buffer);
  // The engine may answer in either of two layouts with opposite row orders, so each has its own
  // check.
  if (info.format == TRAMINO_PIX_RGB24) {
    // Bottom row first: blue, then red at the top.
    EXPECT_GT(p[16 * 3], 200);
    EXPECT_GT(p[(63 * 32 + 16) * 3 + 2], 200);
  } else {
    ASSERT_EQ(info.format, TRAMINO_PIX_YUV420P);
    // Luma, top row first: red (about 82) above blue (about 41).
    EXPECT_GT(p[2 * 32 + 16], p[60 * 32 + 16] + 20);
  }
  // The engine allocated the frame, so it is given back through the engine's own call.
  Tramino_FreeBuf(&buffer);
}

TEST_F(ComposerTest, AudioGoesOnTheEngineTrackOfItsEditorTrackAtItsStartAndSpeed) {
  auto audio = std::make_unique<CAudioMaterial>(&list, FixturePath(Fixture::Mp3Audio).string(), 2000);
  audio->Speed = kSpeedQuadruple;
  Put(kLayerAudio, 10000, std::move(audio));
  composer.BuildFromTracks(m_instance, TRUE);
  ASSERT_EQ(composer.GetClips().size(), 1u);
  const TimelineComposer::AddedClip& clip = composer.GetClips()[0];
  EXPECT_FALSE(clip.video);
  EXPECT_EQ(clip.trackId, Track(kLayerAudio)->LayerNo);
  // Param 1 leads back to the material of the first clip added.
  EXPECT_EQ(composer.MaterialForParam(1), clip.material);
  const std::vector<ClipPlace> places = Places();
  EXPECT_EQ(places[0].start, 10000);
  EXPECT_EQ(places[0].speed, kSpeedQuadruple);
  // The out point stays in source time: 2000 is not divided by the speed, which the engine holds
  // separately.
  EXPECT_EQ(places[0].out, 2000);
}

TEST_F(ComposerTest, HiddenTracksAddNothingAndMissingFilesAreLeftOut) {
  Put(kLayerVideo, 0, Video(1000));
  auto missing = Video(1000);
  missing->SetPath("/nonexistent/lesson.mp4");
  Put(kLayerVideo, 1000, std::move(missing));
  Put(kLayerVideo, 2000, Video(1000));
  // Blank gap clips count in the result too, so 2 also shows that the second left empty by the
  // missing file is not filled with one.
  EXPECT_EQ(composer.BuildFromTracks(m_instance, TRUE), 2);
  Track(kLayerVideo)->m_hidden = 1;
  EXPECT_EQ(composer.BuildFromTracks(m_instance, TRUE), 0);
  EXPECT_EQ(composer.BuildFromTracks(m_instance, 0, TRUE, 0), FALSE);
}

TEST_F(ComposerTest, WithoutAnInstanceNothingIsAdded) {
  // A composer that never built anything has no engine instance to work on, unlike the fixture's
  // own, and must answer with kNoInstance instead of calling the engine.
  TimelineComposer empty;
  EXPECT_EQ(empty.ClearClips(), TimelineComposer::kNoInstance);
  EXPECT_EQ(empty.AddVideoClip(FixturePath(Fixture::RedMp4).string(), 0, 1000, 0, kSpeedNormal, nullptr, TRUE, 50),
            TimelineComposer::kNoInstance);
  EXPECT_EQ(empty.BuildFromTracks(nullptr, TRUE), 0);
}

TEST_F(ComposerTest, TheLastSubtitlePutOnAStartReplacesTheOther) {
  // Two tracks let two subtitles share the start 1000.
  CLayer* second = list.AddTrack(kLayerSubtitle, 0);
  Put(kLayerSubtitle, 1000, Subtitle("first", 1000, RGB(255, 0, 0), 0.5f, 0.9f));
  ASSERT_EQ(second->AddMaterial(1000, Subtitle("second", 1000, RGB(255, 0, 0), 0.5f, 0.9f), FALSE), 1000);
  composer.BuildFromTracks(m_instance, TRUE);
  EXPECT_EQ(composer.SubtitleCount(), 1u);
  // Subtitles are drawn by the overlay and never become engine clips.
  EXPECT_EQ(composer.GetClips().size(), 0u);
}

// The engine's frame: 24-bit rows, bottom row first.
class Frame {
 public:
  Frame(int width, int height, uint8_t grey) : width(width), height(height), bytes(width * height * 3, grey) {}
  // Top-down picture coordinates.
  const uint8_t* At(int x, int y) const { return &bytes[((height - 1 - y) * width + x) * 3]; }
  // Bytes are stored blue, green, red. The grey background of 200 fails the test on green and
  // blue, so only drawn text counts.
  bool IsRed(int x, int y) const { return At(x, y)[2] > 180 && At(x, y)[1] < 90 && At(x, y)[0] < 90; }
  // Counts rows from `top` up to but not including `bottom`; a negative `bottom` means the full
  // height.
  int RedCount(int top = 0, int bottom = -1) const {
    if (bottom < 0) bottom = height;
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < width; ++x) n += IsRed(x, y) ? 1 : 0;
    }
    return n;
  }
  int width, height;
  std::vector<uint8_t> bytes;
};

TEST_F(ComposerTest, TheOverlayDrawsSubtitlesAndFadesAtTheirTimes) {
  Put(kLayerSubtitle, 1000, Subtitle("Lesson", 2000, RGB(255, 0, 0), 0.5f, 0.9f));
  Put(kLayerTransition, 5000, std::make_unique<CZhuanChangMaterial>(&list, "", kMaterialFade, 1000));
  composer.BuildFromTracks(m_instance, TRUE);
  ASSERT_EQ(composer.SubtitleCount(), 1u);
  ASSERT_EQ(composer.TransitionCount(), 1u);

  struct Case {
    const char* name;
    int time;
    bool red;
    int lowGrey, highGrey;  // of a corner pixel
  };
  // Both ends of a subtitle are inclusive: 1000 + 2000 = 3000 still shows it and 3001 does not.
  // The fade starts at black, is near half of 200 in its middle and gives the untouched 200 at its
  // end.
  for (const Case& c : {Case{"before", 999, false, 200, 200}, Case{"start", 1000, true, 200, 200},
                        Case{"last millisecond", 3000, true, 200, 200}, Case{"after", 3001, false, 200, 200},
                        Case{"fade start", 5000, false, 0, 0}, Case{"fade middle", 5500, false, 85, 115},
                        Case{"fade end", 6000, false, 200, 200}}) {
    SCOPED_TRACE(c.name);
    // The overlay draws into the buffer it is given, so each case needs a fresh grey frame.
    Frame frame(320, 240, 200);
    composer.OnOverlayFrame(frame.bytes.data(), frame.width, frame.height, c.time);
    EXPECT_EQ(frame.RedCount() > 0, c.red);
    EXPECT_GE(frame.At(2, 2)[1], c.lowGrey);
    EXPECT_LE(frame.At(2, 2)[1], c.highGrey);
  }
  // The subtitle's box sits above 90 % of the height.
  Frame frame(320, 240, 200);
  composer.OnOverlayFrame(frame.bytes.data(), frame.width, frame.height, 2000);
  // 240 × 0.9 is row 216, so no red may appear from row 217 down, while the rows from 150 to 216
  // must hold some.
  EXPECT_EQ(frame.RedCount(static_cast<int>(240 * 0.9f) + 1), 0);
  EXPECT_GT(frame.RedCount(150, 217), 0);
}

TEST_F(ComposerTest, ASubtitleThatWouldRiseAboveTheFrameStartsAtItsTop) {
  // 0.02 of 240 is less than 5 rows, far too little for text of this size above that line, so the
  // box has to be moved down to start at row 0.
  Put(kLayerSubtitle, 0, Subtitle("Top", 1000, RGB(255, 0, 0), 0.5f, 0.02f));
  composer.BuildFromTracks(m_instance, TRUE);
  Frame frame(320, 240, 200);
  composer.OnOverlayFrame(frame.bytes.data(), frame.width, frame.height, 500);
  EXPECT_GT(frame.RedCount(0, 30), 0);
  EXPECT_EQ(frame.RedCount(40), 0);
}

}  // namespace
