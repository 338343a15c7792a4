// Dunmeir from a folder with blanks in its path hands the opener exactly one argument, the path
// of the help page in the language the folder is marked with; without that page it opens nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/sys/ChildProcess.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using namespace testing_support;

namespace {

// Runs a copy of Dunmeir from `folder` with a stub xdg-open first in PATH; what the stub was
// given, one argument a line ("" when it never ran).
std::string RunDunmeirFrom(const fs::path& folder) {
  fs::copy_file(BinDir() / "Dunmeir", folder / "Dunmeir", fs::copy_options::overwrite_existing);
  const fs::path stubs = MakeTempDir("stubs");
  const fs::path record = stubs / "args";
  // Written aside and moved into place: the record is whole once it is there to be read.
  WriteFileBytes(stubs / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + record.string() +
                                         ".part\" && mv \"" + record.string() + ".part\" \"" + record.string() + "\"\n");
  fs::permissions(stubs / "xdg-open", fs::perms::owner_all);
  const std::string path = stubs.string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
  auto child = ChildProcess::Start({"env", "PATH=" + path, (folder / "Dunmeir").string()});
  EXPECT_TRUE(child) << child.error().text;
  if (!child) return "";
  EXPECT_EQ(child->Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(child->ExitCode(), 0);
  // The opener runs detached: give it its moment.
  for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ReadFileBytes(record);
}

TEST(Dunmeir, OpensThePageOfTheSuitesLanguageAsOneArgument) {
  struct Case {
    const char* name;
    const char* marker;  // the language marker beside the programs, "" for none
    const char* wantPage;
  };
  const Case kCases[] = {
      {"no marker", "", "velmarweike.html"},
      {"Chinese", "Language_CN.isl", "velmarweike.html"},
      {"English", "Language_EN.isl", "velmarweike_en.html"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = MakeTempDir("help") / "Program Files" / "Velmar 微课";
    fs::create_directories(folder);
    for (const char* page : {"velmarweike.html", "velmarweike_en.html"}) WriteFileBytes(folder / page, "<html></html>");
    if (*c.marker) WriteFileBytes(folder / c.marker, "");
    EXPECT_EQ(RunDunmeirFrom(folder), (folder / c.wantPage).string() + "\n");
  }
}

TEST(Dunmeir, WithoutThePageOfTheLanguageNothingOpens) {
  const fs::path folder = MakeTempDir("help") / "no page";
  fs::create_directories(folder);
  EXPECT_EQ(RunDunmeirFrom(folder), "");
  // The other language's page is no stand-in.
  WriteFileBytes(folder / "velmarweike.html", "<html></html>");
  WriteFileBytes(folder / "Language_EN.isl", "");
  EXPECT_EQ(RunDunmeirFrom(folder), "");
}

}  // namespace
