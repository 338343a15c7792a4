// The thumbnail and duration cache over real recordings: what it writes beside the user's
// documents, when it trusts those files, what broken media leaves behind (nothing), the
// worker-side thumbnail of each kind of file, and the engine's still-picture bitmaps.
#include "library/lists/ThumbNailCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/MediaFileNames.h"
#include "library/MediaTexts.h"
#include "library/lists/FillThumbnail.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/library/LibraryMedia.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

class ThumbNailCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::ui::testing::EnsureUiRuntime();
    Tramino_InitLib();
    s_folder = new fs::path(MakeTempDir("cache"));
    ASSERT_TRUE(MakeTestVideo(*s_folder / "lesson.mp4", 2));
    ASSERT_TRUE(MakeTestPicture(*s_folder / "red.jpg", 8, 8, "red"));
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }

  // A fresh copy of the recording, so each test sees its own key.
  fs::path Video(const std::string& name) {
    const fs::path copy = *s_folder / name;
    fs::copy_file(*s_folder / "lesson.mp4", copy, fs::copy_options::overwrite_existing);
    return copy;
  }
  // Puts the 8 x 8 red picture in the place of the video's cached first frame, `offset`
  // later than the video.
  void PlantPicture(const fs::path& video, std::chrono::milliseconds offset) {
    const fs::path picture = GetThumbnailPath(video);
    fs::create_directories(picture.parent_path());
    fs::copy_file(*s_folder / "red.jpg", picture, fs::copy_options::overwrite_existing);
    fs::last_write_time(picture, fs::last_write_time(video) + offset);
  }

  CThumbNailCache& m_cache = GetThumbNailCache();
  static fs::path* s_folder;
};

fs::path* ThumbNailCacheTest::s_folder = nullptr;

TEST_F(ThumbNailCacheTest, AProbedVideoLeavesItsFirstFrameAndDuration) {
  const fs::path video = Video("probe.mp4");
  ThumbnailPixels picture;
  int duration = -1, width = 0, height = 0;
  ASSERT_TRUE(m_cache.GetVideoThumbnail(video.string(), 128, &picture, &duration, &width, &height));
  EXPECT_EQ(picture.width, 128);
  EXPECT_EQ(picture.height, 96);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_NEAR(duration, 2000, 200);
  EXPECT_TRUE(fs::exists(GetThumbnailPath(video)));
  EXPECT_EQ(ReadFileBytes(GetInfoFilePath(video)), "<VideoTime>" + std::to_string(duration) + "</VideoTime>");
  // No half-written companion stays behind under its temporary name.
  for (const auto& entry : fs::directory_iterator(GetThumbnailPath(video).parent_path())) {
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }
}

