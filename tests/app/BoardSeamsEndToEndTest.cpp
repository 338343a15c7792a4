// The teaching board's seams in the running program, on the test's private X and sound servers
// with fake cameras and a fake tablet, driven by real X pointer and key events: a pad button
// picks a tool, the tablet draws on the camera view, a plain webcam is not the document camera,
// the question about the camera tool takes a click, a turned picture keeps its aspect through
// zooming, the mouse drags the live picture, a region is stored where it was drawn, Esc asks
// about the main window's region frame while it shows, accepts in the picker and deselects once
// the frame is gone, and desktop mode's Delete and Esc act on its selection. Each
// case leaves a picture in test-output/app (seams_*.png).
//
// Each case runs its own copy of the program under a name of its own: the program ends other
// processes of its name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/db/SqliteDb.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/x11/XDisplay.h"
#include "tests/core/AppTestUtil.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/support/AvSession.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using platform::x11::TopLevelWindow;
using platform::x11::XDisplay;
using namespace testing_support;

namespace {

constexpr DWORD kLimitMs = kProgramLimitMs;
// The program's message boxes.
constexpr char kBoxTitle[] = "Velmar微课  V3.2.6.006";
// The document camera (its picture and control interfaces), showing plain grey: what lies on
// it is easy to tell from the picture.
constexpr char kGreyDocumentCamera[] = "Doc@0AC8:C498,0AC8:C497=color=c=0x808080";
constexpr std::uint32_t kGrey = 0x808080;
// The view's dark background under a live picture.
constexpr std::uint32_t kViewBack = 0x313131;
// The pure red of the tablet's red colour key.
constexpr std::uint32_t kPureRed = 0xFF0000;
// The pen's first colour.
constexpr std::uint32_t kPenRed = 0xFF3131;
// The camera view's area on the 1366 x 768 test screen.
constexpr RECT kView{171, 53, 1196, 643};
// X keysyms.
constexpr std::uint32_t kKeyEscape = 0xff1b, kKeyDelete = 0xffff;

struct Launch {
  std::string cameras = kGreyDocumentCamera;
  // "<vid>:<pid>" of a fake tablet played from a FIFO; empty: none.
  std::string tablet;
  // A stand-in for the camera tool beside the program: the question is asked only then.
  bool cameraTool = false;
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive; all 0 when empty
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class BoardSeams;

struct SeamCase {
  const char* name;
  Launch launch;
  void (*run)(BoardSeams&);
};

void PrintTo(const SeamCase& c, std::ostream* out) { *out << c.name; }

class BoardSeams : public testing::TestWithParam<SeamCase> {
 public:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    Result<XDisplay> display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().text;
    m_display.emplace(std::move(*display));
    m_data = GetDataFolder(FolderCreation::IfMissing);
    ForgetEarlierExit();
    m_earlierLines = ReadLogLines(m_data).size();
  }

  void TearDown() override {
    if (m_pen >= 0) ::close(m_pen);
    if (m_child) {
      m_child->Kill();
      m_child->Wait(INFINITE);
    }
    if (m_storeOpen) GetSqliteDb().Close();
  }

