#include "platform/sys/FileLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sys/Processes.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::FileLock;

namespace {

TEST(FileLockTest, RefusesNamesThatAreNotFileNames) {
  struct Case {
    const char* name;
    std::string_view lockName;
  };
  const Case kCases[] = {
      {"empty", ""}, {"dot", "."}, {"dot dot", ".."}, {"slash", "a/b"}, {"climbing", "../escape"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Result<FileLock> lock = FileLock::OpenNamed(c.lockName);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, static_cast<int>(ERROR_INVALID_PARAMETER));
  }
}

TEST(FileLockTest, NamedLockLivesInThePrivateLockFolderReadableByItsOwnerOnly) {
  const std::string name = testing_support::UniqueName("filelock-");
  Result<FileLock> lock = FileLock::OpenNamed(name);
  ASSERT_TRUE(lock) << lock.error().text;
  Result<fs::path> folder = platform::sys::LockFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(lock->Path(), *folder / name);
  EXPECT_EQ(fs::status(*folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_EQ(fs::status(lock->Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(lock->Path());
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(FileLockTest, LockFolderIsTheSessionFolderOrAPrivateTemporaryOne) {
  const fs::path temp = testing_support::MakeTempDir("tmpdir");
  const fs::path ownTemp = temp / ("velmar-" + std::to_string(platform::sys::CurrentUserId()));
  const fs::path privateRuntime = testing_support::MakeTempDir("runtime");
  fs::permissions(privateRuntime, fs::perms::owner_all);
  const fs::path openRuntime = testing_support::MakeTempDir("runtime");
  fs::permissions(openRuntime, fs::perms::all);

  ScopedEnv tmpdir("TMPDIR", temp.string());
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", privateRuntime.string());
    Result<fs::path> folder = platform::sys::LockFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, privateRuntime);
  }
  {
    // A session folder others may enter is not trusted.
    ScopedEnv runtime("XDG_RUNTIME_DIR", openRuntime.string());
    Result<fs::path> folder = platform::sys::LockFolder();
    ASSERT_TRUE(folder) << folder.error().text;
    EXPECT_EQ(*folder, ownTemp);
    EXPECT_EQ(fs::status(ownTemp).permissions(), fs::perms::owner_all);
  }
  {
    // Nor is a temporary folder of that name that others may enter.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    fs::permissions(ownTemp, fs::perms::all);
    Result<fs::path> folder = platform::sys::LockFolder();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().code, static_cast<int>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(FileLock::OpenNamed("any"));
  }
}

TEST(FileLockTest, ExistingFileWithWiderRightsIsNarrowed) {
  const fs::path path = testing_support::MakeTempDir("filelock") / "wide";
  testing_support::WriteFileBytes(path, "");
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  ASSERT_TRUE(FileLock::OpenFile(path));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileLockTest, RefusesALinkOrAFolderInPlaceOfTheFile) {
  const fs::path folder = testing_support::MakeTempDir("filelock");
  testing_support::WriteFileBytes(folder / "target", "keep");
  fs::create_symlink(folder / "target", folder / "link");
  fs::create_directory(folder / "sub");
  EXPECT_FALSE(FileLock::OpenFile(folder / "link"));
  EXPECT_FALSE(FileLock::OpenFile(folder / "sub"));
  EXPECT_EQ(testing_support::ReadFileBytes(folder / "target"), "keep");
}

TEST(FileLockTest, SecondOpeningWaitsForTheFirstToUnlock) {
  const fs::path path = testing_support::MakeTempDir("filelock") / "lock";
  Result<FileLock> first = FileLock::OpenFile(path);
  Result<FileLock> second = FileLock::OpenFile(path);
  ASSERT_TRUE(first && second);

  ASSERT_TRUE(first->Lock());
  Result<bool> taken = second->TryLock();
  ASSERT_TRUE(taken);
  EXPECT_FALSE(*taken);

  first->Unlock();
  taken = second->TryLock();
  ASSERT_TRUE(taken);
  EXPECT_TRUE(*taken);
  // And now the first one is the one kept out.
  taken = first->TryLock();
  ASSERT_TRUE(taken);
  EXPECT_FALSE(*taken);
}

TEST(FileLockTest, ClosingTheHolderReleasesTheLock) {
  const fs::path path = testing_support::MakeTempDir("filelock") / "lock";
  Result<FileLock> waiting = FileLock::OpenFile(path);
  ASSERT_TRUE(waiting);
  {
    Result<FileLock> holder = FileLock::OpenFile(path);
    ASSERT_TRUE(holder && holder->Lock());
    EXPECT_FALSE(*waiting->TryLock());
  }
  EXPECT_TRUE(*waiting->TryLock());
}

}  // namespace
