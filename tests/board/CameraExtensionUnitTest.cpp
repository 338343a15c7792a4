// The camera controller's registers and configuration flash, driven through a simulated
// extension unit, and the probes that find the document camera among the cameras.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/camera/CameraDevices.h"
#include "board/camera/CameraFlash.h"
#include "board/camera/CameraRegisters.h"
#include "platform/devices/Camtrel.h"
#include "platform/devices/ExtensionUnitSimulator.h"

namespace {

using platform::devices::ExtensionUnitSimulator;
using platform::devices::XuAccess;

XuAccess W(std::uint16_t address, std::uint8_t value) { return {XuAccess::Kind::Write, address, value}; }
XuAccess R(std::uint16_t address, std::uint8_t value) { return {XuAccess::Kind::Read, address, value}; }

std::string Show(const std::vector<XuAccess>& log) {
  std::string text;
  for (const XuAccess& a : log) {
    char line[32];
    std::snprintf(line, sizeof line, "%c %04X %02X\n", a.kind == XuAccess::Kind::Write ? 'W' : 'R', a.address, a.value);
    text += line;
  }
  return text;
}

// One identification command answered by a chip: select, the command, its zero bytes, the id bytes.
void AppendCommand(std::vector<XuAccess>& log, std::uint8_t command, int zeroBytes, const std::vector<std::uint8_t>& answers) {
  log.insert(log.end(), {W(0x1080, 1), W(0x1091, 0)});
  for (int i = 0; i <= zeroBytes; ++i) log.insert(log.end(), {W(0x1082, i == 0 ? command : 0), W(0x1081, 1), R(0x1084, 1)});
  for (std::uint8_t answer : answers) log.insert(log.end(), {W(0x1083, 0), W(0x1081, 2), R(0x1084, 1), R(0x1083, answer)});
  log.push_back(W(0x1080, 0));
}

TEST(CameraRegisters, ReachTheUnitOnEitherNodeAndReportWhatFailed) {
  ExtensionUnitSimulator unit;
  XuWriteRegister(0x1082, 0x5A, &unit);
  BYTE value = 0;
  EXPECT_TRUE(XuReadRegister(0x1082, &value, &unit));
  EXPECT_EQ(value, 0x5A);

  unit.SetNodeDead(1, true);  // the second node is a second try
  EXPECT_TRUE(XuControlWrite(0x1082, 0x33, &unit));
  EXPECT_EQ(XuControlRead(0x1082, &value, &unit), 0);
  EXPECT_EQ(value, 0x33);

  unit.SetNodeDead(2, true);
  EXPECT_FALSE(XuControlWrite(0x1082, 0x44, &unit));
  value = 0x77;
  EXPECT_FALSE(XuReadRegister(0x1082, &value, &unit));
  EXPECT_EQ(value, 0x77) << "a failed read leaves the byte alone";

  unit.SetNodeDead(1, false);
  unit.SetNodeDead(2, false);
  unit.SetGetFails(true);
  EXPECT_FALSE(XuReadRegister(0x1082, &value, &unit)) << "the read request went through, its answer did not";
  EXPECT_EQ(value, 0x77);
  unit.TakeLog();
  XuSetRegisterBit(0x1082, 0, &unit);
  EXPECT_TRUE(unit.TakeLog().empty()) << "a register that cannot be read is not written from a guess";

  EXPECT_FALSE(XuReadRegister(0x1082, &value, nullptr));
  EXPECT_FALSE(XuControlWrite(0x1082, 1, nullptr));
  XuWriteRegister(0x1082, 1, nullptr);  // nothing without a unit
}

TEST(CameraFlash, IdentifiesTheChipByTheFirstCommandThatNamesAKnownOne) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> id;          // what every command answers
    std::uint8_t command90Id[2];           // what 0x90 answers instead, when set
    BYTE wantType;
    std::vector<std::uint8_t> wantCommands;  // in the order sent
  };
  const Case kCases[] = {
      {"JEDEC id of a listed chip", {0xC2, 0x20, 0x10}, {}, 0x01, {0x9F}},
      {"a continuation code before the maker", {0x7F, 0x9D, 0x20}, {}, 0x08, {0x9F}},
      {"only the older command knows it", {0x12, 0x34, 0x56}, {0x9D, 0x7B}, 0x08, {0x9F, 0x15, 0x90}},
      {"no command names a listed chip", {0x12, 0x34, 0x56}, {}, 0x00, {0x9F, 0x15, 0x90, 0xAB}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExtensionUnitSimulator unit;
    unit.SetFlashId(c.id);
    if (c.command90Id[0]) unit.SetFlashIdFor(0x90, {c.command90Id[0], c.command90Id[1]});
    EXPECT_EQ(DetectFlashChip(&unit), c.wantType);
    std::vector<std::uint8_t> sent;
    bool selected = false;
    for (const XuAccess& a : unit.TakeLog()) {
      if (a == W(0x1091, 0)) selected = true;
      if (selected && a.address == 0x1082) sent.push_back(a.value);
      selected = selected && a.address != 0x1082;
    }
    EXPECT_EQ(sent, c.wantCommands);
  }
  EXPECT_EQ(LastFlashChipId().manufacturer, 0x12) << "the bytes of the last identification";
}

