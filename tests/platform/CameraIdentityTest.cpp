// Who a camera is: the fake cameras' ids, the USB identity of a V4L2 node read from a made-up
// sysfs tree, the extension unit in a device's descriptors, and the extension-unit library's
// units and portrait mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/av/CameraUsbIdentity.h"
#include "platform/av/Cameras.h"
#include "platform/base/FakeCameras.h"
#include "platform/devices/CamtrelDevice.h"
#include "platform/devices/CamtrelSimulator.h"
#include "platform/devices/ExtensionUnit.h"
#include "platform/devices/UvcDescriptors.h"
#include "platform/devices/UvcExtensionUnit.h"
#include "platform/sys/UsbDevices.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

namespace {

TEST(FakeCameras, TakeUsbIdsAndKeepThePlainForm) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<platform::FakeCameraEntry> want;
  };
  const Case kCases[] = {
      {"plain", "Doc Camera=testsrc2;Portrait=smptebars:duration=2", {{"Doc Camera", "testsrc2", {}}, {"Portrait", "smptebars:duration=2", {}}}},
      {"ids, the first its own",
       "VM-K5@0AC8:C498,0ac8:c497=testsrc2=duration=2",
       {{"VM-K5", "testsrc2=duration=2", {{0x0AC8, 0xC498}, {0x0AC8, 0xC497}}}}},
      {"an @ that names no ids stays in the name", "me@home=testsrc2;x@0AC8:C49=testsrc2",
       {{"me@home", "testsrc2", {}}, {"x@0AC8:C49", "testsrc2", {}}}},
      {"malformed entries are skipped", "bad;=x;y=;Cam=testsrc2", {{"Cam", "testsrc2", {}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<platform::FakeCameraEntry> got = platform::ParseFakeCameras(c.text);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.want[i].name);
      EXPECT_EQ(got[i].source, c.want[i].source);
      EXPECT_EQ(got[i].usbIds, c.want[i].usbIds);
    }
  }
}