  void Start(const Launch& launch) {
    m_folder = MakeTempDir("program");
    const fs::path program = m_folder / UniqueName("VelmarWeiKe");
    fs::copy_file(BinDir() / "VelmarWeiKe", program);
    // The stand-in says with which arguments it was started.
    if (launch.cameraTool) WriteScript(m_folder, "VelmarCam", "echo \"$@\" > \"$0.started\"\n");
    fs::path fifo;
    if (!launch.tablet.empty()) {
      fifo = MakeTempDir("tablet") / "pen";
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      setenv("VELMAR_FAKE_TABLET", (launch.tablet + "=" + fifo.string()).c_str(), 1);
    }
    setenv("VELMAR_FAKE_CAMERAS", launch.cameras.c_str(), 1);
    auto child = ChildProcess::Start({program.string()});
    unsetenv("VELMAR_FAKE_CAMERAS");
    unsetenv("VELMAR_FAKE_TABLET");
    ASSERT_TRUE(child) << child.error().text;
    m_child.emplace(std::move(*child));
    ASSERT_TRUE(WaitForLog({"主程序  ：Velmar微课程序开始工作..."}));
    ASSERT_TRUE(WaitUntil([&] { return (m_frame = Shown(kMainTitle)).has_value(); }, kLimitMs));
    if (!fifo.empty()) {
      // The program reads the script as it comes: the FIFO opens for writing once it listens.
      ASSERT_TRUE(WaitUntil([&] { return (m_pen = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }, kLimitMs))
          << "the program never reads the tablet";
      Play("range 4000 3000 1000\n");
    }
  }

  // ---- what the program shows and says ----

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = ReadLogLines(m_data);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_earlierLines, lines.size())));
    return lines;
  }
  bool WaitForLog(const std::vector<std::string>& wanted, DWORD limitMs = kLimitMs) const {
    return WaitUntil([&] { return ContainsInOrder(Lines(), wanted); }, limitMs);
  }
  std::optional<TopLevelWindow> Shown(const std::string& title) {
    for (const TopLevelWindow& w : m_display->WindowsOfProcess(m_child->Pid())) {
      if (w.viewable && w.title == title) return w;
    }
    return std::nullopt;
  }
  std::vector<TopLevelWindow> AllShown() {
    std::vector<TopLevelWindow> shown;
    for (const TopLevelWindow& w : m_display->WindowsOfProcess(m_child->Pid())) {
      if (w.viewable) shown.push_back(w);
    }
    return shown;
  }
  const TopLevelWindow& Frame() const { return *m_frame; }
  // The arguments the camera tool's stand-in was started with; empty while it was not.
  std::string CameraToolStarted() const { return ReadFileBytes(m_folder / "VelmarCam.started"); }
  // The program's shown windows from the bottom of the stack to its top, for failure messages.
  std::string Stacking() {
    std::string text;
    for (const TopLevelWindow& w : AllShown()) {
      text += "\n  \"" + w.title + "\" " + std::to_string(w.rect.left) + "," + std::to_string(w.rect.top) + "-" +
              std::to_string(w.rect.right) + "," + std::to_string(w.rect.bottom);
    }
    return text;
  }

  // The screen as RGB bytes, row by row.
  static std::vector<unsigned char> Grab() {
    const fs::path raw = MakeTempDir("grab") / "screen.rgb";
    RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
              std::to_string(AvSession::kScreenWidth) + "x" + std::to_string(AvSession::kScreenHeight), "-i",
              AvSession::Get().Display(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
    const std::string bytes = ReadFileBytes(raw);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
  }
  static bool Near(const std::vector<unsigned char>& screen, int x, int y, std::uint32_t rgb, int tolerance) {
    const std::size_t at = (static_cast<std::size_t>(y) * AvSession::kScreenWidth + x) * 3;
    if (at + 2 >= screen.size()) return false;
    return std::abs(screen[at] - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance &&
           std::abs(screen[at + 1] - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(screen[at + 2] - static_cast<int>(rgb & 0xFF)) <= tolerance;
  }
  // Pixels within `area` near the colour.
  static int Count(const std::vector<unsigned char>& screen, const RECT& area, std::uint32_t rgb, int tolerance = 40) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) count += Near(screen, x, y, rgb, tolerance) ? 1 : 0;
    }
    return count;
  }
  // The box of the pixels within `area` of that colour (rows and columns holding at least 20
  // of them, so that a stray pixel does not count).
  static Box BoxOf(const std::vector<unsigned char>& screen, const RECT& area, std::uint32_t rgb) {
    Box box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      int row = 0;
      for (int x = area.left; x < area.right; ++x) row += Near(screen, x, y, rgb, 6) ? 1 : 0;
      if (row >= 20) box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
    }
    for (int x = area.left; x < area.right; ++x) {
      int column = 0;
      for (int y = area.top; y < area.bottom; ++y) column += Near(screen, x, y, rgb, 6) ? 1 : 0;
      if (column >= 20) box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
    }
    if (box.right <= box.left || box.bottom <= box.top) return Box{};
    return box;
  }
  // The live grey picture's box in the view, once it shows and has settled (the first
  // pictures may come before the camera's turn).
  Box LivePicture() {
    Box box, last;
    WaitUntil(
        [&] {
          last = std::exchange(box, BoxOf(Grab(), kView, kGrey));
          if (box.Width() > 100 && box.left == last.left && box.top == last.top && box.Width() == last.Width() &&
              box.Height() == last.Height()) {
            return true;
          }
          Sleep(400);
          return false;
        },
        kLimitMs);
    return box;
  }
  void Screenshot(const std::string& name) {
    RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", AvSession::Get().Display(), "-frames:v",
              "1", (TestOutputDir("app") / ("seams_" + name + ".png")).string()});
  }
  std::string Config(const std::string& key) {
    if (!m_storeOpen) m_storeOpen = GetSqliteDb().Open() != FALSE;
    return GetSqliteDb().GetConfig(key);
  }

  // ---- what the teacher does ----

  static void MoveTo(int x, int y, DWORD settleMs = 150) {
    AvSession::Get().MovePointer(x, y);
    Sleep(settleMs);
  }
  static void Click(int x, int y, int button = 1) {
    MoveTo(x, y, 200);
    AvSession::Get().SetButton(button, true);
    Sleep(80);
    AvSession::Get().SetButton(button, false);
    Sleep(200);
  }
  static void Drag(POINT from, POINT to, int steps = 12) {
    AvSession& session = AvSession::Get();
    MoveTo(from.x, from.y);
    session.SetButton(1, true);
    Sleep(80);
    for (int step = 1; step <= steps; ++step) {
      session.MovePointer(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps);
      Sleep(40);
    }
    Sleep(80);
    session.SetButton(1, false);
    Sleep(300);
  }
  static void Wheel(int x, int y, bool in, int notches) {
    MoveTo(x, y);
    for (int i = 0; i < notches; ++i) {
      AvSession::Get().SetButton(in ? 4 : 5, true);
      AvSession::Get().SetButton(in ? 4 : 5, false);
      Sleep(60);
    }
    Sleep(300);
  }
  // The pointer rests where the keys are meant to go: no window manager gives the focus.
  static void Key(std::uint32_t keysym) {
    AvSession::Get().PressKey(keysym);
    Sleep(300);
  }
  // A key of the tablet that the table of key commands gives its command code to.
  void TabletKey(int code) {
    Play("vkey " + std::to_string(code) + " down\nvkey " + std::to_string(code) + " up\n");
    Sleep(300);
  }
  void Play(const std::string& lines) {
    ASSERT_GE(m_pen, 0);
    ASSERT_EQ(::write(m_pen, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  }

  // The right-hand panel's tool buttons, 50 px apart, the first row 83 px below the frame's top.
  void PanelButton(int column, int row) { Click(Frame().rect.right - 138 + 50 * column, Frame().rect.top + 83 + 50 * row); }
  // A drop-down of the program that was not shown before `before`; nothing within 5 s.
  std::optional<TopLevelWindow> NewWindow(const std::vector<TopLevelWindow>& before) {
    std::optional<TopLevelWindow> found;
    WaitUntil(
        [&] {
          for (const TopLevelWindow& w : AllShown()) {
            const bool old = std::any_of(before.begin(), before.end(), [&](const TopLevelWindow& b) { return b.id == w.id; });
            if (!old) found = w;
          }
          return found.has_value();
        },
        5000);
    return found;
  }
  // The panel's free-hand pen: the line button's drop-down, its first entry.
  void ChoosePanelPen() {
    const std::vector<TopLevelWindow> before = AllShown();
    PanelButton(0, 1);
    const std::optional<TopLevelWindow> menu = NewWindow(before);
    ASSERT_TRUE(menu) << "the line button opened no drop-down";
    Click(menu->rect.left + 60, menu->rect.top + 18);
  }

  // Desktop mode: the fourth mode button along the frame's foot; the tool window at the right.
  TopLevelWindow EnterDesktopMode() {
    const int barLeft = Frame().rect.left + 1, barWidth = Frame().rect.right - Frame().rect.left - 2;
    Click(barLeft + barWidth / 2 + 80 + 315 + 52, Frame().rect.bottom - 1 - 33);
    EXPECT_TRUE(WaitForLog({"主界面  ：桌面模式"}));
    std::optional<TopLevelWindow> tool;
    EXPECT_TRUE(WaitUntil([&] { return (tool = Shown(kDeskTitle)).has_value() && !Shown(kMainTitle); }, kLimitMs));
    // The tool window must not slide away while the test clicks it.
    MoveTo(tool->rect.left + 90, tool->rect.top + 200, 800);
    return *tool;
  }
  // A tool bar item of the desktop tool window, in the tool bar's own coordinates (10 px right
  // of the window's left edge, below its 32-px caption).
  static void DesktopItem(const TopLevelWindow& tool, int x, int y) { Click(tool.rect.left + 10 + x, tool.rect.top + 32 + y); }

 private:
  std::optional<XDisplay> m_display;
  std::optional<ChildProcess> m_child;
  std::optional<TopLevelWindow> m_frame;
  fs::path m_data, m_folder;
  std::size_t m_earlierLines = 0;
  int m_pen = -1;
  bool m_storeOpen = false;
};

// A stroke across the middle of the tablet at half pressure, and the pen going up.
std::string TabletStroke() {
  std::string stroke;
  for (int step = 0; step <= 40; ++step) {
    stroke += "pen " + std::to_string(1200 + step * 40) + " " + std::to_string(1200 + step * 15) + " 500\n";
  }
  return stroke + "pen 2800 1800 0\n";
}

// ---- the cases ----

// The HuiKe tablet posts a pad key's virtual key as the command itself: the pad's third button
// is command 3, the mouse tool, after the panel chose the tablet.
void PadButtonPicksATool(BoardSeams& t) {
  t.PanelButton(0, 4);
  ASSERT_TRUE(t.WaitForLog({"主界面  ：批注：手写板"}));
  t.Play("pad 3 down\npad 3 up\n");
  EXPECT_TRUE(t.WaitForLog({"主界面  ：批注：手写板", "主界面  ：批注：鼠标"}, 10000)) << "the pad button picked no tool";
  t.Screenshot("pad_button");
}

// With the panel's tablet tool a press on the camera view arms its canvas, and the pen draws
// over the live picture where the tablet maps it.
void TabletDrawsOnTheCameraView(BoardSeams& t) {
  const Box picture = t.LivePicture();
  ASSERT_GT(picture.Width(), 100) << "no live picture";
  t.PanelButton(0, 4);
  ASSERT_TRUE(t.WaitForLog({"主界面  ：批注：手写板"}));
  BoardSeams::Click((kView.left + kView.right) / 2, (kView.top + kView.bottom) / 2);
  // The press comes through the X server and the pen through its own reader: on a loaded
  // machine a stroke can arrive before the press is taken and is rightly ignored, so the pen
  // writes again, over the same line, until the view shows it.
  int drawn = 0;
  for (int attempt = 0; attempt < 5 && drawn < 200; ++attempt) {
    t.Play(TabletStroke());
    WaitUntil([&] { return (drawn = BoardSeams::Count(BoardSeams::Grab(), kView, kPenRed)) >= 200; }, 4000);
  }
  t.Screenshot("tablet_camera_view");
  EXPECT_GE(drawn, 200) << "no stroke on the camera view; windows:" << t.Stacking();
  // The view takes the whole screen's picture of the tablet: the stroke from 30 % across and
  // 40 % down of the view to 70 % and 60 %.
  const std::vector<unsigned char> screen = BoardSeams::Grab();
  const int w = kView.right - kView.left, h = kView.bottom - kView.top;
  const RECT start{kView.left + w * 30 / 100 - 20, kView.top + h * 40 / 100 - 20, kView.left + w * 30 / 100 + 20,
                   kView.top + h * 40 / 100 + 20};
  const RECT end{kView.left + w * 70 / 100 - 20, kView.top + h * 60 / 100 - 20, kView.left + w * 70 / 100 + 20,
                 kView.top + h * 60 / 100 + 20};
  EXPECT_GE(BoardSeams::Count(screen, start, kPenRed), 20) << "the stroke starts elsewhere";
  EXPECT_GE(BoardSeams::Count(screen, end, kPenRed), 20) << "the stroke ends elsewhere";
}

// A webcam without the document camera's ids: the log line, the white placeholder, and the
// question whether to run the camera tool (there is one beside the program).
void APlainWebcamGivesThePlaceholder(BoardSeams& t) {
  ASSERT_TRUE(t.WaitForLog({"主程序：未检测到微课仪摄像头"}));
  std::optional<TopLevelWindow> question;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const TopLevelWindow& w : t.AllShown()) {
          if (w.title != kMainTitle && w.rect.right - w.rect.left > 200 && w.rect.right - w.rect.left < 800) question = w;
        }
        return question.has_value();
      },
      10000))
      << "no question about the camera tool";
  Sleep(500);
  t.Screenshot("plain_webcam");
  const std::vector<unsigned char> screen = BoardSeams::Grab();
  // The placeholder is white; the webcam's test pattern shows nowhere in the view.
  EXPECT_GE(BoardSeams::Count(screen, {kView.left, kView.top, kView.left + 150, kView.top + 150}, 0xFFFFFF, 4),
            150 * 150 * 9 / 10);
  EXPECT_EQ(BoardSeams::Count(screen, {kView.left, kView.top, kView.right, kView.top + 150}, kViewBack, 4), 0)
      << "the view shows a live picture's background";
}

