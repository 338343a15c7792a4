// The program on a Wayland desktop (a private headless one: sway, Xwayland, the ScreenCast
// portal; the sound from the tests' private sound server), driven through Xwayland with real X
// pointer events as a teacher drives it: desktop mode's record and stop buttons record the
// native desktop with sound, a pen stroke drawn on the desktop's canvas is in the recording, and
// the canvas stays above a native Wayland window opened over the desktop; the hot keys are bound
// through the desktop's GlobalShortcuts portal (a stand-in desktop) and start and stop a
// recording while a native window has the focus. Pictures go to test-output/app (wayland_*.png).
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/av/ScreenGrabber.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/support/AvSession.h"
#include "tests/support/MainProgramRun.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TestHome.h"
#include "tests/support/WaylandSession.h"

namespace fs = std::filesystem;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using namespace testing_support;

namespace {

constexpr DWORD kLimitMs = kProgramLimitMs;
constexpr int kWidth = WaylandSession::kWidth, kHeight = WaylandSession::kHeight;
// The stroke: across the white quadrant, clear of the points the pattern check reads and of
// the tool window, which the desktop floats in the middle of the screen.
constexpr int kStrokeY = 800, kStrokeFrom = 250, kStrokeTo = 750;
constexpr std::uint32_t kInk = 0xFF3131;  // the pen's first colour
// Tool bar items of the desktop tool window, in the tool bar's own coordinates.
constexpr POINT kPenItem{133, 26}, kRecordItem{80, 352};

struct Rgb {
  int r, g, b;
};
Rgb PixelAt(const std::vector<unsigned char>& rgb, int x, int y) {
  const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
  return {p[0], p[1], p[2]};
}
bool IsNear(Rgb p, std::uint32_t colour, int tolerance = 50) {
  return std::abs(p.r - int(colour >> 16)) <= tolerance && std::abs(p.g - int((colour >> 8) & 0xFF)) <= tolerance &&
         std::abs(p.b - int(colour & 0xFF)) <= tolerance;
}
std::string Text(Rgb p) { return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b); }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Pixels of a whole-screen picture (RGB rows) in the rectangle within 50 of the colour.
int CountNear(const std::vector<unsigned char>& rgb, const RECT& area, std::uint32_t colour) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += IsNear(PixelAt(rgb, x, y), colour) ? 1 : 0;
  }
  return count;
}

class WaylandEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    // The sound server first: the desktop then takes the display over.
    ASSERT_TRUE(AvSession::Get().Ok());
    VELMAR_REQUIRE_WAYLAND_SESSION();
    Result<XDisplay> display = XDisplay::Open(WaylandSession::Get().Display());
    ASSERT_TRUE(display) << display.error().text;
    m_x.emplace(std::move(*display));
    m_xcb = xcb_connect(WaylandSession::Get().Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(m_xcb));
  }
  void TearDown() override {
    if (m_native) {
      m_native->Kill();
      m_native->Wait(INFINITE);
    }
    if (m_xcb) xcb_disconnect(m_xcb);
  }

  // Through XTEST, as a user's hand: a button where the pointer is, or a key by its X key code.
  void Fake(std::uint8_t type, std::uint8_t detail) {
    xcb_test_fake_input(m_xcb, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
  }
  void MoveTo(int x, int y, DWORD settleMs = 150) {
    ASSERT_TRUE(m_x->MovePointer(x, y));
    Sleep(settleMs);
  }
  void Click(int x, int y) {
    MoveTo(x, y, 200);
    Fake(XCB_BUTTON_PRESS, 1);
    Sleep(80);
    Fake(XCB_BUTTON_RELEASE, 1);
    Sleep(200);
  }
  void Drag(POINT from, POINT to, int steps = 16) {
    MoveTo(from.x, from.y);
    Fake(XCB_BUTTON_PRESS, 1);
    Sleep(80);
    for (int step = 1; step <= steps; ++step) {
      ASSERT_TRUE(m_x->MovePointer(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps));
      Sleep(40);
    }
    Sleep(80);
    Fake(XCB_BUTTON_RELEASE, 1);
    Sleep(300);
  }

  // The window once the desktop has placed it: the program asks for one place and the
  // window manager floats it at another a moment later, so a click must wait for the last.
  std::optional<TopLevelWindow> Settled(const std::function<std::optional<TopLevelWindow>()>& find) {
    std::optional<TopLevelWindow> last;
    int same = 0;
    WaitUntil(
        [&] {
          Sleep(150);
          const std::optional<TopLevelWindow> now = find();
          same = now && last && now->id == last->id && SameRect(now->rect, last->rect) ? same + 1 : 0;
          last = now;
          return same >= 3;
        },
        10000);
    return same >= 3 ? last : std::nullopt;
  }
  std::optional<TopLevelWindow> SettledTool() {
    return Settled([&] { return m_run.ShownTitled(kDeskTitle); });
  }
  // A tool bar item: the tool bar lies 10 px right of the tool window's left edge, below its 32-px caption.
  void ClickItem(POINT item) {
    const std::optional<TopLevelWindow> tool = SettledTool();
    ASSERT_TRUE(tool) << "no desktop tool window";
    Click(tool->rect.left + 10 + item.x, tool->rect.top + 32 + item.y);
  }

  // The desktop button (the fourth mode button along the main frame's foot) and the tool window
  // in place of the main frame.
  void EnterDesktopMode() {
    const RECT frame = m_run.Frame().rect;
    const int barLeft = frame.left + 1, barWidth = frame.right - frame.left - 2;
    Click(barLeft + barWidth / 2 + 80 + 315 + 52, frame.bottom - 1 - 33);
    ASSERT_TRUE(m_run.WaitForLog({"主界面  ：桌面模式"}));
    ASSERT_TRUE(WaitUntil([&] { return m_run.ShownTitled(kDeskTitle) && !m_run.ShownTitled(kMainTitle); }, kLimitMs))
        << "the tool window replaces the main window";
    const std::optional<TopLevelWindow> tool = SettledTool();
    ASSERT_TRUE(tool) << "the tool window never came to rest";
    // The pointer rests on the tool window, as a teacher's does before a click there.
    MoveTo(tool->rect.left + 90, tool->rect.top + 200, 500);
  }
  // The pen item, which takes the pen and opens its drop-down; the drop-down goes once the
  // pointer leaves it for the desktop, and the stroke goes across the desktop.
  void DrawStroke() {
    std::vector<platform::x11::WindowId> before;
    for (const TopLevelWindow& w : m_run.Shown()) before.push_back(w.id);
    const auto menu = [&]() -> std::optional<TopLevelWindow> {
      for (const TopLevelWindow& w : m_run.Shown()) {
        // The drop-downs' width: not the item's tool tip, nor a window the canvas shows a moment late.
        if (std::find(before.begin(), before.end(), w.id) == before.end() && w.rect.right - w.rect.left == 140) return w;
      }
      return std::nullopt;
    };
    ASSERT_NO_FATAL_FAILURE(ClickItem(kPenItem));
    // A loaded desktop maps the drop-down seconds late.
    ASSERT_TRUE(WaitUntil([&] { return menu().has_value(); }, kLimitMs)) << "the pen item opened no drop-down";
    ASSERT_NO_FATAL_FAILURE(MoveTo(kStrokeFrom, kStrokeY));
    std::optional<TopLevelWindow> stays;
    ASSERT_TRUE(WaitUntil([&] { return !(stays = menu()); }, 5000))
        << "the drop-down stays at " << stays->rect.left << "," << stays->rect.top << " " << stays->rect.right - stays->rect.left << "x" << stays->rect.bottom - stays->rect.top;
    ASSERT_NO_FATAL_FAILURE(Drag({kStrokeFrom, kStrokeY}, {kStrokeTo, kStrokeY}));
  }

  // The recording's file as the finishing line names it; empty when there was none.
  fs::path RecordedFile() const {
    const std::string finished = "电脑桌面：结束录制（";
    fs::path file;
    for (const std::string& line : m_run.Lines()) {
      const std::size_t end = line.find("）  ");
      if (line.find(finished) != std::string::npos && end != std::string::npos)
        file = fs::path(line.substr(end + std::string("）  ").size()));
    }
    return file;
  }
  std::string Log() const {
    std::string log = "the program's log:\n";
    for (const std::string& line : m_run.Lines()) log += line + "\n";
    return log;
  }

  // The screen as the desktop shows it, through the screen cast.
  void OpenGrabber() {
    auto opened = platform::av::ScreenGrabber::Open("", platform::av::ScreenGrabber::Source::Desktop);
    ASSERT_TRUE(opened) << opened.error().text;
    ASSERT_TRUE((*opened)->FromPortal());
    m_grabber = std::move(*opened);
  }
  // A whole-screen picture as test-output/app/wayland_<name>.png.
  static void SavePicture(const std::vector<unsigned char>& rgb, const std::string& name) {
    if (rgb.empty()) return;
    const fs::path raw = TestOutputDir("app") / ("wayland_" + name + ".rgb");
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    RunToEnd({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "1920x1080", "-i",
              raw.string(), (TestOutputDir("app") / ("wayland_" + name + ".png")).string()});
    fs::remove(raw);
  }

  // A native Wayland program's window over the whole screen but the bar, which takes the focus:
  // ffplay showing yellow; ended with the test.
  void OpenNativeWindow() {
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    auto native = platform::sys::ChildProcess::Start(
        {"ffplay", "-hide_banner", "-loglevel", "error", "-an", "-noborder", "-window_title", "native", "-f", "lavfi",
         "-i", "color=yellow:s=1920x1080:r=10"});
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(native) << native.error().text;
    m_native.emplace(std::move(*native));
  }
  static constexpr std::uint32_t kNative = 0xFFFF00;

  std::unique_ptr<platform::av::ScreenGrabber> m_grabber;
  MainProgramRun m_run;
  std::optional<platform::sys::ChildProcess> m_native;
  std::optional<XDisplay> m_x;
  xcb_connection_t* m_xcb = nullptr;
};

}  // namespace

