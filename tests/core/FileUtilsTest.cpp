#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "core/FileUtils.h"
#include "core/PlainFile.h"
#include "platform/sys/FileSystem.h"
#include "tests/support/TestHome.h"

using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::TestHome;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

void MakeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

}  // namespace

class DocumentsFolderTest : public testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove(TestHome() / ".config" / "user-dirs.dirs", ec);
    fs::remove_all(TestHome() / "Documents", ec);
  }
};

TEST_F(DocumentsFolderTest, JoinsTheNameAndCreatesOnlyWhenAsked) {
  const fs::path documents = TestHome() / "Documents";
  EXPECT_EQ(GetDocumentsFolder(), documents);
  EXPECT_EQ(GetDocumentsFolder("VelmarWeiKe"), documents / "VelmarWeiKe");
  EXPECT_EQ(GetDocumentsFolder("/VelmarWeiKe"), documents / "VelmarWeiKe") << "a name is never a root";
  EXPECT_FALSE(fs::exists(documents)) << "looking must not create anything";

  EXPECT_EQ(GetDataFolder(FolderCreation::IfMissing), documents / "VelmarWeiKe");
  EXPECT_TRUE(fs::is_directory(documents / "VelmarWeiKe"));
  EXPECT_EQ(GetDocumentsFolder(".VMWK", FolderCreation::IfMissing), documents / ".VMWK");
  EXPECT_TRUE(fs::is_directory(documents / ".VMWK"));
}

TEST_F(DocumentsFolderTest, FollowsTheUserDirsFile) {
  fs::create_directories(TestHome() / ".config");
  WriteFileBytes(TestHome() / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
  EXPECT_EQ(GetDataFolder(FolderCreation::IfMissing), TestHome() / "文档" / "VelmarWeiKe");
  EXPECT_TRUE(fs::is_directory(TestHome() / "文档" / "VelmarWeiKe"));
}

TEST(FileUtils, CreateFolderIsTrueOnlyWhenAFolderExistsAfterwards) {
  const fs::path root = MakeTempDir("create");
  WriteFileBytes(root / "Output", "a file where the folder belongs");
  fs::create_directories(root / "there");
  struct Case {
    const char* name;
    fs::path path;
    bool want;
  };
  const Case kCases[] = {
      {"new with parents", root / "save" / "Video" / "temp", true},
      {"existing folder", root / "there", true},
      {"a file holds the path", root / "Output", false},
      {"a parent is a file", root / "Output" / "sub", false},
      {"relative", fs::path("relative-folder"), false},
      {"empty", fs::path(), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CreateFolder(c.path), c.want);
    EXPECT_EQ(fs::is_directory(c.path), c.want);
  }
  EXPECT_EQ(ReadFileBytes(root / "Output"), "a file where the folder belongs");
}

TEST(FileUtils, DeleteFolderTreeDeletesEverythingBelow) {
  const fs::path root = MakeTempDir("tree");
  const fs::path tree = root / "temp";
  fs::create_directories(tree / "sub" / "deeper" / "empty");
  WriteFileBytes(tree / "a.flv", "segment");
  WriteFileBytes(tree / ".hidden", "x");
  WriteFileBytes(tree / "sub" / "locked.mp4", "x");
  MakeReadOnly(tree / "sub" / "locked.mp4");
  WriteFileBytes(tree / "sub" / "deeper" / "b.mp4", "x");
  MakeReadOnly(tree / "sub" / "deeper");  // its entries can only go once it is writable again

  EXPECT_TRUE(DeleteFolderTree(tree / ""));  // callers pass the work folder with a separator
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(root));
}

TEST(FileUtils, DeleteFolderTreeNeverFollowsLinks) {
  const fs::path root = MakeTempDir("links");
  const fs::path outside = root / "recordings";
  fs::create_directories(outside);
  WriteFileBytes(outside / "lesson.mp4", "keep me");
  const fs::path tree = root / "temp";
  fs::create_directories(tree);
  fs::create_directory_symlink(outside, tree / "to-recordings");
  fs::create_symlink(outside / "lesson.mp4", tree / "to-lesson");
  fs::create_directory_symlink(outside, root / "linked-temp");

  EXPECT_FALSE(DeleteFolderTree(root / "linked-temp")) << "a link to a folder is not a folder";
  EXPECT_FALSE(DeleteFolderTree(root / "linked-temp" / "")) << "not even with a separator";
  EXPECT_TRUE(DeleteFolderTree(tree));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_EQ(ReadFileBytes(outside / "lesson.mp4"), "keep me");
}