TEST(CameraFlash, TheReadDrivesTheRegistersInTheCamerasOrder) {
  ExtensionUnitSimulator unit;
  unit.SetFlashId({0x7F, 0xC2, 0x20, 0x10});
  unit.SetFlashContents(0x2010, "K5");
  BYTE buffer[2] = {};
  EXPECT_EQ(ReadCameraFlash(0x2010, buffer, 2, &unit), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "K5");

  std::vector<XuAccess> want;
  AppendCommand(want, 0x9F, 0, {0x7F, 0xC2, 0x20, 0x10});
  want.insert(want.end(), {R(0x1080, 0), W(0x1080, 1), R(0x1091, 0), W(0x1091, 0), W(0x1088, 3), W(0x1082, 0x03),
                           R(0x1081, 0), W(0x1081, 1)});
  for (std::uint8_t byte : {0x00, 0x20, 0x10}) want.insert(want.end(), {W(0x1082, byte), R(0x1081, 0), W(0x1081, 1), R(0x1084, 1)});
  for (char byte : {'K', '5'}) {
    want.insert(want.end(), {W(0x1083, 0), R(0x1081, 0), W(0x1081, 2), R(0x1084, 1), R(0x1083, static_cast<std::uint8_t>(byte))});
  }
  want.insert(want.end(), {R(0x1091, 0), W(0x1091, 1), R(0x1080, 1), W(0x1080, 0)});
  EXPECT_EQ(Show(unit.TakeLog()), Show(want));
}

TEST(CameraFlash, ReadsWhateverTheChipAndLosesTheAddressesTopByte) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> id;
    DWORD address;
  };
  const Case kCases[] = {
      {"a listed chip", {0xEF, 0x30, 0x10}, kCameraInfoAddress},
      {"a chip no table lists", {0x12, 0x34, 0x56}, kCameraInfoAddress},
      {"an address past 64 KiB", {0xC2, 0x20, 0x10}, 0x012010},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExtensionUnitSimulator unit;
    unit.SetFlashId(c.id);
    unit.SetFlashContents(kCameraInfoAddress, std::string("VM-K5 V5ove 8M\0junk", 19));
    unit.SetFlashContents(0x012010, "elsewhere");
    BYTE buffer[kCameraInfoBytes] = {};
    ReadCameraFlash(c.address, buffer, kCameraInfoBytes, &unit);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "VM-K5 V5ove 8M");
  }
}

TEST(CameraFlash, ATransferThatNeverEndsGivesUpAfterFiftyTries) {
  ExtensionUnitSimulator unit;
  unit.SetBusy(true);
  EXPECT_FALSE(SpiWaitReady(&unit));
  EXPECT_EQ(unit.TakeLog().size(), 50u);
  unit.SetBusy(false);
  XuWriteRegister(0x1081, 1, &unit);
  EXPECT_TRUE(SpiWaitReady(&unit));
}

TEST(CameraProbes, ThePresenceTable) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    BOOL want;
  };
  const Case kCases[] = {
      {"C497 alone", {"USB\\VID_0AC8&PID_C497\\1-1"}, FALSE},
      {"C498 alone", {"USB\\VID_0AC8&PID_C498\\1-1"}, FALSE},
      {"C499 alone", {"USB\\VID_0AC8&PID_C499\\1-1"}, FALSE},
      {"C497 and C498", {"USB\\VID_0AC8&PID_C498\\1-1", "USB\\VID_0AC8&PID_C497\\1-2"}, TRUE},
      {"C497 and C499", {"USB\\VID_0AC8&PID_C497\\1-1", "USB\\VID_0AC8&PID_C499\\1-2"}, TRUE},
      {"all three", {"USB\\VID_0AC8&PID_C497\\1", "USB\\VID_0AC8&PID_C498\\2", "USB\\VID_0AC8&PID_C499\\3"}, TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsCameraPresentIn(c.ids), c.want);
  }
}