TEST_F(WaylandEndToEnd, TheDesktopRecordButtonRecordsTheNativeDesktopWithSoundAndTheCanvasStroke) {
  ASSERT_NO_FATAL_FAILURE(m_run.Start(ProgramFolder::WithRecorder));
  ASSERT_NO_FATAL_FAILURE(EnterDesktopMode());
  ASSERT_NO_FATAL_FAILURE(DrawStroke());

  constexpr int kTone = 700;
  const std::unique_ptr<AvSession::Tone> tone = AvSession::Get().PlayTone(kTone);
  ASSERT_NO_FATAL_FAILURE(ClickItem(kRecordItem));
  ASSERT_TRUE(m_run.WaitForLog({"电脑桌面:开始录制"})) << "the record button did not start a recording";
  // The desktop's screen cast, taken while the countdown runs, then a lesson of a few seconds
  // from the countdown's end.
  ASSERT_TRUE(m_run.WaitForLog({"电脑桌面:开始录制", "主程序  ：屏幕画面来自 ScreenCast 门户"}))
      << "the recording did not take the desktop's screen cast; " << Log();
  ASSERT_TRUE(m_run.WaitForLog({"电脑桌面:开始录制", "主程序  ：倒计时结束（"}, 3 * kLimitMs)) << Log();
  Sleep(3000);
  // The stop button's own key, CTRL+F9, as the desktop reports it (the program binds its hot
  // keys through the desktop's GlobalShortcuts portal there). A click on the button itself does
  // not do here: the recording shows a full-screen window of the program above the tool window
  // in Xwayland's own stacking, where XTEST clicks land, while the desktop shows the tool window
  // on top.
  ASSERT_TRUE(WaylandSession::Get().ActivateShortcut("18"));
  ASSERT_TRUE(m_run.WaitForLog({"电脑桌面:开始录制", "电脑桌面：结束录制（"}, 60000))
      << "the stop button did not finish the recording; " << Log();
  ASSERT_FALSE(m_run.WaitForLog({"电脑桌面：结束录制失败"}, 0)) << Log();
  const fs::path file = RecordedFile();
  ASSERT_TRUE(!file.empty() && fs::exists(file)) << file << " is missing; " << Log();

  // A playable MP4 of the whole screen with sound: the tone the microphone heard.
  std::string streams;
  RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file.string()}, &streams);
  EXPECT_NE(streams.find("video"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
  const double seconds = ProbeDuration(file.string());
  EXPECT_GT(seconds, 2.5) << Log();
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(ProbePictureSize(file.string()), std::to_string(kWidth) + "x" + std::to_string(kHeight));
  EXPECT_NEAR(DominantFrequency(DecodeMono(file.string(), 16000), 16000), kTone, 20);

  // One of its last pictures: the native desktop through the canvas (Xwayland's own root is
  // black), the stroke on it.
  std::string frames;
  RunToEnd({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
            "stream=nb_read_frames", "-of", "csv=p=0", file.string()},
           &frames);
  const int last = std::atoi(frames.c_str()) - 1;
  ASSERT_GE(last, 0) << frames;
  const int shown = std::max(0, last - 3);
  const std::vector<unsigned char> rgb = DecodePictureRgb(file.string(), shown, kWidth, kHeight);
  ASSERT_FALSE(rgb.empty());
  RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file.string(), "-vf",
            "select=eq(n\\," + std::to_string(shown) + ")", "-frames:v", "1",
            (TestOutputDir("app") / "wayland_desktop_recording.png").string()});
  std::string why;
  EXPECT_TRUE(WaylandSession::ShowsPattern(rgb, kWidth, kHeight, 0, 0, kWidth, kHeight, &why)) << why;
  const RECT stroke{kStrokeFrom + 20, kStrokeY - 12, kStrokeTo - 20, kStrokeY + 12};
  EXPECT_GE(CountNear(rgb, stroke, kInk), 200) << "the pen stroke is not in the recording";
}