TEST(FakeCameras, ShowUpAsCamerasWithADevicePathAndAsUsbDevices) {
  setenv("VELMAR_FAKE_CAMERAS", "VM-K5@0AC8:C498,0AC8:C497=testsrc2;Portrait=smptebars", 1);
  setenv(platform::sys::kUsbDevicesFolderVariable, MakeTempDir("usb").c_str(), 1);
  const std::vector<platform::av::CameraDevice> cameras = platform::av::ListCameras(MakeTempDir("v4l"));
  ASSERT_GE(cameras.size(), 2u);
  const platform::av::CameraDevice& k5 = cameras[cameras.size() - 2];
  EXPECT_EQ(k5.name, "VM-K5");
  EXPECT_EQ(k5.path, "lavfi:testsrc2");
  EXPECT_EQ(k5.devicePath, "\\\\?\\usb#vid_0ac8&pid_c498&mi_00#fake-0#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
  EXPECT_EQ(cameras.back().devicePath, "") << "a fake without ids is on no USB";
  EXPECT_TRUE(platform::devices::OpenExtensionUnit(k5)) << "a fake of the maker has a simulated unit";
  EXPECT_FALSE(platform::devices::OpenExtensionUnit(cameras.back()));
  EXPECT_EQ(platform::devices::CountDocumentCameraUnits(), 1);
  EXPECT_EQ(platform::sys::EnumUsbDeviceIds(),
            (std::vector<std::string>{"USB\\VID_0AC8&PID_C498\\FAKE-0", "USB\\VID_0AC8&PID_C497\\FAKE-0"}));
  unsetenv(platform::sys::kUsbDevicesFolderVariable);
  unsetenv("VELMAR_FAKE_CAMERAS");
}

// sysfs as uvcvideo lays it out: the node's "device" is the USB interface below the device.
// video0 and video1 are two interfaces of one camera, video2 is not on USB.
struct SysfsTree {
  fs::path videoClass;
  fs::path usb;
};

SysfsTree MakeSysfsTree() {
  const fs::path root = MakeTempDir("sysfs");
  const fs::path usb = root / "devices" / "pci0000:00" / "usb1" / "1-1.2";
  fs::create_directories(usb / "1-1.2:1.0");
  fs::create_directories(usb / "1-1.2:1.2");
  WriteFileBytes(usb / "idVendor", "0ac8\n");
  WriteFileBytes(usb / "idProduct", "c498\n");
  WriteFileBytes(usb / "product", "VM-K5\n");
  WriteFileBytes(usb / "1-1.2:1.0" / "bInterfaceNumber", "00\n");
  WriteFileBytes(usb / "1-1.2:1.2" / "bInterfaceNumber", "02\n");
  const fs::path videoClass = root / "class" / "video4linux";
  for (const char* node : {"video0", "video1", "video2"}) fs::create_directories(videoClass / node);
  fs::create_directory_symlink(usb / "1-1.2:1.0", videoClass / "video0" / "device");
  fs::create_directory_symlink(usb / "1-1.2:1.2", videoClass / "video1" / "device");
  fs::create_directories(root / "devices" / "platform" / "vivid.0");
  fs::create_directory_symlink(root / "devices" / "platform" / "vivid.0", videoClass / "video2" / "device");
  return {videoClass, usb};
}

TEST(CameraUsbIdentity, IsReadFromTheNodesInterfaceAndDevice) {
  const auto [videoClass, usb] = MakeSysfsTree();
  struct Case {
    const char* node;
    bool found;
    int interfaceNumber;
    const char* path;
  };
  const Case kCases[] = {
      {"video0", true, 0, "\\\\?\\usb#vid_0ac8&pid_c498&mi_00#1-1.2#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"},
      {"video1", true, 2, "\\\\?\\usb#vid_0ac8&pid_c498&mi_02#1-1.2#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"},
      {"video2", false, 0, ""},
      {"video9", false, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.node);
    const std::optional<platform::av::CameraUsbIdentity> identity = platform::av::ReadCameraUsbIdentity(videoClass, c.node);
    ASSERT_EQ(identity.has_value(), c.found);
    if (!identity) continue;
    EXPECT_EQ(identity->id, (platform::UsbId{0x0AC8, 0xC498}));
    EXPECT_EQ(identity->product, "VM-K5");
    EXPECT_EQ(identity->usbDevice, fs::canonical(usb));
    EXPECT_EQ(platform::av::CameraDevicePath(identity->id, identity->interfaceNumber, identity->port), c.path);
  }
}

// Descriptors of a camera: device, configuration, then the VideoControl interface with its
// units and a VideoStreaming interface whose format descriptors share the unit's subtype.
std::vector<std::uint8_t> CameraDescriptors(const GUID& unitGuid, bool unitInStreaming) {
  std::uint8_t guid[16];
  platform::devices::GuidToUsbBytes(unitGuid, guid);
  std::uint8_t other[16];
  platform::devices::GuidToUsbBytes(GUID{0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}}, other);
  std::vector<std::uint8_t> d = {18, 0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 0x40, 0xC8, 0x0A, 0x98, 0xC4, 0, 1, 1, 2, 3, 1};
  const std::vector<std::uint8_t> config = {9, 0x02, 0, 0, 2, 1, 0, 0x80, 250};
  const std::vector<std::uint8_t> control = {9, 0x04, 0, 0, 1, 0x0E, 0x01, 0, 0};
  const std::vector<std::uint8_t> header = {13, 0x24, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 1, 1};
  const std::vector<std::uint8_t> streaming = {9, 0x04, 1, 0, 0, 0x0E, 0x02, 0, 0};
  auto unit = [](std::uint8_t subtype, std::uint8_t id, const std::uint8_t* g) {
    std::vector<std::uint8_t> u = {26, 0x24, subtype, id};
    u.insert(u.end(), g, g + 16);
    u.insert(u.end(), {8, 1, 2, 1, 0xFF, 0});
    return u;
  };
  for (const auto* part : {&config, &control, &header}) d.insert(d.end(), part->begin(), part->end());
  const std::vector<std::uint8_t> unit3 = unit(0x06, 3, other);
  d.insert(d.end(), unit3.begin(), unit3.end());
  const std::vector<std::uint8_t> ours = unit(0x06, 4, guid);
  if (!unitInStreaming) d.insert(d.end(), ours.begin(), ours.end());
  d.insert(d.end(), streaming.begin(), streaming.end());
  if (unitInStreaming) d.insert(d.end(), ours.begin(), ours.end());
  return d;
}

