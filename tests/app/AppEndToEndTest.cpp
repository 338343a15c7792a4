// The main program as a user meets it, on the test's private X and sound servers: it starts,
// shows its maximised window, turns a second start away, quits cleanly when the window system
// closes its window, and after a crash brings the unfinished recordings back; the panel's tools
// and a pen tablet draw on the whiteboard, and the simple-edit page converts a video.
//
// Each test runs its own copy of the program under a name of its own: the program ends other
// processes of its name, so copies of parallel tests (or a developer's own program) must not
// share one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <list>
#include <optional>

#include "core/ipc/CmdChannel.h"
#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/db/SqliteDb.h"
#include "app/StartupRules.h"
#include "mainwnd/ExitBookkeeping.h"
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

constexpr DWORD kStartLimitMs = 30000;

const std::vector<std::string> kStartupLines = {
    "当前软件版本: V3.2.6.006",   "主程序  ：Velmar微课软件启动", "主程序  ：结束多余进程",
    "主程序  ：初始化网络通讯",   "主程序  ：初始化皮肤",         "主程序  ：初始化OLE",
    "主程序  ：初始化打开配置文件", "主程序  ：初始化手写板",     "主程序  ：检测上次程序退出状态",
    "主程序  ：初始化素材列表",   "主程序  ：初始化视频库",       "主程序  ：初始化配置文件",
    "主程序  ：加载界面",         "主程序  ：默认录制模式：",     "主程序  ：创建主界面",
    "主程序  ：创建主界面工具",   "主程序  ：Velmar微课程序开始工作...",
};

fs::file_time_type Utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  using namespace std::chrono;
  return fs::file_time_type::clock::from_sys(sys_days{std::chrono::year{year} / month / day} + hours{hour} +
                                             minutes{minute} + seconds{second});
}

// Seconds since midnight of a log line's stamp "【hh:mm:ss_mmm"; -1 when it has none.
int StampSeconds(const std::string& line) {
  int hour = 0, minute = 0, second = 0;
  if (std::sscanf(line.c_str(), "【%d:%d:%d_", &hour, &minute, &second) != 3) return -1;
  return hour * 3600 + minute * 60 + second;
}

class AppEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    Result<XDisplay> display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().text;
    m_display.emplace(std::move(*display));
    m_programFolder = MakeTempDir("program");
    m_program = m_programFolder / UniqueName("VelmarWeiKe");
    fs::copy_file(BinDir() / "VelmarWeiKe", m_program);
    // The simple-edit jobs run in the job program installed beside it.
    fs::create_symlink(BinDir() / "VelmarExport", m_programFolder / "VelmarExport");
    // As after an earlier run, so that the log of this one is kept.
    m_data = GetDataFolder(FolderCreation::IfMissing);
    ForgetEarlierExit();
  }

  void TearDown() override {
    for (ChildProcess& child : m_children) {
      if (child.Wait(0) == WAIT_TIMEOUT) child.Kill();
      child.Wait(INFINITE);
    }
  }

  ChildProcess& Start() {
    auto child = ChildProcess::Start({m_program.string()});
    EXPECT_TRUE(child) << child.error().text;
    m_children.push_back(std::move(*child));
    return m_children.back();
  }

  // The first shown window of the process, once there is one; nothing when the process ended
  // without one.
  std::optional<TopLevelWindow> WaitForWindow(ChildProcess& child) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartLimitMs) {
      if (std::optional<TopLevelWindow> window = ShownWindow(child)) return window;
      if (child.Wait(0) == WAIT_OBJECT_0) return std::nullopt;
      Sleep(50);
    }
    return std::nullopt;
  }

  bool WaitForLog(const std::vector<std::string>& lines) {
    const DWORD start = GetTickCount();
    std::string missing;
    while (!ContainsInOrder(ReadLogLines(m_data), lines, &missing)) {
      if (GetTickCount() - start > kStartLimitMs) {
        ADD_FAILURE() << "no log line " << missing;
        return false;
      }
      Sleep(50);
    }
    return true;
  }

  // The window the process shows now. The toolkit may replace a window's X window while it
  // sets it up, so a window found earlier is looked up again.
  std::optional<TopLevelWindow> ShownWindow(ChildProcess& child) {
    for (const TopLevelWindow& window : m_display->WindowsOfProcess(child.Pid())) {
      if (window.viewable) return window;
    }
    return std::nullopt;
  }

  // Closes the process's window as a window manager's close button does; the program's exit
  // code, or -1 (with the reason reported) when it did not end.
  int CloseAndWait(ChildProcess& child) {
    const std::optional<TopLevelWindow> window = ShownWindow(child);
    if (!window) {
      ADD_FAILURE() << "the program shows no window to close";
      return -1;
    }
    if (!m_display->RequestClose(window->id)) {
      ADD_FAILURE() << "the window is gone";
      return -1;
    }
    if (child.Wait(kStartLimitMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the program did not end; last log line: " << ReadLogLines(m_data).back();
      return -1;
    }
    return child.ExitCode().value_or(-1);
  }

  // The main frame once the program works, as it is now, laid out: the annotation canvas over
  // its view is a window of the program too, and the first one shown may be either, at any
  // size on the way.
  std::optional<TopLevelWindow> WorkingFrame(ChildProcess& program) {
    if (!WaitForLog({"主程序  ：Velmar微课程序开始工作..."})) return std::nullopt;
    std::optional<TopLevelWindow> frame;
    for (const TopLevelWindow& window : m_display->WindowsOfProcess(program.Pid())) {
      if (window.viewable && window.title == kMainTitle) frame = window;
    }
    return frame;
  }

  // The mode buttons start 80 pixels right of the middle of the bar along the frame's foot,
  // 105 pixels apart in the Chinese skin: camera, whiteboard, courseware, desktop.
  bool ClickModeButton(const TopLevelWindow& frame, int index) {
    const int barLeft = frame.rect.left + 1, barWidth = frame.rect.right - frame.rect.left - 2;
    const int x = barLeft + barWidth / 2 + 80 + 105 * index + 52;
    return static_cast<bool>(m_display->ClickAt(x, frame.rect.bottom - 1 - 33));
  }

  // The whole screen as the user sees it.
  void Screenshot(const std::string& name) {
    const fs::path png = TestOutputDir("app") / name;
    auto ffmpeg = ChildProcess::Start({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i",
                                       AvSession::Get().Display(), "-frames:v", "1", png.string()},
                                      {platform::sys::ChildOutput::Discard, platform::sys::ChildInput::Null, {}});
    ASSERT_TRUE(ffmpeg) << ffmpeg.error().text;
    ASSERT_EQ(ffmpeg->Wait(kStartLimitMs), WAIT_OBJECT_0);
    EXPECT_EQ(ffmpeg->ExitCode(), 0);
    EXPECT_TRUE(fs::exists(png)) << png;
  }

  // A setting as the program stored it; the store is opened once the program made it.
  std::string Config(const std::string& key) {
    if (!m_storeOpen) m_storeOpen = GetSqliteDb().Open() != FALSE;
    return GetSqliteDb().GetConfig(key);
  }

  std::optional<XDisplay> m_display;
  fs::path m_programFolder, m_program, m_data;
  std::list<ChildProcess> m_children;  // a list: tests hold references to its entries
  bool m_storeOpen = false;
};

}  // namespace

