// The probes on this computer, against the test sound server and a USB tree of our own: the
// report names the plugged camera, the server's microphone and a working sound output; without
// a server the check still ends at once with the driver line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/sys/UsbDevices.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"
#include "tools/velmartool/DiagnosticsReport.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// A USB tree holding one main camera, in place of sysfs for the test's length.
class FakeUsbTree {
 public:
  FakeUsbTree() : m_root(MakeTempDir("usb")) {
    fs::create_directories(m_root / "1-1");
    WriteFileBytes(m_root / "1-1" / "idVendor", "0ac8\n");
    WriteFileBytes(m_root / "1-1" / "idProduct", "c498\n");
    setenv(platform::sys::kUsbDevicesFolderVariable, m_root.c_str(), 1);
  }
  ~FakeUsbTree() { unsetenv(platform::sys::kUsbDevicesFolderVariable); }

 private:
  fs::path m_root;
};

TEST(VelmarToolSystem, ReportsThePluggedCameraTheMicrophoneAndTheSound) {
  SoundServer server;
  if (!server.Running()) GTEST_SKIP() << "pulseaudio could not be started";
  FakeUsbTree usb;
  const fs::path folder = MakeTempDir("tool");
  SystemProbes probes(folder);
  const std::string report = BuildDiagnosticsReport(probes, ToolLanguage::Chinese);
  EXPECT_NE(report.find("主摄\t\t 已检测到\r\n副摄\t\t 未检测到\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("麦克风\t\tTest-Microphone\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Audio:\t音频播放器打开成功！\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("录制模式\t\t普通模式\r\n"), std::string::npos) << "no enhanced recorder in the folder";
  EXPECT_EQ(report.find("未知操作系统"), std::string::npos) << report;

  // With the enhanced recorder in place the mode follows the processors.
  fs::create_directories(folder / "obs/32bit");
  WriteFileBytes(folder / kEnhancedRecorderPath, "");
  EXPECT_EQ(probes.EnhancedRecorderPresent(), true);
}

TEST(VelmarToolSystem, WithoutASoundServerTheCheckEndsAtOnce) {
  NoSoundServer none;
  SystemProbes probes(MakeTempDir("tool"));
  const auto start = std::chrono::steady_clock::now();
  const std::string report = BuildDiagnosticsReport(probes, ToolLanguage::Chinese);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(report.find("麦克风\t\t未检测到\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("ErrStr:没有驱动\r\n"), std::string::npos) << report;
}

}  // namespace
