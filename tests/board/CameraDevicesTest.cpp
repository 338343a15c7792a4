// The document camera among the USB devices, and what is there of its extension unit and of
// the pen tablets while the board cannot drive them.
#include "board/camera/CameraDevices.h"

#include <gtest/gtest.h>

#include "board/HandBoardYouJi.h"

TEST(CameraDevices, TheCameraNeedsItsInterfaceAndACompanion) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    BOOL want;
  };
  const Case kCases[] = {
      {"no devices", {}, FALSE},
      {"camera with the first companion", {"USB\\VID_0AC8&PID_C497\\1-1", "USB\\VID_0AC8&PID_C498\\1-1.1"}, TRUE},
      {"camera with the second companion", {"USB\\VID_0AC8&PID_C499\\1-1.2", "USB\\VID_0AC8&PID_C497\\1-1"}, TRUE},
      {"camera alone", {"USB\\VID_0AC8&PID_C497\\1-1"}, FALSE},
      {"companion alone", {"USB\\VID_0AC8&PID_C498\\1-1.1"}, FALSE},
      {"small letters count too", {"usb\\vid_0ac8&pid_c497\\1-1", "usb\\vid_0ac8&pid_c499\\1-2"}, TRUE},
      {"another product of the maker", {"USB\\VID_0AC8&PID_C496\\1-1", "USB\\VID_0AC8&PID_C498\\1-2"}, FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsCameraPresentIn(c.ids), c.want);
  }
}

TEST(CameraDevices, NoExtensionUnitIsOpened) {
  CameraUnitState state{1, 1};
  StartCameraExtensionUnit(state);
  EXPECT_EQ(state.opened, 0);
  EXPECT_EQ(state.ready, 0);
}

TEST(HandBoard, BindingsReportNoTablet) {
  YouJi::CHandBoardYouJi youJi;
  HuiKe::CHandBoardYouJi huiKe;
  CHandBoard* bindings[] = {&youJi, &huiKe};
  for (CHandBoard* binding : bindings) EXPECT_FALSE(binding->Open());
}
