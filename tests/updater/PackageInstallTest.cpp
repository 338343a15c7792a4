#include <gtest/gtest.h>


#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TestHome.h"
#include "tests/updater/PackageFixtures.h"
#include "updater/PackageUnzip.h"
#include "updater/StagedInstall.h"

namespace fs = std::filesystem;

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using updater_testing::MakeZip;
using updater_testing::TreeHash;
using updater_testing::ZipEntry;

TEST(PackageUnzipTest, RefusesTheWholePackageForOneUnsafeEntry) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    int error;  // 0: unpacks
  };
  const ZipEntry good{"bin/VelmarDog", "dog", 0100755};
  const Case kCases[] = {
      {"plain files and folders", {{"docs/", "", 040755}, good, {"a\\b.txt", "ab", 0100600}, {"c.txt", "c", 0}}, 0},
      {"parent step", {good, {"../evil", "x"}}, kPackageUnsafeEntry},
      {"parent step with backslashes", {good, {"bin\\..\\..\\evil", "x"}}, kPackageUnsafeEntry},
      {"absolute", {good, {"/tmp/evil", "x"}}, kPackageUnsafeEntry},
      {"drive letter", {good, {"C:/evil", "x"}}, kPackageUnsafeEntry},
      {"empty part", {good, {"bin//evil", "x"}}, kPackageUnsafeEntry},
      {"dot part", {good, {"./evil", "x"}}, kPackageUnsafeEntry},
      {"link", {good, {"evil", "/etc/passwd", 0120777}}, kPackageUnsafeEntry},
      {"fifo", {good, {"evil", "", 0010644}}, kPackageUnsafeEntry},
      {"device", {good, {"evil", "", 0020644}}, kPackageUnsafeEntry},
      {"repeated name", {good, {"bin\\VelmarDog", "again", 0100755}}, kPackageUnsafeEntry},
      {"a link of the folder in the way", {good, {"outside/evil", "x"}}, kPackageUnsafeEntry},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path work = MakeTempDir("unzip");
    const fs::path dest = work / "dest";
    fs::create_directories(dest);
    fs::create_directories(work / "elsewhere");
    fs::create_directory_symlink(work / "elsewhere", dest / "outside");
    MakeZip(work / "p.zip", c.entries);
    const std::string before = TreeHash(work);
    const Result<void> result = UnzipPackage(work / "p.zip", dest);
    EXPECT_EQ(result ? 0 : result.error().code, c.error);
    if (c.error != 0) {
      EXPECT_EQ(TreeHash(work), before);
      continue;
    }
    EXPECT_EQ(ReadFileBytes(dest / "bin/VelmarDog"), "dog");
    EXPECT_EQ(fs::status(dest / "bin/VelmarDog").permissions() & fs::perms::all, static_cast<fs::perms>(0755));
    EXPECT_EQ(fs::status(dest / "a/b.txt").permissions() & fs::perms::all, static_cast<fs::perms>(0600));
    EXPECT_EQ(ReadFileBytes(dest / "c.txt"), "c");
    EXPECT_TRUE(fs::is_directory(dest / "docs"));
  }
}

TEST(PackageUnzipTest, ReplacesALinkAtAFileNameWithoutFollowingIt) {
  const fs::path work = MakeTempDir("unzip");
  WriteFileBytes(work / "target", "keep");
  fs::create_directories(work / "dest");
  fs::create_symlink(work / "target", work / "dest" / "file");
  MakeZip(work / "p.zip", {{"file", "new"}});
  ASSERT_TRUE(UnzipPackage(work / "p.zip", work / "dest"));
  EXPECT_EQ(ReadFileBytes(work / "target"), "keep");
  EXPECT_FALSE(fs::is_symlink(work / "dest" / "file"));
  EXPECT_EQ(ReadFileBytes(work / "dest" / "file"), "new");
}

class StagedInstallTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_program / "obs");
    WriteFileBytes(m_program / "VelmarWeiKe", "old main");
    WriteFileBytes(m_program / "obs" / "basic.ini", "old ini");
    fs::create_symlink("/usr/bin/ffmpeg", m_program / "Tarvix");
  }
  fs::path m_work = MakeTempDir("install");
  fs::path m_program = m_work / "VelmarWeiKe";
};

TEST_F(StagedInstallTest, PatchSwapsInAndKeepsThePreviousVersion) {
  MakeZip(m_work / "p.zip", {{"VelmarWeiKe", "new main", 0100755}, {"new/readme.txt", "hi"}});
  const std::string before = TreeHash(m_program);
  ASSERT_TRUE(InstallPatch(m_work / "p.zip", m_program));
  EXPECT_EQ(ReadFileBytes(m_program / "VelmarWeiKe"), "new main");
  EXPECT_EQ(ReadFileBytes(m_program / "new/readme.txt"), "hi");
  EXPECT_EQ(ReadFileBytes(m_program / "obs/basic.ini"), "old ini");
  EXPECT_TRUE(fs::is_symlink(m_program / "Tarvix"));
  EXPECT_EQ(fs::read_symlink(m_program / "Tarvix"), "/usr/bin/ffmpeg");
  EXPECT_EQ(TreeHash(PreviousFolderOf(m_program)), before);
  EXPECT_FALSE(fs::exists(StagingFolderOf(m_program)));
}

TEST_F(StagedInstallTest, RefusedPackageChangesNothing) {
  MakeZip(m_work / "p.zip", {{"VelmarWeiKe", "new main", 0100755}, {"../evil", "x"}});
  const std::string before = TreeHash(m_work);
  const Result<void> result = InstallPatch(m_work / "p.zip", m_program);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, kPackageUnsafeEntry);
  EXPECT_EQ(TreeHash(m_work), before);
}

TEST_F(StagedInstallTest, LeftoverStagingIsRemovedAndUnwritableFolderRefused) {
  fs::create_directories(StagingFolderOf(m_program) / "half");
  RemoveLeftoverStaging(m_program);
  EXPECT_FALSE(fs::exists(StagingFolderOf(m_program)));
  MakeZip(m_work / "p.zip", {{"VelmarWeiKe", "new main", 0100755}});
  Result<void> result;
  {
    const testing_support::ReadOnlyFolder readOnly(m_work);
    ASSERT_TRUE(readOnly.Ok()) << readOnly.Why();
    result = InstallPatch(m_work / "p.zip", m_program);
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, kInstallNoPermission);
  EXPECT_EQ(ReadFileBytes(m_program / "VelmarWeiKe"), "old main");
}

}  // namespace
