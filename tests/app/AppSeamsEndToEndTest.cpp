// The seams between the main window and the rest of the program, tried in the running program as a
// teacher meets them, on the test's private X and sound servers with a fake document camera and a
// fake pen tablet: the tablet's keys (key commands) pick the panel's pen, eraser, colour and width
// for the next stroke; Delete and Escape act on the canvas of the mode; the portrait key does
// nothing on the editing pages; a modal dialog keeps key commands away; a parameter pop-up stays
// open while the pointer crosses the bottom bar; and the bottom bar warns while no compositing
// manager runs, until one starts. Pointer and keys are real X events (XTest).
//
// The places clicked are those of the shipped Chinese skin on the session's 1366 x 768 screen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/db/SqliteDb.h"
#include "platform/base/Geometry.h"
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

constexpr DWORD kLimitMs = 30000;
constexpr std::uint32_t kKeyDelete = 0xffff, kKeyEscape = 0xff1b;  // X keysyms

std::vector<unsigned char> GrabScreen() { return AvSession::Get().GrabScreenRgb(); }

void SaveScreen(const std::string& name) {
  RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", AvSession::Get().Display(), "-frames:v", "1",
            (TestOutputDir("app") / name).string()});
}

int PixelsNear(const std::vector<unsigned char>& screen, const RECT& box, std::uint32_t rgb) {
  return testing_support::PixelsNear(screen, box.left, box.top, box.right, box.bottom, rgb);
}

int PixelsNearNow(const RECT& box, std::uint32_t rgb) { return PixelsNear(GrabScreen(), box, rgb); }

// A left-button drag as a user makes it.
void Drag(POINT from, POINT to) {
  AvSession& session = AvSession::Get();
  session.MovePointer(from.x, from.y);
  Sleep(100);
  session.SetButton(1, true);
  for (int step = 1; step <= 12; ++step) {
    session.MovePointer(from.x + (to.x - from.x) * step / 12, from.y + (to.y - from.y) * step / 12);
    Sleep(30);
  }
  session.SetButton(1, false);
  Sleep(150);
}

void Click(int x, int y) {
  AvSession& session = AvSession::Get();
  session.MovePointer(x, y);
  Sleep(80);
  session.SetButton(1, true);
  Sleep(20);
  session.SetButton(1, false);
  Sleep(150);
}

