// USB arrivals for registered windows: the Windows form of the device-interface name, delivered
// as WM_DEVICECHANGE on the UI thread, only to windows still registered.
#include "platform/ui/window/DeviceNotify.h"

#include <gtest/gtest.h>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

class Listener : public CWnd {
 public:
  std::vector<std::string> names;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DEVICECHANGE && wParam == DBT_DEVICEARRIVAL) {
      const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(lParam);
      EXPECT_EQ(record->dbcc_devicetype, DBT_DEVTYP_DEVICEINTERFACE);
      EXPECT_EQ(record->dbcc_classguid, kGuidDevinterfaceUsbDeviceText);
      names.push_back(record->dbcc_name);
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A device folder as sysfs shows one.
std::filesystem::path FakeDevice(const std::string& port, const std::string& vendor, const std::string& product,
                                 const std::string& serial) {
  const auto folder = testing_support::MakeTempDir("usb") / port;
  std::filesystem::create_directories(folder);
  testing_support::WriteFileBytes(folder / "idVendor", vendor + "\n");
  testing_support::WriteFileBytes(folder / "idProduct", product + "\n");
  if (!serial.empty()) testing_support::WriteFileBytes(folder / "serial", serial + "\n");
  return folder;
}

}  // namespace

TEST(DeviceNotifyTest, InterfaceNamesTakeTheWindowsForm) {
  struct Case {
    const char* id;
    const char* want;
  };
  const Case kCases[] = {
      {"USB\\VID_0AC8&PID_C498\\5&1A2B", "\\\\?\\USB#VID_0AC8&PID_C498#5&1A2B#{A5DCBF10-6530-11D2-901F-00C04FB951ED}"},
      {"USB\\VID_28BD&PID_0905\\1-1.2", "\\\\?\\USB#VID_28BD&PID_0905#1-1.2#{A5DCBF10-6530-11D2-901F-00C04FB951ED}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(UsbInterfaceName(c.id), c.want);
  }
}

TEST(DeviceNotifyTest, AnArrivalReachesEachRegisteredWindowOnTheUiThread) {
  ui::EnsureUiRuntime();
  {
    Listener first, second;
    ASSERT_TRUE(first.CreateEx(0, nullptr, "first", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(second.CreateEx(0, nullptr, "second", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    HDEVNOTIFY one = RegisterDeviceNotification(first.m_hWnd);
    HDEVNOTIFY two = RegisterDeviceNotification(second.m_hWnd);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);

    InjectUsbDeviceArrival(FakeDevice("1-1", "0ac8", "c498", "sn 1").string());  // a serial with a blank
    InjectUsbDeviceArrival(FakeDevice("usb1-port", "xyz", "c499", "").string());   // no USB device
    EXPECT_TRUE(first.names.empty());  // delivered by the message loop, not on the caller's stack
    ASSERT_TRUE(ui::WaitFor([&] { return first.names.size() == 1 && second.names.size() == 1; }));
    EXPECT_EQ(first.names[0], "\\\\?\\USB#VID_0AC8&PID_C498#1-1#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");

    EXPECT_TRUE(UnregisterDeviceNotification(two));
    EXPECT_FALSE(UnregisterDeviceNotification(two));
    InjectUsbDeviceArrival(FakeDevice("2-3", "28bd", "0905", "ABC").string());
    ASSERT_TRUE(ui::WaitFor([&] { return first.names.size() == 2; }));
    ui::ProcessMessages();
    EXPECT_EQ(first.names[1], "\\\\?\\USB#VID_28BD&PID_0905#ABC#{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
    EXPECT_EQ(second.names.size(), 1u);
    EXPECT_TRUE(UnregisterDeviceNotification(one));
  }
  ui::ProcessMessages();
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}