TEST_F(ThumbNailCacheTest, ACachedPictureIsTrustedOnlyWhenStrictlyNewer) {
  struct Case {
    const char* name;
    std::chrono::milliseconds offset;
    int wantSourceWidth;  // 8: the planted picture was used; 320: the video was probed again
  };
  const Case kCases[] = {
      {"same millisecond", std::chrono::milliseconds(0), 320},
      {"older", std::chrono::milliseconds(-5), 320},
      {"one millisecond newer", std::chrono::milliseconds(1), 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path video = Video(std::string("fresh-") + std::to_string(c.offset.count() + 10) + ".mp4");
    PlantPicture(video, c.offset);
    WriteFileBytes(GetInfoFilePath(video), "<VideoTime>1999</VideoTime>");
    ThumbnailPixels picture;
    int duration = 0, width = 0;
    ASSERT_TRUE(m_cache.GetVideoThumbnail(video.string(), 128, &picture, &duration, &width, nullptr));
    EXPECT_EQ(width, c.wantSourceWidth);
  }
}

TEST_F(ThumbNailCacheTest, TouchingAVideoGivesItNewCompanionsAndKeepsTheOld) {
  const fs::path video = Video("touched.mp4");
  ASSERT_TRUE(m_cache.GetVideoThumbnail(video.string(), 128, nullptr, nullptr, nullptr, nullptr));
  const fs::path before = GetThumbnailPath(video);
  fs::last_write_time(video, fs::last_write_time(video) + std::chrono::seconds(3));
  const fs::path after = GetThumbnailPath(video);
  ASSERT_NE(before, after);
  ASSERT_TRUE(m_cache.GetVideoThumbnail(video.string(), 128, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(fs::exists(before));
  EXPECT_TRUE(fs::exists(after));
}

TEST_F(ThumbNailCacheTest, AnInfoFileWithoutBothTagsIsProbedAgain) {
  for (const char* text : {"1234", "<VideoTime>1234", "1234</VideoTime>", "<VideoTime></VideoTime>"}) {
    SCOPED_TRACE(text);
    const fs::path video = Video("info.mp4");
    PlantPicture(video, std::chrono::milliseconds(10));
    WriteFileBytes(GetInfoFilePath(video), text);
    int duration = 0;
    ASSERT_TRUE(m_cache.GetVideoThumbnail(video.string(), 128, nullptr, &duration, nullptr, nullptr));
    EXPECT_NEAR(duration, 2000, 200);
    EXPECT_EQ(ReadFileBytes(GetInfoFilePath(video)), "<VideoTime>" + std::to_string(duration) + "</VideoTime>");
  }
}

TEST_F(ThumbNailCacheTest, DurationsComeFromTheInfoFileWithoutTheEngine) {
  // Random bytes the engine could never read: a duration can only come from the files.
  const fs::path fake = *s_folder / "noise.mp4";
  WriteRandomBytes(fake, 70000);
  PlantPicture(fake, std::chrono::milliseconds(10));
  WriteFileBytes(GetInfoFilePath(fake), "<VideoTime>4321</VideoTime>");
  int duration = 0, width = 0;
  ASSERT_TRUE(m_cache.GetVideoThumbnail(fake.string(), 128, nullptr, &duration, &width, nullptr));
  EXPECT_EQ(duration, 4321);
  EXPECT_EQ(width, 8);
}

TEST_F(ThumbNailCacheTest, BrokenMediaLeavesNothingCached) {
  const fs::path noise = *s_folder / "broken.mp4";
  WriteRandomBytes(noise, 100000);
  const std::string whole = ReadFileBytes(*s_folder / "lesson.mp4");
  const fs::path truncated = *s_folder / "truncated.mp4";
  WriteFileBytes(truncated, whole.substr(0, whole.size() / 3));
  for (const fs::path& file : {noise, truncated}) {
    SCOPED_TRACE(file.filename().string());
    int duration = -1;
    ThumbnailPixels picture;
    EXPECT_FALSE(m_cache.GetVideoThumbnail(file.string(), 128, &picture, &duration, nullptr, nullptr));
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_FALSE(fs::exists(GetThumbnailPath(file)));
    EXPECT_FALSE(fs::exists(GetInfoFilePath(file)));
  }
}

TEST_F(ThumbNailCacheTest, EachKindOfFileGetsItsWorkerThumbnail) {
  const fs::path broken = *s_folder / "kind-broken.mp4";
  WriteRandomBytes(broken, 100000);
  const fs::path notPicture = *s_folder / "kind-broken.png";
  WriteRandomBytes(notPicture, 5000);
  const fs::path text = *s_folder / "notes.txt";
  WriteFileBytes(text, "notes");
  struct Case {
    const char* name;
    fs::path path;
    bool picture;
    bool icon;
    bool broken;
    bool duration;
  };
  const Case kCases[] = {
      {"video", Video("kind.mp4"), true, false, false, true},
      {"picture", *s_folder / "red.jpg", true, false, false, false},
      {"broken video", broken, false, true, true, false},
      {"broken picture", notPicture, false, true, true, false},
      {"other file", text, false, true, false, false},
      {"missing file", *s_folder / "gone.zzz", false, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    THUMBNAIL_INFO info;
    FillThumbnail(c.path.string(), info);
    EXPECT_EQ(!info.Pixels.IsEmpty(), c.picture);
    EXPECT_EQ(!info.IconPixels.IsEmpty(), c.icon);
    EXPECT_EQ(info.Broken, c.broken);
    EXPECT_EQ(!info.DurationText.empty(), c.duration);
    if (c.duration) {
      EXPECT_NEAR(info.DurationMs, 2000, 200);
      EXPECT_EQ(info.DurationText, FormatDuration(info.DurationMs / 1000));
    }
  }
}

TEST_F(ThumbNailCacheTest, IconsAreCachedPerExtensionExceptPrograms) {
  const fs::path clip = *s_folder / "icon.mkv";
  WriteFileBytes(clip, "x");
  ThumbnailPixels icon;
  EXPECT_FALSE(m_cache.GetCachedIcon(clip.string(), icon));
  ASSERT_TRUE(m_cache.GetShellIcon(clip.string(), icon));
  EXPECT_EQ(icon.width, CThumbNailCache::kIconSide);
  EXPECT_TRUE(m_cache.GetCachedIcon((*s_folder / "other.mkv").string(), icon));

  const fs::path program = *s_folder / "setup.EXE";
  WriteFileBytes(program, "MZ");
  ThumbnailPixels programIcon;
  m_cache.GetShellIcon(program.string(), programIcon);
  EXPECT_FALSE(m_cache.GetCachedIcon(program.string(), programIcon));
}

TEST(EngineBitmapTest, SidesRoundToTheNearestSixteen) {
  struct Case {
    int side;
    int want;
  };
  const Case kCases[] = {{7, 16}, {8, 16}, {23, 16}, {24, 32}, {1000, 1008}, {0, 0}, {-5, -5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.side);
    EXPECT_EQ(RoundEngineSide(c.side), c.want);
  }
}

TEST(EngineBitmapTest, StillPicturesAreStoredBottomUp) {
  platform::ui::testing::EnsureUiRuntime();
  const fs::path folder = MakeTempDir("bitmaps");
  ASSERT_TRUE(MakeTestPicture(folder / "halves.png", 32, 32, "red", "blue"));
  int w = 0, h = 0;
  HBITMAP picture = CreatePictureBitmap((folder / "halves.png").string(), 23, 24, &w, &h);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 32);
  // Row 0 of the stored bitmap is the picture's bottom row. (ffmpeg's colours come back a
  // step off full strength.)
  const COLORREF low = platform::ui::testing::BitmapPixel(picture, 8, 2);
  const COLORREF high = platform::ui::testing::BitmapPixel(picture, 8, 29);
  EXPECT_TRUE(GetBValue(low) > 200 && GetRValue(low) < 60) << std::hex << low;
  EXPECT_TRUE(GetRValue(high) > 200 && GetBValue(high) < 60) << std::hex << high;
  ::DeleteObject(picture);

  EXPECT_EQ(CreatePictureBitmap((folder / "gone.png").string(), 16, 16, &w, &h), nullptr);

  HBITMAP blank = CreateBlankBitmap(7, 40, &w, &h);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(platform::ui::testing::BitmapPixel(blank, 3, 3), RGB(0, 0, 0));
  ::DeleteObject(blank);
}

}  // namespace