TEST(FileUtils, DeleteFolderTreeRefusesWhatIsNoFolder) {
  const fs::path root = MakeTempDir("refuse");
  WriteFileBytes(root / "file", "x");
  for (const fs::path& path : {root / "missing", root / "file", fs::path()}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(DeleteFolderTree(path));
  }
  EXPECT_TRUE(fs::exists(root / "file"));
}

TEST(FileUtils, DeleteFileForce) {
  const fs::path root = MakeTempDir("delete");
  WriteFileBytes(root / "locked.mp4", "x");
  MakeReadOnly(root / "locked.mp4");
  WriteFileBytes(root / ".hidden", "x");
  fs::create_directories(root / "folder");
  WriteFileBytes(root / "target", "keep me");
  fs::create_symlink(root / "target", root / "link");
  fs::create_symlink(root / "nowhere", root / "dangling");
  struct Case {
    const char* name;
    fs::path path;
    bool want;
    bool existsAfter;
  };
  const Case kCases[] = {
      {"read-only file", root / "locked.mp4", true, false},
      {"hidden file", root / ".hidden", true, false},
      {"missing file", root / "missing", true, false},
      {"folder", root / "folder", false, true},
      {"link: only the link goes", root / "link", true, false},
      {"dangling link", root / "dangling", true, false},
      {"empty path", fs::path(), false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeleteFileForce(c.path), c.want);
    EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), c.existsAfter);
  }
  EXPECT_EQ(ReadFileBytes(root / "target"), "keep me");
}

TEST(FileUtils, RegularFileAndSize) {
  const fs::path root = MakeTempDir("size");
  WriteFileBytes(root / "small", "12345");
  WriteFileBytes(root / "big", "");
  const ULONGLONG big = (ULONGLONG{4} << 30) + 3;  // just past what 32 bits hold
  fs::resize_file(root / "big", big);
  fs::create_directories(root / "folder");
  fs::create_symlink(root / "small", root / "link");
  fs::create_symlink(root / "nowhere", root / "dangling");
  struct Case {
    const char* name;
    fs::path path;
    bool regular;
    ULONGLONG size;
  };
  const Case kCases[] = {
      {"small file", root / "small", true, 5},
      {"file over 4 GB", root / "big", true, big},
      {"folder", root / "folder", false, 0},
      {"missing", root / "missing", false, 0},
      {"link to a file", root / "link", true, 5},
      {"dangling link", root / "dangling", false, 0},
      {"device", "/dev/null", true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsRegularFile(c.path), c.regular);
    EXPECT_EQ(GetFileSize32(c.path), c.size);
  }
}

TEST(FileUtils, OnlyAPlainFileIsPlain) {
  const fs::path root = MakeTempDir("plain");
  WriteFileBytes(root / "file", "12345");
  fs::create_symlink(root / "file", root / "link");
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    fs::path path;
    bool plain;
  };
  const Case kCases[] = {{"file", root / "file", true}, {"link to a file", root / "link", true},
                         {"FIFO", root / "fifo", false}, {"device", "/dev/null", false},
                         {"folder", root, false},        {"missing", root / "missing", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainFile(c.path), c.plain);
  }
}

TEST(FileUtils, WriteBinaryFileWritesTheWholeBuffer) {
  const fs::path root = MakeTempDir("write");
  std::string data(100000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(WriteBinaryFile(root / "data.bin", data.data(), data.size()));
  EXPECT_EQ(ReadFileBytes(root / "data.bin"), data);

  ASSERT_TRUE(WriteBinaryFile(root / "data.bin", "short", 5));
  EXPECT_EQ(ReadFileBytes(root / "data.bin"), "short") << "an existing file is truncated";

  // 300 characters: folders of 50 characters each.
  fs::path deep = root;
  while (deep.string().size() < 240) deep /= std::string(49, 'd');
  fs::create_directories(deep);
  const fs::path longPath = deep / std::string(300 - deep.string().size() - 1, 'f');
  ASSERT_EQ(longPath.string().size(), 300u);
  ASSERT_TRUE(WriteBinaryFile(longPath, "long", 4));
  EXPECT_EQ(ReadFileBytes(longPath), "long");
}

TEST(FileUtils, WriteBinaryFileRefusesMissingArgumentsAndUnwritablePaths) {
  const fs::path root = MakeTempDir("refuse-write");
  fs::create_directories(root / "folder");
  struct Case {
    const char* name;
    fs::path path;
    const void* data;
    std::size_t size;
  };
  const Case kCases[] = {
      {"no data", root / "a", nullptr, 4},
      {"size 0", root / "b", "data", 0},
      {"empty path", fs::path(), "data", 4},
      {"a folder", root / "folder", "data", 4},
      {"missing parent", root / "missing" / "c", "data", 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(WriteBinaryFile(c.path, c.data, c.size));
  }
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_FALSE(fs::exists(root / "b"));
}