TEST_F(AppEndToEnd, StartsMaximisedTurnsASecondStartAwayAndQuitsWhenClosed) {
  ChildProcess& first = Start();
  ASSERT_TRUE(WaitForWindow(first)) << "the program showed no window";
  ASSERT_TRUE(WaitForLog(kStartupLines));
  const std::optional<TopLevelWindow> window = ShownWindow(first);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, kMainTitle);
  // Maximised: the whole screen but the last row, which the skinned frame leaves to a hidden
  // task bar.
  EXPECT_EQ(window->rect.left, 0);
  EXPECT_EQ(window->rect.top, 0);
  EXPECT_EQ(window->rect.right, AvSession::kScreenWidth);
  EXPECT_GE(window->rect.bottom, AvSession::kScreenHeight - 1);

  ASSERT_TRUE(fs::exists(m_data / "config.db"));
  EXPECT_EQ(Config(kCfgSavePath), m_data.string());
  EXPECT_EQ(Config(kCfgNameFmt), "QM");
  EXPECT_EQ(Config(kCfgExitState), "ERROR");
  for (const EffectDefault& effect : kDefaultEffects) {
    SCOPED_TRACE(effect.id);
    int brightness = 0, saturation = 0, contrast = 0;
    ASSERT_TRUE(GetSqliteDb().GetEffect(effect.id, brightness, saturation, contrast));
    EXPECT_EQ(brightness, effect.brightness);
    EXPECT_EQ(saturation, effect.saturation);
    EXPECT_EQ(contrast, effect.contrast);
  }
  Screenshot("main-window.png");

  // The user works in the first window: a second start ends at once and shows nothing.
  ChildProcess& second = Start();
  ASSERT_EQ(second.Wait(kStartLimitMs), WAIT_OBJECT_0);
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_EQ(first.Wait(0), WAIT_TIMEOUT);

  EXPECT_EQ(CloseAndWait(first), 0);
  EXPECT_EQ(Config(kCfgExitState), "OK");
  EXPECT_TRUE(ParseExitTime(Config(kCfgExit)));
}

TEST_F(AppEndToEnd, TheModeButtonsSwitchToTheWhiteboardAndToTheDesktop) {
  ChildProcess& program = Start();
  ASSERT_TRUE(WaitForWindow(program)) << "the program showed no window";
  const std::optional<TopLevelWindow> frame = WorkingFrame(program);
  ASSERT_TRUE(frame) << "the program shows no main frame";
  ASSERT_TRUE(ClickModeButton(*frame, 1));
  ASSERT_TRUE(WaitForLog({"主界面  ：白板模式"}));
  Screenshot("main-window-whiteboard.png");

  ASSERT_TRUE(ClickModeButton(*frame, 3));
  ASSERT_TRUE(WaitForLog({"主界面  ：白板模式", "主界面  ：桌面模式"}));
  // The frame goes and the desktop dialog comes, over its full-screen canvas (untitled, so the
  // toolkit names it) and, for a moment, the switch's splash.
  auto shownTitles = [this, &program] {
    std::vector<std::string> titles;
    for (const TopLevelWindow& window : m_display->WindowsOfProcess(program.Pid())) {
      if (window.viewable) titles.push_back(window.title);
    }
    return titles;
  };
  auto switched = [](const std::vector<std::string>& titles) {
    return std::count(titles.begin(), titles.end(), kDeskTitle) == 1 &&
           std::count(titles.begin(), titles.end(), kMainTitle) == 0;
  };
  const DWORD start = GetTickCount();
  std::vector<std::string> titles = shownTitles();
  while (!switched(titles) && GetTickCount() - start < kStartLimitMs) {
    Sleep(50);
    titles = shownTitles();
  }
  EXPECT_TRUE(switched(titles)) << testing::PrintToString(titles);
  program.Kill();
}

