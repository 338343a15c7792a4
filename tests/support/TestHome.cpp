#include "tests/support/TestHome.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {
namespace {

fs::path CreateUniqueFolder(const fs::path& parent, const std::string& stem) {
  std::random_device rd;
  for (;;) {
    std::ostringstream name;
    name << stem << '-' << std::hex << rd();
    fs::path candidate = parent / name.str();
    std::error_code ec;
    if (fs::create_directories(candidate, ec)) return candidate;
  }
}

fs::path& HomeStorage() {
  static fs::path home;
  return home;
}

struct HomeInstaller {
  HomeInstaller() {
    const char* tmp = std::getenv("TMPDIR");
    HomeStorage() = CreateUniqueFolder(tmp && *tmp ? tmp : "/tmp", "velmar-test-home");
    setenv("HOME", HomeStorage().c_str(), 1);
    // Temporary files too stay in the test's own home: two test runs at once (two clones of the
    // tree) would otherwise meet in /tmp under the same names, and it is cleared with the home.
    const fs::path temp = HomeStorage() / "tmp";
    std::error_code ec;
    fs::create_directories(temp, ec);
    if (!ec) {
      setenv("TMPDIR", temp.c_str(), 1);
      setenv("TEST_TMPDIR", temp.c_str(), 1);
    }
    // Nothing may lead the programs back to the developer's own folders.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
  }
  ~HomeInstaller() {
    if (std::getenv("VELMAR_KEEP_TEST_HOME")) return;
    std::error_code ec;
    fs::remove_all(HomeStorage(), ec);
  }
};

}  // namespace

void InstallTestHome() { static HomeInstaller installer; }

const fs::path& TestHome() {
  InstallTestHome();
  return HomeStorage();
}

fs::path MakeTempDir(const std::string& stem) { return CreateUniqueFolder(TestHome() / "tmp", stem); }

fs::path TestOutputDir(const std::string& subfolder) {
  fs::path dir = fs::path(VELMAR_TEST_OUTPUT_DIR) / subfolder;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
