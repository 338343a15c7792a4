#include "core/MediaFileNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/MediaFileKey.h"
#include "core/db/SqliteDb.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "tests/core/StoreTestUtil.h"

namespace fs = std::filesystem;
using testing_support::FreshStoreTest;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(MediaKindTest, ExtensionsAndSizes) {
  struct Case {
    const char* name;
    std::size_t size;
    BOOL video, picture, audio, document;
  };
  const Case kCases[] = {
      {"lesson.mp4", 70000, TRUE, FALSE, FALSE, FALSE},
      {"LESSON.MP4", 70000, TRUE, FALSE, FALSE, FALSE},
      {"short.mp4", 60000, FALSE, FALSE, FALSE, FALSE},
      {"stream.ts", 70000, FALSE, FALSE, FALSE, FALSE},
      {"dvd.vob", 70000, TRUE, FALSE, FALSE, FALSE},
      {"photo.JPEG", 10, FALSE, TRUE, FALSE, FALSE},
      {"voice.m4a", 10, FALSE, FALSE, TRUE, FALSE},
      {"slides.PPTX", 10, FALSE, FALSE, FALSE, TRUE},
      {"mp4", 70000, FALSE, FALSE, FALSE, FALSE},
      {"archive.mp4.zip", 70000, FALSE, FALSE, FALSE, FALSE},
  };
  const fs::path folder = MakeTempDir("kinds");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / c.name;
    WriteFileBytes(file, std::string(c.size, '\0'));
    EXPECT_EQ(IsVideoFile(file), c.video);
    EXPECT_EQ(IsPictureFile(file), c.picture);
    EXPECT_EQ(IsAudioFile(file), c.audio);
    EXPECT_EQ(IsDocumentFile(file), c.document);
  }
  fs::create_directory(folder / "big.mp4");
  EXPECT_FALSE(IsVideoFile(folder / "big.mp4")) << "a folder";

  EXPECT_TRUE(IsListVideoExt(".MKV"));
  EXPECT_FALSE(IsListVideoExt("mkv"));
  EXPECT_FALSE(IsListVideoExt(".vob")) << "a video, but not one the lists show";
}

TEST(MediaKindTest, CacheVideoNames) {
  const std::string key(36, 'A');
  struct Case {
    std::string path;
    BOOL want;
  };
  const Case kCases[] = {
      {key + ".mp4", TRUE},
      {"/home/t/.VMWK/" + key + ".MKV", TRUE},
      {"C:\\Users\\t\\" + key + ".avi", TRUE},
      {key + "A.mp4", FALSE},
      {key + ".vob", FALSE},
      {key.substr(1) + ".mpeg", TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsCacheVideoName(c.path), c.want);
  }
}

// Media files in a temporary folder, their companions in the test HOME's Documents folder.
class MediaFilesTest : public FreshStoreTest {
 protected:
  fs::path NewMedia(const std::string& name, const std::string& bytes = std::string(100, 'v')) {
    const fs::path path = m_folder / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  const fs::path m_folder = MakeTempDir("media");
};

TEST_F(MediaFilesTest, CompanionsLieInTheHiddenCacheFolderUnderTheFileKey) {
  const fs::path media = NewMedia("lesson.mp4");
  const std::string key = MakeFileKey(media);
  EXPECT_TRUE(std::regex_match(key, std::regex("[0-9A-F]{32}"))) << key;

  const fs::path cache = testing_support::TestHome() / "Documents" / ".VMWK";
  EXPECT_EQ(GetMediaCacheFolder(), cache);
  EXPECT_EQ(GetThumbnailPath(media), cache / (key + ".jpg"));
  EXPECT_EQ(GetInfoFilePath(media), cache / (key + ".info"));
  EXPECT_TRUE(fs::is_directory(cache));

  // A file that cannot be read has no key and so no companions.
  EXPECT_EQ(MakeFileKey(m_folder / "missing.mp4"), "");
  EXPECT_EQ(GetThumbnailPath(m_folder / "missing.mp4"), fs::path());
  EXPECT_EQ(MakeFileKey(m_folder), "") << "a folder";

  // New content gives a new key.
  WriteFileBytes(media, std::string(101, 'v'));
  EXPECT_NE(MakeFileKey(media), key);
}

// md5sum of coreutils gives the digest from outside the program.
std::string Md5Of(const std::string& text) {
  const fs::path file = MakeTempDir("md5") / "text";
  WriteFileBytes(file, text);
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  auto child = platform::sys::ChildProcess::Start({"md5sum", file.string()}, options);
  if (!child) return "md5sum: " + child.error().text;
  std::string output;
  while (child->ReadOutput(output, 10000) == platform::sys::ChildProcess::ReadStatus::Data) {
  }
  child->Wait(10000);
  std::string digest = output.substr(0, 32);
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return digest;
}

// Pins the process's time zone for one test: the key's write time is local time.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) m_old = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_old) setenv("TZ", m_old->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> m_old;
};