TEST_F(WaylandEndToEnd, TheCanvasStaysAboveANativeWindowOpenedOverTheDesktop) {
  ASSERT_NO_FATAL_FAILURE(m_run.Start());
  ASSERT_NO_FATAL_FAILURE(EnterDesktopMode());
  ASSERT_NO_FATAL_FAILURE(DrawStroke());
  const std::optional<TopLevelWindow> tool = SettledTool();
  ASSERT_TRUE(tool);

  // A native Wayland program opens a window and takes the focus; the desktop tiles it over the
  // whole screen but the bar.
  constexpr std::uint32_t kNative = 0xFFFF00;
  setenv("SDL_VIDEODRIVER", "wayland", 1);
  auto native = platform::sys::ChildProcess::Start(
      {"ffplay", "-hide_banner", "-loglevel", "error", "-an", "-noborder", "-window_title", "native", "-f", "lavfi",
       "-i", "color=yellow:s=1920x1080:r=10"});
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_TRUE(native) << native.error().text;
  struct EndNative {
    platform::sys::ChildProcess& child;
    ~EndNative() {
      child.Kill();
      child.Wait(INFINITE);
    }
  } endNative{*native};

  ASSERT_NO_FATAL_FAILURE(OpenGrabber());
  const POINT toolMiddle{(tool->rect.left + tool->rect.right) / 2, (tool->rect.top + tool->rect.bottom) / 2};
  const std::vector<POINT> desk{{240, 135}, {1680, 135}, {240, 945}, {1680, 945}};
  std::vector<unsigned char> rgb;
  const bool above = WaitUntil(
      [&] {
        rgb = GrabRgb(*m_grabber, 0, 0, kWidth, kHeight);
        if (rgb.empty()) return false;
        for (const POINT& p : desk) {
          if (!IsNear(PixelAt(rgb, p.x, p.y), kNative)) return false;
        }
        return IsNear(PixelAt(rgb, (kStrokeFrom + kStrokeTo) / 2, kStrokeY), kInk) &&
               !IsNear(PixelAt(rgb, toolMiddle.x, toolMiddle.y), kNative, 100);
      },
      15000);
  SavePicture(rgb, "native_window");
  ASSERT_FALSE(rgb.empty());
  EXPECT_TRUE(above) << "the native window shows through the canvas (" << Text(PixelAt(rgb, 240, 135))
                     << "), the stroke lies over it (" << Text(PixelAt(rgb, (kStrokeFrom + kStrokeTo) / 2, kStrokeY))
                     << ") and so does the tool window (" << Text(PixelAt(rgb, toolMiddle.x, toolMiddle.y)) << ")";
}

