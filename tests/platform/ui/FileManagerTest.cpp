// Showing files in the desktop's file manager: the addresses it is given, and the folder
// opened with xdg-open where no file manager answers on the session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ui/shell/FileManager.h"
#include "platform/ui/testing/SessionBus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::FileManagerRoute;

TEST(FileManagerTest, FileAddressesArePercentEncoded) {
  struct Case {
    const char* name;
    const char* path;
    const char* want;
  };
  const Case kCases[] = {
      {"plain", "/tmp/a.mp4", "file:///tmp/a.mp4"},
      {"space, Chinese, hash and percent", "/tmp/微课 #1 50%.mp4",
       "file:///tmp/%E5%BE%AE%E8%AF%BE%20%231%2050%25.mp4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::ui::FileUri(c.path), c.want);
  }
}

// A private session bus without a file manager, and an xdg-open of ours that writes down what
// it was asked to open.
TEST(FileManagerTest, WithoutAFileManagerTheFolderIsOpened) {
  platform::ui::testing::EnsureUiRuntime();
  const fs::path bin = testing_support::MakeTempDir("bin");
  const fs::path asked = bin / "asked.txt";
  testing_support::WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + asked.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);

  ASSERT_FALSE(platform::ui::testing::UsePrivateSessionBus().empty());

  const fs::path folder = testing_support::MakeTempDir("课件 folder");
  testing_support::WriteFileBytes(folder / "a b.mp4", "x");
  EXPECT_EQ(platform::ui::ShowInFileManager(folder / "a b.mp4", 2000), FileManagerRoute::OpenFolder);
  EXPECT_EQ(platform::ui::ShowInFileManager(folder, 2000), FileManagerRoute::OpenFolder);
  EXPECT_EQ(platform::ui::ShowInFileManager(""), FileManagerRoute::None);

  const std::string want = folder.string() + "\n" + folder.string() + "\n";
  for (int i = 0; i < 100 && testing_support::ReadFileBytes(asked) != want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(testing_support::ReadFileBytes(asked), want) << "the folder, as one argument, both times";
}

TEST(FileManagerTest, AFileManagerOnTheBusIsAskedToShowTheFile) {
  platform::ui::testing::EnsureUiRuntime();
  ASSERT_FALSE(platform::ui::testing::UsePrivateSessionBus().empty());
  const fs::path folder = testing_support::MakeTempDir("课件 shown");
  testing_support::WriteFileBytes(folder / "a b.mp4", "x");
  platform::ui::testing::StandInFileManager manager;
  ASSERT_TRUE(manager.IsServing());
  EXPECT_EQ(platform::ui::ShowInFileManager(folder / "a b.mp4", 2000), FileManagerRoute::ShowItems);
  EXPECT_EQ(manager.ShownUris(), std::vector<std::string>{platform::ui::FileUri(folder / "a b.mp4")});
}

}  // namespace