TEST_F(MediaFilesTest, FileKeyIsTheDigestOfPathWriteTimeAndSize) {
  using namespace std::chrono;
  const fs::path media = NewMedia("第1课 lesson.mp4", std::string(1234, 'k'));
  const sys_seconds written = sys_days{year{2026} / 3 / 1} + hours(9) + minutes(5) + seconds(7);
  struct Case {
    const char* zone;
    const char* stamp;  // the write time as local time of the zone, then the size
  };
  const Case kCases[] = {{"UTC0", "_20260301 09:05:07_1234"}, {"CST-8", "_20260301 17:05:07_1234"},
                         {"EST5", "_20260301 04:05:07_1234"}};
  fs::last_write_time(media, file_clock::from_sys(written + milliseconds(700)));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(MakeFileKey(media), Md5Of(media.string() + c.stamp)) << "fractions of the second do not count";
  }
}
TEST_F(MediaFilesTest, MediaKeyTakesA32CharacterTextAsAKeyOnlyWhenAllowed) {
  const std::string text = "not a path but 32 characters ok.";
  ASSERT_EQ(text.size(), 32u);
  EXPECT_EQ(GetMediaKey(text, TRUE), text);
  EXPECT_EQ(GetMediaKey(text, FALSE), "");
  const fs::path media = NewMedia("clip.avi");
  EXPECT_EQ(GetMediaKey(media.string(), TRUE), MakeFileKey(media));
}

TEST_F(MediaFilesTest, RenameGivesANewKeyAndTakesTheAttributesAlong) {
  const fs::path media = NewMedia("QM0001.mp4");
  const fs::path oldThumbnail = GetThumbnailPath(media);
  WriteFileBytes(oldThumbnail, "jpeg");
  ASSERT_TRUE(m_db.SetFileAttribute(media.string(), "AUTHOR", "Li Ming"));

  const fs::path renamed = m_folder / "Fractions.mp4";
  std::string error;
  ASSERT_TRUE(RenameMediaFile(media, renamed, error)) << error;
  EXPECT_FALSE(fs::exists(media));
  EXPECT_EQ(ReadFileBytes(renamed), std::string(100, 'v'));
  EXPECT_NE(GetThumbnailPath(renamed), oldThumbnail);
  EXPECT_TRUE(fs::exists(oldThumbnail)) << "the old companions stay; the library makes new ones";
  EXPECT_EQ(m_db.GetFileAttribute(renamed.string(), "AUTHOR"), "Li Ming");
  EXPECT_FALSE(m_db.HasFileAttribute(media.string()));
}