TEST_F(AppEndToEnd, ACrashLeavesErrorAndTheNextStartRecoversTheSegments) {
  // Recovered names are in local time; this zone is eight hours ahead of UTC.
  setenv("TZ", "CST-8", 1);
  ChildProcess& crashing = Start();
  ASSERT_TRUE(WaitForWindow(crashing));
  const fs::path video = m_data / "Video";
  const fs::path work = video / "temp";
  ASSERT_TRUE(CreateFolder(work));
  for (const char* name : {"a.mp4", "b.mp4", "c.txt", ".d.mp4"}) {
    WriteFileBytes(work / name, name);
    fs::last_write_time(work / name, Utc(2019, 5, 15, 14, 30, 5));
  }
  crashing.Kill();
  crashing.Wait(INFINITE);
  EXPECT_EQ(Config(kCfgExitState), "ERROR");

  ChildProcess& next = Start();
  ASSERT_TRUE(WaitForWindow(next));
  ASSERT_TRUE(WaitForLog({"主程序  ：上次录制时，微课软件异常退出,尝试修复未保存的视频文件...",
                          "主程序  ：录制文件修复成功", "主程序  ：Velmar微课程序开始工作..."}));
  EXPECT_EQ(ReadFileBytes(video / "2019-05-15 22：30：05：.mp4"), "a.mp4");
  EXPECT_EQ(ReadFileBytes(video / "2019-05-15 22：30：05：(2).mp4"), "b.mp4");
  EXPECT_TRUE(fs::exists(work / "c.txt"));
  EXPECT_TRUE(fs::exists(work / ".d.mp4"));

  EXPECT_EQ(CloseAndWait(next), 0);
  EXPECT_EQ(Config(kCfgExitState), "OK");
  // A clean exit leaves no work folder behind.
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(video / "2019-05-15 22：30：05：.mp4"));
}

TEST_F(AppEndToEnd, ARestartRightAfterTheExitIsRefusedWithABox) {
  ASSERT_TRUE(GetSqliteDb().Open());
  m_storeOpen = true;
  SYSTEMTIME exitTime;
  GetLocalTime(&exitTime);
  const std::string exitText = FormatExitTime(exitTime);
  SetLastExitTime(exitText);
  SetExitState(TRUE);

  ChildProcess& child = Start();
  const std::optional<TopLevelWindow> window = WaitForWindow(child);
  ASSERT_TRUE(window);
  int checkedAt = -1;
  for (const std::string& line : ReadLogLines(m_data)) {
    if (line.find("主程序  ：检测上次程序退出状态") != std::string::npos) checkedAt = StampSeconds(line);
  }
  ASSERT_GE(checkedAt, 0);
  const int exitAt = exitTime.wHour * 3600 + exitTime.wMinute * 60 + exitTime.wSecond;
  if (checkedAt - exitAt >= kMinSecondsAfterExit || checkedAt < exitAt) {
    // Then the start was rightly let through and is still coming up: the window seen may be
    // any of its boxes, so closing it would not end the program; the fixture ends it.
    GTEST_SKIP() << "the program reached its check " << checkedAt - exitAt << " s after the exit";
  }

  EXPECT_EQ(window->title, "Velmar微课  V3.2.6.006");
  EXPECT_LT(window->rect.right - window->rect.left, AvSession::kScreenWidth);
  Screenshot("start-refused.png");
  EXPECT_EQ(CloseAndWait(child), 0);

  const std::vector<std::string> lines = ReadLogLines(m_data);
  EXPECT_TRUE(ContainsInOrder(lines, {"主程序  ：检测上次程序退出状态", "*error*】主程序  ：距离上次启动时间太短！",
                                      std::string(98, '=')}));
  EXPECT_FALSE(ContainsInOrder(lines, {"主程序  ：创建主界面"}));
  // The refused start changed nothing of the last run's bookkeeping.
  EXPECT_EQ(Config(kCfgExitState), "OK");
  EXPECT_EQ(Config(kCfgExit), exitText);
}

TEST_F(AppEndToEnd, TheEnglishMarkerStartsInEnglish) {
  WriteFileBytes(m_programFolder / "Language_EN.isl", "");
  ChildProcess& child = Start();
  ASSERT_TRUE(WaitForWindow(child));
  ASSERT_TRUE(WaitForLog({"主程序  ：Velmar微课程序开始工作..."}));
  const std::optional<TopLevelWindow> window = ShownWindow(child);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, "Velmar Micro-Class");
  EXPECT_EQ(CloseAndWait(child), 0);
}

