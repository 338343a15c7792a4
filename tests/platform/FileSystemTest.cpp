#include <gtest/gtest.h>

#include "platform/base/Tick.h"
#include "platform/sys/FileSystem.h"
#include "tests/support/TestHome.h"

using namespace platform::sys;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

TEST(FileSystem, CreateFolderWithParentsGivesTheWindowsCodes) {
  const fs::path root = MakeTempDir("create");
  WriteFileBytes(root / "file", "x");
  fs::create_directories(root / "there");
  struct Case {
    const char* name;
    fs::path path;
    DWORD want;
    bool folderAfterwards;
  };
  const Case kCases[] = {
      {"new with parents", root / "a" / "b" / "c", ERROR_SUCCESS, true},
      {"new with trailing separator", root / "d/", ERROR_SUCCESS, true},
      {"folder exists", root / "there", ERROR_ALREADY_EXISTS, true},
      {"a file holds the path", root / "file", ERROR_FILE_EXISTS, false},
      {"a parent is a file", root / "file" / "sub", ERROR_PATH_NOT_FOUND, false},
      {"relative", fs::path("relative/folder"), ERROR_BAD_PATHNAME, false},
      {"empty", fs::path(), ERROR_BAD_PATHNAME, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CreateFolderWithParents(c.path), c.want);
    EXPECT_EQ(fs::is_directory(c.path), c.folderAfterwards);
  }
  EXPECT_FALSE(fs::exists("relative"));
}

TEST(FileSystem, FactsNameHiddenReadOnlyKindAndSize) {
  const fs::path root = MakeTempDir("facts");
  WriteFileBytes(root / "plain.mp4", "12345");
  WriteFileBytes(root / ".hidden", "");
  WriteFileBytes(root / "locked", "");
  fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(root / ".cache");
  fs::create_symlink(root / "plain.mp4", root / "link");

  struct Case {
    const char* name;
    fs::path path;
    Links links;
    EntryKind kind;
    bool hidden;
    bool readOnly;
    std::uint64_t size;
  };
  const Case kCases[] = {
      {"plain file", root / "plain.mp4", Links::Follow, EntryKind::File, false, false, 5},
      {"hidden file", root / ".hidden", Links::Follow, EntryKind::File, true, false, 0},
      {"read-only file", root / "locked", Links::Follow, EntryKind::File, false, true, 0},
      {"hidden folder, trailing separator", root / ".cache/", Links::Follow, EntryKind::Folder, true, false, 0},
      {"link followed", root / "link", Links::Follow, EntryKind::File, false, false, 5},
      {"link itself", root / "link", Links::DontFollow, EntryKind::Link, false, false, 0},
      {"parent folder name", root / "..", Links::Follow, EntryKind::Folder, false, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto facts = GetFileFacts(c.path, c.links);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->kind, c.kind);
    EXPECT_EQ(facts->hidden, c.hidden);
    EXPECT_EQ(facts->readOnly, c.readOnly);
    EXPECT_EQ(facts->size, c.size);
  }
  EXPECT_FALSE(GetFileFacts(root / "missing"));
  fs::remove(root / "plain.mp4");
  EXPECT_FALSE(GetFileFacts(root / "link")) << "a dangling link has nothing to follow";
  EXPECT_TRUE(GetFileFacts(root / "link", Links::DontFollow));
}

TEST(FileSystem, SizesBeyondFourGigabytesAreKept) {
  const fs::path file = MakeTempDir("big") / "recording.mp4";
  testing_support::WriteFileBytes(file, "");
  const std::uint64_t size = (std::uint64_t{5} << 30) + 17;
  fs::resize_file(file, size);  // sparse: takes no room on the disk
  EXPECT_EQ(GetFileFacts(file)->size, size);
}