// The question about the camera tool, asked from the camera watch, takes a click: its Yes
// closes it and starts the tool with "open".
void TheCameraToolQuestionTakesAClick(BoardSeams& t) {
  ASSERT_TRUE(t.WaitForLog({"主程序：未检测到微课仪摄像头"}));
  std::optional<TopLevelWindow> question;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const TopLevelWindow& w : t.AllShown()) {
          if (w.title != kMainTitle && w.rect.right - w.rect.left > 200 && w.rect.right - w.rect.left < 800) question = w;
        }
        return question.has_value();
      },
      10000))
      << "no question about the camera tool";
  Sleep(500);
  // Yes: the left one of the two buttons at the box's foot.
  BoardSeams::Click(question->rect.right - 145, question->rect.bottom - 27);
  EXPECT_TRUE(WaitUntil([&] { return !t.CameraToolStarted().empty(); }, 10000))
      << "Yes started no camera tool; windows:" << t.Stacking();
  EXPECT_EQ(t.CameraToolStarted(), "open\n");
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<TopLevelWindow> shown = t.AllShown();
        return std::none_of(shown.begin(), shown.end(), [&](const TopLevelWindow& w) { return w.id == question->id; });
      },
      5000))
      << "the question stays";
  t.Screenshot("camera_tool_question");
}