TEST_F(WaylandEndToEnd, TheDesktopBindsTheHotKeysAndTheyRecordWhileANativeWindowHasTheFocus) {
  const WaylandSession& session = WaylandSession::Get();
  ASSERT_NO_FATAL_FAILURE(m_run.Start(ProgramFolder::WithRecorder));
  ASSERT_TRUE(m_run.WaitForLog({"主程序  ：热键由桌面的全局快捷键门户绑定"})) << Log();
  for (const std::string& line : m_run.Lines()) {
    EXPECT_EQ(line.find("str_msg_hotkeys_focus_only"), std::string::npos) << "the bottom bar warns: " << line;
  }
  // Every hot key of the program, with its words (the program folder has no language marker:
  // Chinese) and its key, in one bind.
  ASSERT_TRUE(WaitUntil([&] { return session.ShortcutsBound().size() == 13; }, 10000))
      << session.ShortcutsBound().size() << " shortcuts bound; " << Log();
  const std::vector<std::string> bound = session.ShortcutsBound();
  for (const char* line : {"1\t开始录制（正在录制时不起作用）\tF7", "18\t停止录制\tCTRL+F9", "33\t由本软件占用，不执行操作\tF6"}) {
    EXPECT_NE(std::find(bound.begin(), bound.end(), line), bound.end()) << line;
  }

  // A native window opens beside the main window (the desktop tiles them) and has the focus:
  // the X server sees no key at all.
  ASSERT_NO_FATAL_FAILURE(OpenNativeWindow());
  ASSERT_NO_FATAL_FAILURE(OpenGrabber());
  std::vector<unsigned char> rgb;
  const bool shown = WaitUntil(
      [&] {
        rgb = GrabRgb(*m_grabber, 0, 0, kWidth, kHeight);
        return !rgb.empty() && CountNear(rgb, {0, 0, kWidth, kHeight - 40}, kNative) > kWidth * kHeight / 4;
      },
      15000);
  SavePicture(rgb, "hotkeys_native_window");
  ASSERT_TRUE(shown) << "the native window never showed";

  // The user presses the desktop's shortcut for F7, then the one for Ctrl+F9.
  ASSERT_TRUE(session.ActivateShortcut("1"));
  ASSERT_TRUE(m_run.WaitForLog({"主界面  ：开始录制"})) << "the record key did not start a recording; " << Log();
  // The countdown (its last number stays until the recorder records), then a short lesson.
  ASSERT_TRUE(m_run.WaitForLog({"主界面  ：开始录制", "主程序  ：倒计时结束（"}, 3 * kLimitMs)) << Log();
  Sleep(2000);
  ASSERT_TRUE(session.ActivateShortcut("18"));
  ASSERT_TRUE(m_run.WaitForLog({"主界面  ：开始录制", "主界面  ：结束录制（"}, 3 * kLimitMs))
      << "the stop key did not finish the recording; " << Log();
}

TEST_F(WaylandEndToEnd, ADesktopThatWillNotBindTheHotKeysLeavesThemToTheFocusAndTheBottomBarWarns) {
  const WaylandSession& session = WaylandSession::Get();
  session.SetShortcutsRefused(true);
  struct Again {
    const WaylandSession& session;
    ~Again() { session.SetShortcutsRefused(false); }
  } again{session};
  ASSERT_NO_FATAL_FAILURE(m_run.Start());
  EXPECT_TRUE(m_run.WaitForLog({"主程序  ：热键由桌面的全局快捷键门户绑定", "主程序  ：桌面未绑定热键（BindShortcuts: cancelled）",
                                "主程序  ：底栏提示 str_msg_hotkeys_focus_only"}))
      << Log();
}