TEST(CameraProbes, TheCapturePathIsFoundAfterASmallVid) {
  struct Case {
    const char* path;
    BOOL want;
  };
  const Case kCases[] = {
      {"\\\\?\\usb#vid_0ac8&pid_c498&mi_00#1-1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global", TRUE},
      {"\\\\?\\usb#vid_0AC8&PID_C498&mi_00#1-1", TRUE},
      {"\\\\?\\USB#VID_0AC8&PID_C498&MI_00#1-1", FALSE},
      {"\\\\?\\usb#vid_0ac8&pid_c497&mi_00#1-1", FALSE},
      {"\\\\?\\usb#vid_0ac8&pid_c4", FALSE},
      {"/dev/video0", FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsCameraCapturePath(c.path), c.want);
  }
}

platform::av::CameraDevice Fake(const char* name, std::uint16_t product) {
  platform::av::CameraDevice camera;
  camera.name = name;
  camera.path = "lavfi:testsrc2";
  camera.fake = true;
  camera.usbIds = {{0x0AC8, product}};
  char path[96];
  std::snprintf(path, sizeof path, "\\\\?\\usb#vid_0ac8&pid_%04x&mi_00#fake", product);
  camera.devicePath = path;
  return camera;
}

TEST(CameraProbes, TheInfoStringIsTheNameOrTheK5sFlashText) {
  const std::shared_ptr<ExtensionUnitSimulator> k5 = platform::devices::SimulatedExtensionUnit(kCameraModelK5);
  EXPECT_EQ(ReadCameraInfoStringOf({Fake(kCameraModelK5, 0xC498)}), "") << "a K5 with an empty flash";
  k5->SetFlashContents(kCameraInfoAddress, std::string("VM-K5 V5ove 8M\0", 15));
  struct Case {
    const char* name;
    std::vector<platform::av::CameraDevice> cameras;
    const char* want;
  };
  const Case kCases[] = {
      {"no document camera", {Fake("Other", 0xC497)}, ""},
      {"the last of two", {Fake("First", 0xC498), Fake("Second", 0xC498)}, "Second"},
      {"a K5 stops the walk", {Fake("First", 0xC498), Fake(kCameraModelK5, 0xC498), Fake("Third", 0xC498)}, "VM-K5 V5ove 8M"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadCameraInfoStringOf(c.cameras), c.want);
  }
  k5->SetFlashContents(kCameraInfoAddress, std::string(kCameraInfoBytes, '\0'));
}

// The fakes as the program sees them: the document camera present with its unit, its model read
// from the simulated flash, the portrait switched through a library that cannot drive it.
TEST(CameraProbes, AFakeDocumentCameraIsFoundWithItsUnit) {
  setenv("VELMAR_FAKE_CAMERAS", "VM-K5@0AC8:C498,0AC8:C497=testsrc2;Portrait=smptebars", 1);
  std::vector<std::string> lines;
  platform::devices::SetCamtrelLog([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_TRUE(IsCameraPresent());
  EXPECT_TRUE(IsCameraCaptureDevicePresent());
  EXPECT_EQ(ReadCameraInfoString(), "");
  CameraUnitState unit;
  StartCameraExtensionUnit(unit);
  EXPECT_EQ(unit.opened, 1);
  EXPECT_EQ(unit.ready, 1);
  SetCameraPortrait(TRUE);
  SwitchCameraLightAndPortraitOff();
  EXPECT_EQ(lines.size(), 1u) << "not supported, said once";

  setenv("VELMAR_FAKE_CAMERAS", "Doc Camera=testsrc2", 1);
  EXPECT_FALSE(IsCameraPresent());
  EXPECT_FALSE(IsCameraCaptureDevicePresent());
  StartCameraExtensionUnit(unit);
  EXPECT_EQ(unit.opened, 0);
  platform::devices::SetCamtrelLog({});
  unsetenv("VELMAR_FAKE_CAMERAS");
}

}  // namespace