TEST_F(AppEndToEnd, AnExitCommandFromAnotherInstanceEndsTheRunCleanly) {
  ChildProcess& child = Start();
  ASSERT_TRUE(WaitForWindow(child));
  ASSERT_TRUE(WaitForLog({"主程序  ：Velmar微课程序开始工作..."}));
  const fs::path work = m_data / "Video" / "temp";
  ASSERT_TRUE(CreateFolder(work));
  WriteFileBytes(work / "segment.flv", "unfinished");

  // What a second start hands over when the first instance had no window yet at its check.
  CCmdSend sender(CmdChannelNames::ForProgram(m_program.filename().string()));
  EXPECT_EQ(sender.Send("-x"), kCmdMailboxSize);
  ASSERT_EQ(child.Wait(kStartLimitMs), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitCode(), 0);
  EXPECT_EQ(Config(kCfgExitState), "OK");
  EXPECT_TRUE(ParseExitTime(Config(kCfgExit)));
  EXPECT_FALSE(fs::exists(work));
}

TEST_F(AppEndToEnd, AFakeDocumentCameraShowsItsPictureInTheMainView) {
  setenv("VELMAR_FAKE_CAMERAS", "Doc Camera@0AC8:C498,0AC8:C497=testsrc2", 1);
  ChildProcess& program = Start();
  unsetenv("VELMAR_FAKE_CAMERAS");
  ASSERT_TRUE(WaitForWindow(program)) << "the program showed no window";
  const DWORD shown = GetTickCount();
  // The test pattern's pure colour bars: many pixels of full red, green or blue alone.
  auto patternPixels = [] (const std::vector<unsigned char>& rgb) {
    int count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
      const int high = (rgb[i] > 240) + (rgb[i + 1] > 240) + (rgb[i + 2] > 240);
      const int low = (rgb[i] < 15) + (rgb[i + 1] < 15) + (rgb[i + 2] < 15);
      if (high == 1 && low == 2) ++count;
    }
    return count;
  };
  int found = 0;
  while (GetTickCount() - shown < 10000 && found < 10000) {
    found = patternPixels(AvSession::Get().GrabScreenRgb());
    if (found < 10000) Sleep(250);
  }
  std::printf("the camera's picture: %d pattern pixels %lu ms after the window showed\n", found,
              static_cast<unsigned long>(GetTickCount() - shown));
  std::string log;
  if (found < 10000) {
    for (const std::string& line : ReadLogLines(m_data)) log += "\n  " + line;
  }
  EXPECT_GE(found, 10000) << "no test pattern on the screen within 10 s; the program's log:" << log;
  Screenshot("main-window-camera.png");
  EXPECT_EQ(CloseAndWait(program), 0);
}

namespace {

int PixelsNear(const std::vector<unsigned char>& screen, const RECT& box, std::uint32_t rgb) {
  return testing_support::PixelsNear(screen, box.left, box.top, box.right, box.bottom, rgb);
}

}  // namespace

