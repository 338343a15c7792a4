// The camera's key and light library: the simulator that tests share through a file, and the
// real backend without a device description.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/devices/CamtrelDescription.h"
#include "platform/devices/CamtrelDevice.h"
#include "platform/devices/CamtrelSimulator.h"
#include "tests/support/TestHome.h"

using namespace platform::devices;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

TEST(CamtrelSimulator, CallsSeeAndChangeTheSharedState) {
  const fs::path file = MakeTempDir("camtrel") / "state";
  CamtrelSimulator camtrel(file);
  unsigned char down = 7;
  EXPECT_EQ(camtrel.GetDeviceCount(), 0) << "a missing file is a camera without units";
  EXPECT_EQ(camtrel.GetPortraitKey(&down), 0);
  EXPECT_EQ(camtrel.SetLight(1), 0);

  ASSERT_TRUE(CamtrelSimulator::Update(file, [](CamtrelSimState& s) {
    s.units = 1;
    s.keyCode = kCamtrelKeyPortrait;
    s.recordDown = 1;
  }));
  EXPECT_EQ(camtrel.GetDeviceCount(), 1);
  EXPECT_EQ(camtrel.Open(0), 1);
  EXPECT_EQ(camtrel.Open(1), 0) << "no second unit";
  EXPECT_EQ(camtrel.ReadKey(), kCamtrelKeyPortrait);
  EXPECT_EQ(camtrel.ReadKey(), kCamtrelKeyNone) << "the read clears the register";
  EXPECT_EQ(camtrel.GetRecordKey(&down), 1);
  EXPECT_EQ(down, 1);
  EXPECT_EQ(camtrel.GetPortraitKey(&down), 1);
  EXPECT_EQ(down, 0);
  EXPECT_EQ(camtrel.SetLight(1), 1);
  EXPECT_EQ(camtrel.SetLightC498(0), 1);
  const CamtrelSimState state = CamtrelSimulator::Read(file);
  EXPECT_EQ(state.light, 1);
  EXPECT_EQ(state.lightC498, 0);
  EXPECT_EQ(state.opens, 1);
  EXPECT_EQ(state.keyReads, 2);
}

TEST(CamtrelSimulator, ABlockedCallLeavesTheStateFreeMeanwhile) {
  const fs::path file = MakeTempDir("camtrel") / "state";
  ASSERT_TRUE(CamtrelSimulator::Update(file, [](CamtrelSimState& s) {
    s.units = 1;
    s.blockMs = 400;
  }));
  CamtrelSimulator camtrel(file);
  const DWORD start = GetTickCount();
  std::thread call([&] { camtrel.SetLight(1); });
  Sleep(100);
  // The test presses a key while the call hangs.
  EXPECT_TRUE(CamtrelSimulator::Update(file, [](CamtrelSimState& s) { s.portraitDown = 1; }));
  EXPECT_EQ(CamtrelSimulator::Read(file).light, -1);
  call.join();
  EXPECT_GE(GetTickCount() - start, 400u);
  const CamtrelSimState state = CamtrelSimulator::Read(file);
  EXPECT_EQ(state.light, 1);
  EXPECT_EQ(state.portraitDown, 1);
  EXPECT_EQ(state.blockMs, 0) << "one call blocks, not every one";
}

TEST(CamtrelDescription, NamesABitPerCall) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
  };
  const Case kCases[] = {
      {"hid and xu", R"({"portraitKey": {"hid": {"report": 1, "byte": 2, "bit": 7}},
                         "keyRegister": {"xu": {"unit": 4, "selector": 3, "size": 2, "byte": 1}}})", true},
      {"nothing named", "{}", true},
      {"not json", "{portraitKey", false},
      {"not an object", "[1]", false},
      {"byte past a report", R"({"light": {"hid": {"byte": 64}}})", false},
      {"bit past a byte", R"({"light": {"hid": {"byte": 0, "bit": 8}}})", false},
      {"byte past the control", R"({"lightC498": {"xu": {"unit": 4, "selector": 3, "size": 2, "byte": 2}}})", false},
      {"unknown transport", R"({"light": {"usb": {}}})", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path file = MakeTempDir("camtrel") / kCamtrelDescriptionFile;
    WriteFileBytes(file, c.text);
    const Result<CamtrelDescription> description = ReadCamtrelDescription(file);
    ASSERT_EQ(static_cast<bool>(description), c.ok);
  }
  const fs::path file = MakeTempDir("camtrel") / kCamtrelDescriptionFile;
  WriteFileBytes(file, kCases[0].text);
  const CamtrelDescription description = *ReadCamtrelDescription(file);
  ASSERT_TRUE(description.portraitKey);
  EXPECT_EQ(description.portraitKey->report, 1);
  EXPECT_EQ(description.portraitKey->byte, 2);
  EXPECT_EQ(description.portraitKey->bit, 7);
  ASSERT_TRUE(description.keyRegister);
  EXPECT_EQ(description.keyRegister->transport, CamtrelBit::Transport::ExtensionUnit);
  EXPECT_FALSE(description.light);
}

