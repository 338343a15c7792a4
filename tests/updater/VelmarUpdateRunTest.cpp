// The program VelmarUpdate itself, run from a program folder of its own.
#include <gtest/gtest.h>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/SingleInstanceGuard.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class VelmarUpdateRunTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_program);
    std::error_code ec;
    fs::create_hard_link(testing_support::BinDir() / "VelmarUpdate", m_program / "VelmarUpdate", ec);
    if (ec) fs::copy_file(testing_support::BinDir() / "VelmarUpdate", m_program / "VelmarUpdate");
  }
  // The exit code; -1 when it did not end within 20 s (a box would wait for ever).
  int Run(const std::string& argument) {
    Result<platform::sys::ChildProcess> child =
        platform::sys::ChildProcess::Start({"env", "QT_QPA_PLATFORM=offscreen", (m_program / "VelmarUpdate").string(), argument});
    if (!child) return -2;
    if (child->Wait(20000) != WAIT_OBJECT_0) {
      child->Kill();
      child->Wait(2000);
      return -1;
    }
    return child->ExitCode().value_or(-3);
  }
  fs::path m_program = MakeTempDir("run") / "VelmarWeiKe";
};

// One test: the runs share the per-user instance mark, so they must not run side by side.
TEST_F(VelmarUpdateRunTest, RepairStagingAndSecondInstance) {
  // A staging folder left by an interrupted install goes at the next start.
  fs::create_directories(m_program.parent_path() / "VelmarWeiKe.staging" / "half");
  WriteFileBytes(m_program / "basic.ini", "[Output]\nMode=Simple\n");
  EXPECT_EQ(Run("REPAIR_OBS"), 0);
  const fs::path profile = m_program / "obs/32bit/obs-studio/basic/profiles/未命名/basic.ini";
  EXPECT_EQ(ReadFileBytes(profile), "[Output]\nMode=Simple\n");
  EXPECT_FALSE(fs::exists(m_program.parent_path() / "VelmarWeiKe.staging"));

  // While another updater runs, a second one ends at once: it does nothing and asks nothing.
  fs::remove_all(m_program / "obs");
  platform::sys::SingleInstanceGuard first;
  const Result<platform::sys::InstanceClaim> claim = first.TryClaim("Ossafern_update");
  ASSERT_TRUE(claim);
  if (*claim != platform::sys::InstanceClaim::Ours) GTEST_SKIP() << "an updater of this user runs";
  EXPECT_EQ(Run("repair_obs"), 0);
  EXPECT_FALSE(fs::exists(profile));
  EXPECT_EQ(Run("open"), 0);
}

}  // namespace