// The program with a fake document camera of one plain colour (so that strokes can be told from
// the picture) and a fake pen tablet of the vendor whose keys are key commands one to one, read
// from a FIFO the test writes.
class Seams : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AvSession::Get().Ok()); }

  void TearDown() override {
    if (m_pen >= 0) ::close(m_pen);
    if (m_program) {
      m_program->Kill();
      m_program->Wait(INFINITE);
    }
    if (m_compositor) {
      m_compositor->Kill();
      m_compositor->Wait(INFINITE);
    }
  }

  void Start(const std::vector<std::pair<const char*, std::string>>& settings = {}) {
    Result<XDisplay> display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().text;
    m_display.emplace(std::move(*display));
    const fs::path folder = MakeTempDir("program");
    const fs::path program = folder / UniqueName("VelmarWeiKe");
    fs::copy_file(BinDir() / "VelmarWeiKe", program);
    fs::create_symlink(BinDir() / "VelmarExport", folder / "VelmarExport");
    m_data = GetDataFolder(FolderCreation::IfMissing);
    ForgetEarlierExit();
    ASSERT_TRUE(GetSqliteDb().Open());
    // No microphone warning: the only warning shown is the one a test is about.
    GetSqliteDb().SetConfig(kCfgRecordVolume, "90");
    for (const auto& [key, value] : settings) GetSqliteDb().SetConfig(key, value);
    GetSqliteDb().Close();
    m_earlierLines = ReadLogLines(m_data).size();
    const fs::path fifo = MakeTempDir("tablet") / "pen";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    setenv("VELMAR_FAKE_CAMERAS", "Doc Camera@0AC8:C498,0AC8:C497=color=c=0x808080:size=640x480:rate=10", 1);
    setenv("VELMAR_FAKE_TABLET", ("2FEB:0001=" + fifo.string()).c_str(), 1);
    auto child = ChildProcess::Start({program.string()});
    unsetenv("VELMAR_FAKE_CAMERAS");
    unsetenv("VELMAR_FAKE_TABLET");
    ASSERT_TRUE(child) << child.error().text;
    m_program.emplace(std::move(*child));
    ASSERT_TRUE(WaitForLog({"主程序  ：Velmar微课程序开始工作..."}));
    for (const TopLevelWindow& w : Shown()) {
      if (w.title == kMainTitle) m_frame = w.rect;
    }
    ASSERT_GT(m_frame.right, 0) << "the program shows no main frame";
    const DWORD opening = GetTickCount();
    while ((m_pen = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && GetTickCount() - opening < kLimitMs) Sleep(50);
    ASSERT_GE(m_pen, 0) << "the program never reads the tablet";
    Sleep(1000);  // the camera's view and canvas settle
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = ReadLogLines(m_data);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_earlierLines, lines.size())));
    return lines;
  }
  bool WaitForLog(const std::vector<std::string>& wanted, DWORD limitMs = kLimitMs) const {
    return WaitUntil([&] { return ContainsInOrder(Lines(), wanted); }, limitMs);
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : Lines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<TopLevelWindow> Shown() {
    std::vector<TopLevelWindow> shown;
    for (const TopLevelWindow& w : m_display->WindowsOfProcess(m_program->Pid())) {
      if (w.viewable) shown.push_back(w);
    }
    return shown;
  }
  bool ShowsTitled(const std::string& title) {
    for (const TopLevelWindow& w : Shown()) {
      if (w.title == title) return true;
    }
    return false;
  }

  // A key of the tablet: the vendor's virtual key `code` is key command `code`.
  void TabletKey(int code) {
    const std::string lines = "vkey " + std::to_string(code) + " down\nvkey " + std::to_string(code) + " up\n";
    ASSERT_EQ(::write(m_pen, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    Sleep(300);
  }

  // The mode buttons start 80 pixels right of the middle of the bar along the frame's foot, 105
  // pixels apart: camera, whiteboard, courseware, desktop.
  void ClickModeButton(int index) {
    const int barLeft = m_frame.left + 1, barWidth = m_frame.right - m_frame.left - 2;
    Click(barLeft + barWidth / 2 + 80 + 105 * index + 52, m_frame.bottom - 1 - 33);
  }

  std::optional<XDisplay> m_display;
  std::optional<ChildProcess> m_program;
  std::optional<ChildProcess> m_compositor;
  RECT m_frame{};
  fs::path m_data;
  std::size_t m_earlierLines = 0;
  int m_pen = -1;
};

// Screen colours of the key commands' pens (COLORREF 0x0000FF is red on the screen).
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

}  // namespace

// Each key command reaches the window the program gives it, in the running program: the panel's
// tools, colours and clearing, and the bottom bar's modes. Without the program's own targets the
// panel's keys would do nothing.
TEST_F(Seams, EveryKeyCommandReachesTheWindowThatActsOnIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    int code;
    const char* line;  // the log line of the window's handler
  };
  const Case kCases[] = {
      {7, "主界面  ：批注：橡皮擦"},      {15, "主界面  ：批注：选择"},        {5, "主界面  ：批注：手写板"},
      {3, "主界面  ：批注：鼠标"},        {22, "主界面  ：批注：颜色 0xFF"},   {24, "主界面  ：批注：颜色 0xFF0000"},
      {8, "主界面  ：批注：清屏"},        {11, "主界面  ：白板模式"},          {23, "主界面  ：批注：颜色 0xFFFF"},
      {10, "主界面  ：课件模式"},         {25, "主界面  ：批注：颜色 0xFF00"}, {12, "主界面  ：微课仪模式"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    const auto count = [&] {
      const std::vector<std::string> lines = Lines();
      return std::count_if(lines.begin(), lines.end(), [&](std::string line) {
        // The colour lines differ in their ends only.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        const std::size_t at = line.find(c.line);
        return at != std::string::npos && at + std::strlen(c.line) == line.size();
      });
    };
    const auto before = count();
    ASSERT_NO_FATAL_FAILURE(TabletKey(c.code));
    EXPECT_TRUE(WaitUntil([&] { return count() > before; }, 5000)) << "key command " << c.code << " did nothing";
  }
}

// The tablet's keys pick the normal pen, a colour and a width on the panel, and the next stroke
// has them; the eraser key rubs a stroke out.
TEST_F(Seams, TabletKeysPickPenColourWidthAndEraserForTheNextStroke) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ClickModeButton(1);
  ASSERT_TRUE(WaitForLog({"主界面  ：白板模式"}));
  Sleep(500);

  struct Case {
    const char* name;
    std::vector<int> keys;
    std::uint32_t rgb;
    RECT band;       // around the stroke
    int minPixels;   // of its colour in the band
    int maxPixels;
  };
  const Case kCases[] = {
      // 20 normal pen, 22 red, 28 width 10: a thick red stroke.
      {"thick red", {20, 22, 28}, kRed, {300, 180, 700, 240}, 2500, 100000},
      // 25 green, 26 width 1: a thin green one.
      {"thin green", {25, 26}, kGreen, {300, 380, 700, 440}, 200, 1500},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int key : c.keys) ASSERT_NO_FATAL_FAILURE(TabletKey(key));
    Drag({c.band.left + 20, (c.band.top + c.band.bottom) / 2}, {c.band.right - 20, (c.band.top + c.band.bottom) / 2});
    int drawn = 0;
    WaitUntil([&] { return (drawn = PixelsNearNow(c.band, c.rgb)) >= c.minPixels; }, 5000);
    EXPECT_GE(drawn, c.minPixels);
    EXPECT_LE(drawn, c.maxPixels);
  }
  EXPECT_TRUE(WaitForLog({"主界面  ：批注：颜色 0xFF", "主界面  ：批注：颜色 0xFF00"}));
  SaveScreen("seams_tablet_keys.png");

  // 7 eraser, 28 width 10: rubbing along the red stroke takes most of it.
  ASSERT_NO_FATAL_FAILURE(TabletKey(7));
  ASSERT_NO_FATAL_FAILURE(TabletKey(28));
  ASSERT_TRUE(WaitForLog({"主界面  ：批注：橡皮擦"}));
  const RECT redBand = kCases[0].band;
  const int before = PixelsNearNow(redBand, kRed);
  Drag({redBand.left + 10, 210}, {redBand.right - 10, 210});
  int after = before;
  WaitUntil([&] { return (after = PixelsNearNow(redBand, kRed)) < before / 3; }, 5000);
  EXPECT_LT(after, before / 3) << "the eraser took little of the stroke";
  SaveScreen("seams_tablet_eraser.png");
}

