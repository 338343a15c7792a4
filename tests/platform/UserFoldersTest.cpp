/*
 * Checks how the documents folder is chosen: from the user-dirs.dirs file, else from the
 * XDG_DOCUMENTS_DIR variable, else Documents in the home folder. The tests change file and
 * environment between calls in one process, so DocumentsFolder must look at both afresh each time
 * and not keep its first answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/UserFolders.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::DocumentsFolder;

TEST(UserFolders, DocumentsFolderFollowsTheUserDirsSettings) {
  const fs::path home = testing_support::TestHome();
  const fs::path config = testing_support::MakeTempDir("xdg-config");
  struct Case {
    const char* name;
    const char* fileText;  // null: no settings file
    const char* envValue;  // null: variable unset
    fs::path want;
  };
  // The value "docs" is neither absolute nor based on $HOME, so it counts as no setting and the
  // default is expected.
  const Case kCases[] = {
      {"nothing set", nullptr, nullptr, home / "Documents"},
      {"home relative", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", nullptr, home / "Dokumente"},
      {"absolute", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n", nullptr, "/srv/docs"},
      {"last line wins", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", nullptr, home / "b"},
      {"relative value ignored", "XDG_DOCUMENTS_DIR=\"docs\"\n", nullptr, home / "Documents"},
      {"environment without file", nullptr, "/env/docs", "/env/docs"},
      {"file beats environment", "XDG_DOCUMENTS_DIR=\"$HOME/Files\"\n", "/env/docs", home / "Files"},
  };
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Drops the file of the case before; removing a file that does not exist is no error.
    fs::remove(config / "user-dirs.dirs");
    if (c.fileText) testing_support::WriteFileBytes(config / "user-dirs.dirs", c.fileText);
    if (c.envValue) setenv("XDG_DOCUMENTS_DIR", c.envValue, 1);
    else unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(DocumentsFolder(), c.want);
  }
  unsetenv("XDG_DOCUMENTS_DIR");
  // With this still set, the next test's file under .config would not be looked at when both run
  // in one process.
  unsetenv("XDG_CONFIG_HOME");
}

TEST(UserFolders, SettingsFileDefaultsToDotConfigInHome) {
  const fs::path home = testing_support::TestHome();
  fs::create_directories(home / ".config");
  testing_support::WriteFileBytes(home / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(DocumentsFolder(), home / "Docs");
  // Left behind, the file would go on deciding the folder for whatever uses this home next.
  fs::remove(home / ".config" / "user-dirs.dirs");
}
