#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sys/Folders.h"
#include "tests/support/TestHome.h"

using namespace platform::sys;
using testing_support::TestHome;
namespace fs = std::filesystem;

TEST(Folders, UserDirsFileNamesTheDocumentsFolder) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<fs::path> want;
  };
  const fs::path home = "/home/teacher";
  const Case kCases[] = {
      {"written by xdg-user-dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       fs::path("/home/teacher/Dokumente")},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs\"", fs::path("/data/docs")},
      {"blanks and trailing slash", "  XDG_DOCUMENTS_DIR = \"$HOME/Docs/\"", fs::path("/home/teacher/Docs")},
      {"escaped characters", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", fs::path("/home/teacher/My \"Docs\"")},
      {"chinese name", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"", fs::path("/home/teacher/文档")},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"", fs::path("/home/teacher")},
      {"last assignment wins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"", fs::path("/home/teacher/B")},
      {"relative is not allowed", "XDG_DOCUMENTS_DIR=\"Documents\"", std::nullopt},
      {"other variable than HOME", "XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"", std::nullopt},
      {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Documents", std::nullopt},
      {"unterminated", "XDG_DOCUMENTS_DIR=\"$HOME/Documents", std::nullopt},
      {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", std::nullopt},
      {"other key with the same start", "XDG_DOCUMENTS_DIRS=\"$HOME/Docs\"", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DocumentsFolderFromUserDirs(c.text, home), c.want);
  }
}

class DocumentsFolderTest : public testing::Test {
 protected:
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove(TestHome() / ".config" / "user-dirs.dirs", ec);
  }
};

TEST_F(DocumentsFolderTest, FallsBackToDocumentsInHome) {
  EXPECT_EQ(DocumentsFolder(), TestHome() / "Documents");
}

TEST_F(DocumentsFolderTest, ReadsUserDirsFromTheConfigFolder) {
  fs::create_directories(TestHome() / ".config");
  testing_support::WriteFileBytes(TestHome() / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Unterlagen\"\n");
  EXPECT_EQ(DocumentsFolder(), TestHome() / "Unterlagen");
}

TEST_F(DocumentsFolderTest, HonoursAnAbsoluteXdgConfigHomeOnly) {
  const fs::path config = testing_support::MakeTempDir("config");
  testing_support::WriteFileBytes(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/lessons\"\n");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(DocumentsFolder(), fs::path("/srv/lessons"));

  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(DocumentsFolder(), TestHome() / "Documents");
}

TEST(Folders, ProgramFolderIsTheFolderOfTheRunningExecutable) {
  EXPECT_TRUE(fs::equivalent(ProgramFolder(), testing_support::BinDir()));
  EXPECT_EQ(ProgramPath().filename(), "platform_sys_tests");
}