// Delete takes the selected stroke off the canvas of the mode; Escape only empties the selection,
// so a Delete after it leaves the stroke.
TEST_F(Seams, DeleteRemovesTheSelectedStrokeAndEscapeDeselectsInEachMode) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    const char* name;
    int modeButton;
    const char* modeLine;
    RECT band;
  };
  const Case kCases[] = {
      {"whiteboard", 1, "主界面  ：白板模式", {300, 180, 700, 240}},
      {"document camera", 0, "主界面  ：微课仪模式", {300, 300, 700, 360}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClickModeButton(c.modeButton);
    ASSERT_TRUE(WaitForLog({c.modeLine}));
    Sleep(800);
    const int y = (c.band.top + c.band.bottom) / 2;
    // 20 normal pen, 22 red, 28 width 10.
    for (int key : {20, 22, 28}) ASSERT_NO_FATAL_FAILURE(TabletKey(key));
    Drag({c.band.left + 20, y}, {c.band.right - 20, y});
    int drawn = 0;
    WaitUntil([&] { return (drawn = PixelsNearNow(c.band, kRed)) >= 2500; }, 5000);
    ASSERT_GE(drawn, 2500) << "no stroke";

    // 15 select, a click on the stroke, Escape, Delete: the stroke stays.
    ASSERT_NO_FATAL_FAILURE(TabletKey(15));
    Click((c.band.left + c.band.right) / 2, y);
    Sleep(300);
    SaveScreen(std::string("seams_selected_") + (c.modeButton == 1 ? "whiteboard" : "camera") + ".png");
    AvSession::Get().PressKey(kKeyEscape);
    Sleep(300);
    AvSession::Get().PressKey(kKeyDelete);
    Sleep(500);
    EXPECT_GE(PixelsNearNow(c.band, kRed), drawn * 3 / 4) << "Delete after Escape took the stroke";

    // Selected again, Delete takes it.
    Click((c.band.left + c.band.right) / 2, y);
    Sleep(300);
    AvSession::Get().PressKey(kKeyDelete);
    int left = drawn;
    WaitUntil([&] { return (left = PixelsNearNow(c.band, kRed)) < 50; }, 5000);
    EXPECT_LT(left, 50) << "Delete left the selected stroke";
    SaveScreen(std::string("seams_deleted_") + (c.modeButton == 1 ? "whiteboard" : "camera") + ".png");
  }
}