TEST_F(AppEndToEnd, AShapeDrawnWithThePanelsToolsTakesThePaletteColourOnTheNextStroke) {
  ChildProcess& program = Start();
  ASSERT_TRUE(WaitForWindow(program)) << "the program showed no window";
  const std::optional<TopLevelWindow> frame = WorkingFrame(program);
  ASSERT_TRUE(frame) << "the program shows no main frame";
  // The whiteboard gives a plain white page to draw on.
  ASSERT_TRUE(ClickModeButton(*frame, 1));
  ASSERT_TRUE(WaitForLog({"主界面  ：白板模式"}));

  // A drop-down is a window of its own beside the panel, under the button that opened it.
  const LONG panelLeft = frame->rect.right - 170;
  auto openDropDown = [&](int buttonX, int buttonY) -> std::optional<TopLevelWindow> {
    if (!m_display->ClickAt(buttonX, buttonY)) return std::nullopt;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
      for (const TopLevelWindow& window : m_display->WindowsOfProcess(program.Pid())) {
        if (window.viewable && window.rect.left >= panelLeft && window.rect.top > buttonY) return window;
      }
      Sleep(50);
    }
    return std::nullopt;
  };
  auto drag = [](POINT from, POINT to) {
    AvSession& session = AvSession::Get();
    session.MovePointer(from.x, from.y);
    Sleep(100);
    session.SetButton(1, true);
    for (int step = 1; step <= 10; ++step) {
      session.MovePointer(from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10);
      Sleep(30);
    }
    session.SetButton(1, false);
    Sleep(100);
    session.MovePointer(to.x + 200, to.y);
  };
  // The panel's buttons, 50 pixels apart from its top right.
  const int shapeX = frame->rect.right - 38, shapeY = frame->rect.top + 133;
  const int colourX = frame->rect.right - 32, colourY = frame->rect.top + 183;

  std::optional<TopLevelWindow> shapes = openDropDown(shapeX, shapeY);
  ASSERT_TRUE(shapes) << "the shape button opened no drop-down";
  ASSERT_TRUE(m_display->ClickAt(shapes->rect.left + 60, shapes->rect.top + 22));
  ASSERT_TRUE(WaitForLog({"主界面  ：批注：矩形"}));
  drag({300, 150}, {600, 400});

  // The pen's first colour, then a colour from the palette for the next rectangle.
  std::optional<TopLevelWindow> palette = openDropDown(colourX, colourY);
  ASSERT_TRUE(palette) << "the colour button opened no palette";
  ASSERT_TRUE(m_display->ClickAt(palette->rect.left + 87, palette->rect.top + 27));
  ASSERT_TRUE(WaitForLog({"主界面  ：批注：颜色 0x"}));
  std::uint32_t chosen = 0;
  const std::string colourLine = "批注：颜色 0x";
  for (const std::string& line : ReadLogLines(m_data)) {
    const std::size_t at = line.find(colourLine);
    if (at != std::string::npos) chosen = std::stoul(line.substr(at + colourLine.size()), nullptr, 16);
  }
  // The log gives the colour as the system stores it, red in the low byte.
  const std::uint32_t chosenRgb = (chosen & 0xFF) << 16 | (chosen & 0xFF00) | (chosen >> 16 & 0xFF);
  ASSERT_NE(chosenRgb, 0xFF3131u) << "pick a swatch unlike the first colour";
  drag({700, 200}, {1000, 450});
  Sleep(500);
  Screenshot("whiteboard-two-rectangles.png");

  const std::vector<unsigned char> screen = AvSession::Get().GrabScreenRgb();
  // Each rectangle's outline in its own colour, each inside white.
  const RECT first{290, 140, 610, 410}, second{690, 190, 1010, 460};
  EXPECT_GE(PixelsNear(screen, first, 0xFF3131), 800);
  EXPECT_EQ(PixelsNear(screen, first, chosenRgb), 0);
  EXPECT_GE(PixelsNear(screen, second, chosenRgb), 800);
  EXPECT_EQ(PixelsNear(screen, second, 0xFF3131), 0);
  EXPECT_EQ(PixelsNear(screen, {400, 220, 500, 320}, 0xFFFFFF), 100 * 100);
  EXPECT_EQ(PixelsNear(screen, {800, 270, 900, 370}, 0xFFFFFF), 100 * 100);
  program.Kill();
}