TEST(FileSystem, LastWriteTimeSplitsIntoLocalOrUtcTime) {
  const fs::path file = MakeTempDir("time") / "a.mp4";
  WriteFileBytes(file, "x");
  // 2019-05-15 14:30:05.250 UTC
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1557930605250LL));
  fs::last_write_time(file, fs::file_time_type::clock::from_sys(when));
  const auto facts = GetFileFacts(file);
  ASSERT_TRUE(facts);
  const SYSTEMTIME utc = ToSystemTime(facts->lastWrite, TimeZone::Utc);
  EXPECT_EQ(utc.wYear, 2019);
  EXPECT_EQ(utc.wMonth, 5);
  EXPECT_EQ(utc.wDay, 15);
  EXPECT_EQ(utc.wHour, 14);
  EXPECT_EQ(utc.wMinute, 30);
  EXPECT_EQ(utc.wSecond, 5);
  EXPECT_EQ(utc.wMilliseconds, 250);

  setenv("TZ", "CST-8", 1);  // POSIX form: needs no time-zone database
  tzset();
  const SYSTEMTIME local = ToSystemTime(facts->lastWrite, TimeZone::Local);
  unsetenv("TZ");
  tzset();
  EXPECT_EQ(local.wHour, 22);
  EXPECT_EQ(local.wDay, 15);
}

TEST(FileSystem, NormalAttributesOpenAFolderForDeletionAndLeaveLinksAlone) {
  const fs::path root = MakeTempDir("normal");
  const fs::path folder = root / "locked";
  fs::create_directories(folder);
  WriteFileBytes(folder / "inner", "x");
  fs::permissions(folder / "inner", fs::perms::owner_read);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path target = root / "target";
  WriteFileBytes(target, "x");
  fs::permissions(target, fs::perms::owner_read);
  fs::create_symlink(target, root / "link");

  EXPECT_TRUE(SetNormalAttributes(folder));
  EXPECT_TRUE(SetNormalAttributes(folder / "inner"));
  EXPECT_TRUE(SetNormalAttributes(root / "link"));
  EXPECT_FALSE(SetNormalAttributes(root / "missing"));

  EXPECT_FALSE(GetFileFacts(folder)->readOnly);
  EXPECT_FALSE(GetFileFacts(folder / "inner")->readOnly);
  EXPECT_TRUE(GetFileFacts(target)->readOnly) << "the link's target must keep its attributes";
}

TEST(FileSystem, FreeDiskSpaceIsSane) {
  const fs::path root = MakeTempDir("space");
  const auto free = FreeDiskSpace(root);
  ASSERT_TRUE(free) << free.error().text;
  const fs::space_info info = fs::space(root);
  EXPECT_GT(*free, 0u);
  EXPECT_LE(*free, info.capacity);

  const auto notYetCreated = FreeDiskSpace(root / "Video" / "temp");
  ASSERT_TRUE(notYetCreated) << "measured at the nearest existing parent";
  EXPECT_LE(*notYetCreated, info.capacity);

  EXPECT_FALSE(FreeDiskSpace(fs::path()));
}

TEST(FileSystem, RenameNoReplaceNeverReplacesATarget) {
  const fs::path root = MakeTempDir("rename");
  WriteFileBytes(root / "QM_0001.avi.mp4", "joined");
  WriteFileBytes(root / "taken.avi", "teacher's file");
  const auto refused = RenameNoReplace(root / "QM_0001.avi.mp4", root / "taken.avi");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, static_cast<int>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(fs::exists(root / "QM_0001.avi.mp4"));
  EXPECT_EQ(fs::file_size(root / "taken.avi"), 14u) << "the existing file is kept";

  ASSERT_TRUE(RenameNoReplace(root / "QM_0001.avi.mp4", root / "QM_0001.avi"));
  EXPECT_FALSE(fs::exists(root / "QM_0001.avi.mp4"));
  EXPECT_EQ(fs::file_size(root / "QM_0001.avi"), 6u);
  EXPECT_EQ(RenameNoReplace(root / "missing", root / "x").error().code, static_cast<int>(ERROR_FILE_NOT_FOUND));
}