// The portrait key (key command 17, the camera's key "-a" alike) does nothing while the editing
// pages are shown; key command 12 leaves them for the document camera, where the key works.
TEST_F(Seams, ThePortraitKeyDoesNothingOnTheEditingPages) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The key is quiet for a few seconds after the start anyway.
  Sleep(static_cast<DWORD>(5000));
  // The left pane's edit button.
  Click(147, 65);
  ASSERT_TRUE(WaitForLog({"主界面  ：普通编辑"}));
  Sleep(1500);
  const std::size_t onPages = Shown().size();
  // 17 and 1001 (the tablet's first key) alike.
  ASSERT_NO_FATAL_FAILURE(TabletKey(17));
  ASSERT_NO_FATAL_FAILURE(TabletKey(1001));
  Sleep(1000);
  EXPECT_FALSE(Logged("主程序  ：打开一键人像")) << "the portrait key acted on the editing pages";
  EXPECT_EQ(Shown().size(), onPages) << "a window came up over the editing pages";
  SaveScreen("seams_portrait_on_pages.png");

  ASSERT_NO_FATAL_FAILURE(TabletKey(12));
  ASSERT_TRUE(WaitForLog({"主界面  ：普通编辑", "主界面  ：微课仪模式"}));
  Sleep(1000);
  ASSERT_NO_FATAL_FAILURE(TabletKey(17));
  EXPECT_TRUE(WaitForLog({"主界面  ：微课仪模式", "主程序  ：打开一键人像"}, 5000))
      << "the portrait key did nothing in the main window";
  Sleep(500);
  SaveScreen("seams_portrait_in_main.png");
}

