// A private headless Wayland desktop for the tests of screen recording on Wayland
// (tests/support/wayland-session.sh): sway with Xwayland, a session bus, PipeWire and the
// ScreenCast portal, which shares the one 1920x1080 output without asking. A native Wayland
// client fills the screen with four quadrants: red, green (top), white, blue (bottom), so a
// picture that shows them came through the portal; Xwayland's root shows black there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/av/ScreenGrabber.h"

namespace testing_support {

class WaylandSession {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;

  // Started on first use and kept until the process ends; from then on the process's
  // environment (WAYLAND_DISPLAY, DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_*) points at it.
  static WaylandSession& Get();
  ~WaylandSession();

  bool Ok() const { return m_ok; }
  // Whether the machine has no Wayland desktop to start at all (its programs are not installed).
  // Only then may a test that needs one skip; a desktop that did not start is a failure.
  bool Missing() const { return m_missing; }
  // Why the desktop could not start: which part, in its own last words.
  const std::string& Why() const { return m_why; }
  const std::string& Display() const { return m_display; }
  const std::filesystem::path& Folder() const { return m_folder; }
  // How many times the desktop asked which screen to share (a real desktop's dialog).
  int TimesAsked() const;
  // From now on the desktop's question is answered as a teacher who refuses (true) or shares the screen.
  void SetRefusing(bool refusing) const;

  // The desktop's GlobalShortcuts portal (a stand-in backend, tests/support/ShortcutsPortalStandIn.c):
  // what the last bind gave it, one "id<TAB>description<TAB>trigger" a line;
  std::vector<std::string> ShortcutsBound() const;
  // the desktop reports the shortcut of this id as pressed; false when it could not;
  bool ActivateShortcut(const std::string& id) const;
  // from now on binds are answered as a user who cancels the desktop's dialog (true) or not.
  void SetShortcutsRefused(bool refused) const;

  struct Rgb {
    int r = 0, g = 0, b = 0;
  };
  // The pattern's colour at a point of the screen.
  static Rgb PatternAt(int x, int y);
  // Whether an RGB picture (width x height, 3 bytes a pixel, top row first) that shows the
  // screen's rectangle (left, top, width x height scaled to the picture) matches the pattern at
  // points well inside each quadrant; what differs goes into *why.
  static bool ShowsPattern(const std::vector<unsigned char>& rgb, int width, int height, int left, int top,
                           int screenWidth, int screenHeight, std::string* why);
  // Whether a picture is black (at most a few levels of any colour) everywhere.
  static bool IsBlack(const std::vector<unsigned char>& rgb);

 private:
  WaylandSession();
  void WaitForThePattern() const;
  bool m_ok = false;
  bool m_missing = false;
  std::string m_why;
  std::string m_display;
  std::filesystem::path m_folder;
};

// At the start of a test (or its SetUp) that needs the desktop: skips where the machine has no
// Wayland desktop at all, fails with the reason where it did not start.
#define VELMAR_REQUIRE_WAYLAND_SESSION()                                          \
  do {                                                                           \
    const ::testing_support::WaylandSession& wayland_ = ::testing_support::WaylandSession::Get(); \
    if (wayland_.Missing()) GTEST_SKIP() << wayland_.Why();                      \
    if (!wayland_.Ok()) FAIL() << wayland_.Why();                                \
  } while (0)

// Picture n (0 = the first) of a video file as RGB rows of width x height; empty when it cannot be read.
std::vector<unsigned char> DecodePictureRgb(const std::string& path, int n, int width, int height);

// A rectangle of the grabber's pictures as RGB rows (empty when the grab failed).
inline std::vector<unsigned char> GrabRgb(platform::av::ScreenGrabber& grabber, int x, int y, int width, int height) {
  std::vector<unsigned char> bgrx(static_cast<std::size_t>(width) * height * 4);
  if (!grabber.Grab(x, y, width, height, bgrx.data(), width * 4)) return {};
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0, j = 0; i < bgrx.size(); i += 4, j += 3) {
    rgb[j] = bgrx[i + 2];
    rgb[j + 1] = bgrx[i + 1];
    rgb[j + 2] = bgrx[i];
  }
  return rgb;
}

}  // namespace testing_support