TEST(UvcDescriptors, FindTheCamerasUnitInTheVideoControlInterfaceOnly) {
  const GUID guid = platform::devices::kCameraExtensionUnitGuid;
  const std::vector<std::uint8_t> good = CameraDescriptors(guid, false);
  std::vector<std::uint8_t> cut = good;
  cut.resize(cut.size() - 9 - 3);  // into the unit, before the streaming interface
  std::vector<std::uint8_t> zeroLength = good;
  zeroLength[18] = 0;  // the configuration claims no length: nothing after it can be found
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<int> want;
  };
  const Case kCases[] = {
      {"the unit after another", good, 4},
      {"a streaming descriptor of the same subtype", CameraDescriptors(guid, true), std::nullopt},
      {"the unit cut short", cut, std::nullopt},
      {"a descriptor of length 0", zeroLength, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::devices::FindUvcExtensionUnit(c.bytes, guid), c.want);
  }
  std::uint8_t bytes[16];
  platform::devices::GuidToUsbBytes(guid, bytes);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), (std::vector<std::uint8_t>{0x70, 0x33, 0xF0, 0x28}));
}

TEST(UvcExtensionUnit, ACameraOfTheMakerCountsOnceWhenItsDescriptorsHoldTheUnit) {
  const auto [videoClass, usb] = MakeSysfsTree();
  EXPECT_EQ(platform::devices::CountDocumentCameraUnits(videoClass), 0) << "no descriptors";
  const std::vector<std::uint8_t> descriptors = CameraDescriptors(platform::devices::kCameraExtensionUnitGuid, false);
  WriteFileBytes(usb / "descriptors", std::string(descriptors.begin(), descriptors.end()));
  EXPECT_EQ(platform::devices::CountDocumentCameraUnits(videoClass), 1) << "two nodes, one camera";
  WriteFileBytes(usb / "idVendor", "046d\n");
  EXPECT_EQ(platform::devices::CountDocumentCameraUnits(videoClass), 0) << "another maker's camera";

  // A node that is no V4L2 device opens but refuses the query.
  const fs::path node = MakeTempDir("dev") / "video0";
  WriteFileBytes(node, "");
  const auto unit = platform::devices::UvcExtensionUnit::Open(node, usb);
  ASSERT_TRUE(unit);
  platform::devices::XuData data{0x84, 0x10, 0x00, 0xFF};
  EXPECT_FALSE(unit->Query(1, platform::devices::XuRequest::SetCur, data));
  EXPECT_FALSE(platform::devices::UvcExtensionUnit::Open(node, usb.parent_path()));
}

TEST(Camtrel, CountsTheUnitsFoundAndSaysOnceThatThePortraitIsNotDriven) {
  const fs::path folder = MakeTempDir("camtrel");
  std::vector<std::string> lines;
  platform::devices::SetCamtrelLog([&](std::string_view line) { lines.emplace_back(line); });
  platform::devices::CamtrelDevice camtrel(folder / platform::devices::kCamtrelDescriptionFile, folder / "class",
                                           folder / "dev", [] { return 2; });
  EXPECT_EQ(camtrel.GetDeviceCount(), 2);
  EXPECT_EQ(camtrel.Open(0), 1);
  EXPECT_EQ(camtrel.Open(2), 0);
  EXPECT_EQ(camtrel.SetPortrait(1), 0);
  EXPECT_EQ(camtrel.SetLight(0), 0);
  EXPECT_EQ(camtrel.SetPortrait(0), 0);
  EXPECT_EQ(lines.size(), 1u);
  platform::devices::SetCamtrelLog({});

  const fs::path state = folder / "camtrel.state";
  platform::devices::CamtrelSimulator simulator(state);
  EXPECT_EQ(simulator.SetPortrait(1), 0) << "no unit";
  ASSERT_TRUE(platform::devices::CamtrelSimulator::Update(state, [](auto& s) { s.units = 1; }));
  EXPECT_EQ(simulator.SetPortrait(1), 1);
  EXPECT_EQ(platform::devices::CamtrelSimulator::Read(state).portrait, 1);
}

}  // namespace
