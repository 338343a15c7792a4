// Hot keys on a Wayland desktop whose session offers no GlobalShortcuts portal (this test runs
// with XDG_SESSION_TYPE=wayland on the private X server): the portal client says why it is not
// there, the layer says that the keys reach the program only while it has the focus, and the
// keys are grabbed on the X server as on X11, where a key press still reaches the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/av/GlobalShortcutsPortal.h"
#include "platform/base/Diagnostic.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/input/HotKey.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/Wnd.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
namespace sys = platform::sys;
using testing_support::AvSession;

constexpr std::uint32_t kXkF7 = 0xffc4;

std::mutex s_linesLock;
std::vector<std::string> s_lines;
void KeepLine(platform::DiagnosticLevel, std::string_view line) {
  std::lock_guard guard(s_linesLock);
  s_lines.emplace_back(line);
}

// A session bus that starts nothing on demand (the system's session configuration would start
// the installed portal): nobody on it offers a portal. Ends with the test.
class BareBus {
 public:
  BareBus() {
    const fs::path folder = testing_support::MakeTempDir("bare-bus");
    const fs::path config = folder / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << (folder / "bus").string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    sys::StartOptions options;
    options.output = sys::ChildOutput::Pipe;
    auto bus = sys::ChildProcess::Start(
        {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"}, options);
    if (!bus) return;
    m_daemon.emplace(std::move(*bus));
    std::string printed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (printed.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (m_daemon->ReadOutput(printed, 100) == sys::ChildProcess::ReadStatus::Closed) break;
    }
    if (printed.find('\n') != std::string::npos) m_address = printed.substr(0, printed.find('\n'));
  }
  ~BareBus() {
    if (!m_daemon) return;
    m_daemon->Kill();
    m_daemon->Wait(INFINITE);
  }
  const std::string& Address() const { return m_address; }

 private:
  std::optional<sys::ChildProcess> m_daemon;
  std::string m_address;
};

class HotKeyWindow : public CWnd {
 public:
  std::vector<WPARAM> m_ids;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HOTKEY) m_ids.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(HotKeysWithoutPortal, TheKeysAreGrabbedAndTheLayerSaysTheyWorkOnlyWithTheFocus) {
  ASSERT_TRUE(AvSession::Get().Ok());
  BareBus bus;
  ASSERT_FALSE(bus.Address().empty());

  // The client itself: no bus at all, and a bus without the portal.
  struct Case {
    const char* name;
    std::string address;
  };
  for (const Case& c : {Case{"no bus", "unix:path=/nonexistent/bus"}, Case{"no portal", bus.Address()}}) {
    SCOPED_TRACE(c.name);
    setenv("DBUS_SESSION_BUS_ADDRESS", c.address.c_str(), 1);
    std::string why;
    EXPECT_EQ(platform::av::GlobalShortcutsPortal::Open([](const std::string&) {}, &why), nullptr);
    EXPECT_FALSE(why.empty());
    // Said at once, not after a call's time-out.
    EXPECT_EQ(why.find("Did not receive a reply"), std::string::npos) << why;
  }

  ASSERT_STREQ(std::getenv("XDG_SESSION_TYPE"), "wayland");
  ui::EnsureUiRuntime();
  platform::SetDiagnosticSink(&KeepLine);
  HotKeyWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "hot keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
  ASSERT_TRUE(RegisterHotKey(window.m_hWnd, 1, 0, VK_F7));
  EXPECT_EQ(platform::ui::GetHotKeyRoute(), platform::ui::HotKeyRoute::XGrab);
  {
    std::lock_guard guard(s_linesLock);
    bool said = false;
    for (const std::string& line : s_lines) {
      said = said || (line.find("GlobalShortcuts") != std::string::npos &&
                      line.find("only while it has the focus") != std::string::npos);
    }
    EXPECT_TRUE(said) << "the layer does not say that the keys need the focus";
  }
  AvSession::Get().PressKey(kXkF7);
  EXPECT_TRUE(ui::WaitFor([&] { return !window.m_ids.empty(); }));
  EXPECT_EQ(window.m_ids, std::vector<WPARAM>{1});

  window.DestroyWindow();
  ui::ProcessMessages();
  platform::SetDiagnosticSink(nullptr);
}

}  // namespace