// Behind a modal dialog (the simple-edit page's convert job) key commands 10 to 12 (modes) and
// 16 (close) do nothing: the dialog stays, the program runs on and no mode changes.
TEST_F(Seams, AModalDialogKeepsKeyCommandsAway) {
  const fs::path video = GetDataFolder(FolderCreation::IfMissing) / "Video" / "lesson.mp4";
  fs::create_directories(video.parent_path());
  ASSERT_EQ(RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t",
                      "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", video.string()}),
            0);
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(147, 65);
  ASSERT_TRUE(WaitForLog({"主界面  ：普通编辑"}));
  Sleep(1500);
  // The one card's check box, then the convert button.
  Click(15, 340);
  Click(375, 71);
  ASSERT_TRUE(WaitForLog({"普通编辑：转换"}));
  ASSERT_TRUE(WaitUntil([&] { return ShowsTitled("转换视频"); }, kLimitMs)) << "no convert dialog";
  for (int code : {10, 11, 12, 16}) {
    SCOPED_TRACE(code);
    ASSERT_NO_FATAL_FAILURE(TabletKey(code));
  }
  Sleep(1500);
  EXPECT_TRUE(ShowsTitled("转换视频"));
  EXPECT_EQ(m_program->Wait(0), WAIT_TIMEOUT) << "the program closed behind the dialog";
  for (const char* line : {"主界面  ：课件模式", "主界面  ：白板模式", "主界面  ：微课仪模式"}) {
    EXPECT_FALSE(Logged(line)) << line;
  }
  SaveScreen("seams_modal_dialog.png");
}

// The video pop-up stays open while the pointer goes from it across the bottom bar: the bar does
// not take the keyboard from it.
TEST_F(Seams, AParameterPopUpStaysOpenWhileThePointerCrossesTheBottomBar) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const int barY = m_frame.bottom - 36;
  const POINT inside{m_frame.left + 105, barY - 54};
  auto popUpShown = [&] {
    for (const TopLevelWindow& w : Shown()) {
      if (CRect(w.rect).PtInRect(inside) && w.rect.bottom - w.rect.top < 100) return true;
    }
    return false;
  };
  Click(m_frame.left + 125, barY);
  Sleep(100);
  AvSession::Get().MovePointer(inside.x, inside.y);
  ASSERT_TRUE(WaitUntil(popUpShown, 10000)) << "the video pop-up never opened";
  Sleep(500);
  // Down onto the bar and along it, slower than the pop-up's auto-hide looks.
  for (int x = inside.x; x <= inside.x + 600; x += 20) {
    AvSession::Get().MovePointer(x, x == inside.x ? barY - 20 : barY);
    Sleep(40);
  }
  Sleep(800);
  SaveScreen("seams_popup_across_bar.png");
  EXPECT_TRUE(popUpShown()) << "the pop-up closed while the pointer crossed the bottom bar";
}

// Without a compositing manager the bottom bar's ticker shows the desktop-effects warning; once
// xcompmgr owns the selection the warning goes and the ticker is empty.
TEST_F(Seams, TheDesktopEffectsWarningFollowsTheCompositingManager) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(WaitForLog({"主程序  ：Areo 主题未开启"}));
  // The warnings tool bar: from 220 to 90 pixels left of the frame's right edge, in the bar.
  const RECT ticker{m_frame.right - 215, m_frame.bottom - 58, m_frame.right - 95, m_frame.bottom - 8};
  // The pixels of the ticker that are not its background (its commonest colour): the text.
  auto textPixels = [&] {
    const std::vector<unsigned char> screen = GrabScreen();
    std::map<std::uint32_t, int> colours;
    auto at = [&](int x, int y) {
      const std::size_t i = (static_cast<std::size_t>(y) * AvSession::kScreenWidth + x) * 3;
      return i + 2 < screen.size() ? std::uint32_t{screen[i]} << 16 | std::uint32_t{screen[i + 1]} << 8 | screen[i + 2]
                                   : 0u;
    };
    for (int y = ticker.top; y < ticker.bottom; ++y)
      for (int x = ticker.left; x < ticker.right; ++x) ++colours[at(x, y)];
    std::uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, count] : colours) {
      if (count > most) most = count, background = colour;
    }
    const int area = (ticker.right - ticker.left) * (ticker.bottom - ticker.top);
    return area - PixelsNear(screen, ticker, background);
  };
  // The ticker shows the first (and only) warning from its first 5-second turn on.
  Sleep(6000);
  const int shown = textPixels();
  SaveScreen("seams_warning_without_compositor.png");

  auto compositor = ChildProcess::Start({"xcompmgr"}, {platform::sys::ChildOutput::Discard,
                                                       platform::sys::ChildInput::Null, {}});
  ASSERT_TRUE(compositor) << compositor.error().text;
  m_compositor.emplace(std::move(*compositor));
  int left = shown;
  EXPECT_TRUE(WaitUntil([&] { return (left = textPixels()) + 30 < shown; }, 12000))
      << "the warning stayed after the compositor started: " << left << " text pixels, " << shown << " before";
  // A warning still listed comes back at the ticker's next turn.
  Sleep(6000);
  EXPECT_LT(textPixels() + 30, shown) << "the warning came back at the ticker's next turn";
  SaveScreen("seams_warning_with_compositor.png");
}

