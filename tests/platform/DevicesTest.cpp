// The USB and display devices as sysfs shows them, read from fake sysfs trees: real trees
// differ between machines (and containers have none).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/sys/DisplayAdapters.h"
#include "platform/sys/UsbDevices.h"
#include "tests/support/TestHome.h"

using namespace platform::sys;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// One device folder with its attribute files.
void MakeEntry(const fs::path& folder, const std::map<std::string, std::string>& files) {
  fs::create_directories(folder);
  for (const auto& [name, text] : files) WriteFileBytes(folder / name, text);
}

}  // namespace

TEST(UsbDevices, NamesDevicesAsWindowsDoes) {
  const fs::path root = MakeTempDir("usb");
  MakeEntry(root / "usb1", {{"idVendor", "1d6b\n"}, {"idProduct", "0002\n"}});  // root hub
  MakeEntry(root / "1-0:1.0", {{"bInterfaceClass", "09\n"}});                   // its interface
  MakeEntry(root / "1-1", {{"idVendor", "0ac8\n"}, {"idProduct", "c497\n"}, {"serial", "sn12ab\n"}});
  MakeEntry(root / "1-1:1.0", {{"bInterfaceClass", "0e\n"}});
  MakeEntry(root / "1-1.2", {{"idVendor", "0ac8\n"}, {"idProduct", "c499\n"}});
  MakeEntry(root / "2-3", {{"idVendor", "28bd\n"}, {"idProduct", "0905\n"}, {"serial", "has blank\n"}});
  MakeEntry(root / "2-4", {{"idVendor", "2feb\n"}, {"idProduct", "0001\n"}, {"serial", "a,b\n"}});
  MakeEntry(root / "3-1", {{"idProduct", "0001\n"}});  // half-gone device: no vendor yet

  const std::vector<std::string> want = {
      "USB\\VID_0AC8&PID_C497\\SN12AB",
      "USB\\VID_0AC8&PID_C499\\1-1.2",
      "USB\\VID_28BD&PID_0905\\2-3",  // a serial with a blank is no instance name
      "USB\\VID_2FEB&PID_0001\\2-4",  // nor one with a comma
  };
  EXPECT_EQ(EnumUsbDeviceIds(root), want);
}

TEST(UsbDevices, NothingWithoutTheFolder) { EXPECT_TRUE(EnumUsbDeviceIds(MakeTempDir("usb") / "missing").empty()); }

TEST(DisplayAdapters, OneAdapterPerCard) {
  const fs::path root = MakeTempDir("drm");
  const fs::path devices = MakeTempDir("devices");
  // Card 1 sits on the PCI bus with a driver; card 10 is a platform device without ids; the
  // connectors, render nodes and the version file are no adapters.
  MakeEntry(devices / "0000:00:02.0", {{"vendor", "0x8086\n"}, {"device", "0x3e92\n"}});
  fs::create_directories(devices / "drivers" / "i915");
  fs::create_directories(devices / "bus" / "pci");
  fs::create_directory_symlink(devices / "drivers" / "i915", devices / "0000:00:02.0" / "driver");
  fs::create_directory_symlink(devices / "bus" / "pci", devices / "0000:00:02.0" / "subsystem");
  MakeEntry(devices / "simple-framebuffer.0", {});
  for (const char* name : {"card1", "card10", "card1-HDMI-A-1", "renderD128"}) fs::create_directories(root / name);
  WriteFileBytes(root / "version", "drm 1.1.0 20060810\n");
  fs::create_directory_symlink(devices / "0000:00:02.0", root / "card1" / "device");
  fs::create_directory_symlink(devices / "simple-framebuffer.0", root / "card10" / "device");

  const std::vector<DisplayAdapter> adapters = ListDisplayAdapters(root);
  ASSERT_EQ(adapters.size(), 2u);
  EXPECT_EQ(adapters[0].friendlyName, "i915 8086:3E92");
  EXPECT_EQ(adapters[0].driver, "i915");
  EXPECT_EQ(adapters[0].deviceInstance, "PCI\\VEN_8086&DEV_3E92\\0000:00:02.0");
  EXPECT_EQ(adapters[0].className, "Display");
  EXPECT_EQ(adapters[0].classGuid, kDisplayClassGuid);
  EXPECT_EQ(adapters[1].friendlyName, "card10");
  EXPECT_EQ(adapters[1].deviceInstance, "ROOT\\simple-framebuffer.0");
}

TEST(UsbDevices, TheFolderVariableStandsInForSysfs) {
  const fs::path root = MakeTempDir("usb");
  setenv(kUsbDevicesFolderVariable, root.c_str(), 1);
  EXPECT_EQ(UsbDevicesFolder(), root);
  EXPECT_TRUE(EnumUsbDeviceIds().empty());
  MakeEntry(root / "1-1", {{"idVendor", "0ac8\n"}, {"idProduct", "c498\n"}});  // plugged during the run
  EXPECT_EQ(EnumUsbDeviceIds(), std::vector<std::string>{"USB\\VID_0AC8&PID_C498\\1-1"});
  fs::remove_all(root / "1-1");  // and unplugged
  EXPECT_TRUE(EnumUsbDeviceIds().empty());
  unsetenv(kUsbDevicesFolderVariable);
  EXPECT_EQ(UsbDevicesFolder(), fs::path(kUsbDevicesFolder));
}