TEST_F(MediaFilesTest, RenameRefusesAMissingFileAndNeverReplacesAnother) {
  const fs::path first = NewMedia("a.mp4", "first");
  const fs::path second = NewMedia("b.mp4", "second");
  std::string error;
  EXPECT_FALSE(RenameMediaFile(first, second, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFileBytes(first), "first");
  EXPECT_EQ(ReadFileBytes(second), "second");

  error.clear();
  EXPECT_FALSE(RenameMediaFile(m_folder / "missing.mp4", m_folder / "c.mp4", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(m_folder / "c.mp4"));
}

TEST_F(MediaFilesTest, DeleteTakesTheCompanionsAndAttributesAlong) {
  const fs::path media = NewMedia("gone.mp4");
  const fs::path kept = NewMedia("kept.mp4", "other");
  for (const fs::path& file : {media, kept}) {
    WriteFileBytes(GetThumbnailPath(file), "jpeg");
    WriteFileBytes(GetInfoFilePath(file), "info");
    ASSERT_TRUE(m_db.SetFileAttribute(file.string(), "SUBJECT", "Maths"));
  }
  const fs::path thumbnail = GetThumbnailPath(media);
  const fs::path info = GetInfoFilePath(media);
  fs::permissions(media, fs::perms::owner_read);  // read-only files go as well

  EXPECT_TRUE(DeleteMediaFile(media));
  EXPECT_FALSE(fs::exists(media));
  EXPECT_FALSE(fs::exists(thumbnail));
  EXPECT_FALSE(fs::exists(info));
  EXPECT_FALSE(m_db.HasFileAttribute(media.string()));

  EXPECT_TRUE(fs::exists(GetThumbnailPath(kept)));
  EXPECT_TRUE(fs::exists(GetInfoFilePath(kept)));
  EXPECT_TRUE(m_db.HasFileAttribute(kept.string()));
}

TEST_F(MediaFilesTest, TouchSetsTheWriteTimeToNowAndReportsItInUtc) {
  const fs::path media = NewMedia("touch.mp4");
  fs::last_write_time(media, fs::last_write_time(media) - std::chrono::hours(48));
  const auto before = std::chrono::system_clock::now();
  const std::string stamp = TouchFileTime(media);
  ASSERT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << stamp;

  // The text read back as UTC names the file's new write time to the millisecond.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
  ASSERT_EQ(std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d.%d", &year, &month, &day, &hour, &minute, &second, &milli), 7);
  using namespace std::chrono;
  const sys_time<milliseconds> said = sys_days{std::chrono::year{year} / month / day} + hours(hour) + minutes(minute) +
                                      seconds(second) + milliseconds(milli);
  const auto written = time_point_cast<milliseconds>(file_clock::to_sys(fs::last_write_time(media)));
  EXPECT_EQ(said, written);
  EXPECT_LT(abs(written - time_point_cast<milliseconds>(before)), seconds(5)) << "the write time is now";

  EXPECT_EQ(TouchFileTime(m_folder / "missing.mp4"), "");
}

TEST_F(MediaFilesTest, TextFilesKeepEveryCharacterWhole) {
  // Three-byte characters laid across the old 4095-byte read chunks.
  const std::string text = std::string(4094, 'a') + Repeat("课", 2000);
  const fs::path path = m_folder / "new" / "folder" / "videolist.txt";
  ASSERT_TRUE(WriteTextFile(path, text));
  EXPECT_EQ(ReadTextFile(path), text);

  ASSERT_TRUE(WriteTextFile(path, ""));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(ReadTextFile(path), "");

  EXPECT_EQ(ReadTextFile(m_folder / "missing.txt"), "");
  // A failed write is reported.
  WriteFileBytes(m_folder / "plain", "x");
  EXPECT_FALSE(WriteTextFile(m_folder / "plain" / "inside.txt", "text"));
  EXPECT_FALSE(WriteTextFile(m_folder, "text")) << "a folder";
}

TEST_F(MediaFilesTest, OutputNamesNeverOverwrite) {
  const fs::path out = MakeTempDir("output");
  WriteFileBytes(out / "lesson.mp4", "");
  WriteFileBytes(out / "lesson_001.mp4", "");
  const fs::path source = m_folder / "lesson.avi";
  EXPECT_EQ(MakeOutputPath(source, 1, out), out / "lesson_002.mp4");
  EXPECT_EQ(MakeOutputName(source, 1, out), "lesson_002.mp4");

  struct Case {
    int format;
    const char* want;
  };
  const Case kCases[] = {
      {0, "lesson.avi"}, {2, "lesson.flv"}, {3, "lesson.wmv"}, {7, "lesson.avi"}, {-1, "lesson.avi"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(MakeOutputName(source, c.format, out), c.want);
  }
  EXPECT_EQ(MakeOutputPath("", 1, out), out);
  EXPECT_EQ(MakeOutputName("", 1, out), out.string());
}

TEST_F(MediaFilesTest, OutputFolderDefaultsToOutputInTheSaveFolder) {
  const fs::path save = MakeTempDir("save");
  ASSERT_TRUE(m_db.SetConfig(kCfgSavePath, save.string()));
  EXPECT_EQ(MakeOutputPath(m_folder / "lesson.avi", 1, {}), save / "Output" / "lesson.mp4");
  EXPECT_TRUE(fs::is_directory(save / "Output"));

  ASSERT_TRUE(m_db.SetConfig(kCfgSavePath, ""));
  EXPECT_EQ(MakeOutputPath("", 1, {}), GetDataFolder() / "Output") << "the start-up default";
}

TEST(NameChecksTest, EachTextHasItsOwnRules) {
  SetNameCheckMessages([](const std::string& key) { return "<" + key + ">"; });
  const std::string kOk;
  const std::string kEmpty = "<str_msg_nameempty>", kLong = "<str_msg_namelong>", kChar = "<str_msg_namechar>";
  struct Case {
    const char* name;
    std::string text;
    std::string fileName, author, subject;
  };
  const Case kCases[] = {
      {"plain", "Lesson 1", kOk, kOk, kOk},
      {"empty", "", kEmpty, kOk, kOk},
      {"240 characters", std::string(240, 'a'), kOk, kOk, kOk},
      {"241 characters", std::string(241, 'a'), kLong, kLong, kLong},
      {"240 Chinese characters", Repeat("课", 240), kOk, kOk, kOk},
      {"parentheses", "Unit (2)", kChar, kChar, kOk},
      {"minus", "a-b", kOk, kChar, kOk},
      {"plus", "a+b", kOk, kChar, kOk},
      {"number sign", "No#1", kOk, kChar, kChar},
      {"at sign", "a@b", kOk, kChar, kChar},
      {"tilde", "a~b", kChar, kChar, kChar},
      {"slash", "a/b", kChar, kChar, kChar},
      {"semicolon", "a;b", kChar, kChar, kChar},
      {"caret", "a^b", kChar, kChar, kChar},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckFileName(c.text), c.fileName);
    EXPECT_EQ(CheckAuthorText(c.text), c.author);
    EXPECT_EQ(CheckSubjectText(c.text), c.subject);
  }

  // Without the skin's texts a refusal still has a message.
  SetNameCheckMessages([](const std::string&) { return std::string(); });
  EXPECT_EQ(CheckFileName(""), "File name should not be empty!");
  SetNameCheckMessages(nullptr);
  EXPECT_EQ(CheckFileName(std::string(241, 'a')), "File name is too long!");
  EXPECT_EQ(CheckFileName("a?b"), "Should not contain special character  \\/:*?>{}[]");
}

}  // namespace