// A save folder chosen from the settings menu's history shows its videos in the left pane at once,
// without a restart: the pane's list walks the new folder's "Video".
TEST_F(Seams, ASaveFolderFromTheSettingsMenuShowsItsVideosAtOnce) {
  // A video of a colour nothing else on the screen has, in a folder the program has not shown.
  constexpr std::uint32_t kTeal = 0x30C0A0;
  const fs::path newSave = MakeTempDir("new-save");
  fs::create_directories(newSave / "Video");
  // The list leaves out files under 100 kB: a moving picture, finely coded, with the colour over
  // most of it.
  ASSERT_EQ(RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-vf",
                      "drawbox=x=0:y=0:w=320:h=180:color=0x30C0A0:t=fill", "-t", "4", "-c:v", "libx264", "-crf", "8",
                      "-pix_fmt", "yuv420p", (newSave / "Video" / "teal.mp4").string()}),
            0);
  ASSERT_GT(fs::file_size(newSave / "Video" / "teal.mp4"), 102400u);
  // The menu's history lists the folder; the program starts in another.
  ASSERT_TRUE(GetSqliteDb().Open());
  ASSERT_TRUE(GetSqliteDb().SetConfigValue(kConfigSection, kCfgSavePath, newSave.string(), TRUE));
  GetSqliteDb().Close();
  ASSERT_NO_FATAL_FAILURE(Start({{kCfgSavePath, GetDataFolder(FolderCreation::IfMissing).string()}}));
  // The left pane's list, below its banner.
  const RECT list{m_frame.left + 2, m_frame.top + 90, m_frame.left + 165, m_frame.top + 400};
  Sleep(1500);
  ASSERT_LT(PixelsNearNow(list, kTeal), 100) << "the list shows the new folder's video already";

  const auto stored = [&] {
    if (!GetSqliteDb().Open()) return std::string();
    std::string value = GetSqliteDb().GetConfig(kCfgSavePath);
    GetSqliteDb().Close();
    return value;
  };
  // The settings button left of the bottom bar's video button, then with the keyboard: the first
  // item (the save folder) opens its history, oldest first; earlier runs may have put other
  // folders before the new one, so the entries are tried in turn.
  for (int entry = 0; entry < 4 && stored() != newSave.string(); ++entry) {
    Click(m_frame.left + 25, m_frame.bottom - 36);
    Sleep(800);
    std::vector<std::uint32_t> keys = {0xff54 /* Down */, 0xff53 /* Right */};
    keys.insert(keys.end(), static_cast<std::size_t>(entry), 0xff54);
    for (std::uint32_t key : keys) {
      AvSession::Get().PressKey(key);
      Sleep(300);
    }
    SaveScreen("seams_settings_save_folders.png");
    AvSession::Get().PressKey(0xff0d);  // Return
    WaitUntil([&] { return stored() == newSave.string(); }, 2000);
  }
  EXPECT_EQ(stored(), newSave.string());
  int teal = 0;
  EXPECT_TRUE(WaitUntil([&] { return (teal = PixelsNearNow(list, kTeal)) >= 500; }, 15000))
      << "the left pane does not show the new folder's video: " << teal << " pixels of its colour";
  SaveScreen("seams_new_save_folder.png");
}
