// A real VelmarDog that meets SIGSEGV leaves its dump and report in its error folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Processes.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using namespace testing_support;

namespace {

// Whether the process has a handler of its own for the signal (the "SigCgt" mask of its status),
// which is what the crash files depend on: a fixed wait was too short on a loaded machine.
bool CatchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

}  // namespace

TEST(DogCrash, KillSegvLeavesTheCrashFiles) {
  // Started beside the reporter; the fake camera and USB folder keep it off real devices.
  const fs::path camtrel = MakeTempDir("camtrel") / "state";
  setenv("VELMAR_FAKE_CAMTREL", camtrel.c_str(), 1);
  setenv("VELMAR_USB_DEVICES_FOLDER", MakeTempDir("usb").c_str(), 1);
  auto dog = ChildProcess::Start({(BinDir() / "VelmarDog").string()},
                                 {platform::sys::ChildOutput::Pipe, platform::sys::ChildInput::Null, {}});
  ASSERT_TRUE(dog) << dog.error().text;
  const pid_t pid = static_cast<pid_t>(dog->Pid());
  for (DWORD start = GetTickCount(); !CatchesSignal(pid, SIGSEGV) && GetTickCount() - start < 60000;) Sleep(20);
  ASSERT_TRUE(CatchesSignal(pid, SIGSEGV)) << "the crash handler was never installed";
  ASSERT_EQ(dog->Wait(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program ended by itself";
  ASSERT_EQ(kill(pid, SIGSEGV), 0);
  std::string output;
  while (dog->ReadOutput(output, 60000) == ChildProcess::ReadStatus::Data) {
  }
  ASSERT_EQ(dog->Wait(60000), WAIT_OBJECT_0);
  EXPECT_EQ(dog->ExitCode(), 128 + SIGSEGV);
  const fs::path folder = platform::sys::DocumentsFolder() / "VelmarDog" / "error";
  EXPECT_TRUE(fs::exists(folder / "VelmarDog_crash.dmp"));
  EXPECT_TRUE(fs::exists(folder / "VelmarDog_crash.log"));
  EXPECT_NE(output.find("VelmarDog_crash.dmp"), std::string::npos) << output;
}
