#include "tests/support/WaylandSession.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/AvSession.h"

namespace testing_support {
namespace {

const std::string kScript = std::string(VELMAR_SOURCE_DIR) + "/tests/support/wayland-session.sh";

}  // namespace

WaylandSession& WaylandSession::Get() {
  static WaylandSession session;
  return session;
}

WaylandSession::WaylandSession() {
  // Outside the test HOME: the desktop's servers may run as another user, who must reach it.
  char folder[] = "/tmp/velmar-wl-XXXXXX";
  if (!mkdtemp(folder)) {
    m_why = "no temporary folder";
    return;
  }
  chmod(folder, 0755);
  m_folder = folder;
  std::string output;
  setenv("VELMAR_WAYLAND_PORTAL_PRELOAD", VELMAR_SCREENCOPY_SHIM, 1);
  setenv("VELMAR_WAYLAND_SHORTCUTS_PORTAL", VELMAR_SHORTCUTS_PORTAL, 1);
  const int code = RunToEnd({kScript, "start", m_folder.string(), std::to_string(getpid())}, &output);
  if (code != 0) {
    // The script's own exit code for programs that are not installed.
    constexpr int kNotInstalled = 3;
    m_missing = code == kNotInstalled;
    m_why = (m_missing ? "no Wayland desktop on this machine: " : "the headless Wayland desktop did not start: ") + output;
    return;
  }
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    setenv(name.c_str(), value.c_str(), 1);
    if (name == "DISPLAY") m_display = value;
  }
  m_ok = true;
  WaitForThePattern();
}

// The client that draws the pattern starts last and draws a while later, much later on a machine
// busy with a whole test run; until then the desktop shows its grey. A test that grabs the
// screen at once must find the pattern, so the session is handed over once the portal shows it.
// Should it never show, the tests that look for it say so.
void WaylandSession::WaitForThePattern() const {
  auto grabber = platform::av::ScreenGrabber::Open("", platform::av::ScreenGrabber::Source::Desktop);
  if (!grabber) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string why;
    if (ShowsPattern(GrabRgb(**grabber, 0, 0, kWidth, kHeight), kWidth, kHeight, 0, 0, kWidth, kHeight, &why)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

WaylandSession::~WaylandSession() {
  if (m_folder.empty()) return;
  RunToEnd({kScript, "stop", m_folder.string()}, nullptr);
  std::error_code ignored;
  if (!std::getenv("VELMAR_KEEP_WAYLAND_SESSION")) std::filesystem::remove_all(m_folder, ignored);
}

int WaylandSession::TimesAsked() const {
  std::ifstream in(m_folder / "runtime" / "chooser-asked");
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

void WaylandSession::SetRefusing(bool refusing) const {
  const std::filesystem::path flag = m_folder / "runtime" / "chooser-refuses";
  std::error_code ignored;
  if (refusing) {
    std::ofstream(flag) << "no\n";
  } else {
    std::filesystem::remove(flag, ignored);
  }
}

std::vector<std::string> WaylandSession::ShortcutsBound() const {
  std::ifstream in(m_folder / "runtime" / "shortcuts-bound");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WaylandSession::ActivateShortcut(const std::string& id) const {
  return RunToEnd({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.impl.portal.desktop.velmartest",
                   "/org/velmartest/shortcuts", "org.velmartest.Shortcuts.Activate", "string:" + id},
                  nullptr) == 0;
}

void WaylandSession::SetShortcutsRefused(bool refused) const {
  const std::filesystem::path flag = m_folder / "runtime" / "shortcuts-refuse";
  std::error_code ignored;
  if (refused) {
    std::ofstream(flag) << "no\n";
  } else {
    std::filesystem::remove(flag, ignored);
  }
}

WaylandSession::Rgb WaylandSession::PatternAt(int x, int y) {
  const bool right = x >= kWidth / 2, bottom = y >= kHeight / 2;
  if (!bottom) return right ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
  return right ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
}

bool WaylandSession::ShowsPattern(const std::vector<unsigned char>& rgb, int width, int height, int left, int top,
                                  int screenWidth, int screenHeight, std::string* why) {
  if (rgb.size() != static_cast<std::size_t>(width) * height * 3) {
    if (why) *why = "no picture";
    return false;
  }
  constexpr int kTolerance = 40;  // the encoder's colour subsampling and rounding
  bool ok = true;
  std::ostringstream text;
  // Points in a grid of eighths, each far from the quadrants' borders.
  for (int gy = 1; gy < 8; gy += 2) {
    for (int gx = 1; gx < 8; gx += 2) {
      const int px = width * gx / 8, py = height * gy / 8;
      const int sx = left + screenWidth * gx / 8, sy = top + screenHeight * gy / 8;
      // Points near a quadrant border on the screen say nothing about the crop.
      if (std::abs(sx - kWidth / 2) < screenWidth / 16 || std::abs(sy - kHeight / 2) < screenHeight / 16) continue;
      const Rgb want = PatternAt(sx, sy);
      const unsigned char* p = &rgb[(static_cast<std::size_t>(py) * width + px) * 3];
      if (std::abs(p[0] - want.r) > kTolerance || std::abs(p[1] - want.g) > kTolerance ||
          std::abs(p[2] - want.b) > kTolerance) {
        ok = false;
        text << "(" << px << "," << py << ") is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " not "
             << want.r << "," << want.g << "," << want.b << "; ";
      }
    }
  }
  if (why) *why = text.str();
  return ok;
}

bool WaylandSession::IsBlack(const std::vector<unsigned char>& rgb) {
  if (rgb.empty()) return false;
  for (unsigned char c : rgb) {
    if (c > 16) return false;
  }
  return true;
}

std::vector<unsigned char> DecodePictureRgb(const std::string& path, int n, int width, int height) {
  std::string raw;
  if (RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf",
                "select=eq(n\\," + std::to_string(n) + "),scale=" + std::to_string(width) + ":" + std::to_string(height),
                "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
               &raw) != 0 ||
      raw.size() != static_cast<std::size_t>(width) * height * 3) {
    return {};
  }
  return std::vector<unsigned char>(raw.begin(), raw.end());
}

}  // namespace testing_support
