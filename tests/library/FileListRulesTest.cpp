// What a file list shows and in which order: keyword matching, entry comparison by the
// filter's sort keys, the filter's sort slots, and the ownership of thumbnail records.
#include <gtest/gtest.h>

#include "library/LibraryRecords.h"
#include "library/lists/ListCtrlBase.h"

namespace {

TEST(FileListRulesTest, KeywordsAreWordsSeparatedBySpaces) {
  struct Case {
    const char* name;
    const char* text;
    const char* keywords;
    BOOL ignoreCase;
    BOOL matchAll;
    BOOL want;
  };
  const Case kCases[] = {
      {"empty text never matches", "", "", TRUE, FALSE, FALSE},
      {"no keywords show all", "lesson.mp4", "", TRUE, FALSE, TRUE},
      {"spaces only show all", "lesson.mp4", "   ", TRUE, FALSE, TRUE},
      {"one of two words", "lesson.mp4", "maths lesson", TRUE, FALSE, TRUE},
      {"double space is one separator", "lesson.mp4", "maths  lesson", TRUE, FALSE, TRUE},
      {"none of the words", "lesson.mp4", "maths  physics", TRUE, FALSE, FALSE},
      {"letter case ignored", "Lesson.MP4", "lesson", TRUE, FALSE, TRUE},
      {"letter case kept", "Lesson.MP4", "lesson", FALSE, FALSE, FALSE},
      {"all words required", "maths lesson.mp4", "maths  lesson", TRUE, TRUE, TRUE},
      {"one word missing", "maths.mp4", "maths lesson", TRUE, TRUE, FALSE},
      {"chinese words", "数学课.mp4", "物理 数学", TRUE, FALSE, TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchKeywords(c.text, c.keywords, c.ignoreCase, c.matchAll), c.want);
  }
}

LOCAL_FILE_INFO Entry(const char* name, int type, int64_t size, const char* time) {
  LOCAL_FILE_INFO entry;
  entry.name = name;
  entry.path = std::string("/v/") + name;
  entry.type = type;
  entry.size = size;
  entry.time = time;
  return entry;
}

TEST(FileListRulesTest, EntriesCompareByTheFilterKeysThenByName) {
  const LOCAL_FILE_INFO older = Entry("b.mp4", kHcaVideo, 300, "2024-05-01 08:00:00.000");
  const LOCAL_FILE_INFO newer = Entry("A.png", kHcaPicture, 100, "2024-05-01 08:00:00.001");
  struct Case {
    const char* name;
    const char* key1;
    int ascending1;
    const char* key2;
    int ascending2;
    int sign;  // of compare(older, newer)
  };
  const Case kCases[] = {
      {"no key: names without case", "", 1, "", 1, 1},
      {"type ascending", "HCAFILETYPE", 1, "", 1, -1},
      {"type descending", "HCAFILETYPE", 0, "", 1, 1},
      {"size", "FILESIZE", 1, "", 1, 1},
      {"creation time by milliseconds", "CREATETIME", 1, "", 1, -1},
      {"newest first", "MODIFYTIME", 0, "", 1, 1},
      {"unknown key leaves it to the second", "COLOUR", 1, "FILESIZE", 0, -1},
      {"name descending", "NAME", 0, "", 1, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FILE_LIST_FILTER filter;
    filter.AddSortKey(c.key1, c.ascending1);
    if (*c.key1) filter.AddSortKey(c.key2, c.ascending2);
    const int result = CompareFileEntries(&older, &newer, filter);
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    const int reverse = CompareFileEntries(&newer, &older, filter);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
  }
  // Equal under every key: the names decide, always ascending.
  FILE_LIST_FILTER bySize;
  bySize.AddSortKey("FILESIZE", 0);
  const LOCAL_FILE_INFO x = Entry("x.mp4", kHcaVideo, 5, "t");
  const LOCAL_FILE_INFO y = Entry("Y.mp4", kHcaVideo, 5, "t");
  EXPECT_LT(CompareFileEntries(&x, &y, bySize), 0);
}

TEST(FileListRulesTest, AFilterHoldsTwoSortKeysAtMost) {
  FILE_LIST_FILTER filter;
  EXPECT_EQ(filter.type, -1);
  filter.AddSortKey("NAME", 0);
  filter.AddSortKey("FILESIZE", 1);
  filter.AddSortKey("HCAFILETYPE", 1);
  EXPECT_EQ(filter.sortKeys[0].key, "NAME");
  EXPECT_EQ(filter.sortKeys[0].ascending, 0);
  EXPECT_EQ(filter.sortKeys[1].key, "FILESIZE");
}

TEST(FileListRulesTest, AThumbnailRecordHandsItsPictureOnAndIsFreedOnce) {
  auto info = std::make_unique<THUMBNAIL_INFO>();
  info->Path = "/v/a.mp4";
  info->DurationText = "00:00:02";
  info->Pixels.width = info->Pixels.height = 1;
  info->Pixels.argb = {0xFFFFFFFFu};
  info->OwnsImage = 1;
  std::unique_ptr<THUMBNAIL_INFO> copy = info->TakeCopy();
  EXPECT_EQ(info->OwnsImage, 0);
  EXPECT_TRUE(info->Pixels.IsEmpty());
  EXPECT_EQ(copy->OwnsImage, 1);
  EXPECT_EQ(copy->DurationText, "00:00:02");
  EXPECT_EQ(copy->Pixels.argb.size(), 1u);
  EXPECT_EQ(copy->Tag, THUMBNAIL_INFO::kAliveTag);
  info->Destroy();
  EXPECT_EQ(info->Tag, 0u);
  info->Destroy();  // a second destroy finds nothing to free
  FreeThumbnailInfo(reinterpret_cast<ULONG_PTR>(copy.release()));
}

}  // namespace