// The camera starts turned (no stored angle); ten notches in and ten out over it leave the
// turned picture as it was, taller than wide.
void ATurnedPictureKeepsItsAspectThroughZooming(BoardSeams& t) {
  const Box before = t.LivePicture();
  ASSERT_GT(before.Height(), before.Width()) << "the first picture is turned";
  const int x = (kView.left + kView.right) / 2, y = (kView.top + kView.bottom) / 2;
  BoardSeams::Wheel(x, y, true, 10);
  const Box in = BoardSeams::BoxOf(BoardSeams::Grab(), kView, kGrey);
  EXPECT_GT(in.Width(), before.Width() * 105 / 100) << "ten notches in zoom in";
  BoardSeams::Wheel(x, y, false, 10);
  Sleep(500);
  const Box after = BoardSeams::BoxOf(BoardSeams::Grab(), kView, kGrey);
  t.Screenshot("turned_zoomed");
  EXPECT_NEAR(after.Width(), before.Width(), before.Width() / 50) << "before " << before.Width() << "x" << before.Height();
  EXPECT_NEAR(after.Height(), before.Height(), before.Height() / 50) << "after " << after.Width() << "x" << after.Height();
  EXPECT_GT(after.Height(), after.Width());
}

// With the panel's mouse tool a drag on the live picture moves it by the drag.
void AMouseDragPansTheLivePicture(BoardSeams& t) {
  t.PanelButton(0, 0);
  ASSERT_TRUE(t.WaitForLog({"主界面  ：批注：鼠标"}));
  const Box before = t.LivePicture();
  ASSERT_GT(before.Width(), 100);
  const POINT from{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
  BoardSeams::Drag(from, {from.x + 120, from.y + 60});
  Sleep(500);
  const Box after = BoardSeams::BoxOf(BoardSeams::Grab(), kView, kGrey);
  t.Screenshot("mouse_pan");
  EXPECT_NEAR(after.left - before.left, 120, 4) << "the picture did not follow the drag; windows:" << t.Stacking();
  EXPECT_NEAR(after.Width(), before.Width(), 4);
}

// Modes 1 to 3 with a custom region being adjusted: the region frame holds Esc, which asks
// whether the adjustment is done; once it is, Esc empties the view's selection again.
void EscapeWithAndAfterTheRegionFrame(BoardSeams& t) {
  const int barY = t.Frame().rect.bottom - 36;
  const POINT inside{t.Frame().rect.left + 105, barY - 54};
  auto popUp = [&]() -> std::optional<TopLevelWindow> {
    for (const TopLevelWindow& w : t.AllShown()) {
      if (inside.x >= w.rect.left && inside.x < w.rect.right && inside.y >= w.rect.top && inside.y < w.rect.bottom &&
          w.rect.bottom - w.rect.top < 100)
        return w;
    }
    return std::nullopt;
  };
  // The video pop-up's custom region, 500 px right of its left edge: the picker over the screen.
  auto pickRegion = [&] {
    BoardSeams::Click(t.Frame().rect.left + 125, barY);
    BoardSeams::MoveTo(inside.x, inside.y);
    std::optional<TopLevelWindow> shown;
    ASSERT_TRUE(WaitUntil([&] { return (shown = popUp()).has_value(); }, 10000)) << "the video pop-up never opened";
    BoardSeams::MoveTo(shown->rect.left + 300, inside.y);
    BoardSeams::Click(shown->rect.left + 500, (shown->rect.top + shown->rect.bottom) / 2);
    Sleep(1500);
  };
  ASSERT_NO_FATAL_FAILURE(pickRegion());
  BoardSeams::Drag({300, 150}, {900, 550}, 16);
  auto regionFrame = [&] {
    for (const TopLevelWindow& w : t.AllShown()) {
      if (w.rect.left == 300 && w.rect.top == 150 && w.rect.right == 900 && w.rect.bottom == 550) return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitUntil(regionFrame, 5000)) << "no region frame; windows:" << t.Stacking();

  EXPECT_EQ(t.Config(kCfgWeikeRecordRect), "rect(300,150,900,550)");

  // The picker again, over the frame: Esc there takes the region the picker was given, and
  // the frame comes back over it.
  ASSERT_NO_FATAL_FAILURE(pickRegion());
  BoardSeams::Key(kKeyEscape);
  EXPECT_TRUE(WaitUntil(regionFrame, 5000)) << "Esc in the picker lost the region; windows:" << t.Stacking();
  EXPECT_FALSE(t.Shown(kBoxTitle)) << "Esc in the picker went to the frame";

  // Esc belongs to the frame: it asks whether the adjustment is done; Yes ends it.
  BoardSeams::MoveTo(450, 250);
  BoardSeams::Key(kKeyEscape);
  std::optional<TopLevelWindow> question;
  ASSERT_TRUE(WaitUntil([&] { return (question = t.Shown(kBoxTitle)).has_value(); }, 5000))
      << "Esc asked nothing; windows:" << t.Stacking();
  t.Screenshot("region_escape_asks");
  BoardSeams::Click(question->rect.right - 145, question->rect.bottom - 27);
  ASSERT_TRUE(WaitUntil([&] { return !regionFrame() && !t.Shown(kBoxTitle); }, 5000))
      << "Yes left the frame or the question; windows:" << t.Stacking();

  // Without the frame Esc is the view's again: it empties the selection, so Delete after it
  // leaves the stroke. 20 normal pen, 22 red, 28 width 10, 15 select.
  const RECT band{300, 300, 700, 360};
  const int y = (band.top + band.bottom) / 2;
  for (int key : {20, 22, 28}) t.TabletKey(key);
  BoardSeams::Drag({band.left + 20, y}, {band.right - 20, y});
  int drawn = 0;
  WaitUntil([&] { return (drawn = BoardSeams::Count(BoardSeams::Grab(), band, kPureRed)) >= 2500; }, 5000);
  ASSERT_GE(drawn, 2500) << "no stroke";
  t.TabletKey(15);
  BoardSeams::Click((band.left + band.right) / 2, y);
  BoardSeams::Key(kKeyEscape);
  BoardSeams::Key(kKeyDelete);
  Sleep(500);
  t.Screenshot("region_then_escape");
  EXPECT_GE(BoardSeams::Count(BoardSeams::Grab(), band, kPureRed), drawn * 3 / 4) << "Delete after Esc took the stroke";
  EXPECT_FALSE(t.Shown(kBoxTitle)) << "Esc asked again";
}

// The desktop tool window's custom region: the picker over the screen stores the dragged
// rectangle as it lay on the screen.
void ADraggedRegionIsStoredWhereItWasDrawn(BoardSeams& t) {
  const TopLevelWindow tool = t.EnterDesktopMode();
  BoardSeams::DesktopItem(tool, 80, 292);
  Sleep(1500);
  BoardSeams::Drag({300, 200}, {1100, 700}, 16);
  Sleep(1000);
  t.Screenshot("region_stored");
  EXPECT_EQ(t.Config(kCfgDesktopRecordRect), "rect(300,200,1100,700)");
}

// Desktop mode: a stroke selected with the select tool goes with Delete; after Esc nothing is
// selected any more, so Delete leaves the second stroke on the screen.
void DesktopDeleteAndEscapeActOnTheSelection(BoardSeams& t) {
  const TopLevelWindow tool = t.EnterDesktopMode();
  const RECT strokes{200, 150, 700, 450};
  auto red = [&] { return BoardSeams::Count(BoardSeams::Grab(), strokes, kPenRed); };
  auto drawStroke = [&](int y) {
    const std::vector<TopLevelWindow> before = t.AllShown();
    BoardSeams::DesktopItem(tool, 133, 26);  // the pen, with its menu
    if (const std::optional<TopLevelWindow> menu = t.NewWindow(before)) {
      BoardSeams::Click(menu->rect.left + 60, menu->rect.top + 22);
    }
    BoardSeams::Drag({250, y}, {650, y});
  };
  auto selectAt = [&](int y) {
    BoardSeams::DesktopItem(tool, 80, 26);  // the select tool
    BoardSeams::Click(450, y);
    // The keys go where the pointer is.
    BoardSeams::MoveTo(450, y + 60);
  };
  ASSERT_EQ(red(), 0);
  drawStroke(250);
  ASSERT_GE(red(), 200) << "the pen drew nothing";
  selectAt(250);
  t.Screenshot("desktop_selected");
  BoardSeams::Key(kKeyDelete);
  EXPECT_TRUE(WaitUntil([&] { return red() == 0; }, 5000)) << "Delete left the selected stroke";
  t.Screenshot("desktop_deleted");

  drawStroke(350);
  const int second = red();
  ASSERT_GE(second, 200);
  selectAt(350);
  BoardSeams::Key(kKeyEscape);
  BoardSeams::Key(kKeyDelete);
  Sleep(500);
  t.Screenshot("desktop_escaped");
  EXPECT_GE(red(), second * 9 / 10) << "Esc kept the selection: Delete removed the stroke";
}

TEST_P(BoardSeams, InTheRunningProgram) {
  const SeamCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(c.launch));
  c.run(*this);
}

Launch WithTablet(const char* tablet) {
  Launch launch;
  launch.tablet = tablet;
  return launch;
}

Launch PlainWebcam() {
  Launch launch;
  launch.cameras = "Webcam=testsrc2";
  launch.cameraTool = true;
  return launch;
}

const SeamCase kSeams[] = {
    {"PadButtonPicksATool", WithTablet("2FEB:0001"), PadButtonPicksATool},
    {"TabletDrawsOnTheCameraView", WithTablet("28BD:0905"), TabletDrawsOnTheCameraView},
    {"APlainWebcamGivesThePlaceholder", PlainWebcam(), APlainWebcamGivesThePlaceholder},
    {"TheCameraToolQuestionTakesAClick", PlainWebcam(), TheCameraToolQuestionTakesAClick},
    {"ATurnedPictureKeepsItsAspectThroughZooming", Launch{}, ATurnedPictureKeepsItsAspectThroughZooming},
    {"AMouseDragPansTheLivePicture", Launch{}, AMouseDragPansTheLivePicture},
    {"ADraggedRegionIsStoredWhereItWasDrawn", Launch{}, ADraggedRegionIsStoredWhereItWasDrawn},
    {"EscapeWithAndAfterTheRegionFrame", WithTablet("2FEB:0001"), EscapeWithAndAfterTheRegionFrame},
    {"DesktopDeleteAndEscapeActOnTheSelection", Launch{}, DesktopDeleteAndEscapeActOnTheSelection},
};

INSTANTIATE_TEST_SUITE_P(Seams, BoardSeams, testing::ValuesIn(kSeams),
                         [](const testing::TestParamInfo<SeamCase>& info) { return std::string(info.param.name); });

}  // namespace