// A teacher's pen tablet, played by the fake tablet: with the panel's tablet tool chosen and the
// page pressed, the pen draws on the whiteboard where the tablet maps it (the whole tablet onto
// the whole canvas), and nothing before the page is pressed.
TEST_F(AppEndToEnd, AFakeTabletsPenDrawsOnTheWhiteboardOnceThePageIsPressed) {
  const fs::path fifo = MakeTempDir("tablet") / "pen";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  setenv("VELMAR_FAKE_TABLET", ("28BD:0905=" + fifo.string()).c_str(), 1);
  ChildProcess& program = Start();
  unsetenv("VELMAR_FAKE_TABLET");
  ASSERT_TRUE(WaitForWindow(program)) << "the program showed no window";
  const std::optional<TopLevelWindow> frame = WorkingFrame(program);
  ASSERT_TRUE(frame) << "the program shows no main frame";
  // The program reads the script as it comes: the FIFO opens once it listens.
  int pen = -1;
  const DWORD opening = GetTickCount();
  while ((pen = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && GetTickCount() - opening < kStartLimitMs) Sleep(50);
  ASSERT_GE(pen, 0) << "the program never reads the tablet";
  auto play = [pen](const std::string& lines) {
    ASSERT_EQ(::write(pen, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  };
  // A stroke across the middle of the tablet, half pressure.
  std::string stroke;
  for (int step = 0; step <= 40; ++step) {
    stroke += "pen " + std::to_string(1200 + step * 40) + " " + std::to_string(1200 + step * 15) + " 500\n";
  }
  stroke += "pen 2800 1800 0\n";
  ASSERT_NO_FATAL_FAILURE(play("range 4000 3000 1000\n"));

  ASSERT_TRUE(ClickModeButton(*frame, 1));
  ASSERT_TRUE(WaitForLog({"主界面  ：白板模式"}));
  ASSERT_TRUE(m_display->ClickAt(frame->rect.right - 138, frame->rect.top + 283));
  ASSERT_TRUE(WaitForLog({"主界面  ：批注：手写板"}));
  const RECT middle{200, 150, 1000, 550};
  auto redPixels = [&] {
    return PixelsNear(AvSession::Get().GrabScreenRgb(), middle, 0xFF3131);
  };
  // Not yet pressed: the pen is the pointer.
  ASSERT_NO_FATAL_FAILURE(play(stroke));
  Sleep(1000);
  EXPECT_EQ(redPixels(), 0) << "the pen drew before the page was pressed";

  // The page lies between the video list and the panel.
  ASSERT_TRUE(m_display->ClickAt(frame->rect.left + 600, frame->rect.top + 300));
  // The press comes through the X server and the pen through its own reader: on a loaded
  // machine a stroke can arrive before the press is taken and is rightly ignored, so the pen
  // writes again, over the same line, until the page shows it.
  int drawn = 0;
  for (int attempt = 0; attempt < 5 && drawn < 200; ++attempt) {
    ASSERT_NO_FATAL_FAILURE(play(stroke));
    const DWORD start = GetTickCount();
    while ((drawn = redPixels()) < 200 && GetTickCount() - start < 4000) Sleep(250);
  }
  Screenshot("whiteboard-tablet-stroke.png");
  EXPECT_GE(drawn, 200) << "no stroke on the page";
  // The page (x 170 to 1197, y 52 to 644 on this screen) takes the whole screen's picture of
  // the tablet: its ends at 30 % and 70 % across, 40 % and 60 % down.
  const std::vector<unsigned char> screen = AvSession::Get().GrabScreenRgb();
  EXPECT_GE(PixelsNear(screen, {465, 270, 505, 310}, 0xFF3131), 20) << "the stroke starts elsewhere";
  EXPECT_GE(PixelsNear(screen, {860, 385, 900, 425}, 0xFF3131), 20) << "the stroke ends elsewhere";
  ::close(pen);
  program.Kill();
}

TEST_F(AppEndToEnd, TheSimpleEditPageConvertsACardsVideoIntoOutput) {
  const fs::path video = m_data / "Video" / "lesson.mp4";
  fs::create_directories(video.parent_path());
  auto ffmpeg = ChildProcess::Start({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=320x240:rate=25", "-t", "2", "-c:v", "libx264", "-pix_fmt",
                                     "yuv420p", video.string()});
  ASSERT_TRUE(ffmpeg) << ffmpeg.error().text;
  ASSERT_EQ(ffmpeg->Wait(kStartLimitMs), WAIT_OBJECT_0);
  ChildProcess& program = Start();
  ASSERT_TRUE(WaitForWindow(program)) << "the program showed no window";
  ASSERT_TRUE(WorkingFrame(program)) << "the program shows no main frame";

  // The left pane's edit button, then the one card's check box and the convert button.
  ASSERT_TRUE(m_display->ClickAt(147, 65));
  ASSERT_TRUE(WaitForLog({"主界面  ：普通编辑"}));
  // The card's check box is there once the folder walk has listed it with its thumbnail.
  auto cardShown = [](int left) {
    const std::vector<unsigned char> screen = AvSession::Get().GrabScreenRgb();
    int bright = 0;
    for (int y = 120; y < 210; ++y) {
      for (int x = left; x < left + 130; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * AvSession::kScreenWidth + x) * 3;
        if (at + 2 < screen.size() && screen[at] + screen[at + 1] + screen[at + 2] > 300) ++bright;
      }
    }
    return bright > 2000;
  };
  const DWORD listing = GetTickCount();
  while (!cardShown(20) && GetTickCount() - listing < kStartLimitMs) Sleep(100);
  ASSERT_TRUE(cardShown(20)) << "the card of the video is not shown";
  ASSERT_TRUE(m_display->ClickAt(15, 340));
  Sleep(300);
  ASSERT_TRUE(m_display->ClickAt(375, 71));
  ASSERT_TRUE(WaitForLog({"普通编辑：转换"}));
  std::optional<TopLevelWindow> dialog;
  const DWORD shown = GetTickCount();
  while (!dialog && GetTickCount() - shown < kStartLimitMs) {
    for (const TopLevelWindow& window : m_display->WindowsOfProcess(program.Pid())) {
      if (window.viewable && window.title == "转换视频") dialog = window;
    }
    if (!dialog) Sleep(100);
  }
  ASSERT_TRUE(dialog) << "no convert dialog";
  Screenshot("simple-edit-convert.png");
  // Its start button, with the card's video as source and Output as folder already filled in.
  ASSERT_TRUE(m_display->ClickAt(dialog->rect.left + 254, dialog->rect.top + 501));

  // The output arrives in Output under its final name, and no part file stays beside it.
  const fs::path output = m_data / "Output";
  std::vector<fs::path> outputs;
  const DWORD started = GetTickCount();
  while (GetTickCount() - started < 60000) {
    outputs.clear();
    bool partLeft = false;
    if (fs::is_directory(output)) {
      for (const auto& entry : fs::directory_iterator(output)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') partLeft = true;
        else outputs.push_back(entry.path());
      }
    }
    if (!outputs.empty() && !partLeft) break;
    Sleep(250);
  }
  ASSERT_EQ(outputs.size(), 1u) << "no converted video in Output";
  EXPECT_EQ(outputs[0].extension(), ".mp4");
  EXPECT_EQ(outputs[0].filename().string().rfind("lesson_", 0), 0u) << outputs[0];
  // The grid lists it beside its source: a second card's thumbnail right of the first.
  const DWORD listed = GetTickCount();
  bool shownTwice = cardShown(330);
  while (!shownTwice && GetTickCount() - listed < 10000) {
    Sleep(250);
    shownTwice = cardShown(330);
  }
  Screenshot("simple-edit-converted.png");
  EXPECT_TRUE(shownTwice) << "the grid shows no second card";
  EXPECT_TRUE(fs::exists(video));
  program.Kill();
}