TEST(CamtrelDevice, WhatTheDescriptionDoesNotReachIsNotSupportedAndLoggedOnce) {
  struct Case {
    const char* name;
    const char* description;  // null: no file
    const char* wantInLine;
  };
  const Case kCases[] = {
      {"no description", nullptr, "no Camtrel.json"},
      {"a broken description", "{", "does not parse"},
      {"extension-unit bits", R"({"keyRegister": {"xu": {"unit": 4, "selector": 3, "size": 2, "byte": 0}}})",
       "not in Camtrel.json"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = MakeTempDir("camtrel");
    if (c.description) WriteFileBytes(folder / kCamtrelDescriptionFile, c.description);
    std::vector<std::string> lines;
    SetCamtrelLog([&](std::string_view line) { lines.emplace_back(line); });
    CamtrelDevice camtrel(folder / kCamtrelDescriptionFile, folder / "class", folder / "dev");
    unsigned char down = 0;
    EXPECT_EQ(camtrel.GetDeviceCount(), 0);
    EXPECT_EQ(camtrel.GetPortraitKey(&down), 0);
    EXPECT_EQ(camtrel.ReadKey(), 0);
    EXPECT_EQ(camtrel.GetRecordKey(&down), 0);
    EXPECT_EQ(camtrel.SetLight(1), 0);
    EXPECT_EQ(camtrel.SetLightC498(1), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.wantInLine), std::string::npos) << lines[0];
    SetCamtrelLog({});
  }
}

// A fake HID node below a fake C497 camera: the node is a plain file, one report per write.
TEST(CamtrelDevice, ReadsKeysFromTheCamerasHidReportsAndWritesTheLight) {
  const fs::path folder = MakeTempDir("camtrel");
  WriteFileBytes(folder / kCamtrelDescriptionFile, R"({
      "portraitKey": {"hid": {"report": 1, "byte": 0, "bit": 0}},
      "recordKey": {"hid": {"report": 1, "byte": 0, "bit": 1}},
      "light": {"hid": {"report": 2, "byte": 1, "bit": 3}}})");
  const fs::path usb = folder / "usb" / "1-1";
  fs::create_directories(usb / "1-1:1.0" / "0003:0AC8:C497.0001");
  WriteFileBytes(usb / "idVendor", "0ac8\n");
  WriteFileBytes(usb / "idProduct", "c497\n");
  fs::create_directories(folder / "class" / "hidraw3");
  fs::create_directory_symlink(usb / "1-1:1.0" / "0003:0AC8:C497.0001", folder / "class" / "hidraw3" / "device");
  fs::create_directories(folder / "dev");
  WriteFileBytes(folder / "dev" / "hidraw3", std::string("\x01\x01", 2));  // portrait key down

  CamtrelDevice camtrel(folder / kCamtrelDescriptionFile, folder / "class", folder / "dev");
  EXPECT_EQ(camtrel.GetDeviceCount(), 1);
  EXPECT_EQ(camtrel.Open(0), 1);
  unsigned char portrait = 0, record = 9;
  EXPECT_EQ(camtrel.GetPortraitKey(&portrait), 1);
  EXPECT_EQ(camtrel.GetRecordKey(&record), 1);
  EXPECT_EQ(portrait, 1);
  EXPECT_EQ(record, 0);

  EXPECT_EQ(camtrel.SetLight(1), 1);
  const std::string written = testing_support::ReadFileBytes(folder / "dev" / "hidraw3");
  EXPECT_EQ(written.substr(2), std::string("\x02\x00\x08", 3)) << "id 2, byte 1 with bit 3";
}
