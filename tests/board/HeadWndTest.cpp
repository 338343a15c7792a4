// The portrait window over a full-HD screen: a main window covering the screen, its centre
// area as the owner, and the fake camera "Portrait" (a 640 x 480 test picture).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include "board/camera/HeadWnd.h"
#include "core/Log.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/Wnd.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/board/BoardFixture.h"
#include "tests/core/AppTestUtil.h"
#include "tests/support/TestHome.h"

namespace {

using namespace platform::ui::testing;
using testing_support::ContainsInOrder;
using testing_support::ReadLogLines;

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;
// The centre area of a maximised main window with its panels.
const CRect kCentre(171, 53, 1749, 914);

// The picture size in a JPEG's frame header; 0 x 0 when the file is no JPEG or has none.
CSize JpegSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return CSize(0, 0);
  for (std::size_t at = 2; at + 9 < data.size() && data[at] == 0xFF;) {
    const unsigned marker = data[at + 1];
    if (marker >= 0xC0 && marker <= 0xC2)
      return CSize(data[at + 7] << 8 | data[at + 8], data[at + 5] << 8 | data[at + 6]);
    at += 2 + (data[at + 2] << 8 | data[at + 3]);
  }
  return CSize(0, 0);
}

class HeadWndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureUiRuntime();
    Tramino_InitLib();
  }

  void SetUp() override { Build(129); }

  void Build(int document) {
    m_logFolder = testing_support::MakeTempDir("head-log");
    LogInit(m_logFolder);
    m_baseline = LiveWindowCount();
    m_loader.emplace();
    ASSERT_TRUE(m_loader->LoadFromResource(AfxGetInstanceHandle(), document));
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, kScreenW, kScreenH), nullptr, 0));
    CRect centre = kCentre;
    ASSERT_TRUE(m_centre.CreateEx(0, nullptr, "centre", WS_CHILD | WS_VISIBLE, centre, &m_main, 11002));
    ASSERT_TRUE(m_head.CreatePopup(&m_centre, &*m_loader));
    ProcessMessages();
  }

  void TearDown() override {
    if (m_head.m_hWnd) m_head.DestroyWindow();
    m_centre.DestroyWindow();
    m_main.DestroyWindow();
    ProcessMessages();
    EXPECT_EQ(LiveWindowCount(), m_baseline);
    EXPECT_EQ(CHeadWnd::LivePlayers(), 0);
  }

  // Starts the camera and waits until the start has reported.
  void StartAndWait(const std::string& name) {
    m_head.StartCamera(name);
    ASSERT_TRUE(WaitFor([&] { return !m_head.m_bStarting; }, 10000));
  }

  CRect Rect() const {
    CRect r;
    m_head.GetWindowRect(&r);
    return r;
  }

  void Show() {
    m_head.ShowWindow(SW_SHOWNOACTIVATE);
    m_head.UpdatePlacement(m_head.m_bFullView);
    ProcessMessages();
  }

  testing_support::StandInBoard m_board;
  std::filesystem::path m_logFolder;
  std::size_t m_baseline = 0;
  std::optional<ZBSkinLoader> m_loader;
  CWnd m_main;
  CWnd m_centre;
  CHeadWnd m_head;
};

TEST_F(HeadWndTest, ALiveCameraFitsItsWindowAndTurnsIt) {
  Show();
  StartAndWait("Portrait");
  ASSERT_TRUE(m_head.m_bLive);
  EXPECT_EQ(m_head.m_nVideoWidth, 640);
  EXPECT_EQ(m_head.m_nVideoHeight, 480);
  EXPECT_EQ(m_head.GetSource(), "Camera:Portrait:640x480");
  EXPECT_EQ(Rect(), CRect(CPoint(kCentre.left + 2, kCentre.top + 2), CSize(302, 227)));
  CRect video;
  m_head.m_wndVideo.GetWindowRect(&video);
  EXPECT_EQ(video, Rect());  // the picture fills the window

  m_head.Rotate90();
  EXPECT_EQ(m_head.GetRotation(), 90);
  EXPECT_EQ(Rect().Size(), CSize(227, 302));
  for (int turn = 0; turn < 3; ++turn) m_head.Rotate90();
  EXPECT_EQ(m_head.GetRotation(), 0);
  EXPECT_EQ(Rect().Size(), CSize(302, 227));

  // A double-click fills the owner; the next one goes back to the saved offset.
  m_head.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(m_head.m_bFullView);
  EXPECT_EQ(Rect(), kCentre);
  m_head.m_nSavedOffsetX = 40;
  m_head.m_nSavedOffsetY = 30;
  m_head.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(m_head.m_bFullView);
  EXPECT_EQ(Rect().TopLeft(), CPoint(kCentre.left + 40, kCentre.top + 30));

  m_head.StopCamera();
  EXPECT_FALSE(m_head.m_bLive);
  EXPECT_EQ(CHeadWnd::LivePlayers(), 0);
}

TEST_F(HeadWndTest, DraggingAnEdgeStopsAtTheMinimumAndTheMargins) {
  Show();
  ASSERT_EQ(Rect().Size(), CSize(302, 227));  // fitted without a camera too
  struct Case {
    const char* name;
    POINT grab;  // in the window, from its top-left corner
    POINT to;    // screen
    CRect want;  // screen
  };
  const CRect start = Rect();
  const Case kCases[] = {
      {"bottom-right corner far up and left", {start.Width() - 5, start.Height() - 5}, {0, 0},
       CRect(start.TopLeft(), CSize(100, 100))},
      {"bottom edge far down", {150, start.Height() - 5}, {start.left + 150, kScreenH - 1},
       CRect(start.left, start.top, start.right, kScreenH - 166)},
      {"right edge far right", {start.Width() - 5, 100}, {kScreenW - 1, start.top + 100},
       CRect(start.left, start.top, kScreenW - 171, start.bottom)},
      {"the middle far up and left", {150, 100}, {0, 0}, CRect(CPoint(171, 53), start.Size())},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_head.SetWindowPos(nullptr, start.left, start.top, start.Width(), start.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ProcessMessages();
    const POINT grab = {start.left + c.grab.x, start.top + c.grab.y};
    MouseMove(grab);
    RunFor(20);
    MouseDown(grab);
    RunFor(20);
    MouseMove({(grab.x + c.to.x) / 2, (grab.y + c.to.y) / 2});
    RunFor(20);
    MouseMove(c.to);
    RunFor(20);
    MouseUp(c.to);
    ProcessMessages();
    EXPECT_EQ(Rect(), c.want);
    EXPECT_EQ(CRect(m_head.m_rcWindow), c.want);
    EXPECT_FALSE(m_head.m_bDragging);
  }
  // A later placement keeps the size the teacher gave it.
  m_head.UpdatePlacement(FALSE);
  EXPECT_EQ(Rect().Size(), kCases[3].want.Size());
}

TEST_F(HeadWndTest, TwoStartsInOneSecondOpenTheCameraOnce) {
  Show();
  m_head.StartCamera("Portrait");
  const DWORD firstTick = m_head.m_dwStartTick;
  // The second press comes before this thread has heard of the first start's end.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  m_head.StartCamera("Portrait");
  EXPECT_GT(m_head.m_dwStartTick, firstTick);  // the count starts again
  EXPECT_EQ(m_head.GetStartCount(), 1);
  ASSERT_TRUE(WaitFor([&] { return !m_head.m_bStarting; }, 10000));
  EXPECT_TRUE(m_head.m_bLive);
  EXPECT_EQ(CHeadWnd::LivePlayers(), 1);
  // A new start once this one has finished stops the running preview first.
  StartAndWait("Portrait");
  EXPECT_EQ(m_head.GetStartCount(), 2);
  EXPECT_TRUE(m_head.m_bLive);
  EXPECT_EQ(CHeadWnd::LivePlayers(), 1);
}

TEST_F(HeadWndTest, AnUnknownCameraShowsTheFailureText) {
  Show();
  StartAndWait("No Such Camera");
  EXPECT_FALSE(m_head.m_bLive);
  EXPECT_EQ(m_head.GetMessageText(), m_loader->GetString("str_msg_play_failed"));
  EXPECT_FALSE(m_head.GetMessageText().empty());
  EXPECT_EQ(CHeadWnd::LivePlayers(), 0);
  EXPECT_TRUE(ContainsInOrder(ReadLogLines(m_logFolder),
                              {"主程序  ：人像参数设置失败(Camera:No Such Camera:640x480)", "主程序  ：人像摄像头预览失败"}));
  const std::filesystem::path out = testing_support::TestOutputDir("board");
  EXPECT_TRUE(SaveWindow(m_head.m_hWnd, out / "portrait-failed-zh.png"));
}

TEST_F(HeadWndTest, AWindowDestroyedWhileStartingFreesTheCamera) {
  Show();
  m_head.StartCamera("Portrait");
  ASSERT_TRUE(m_head.m_bStarting);
  m_head.DestroyWindow();
  EXPECT_EQ(CHeadWnd::LivePlayers(), 0);
  // Nothing arrives later for the window that is gone.
  RunFor(300);
  EXPECT_EQ(CHeadWnd::LivePlayers(), 0);
}

TEST_F(HeadWndTest, AnUnpluggedCameraHidesTheWindow) {
  Show();
  StartAndWait("Portrait");
  ASSERT_TRUE(m_head.m_bLive);
  m_head.SendMessage(WM_PLAYER_TASK, kTaskCameraUnplugged, kTaskCameraUnplugged);
  EXPECT_FALSE(m_head.m_bLive);
  EXPECT_FALSE(m_head.IsWindowVisible());
  EXPECT_EQ(m_board.m_refills, 1);  // the video pop-up reads its camera lists again
  EXPECT_TRUE(ContainsInOrder(ReadLogLines(m_logFolder), {"主程序  ：副摄像头退出(掉线啦!)"}));
}

TEST_F(HeadWndTest, ALiveSnapshotIsAJpegOfThePortraitInTheImageFolder) {
  m_board.m_savePath = testing_support::MakeTempDir("head-save");
  Show();
  StartAndWait("Portrait");
  ASSERT_TRUE(m_head.m_bLive);
  ASSERT_TRUE(WaitFor([&] { return ShownPixel(m_head.m_hWnd, 150, 110) != 0x313131u; }, 10000));
  std::string first, second;
  ASSERT_TRUE(m_head.CaptureSnapshot("", first)) << testing::PrintToString(m_board.m_boxes);
  ASSERT_TRUE(m_head.CaptureSnapshot("", second));
  EXPECT_TRUE(m_board.m_boxes.empty());
  const std::filesystem::path a(first);
  EXPECT_EQ(a.parent_path(), m_board.m_savePath / "Image");
  EXPECT_TRUE(std::regex_match(a.filename().string(), std::regex("Cap_20[0-9]{12}\\.jpg")));
  EXPECT_NE(second, first);  // never written over
  EXPECT_EQ(JpegSize(first), CSize(640, 480));
  EXPECT_EQ(JpegSize(second), CSize(640, 480));
  EXPECT_TRUE(m_head.m_bLive);  // the preview runs on
}

TEST_F(HeadWndTest, ASnapshotWithoutALiveCameraOpensTheSourceForItOrSaysWhy) {
  m_board.m_savePath = testing_support::MakeTempDir("head-save");
  Show();
  struct Case {
    const char* name;
    const char* source;
    bool written;
    std::vector<std::string> boxes;
  };
  const Case kCases[] = {
      {"no source", "", false, {"str_msg_camera_closed"}},
      {"a camera that is not there", "Camera:No Such Camera:640x480", false, {"str_msg_play_failed"}},
      {"the portrait camera, opened for the snapshot alone", "Camera:Portrait:640x480", true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_board.m_boxes.clear();
    std::string path;
    EXPECT_EQ(m_head.CaptureSnapshot(c.source, path) != FALSE, c.written);
    EXPECT_EQ(m_board.m_boxes, c.boxes);
    if (c.written) {
      EXPECT_EQ(std::filesystem::path(path).parent_path(), m_board.m_savePath / "Image");
      EXPECT_EQ(JpegSize(path), CSize(640, 480));
    } else {
      EXPECT_TRUE(path.empty());
    }
    // The window stays as it was: no preview of its own, no instance left behind.
    EXPECT_FALSE(m_head.m_bLive);
    EXPECT_EQ(m_head.GetPlayer(), nullptr);
  }
}

// The window while its camera starts and once it runs, in both languages.
class HeadWndPictureTest : public HeadWndTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { Build(GetParam()); }
};

TEST_P(HeadWndPictureTest, StartingAndLive) {
  const std::string lang = GetParam() == 129 ? "zh" : "en";
  const std::filesystem::path out = testing_support::TestOutputDir("board");
  Show();
  // The count as it shows while the camera opens (the start thread is not run for it).
  m_head.m_bStarting = TRUE;
  m_head.m_dwStartTick = GetTickCount() - 3000;
  m_head.Invalidate(FALSE);
  ProcessMessages();
  EXPECT_TRUE(SaveWindow(m_head.m_hWnd, out / ("portrait-starting-" + lang + ".png")));
  EXPECT_EQ(ShownPixel(m_head.m_hWnd, 3, 3), 0x313131u);
  m_head.m_bStarting = FALSE;

  StartAndWait("Portrait");
  ASSERT_TRUE(m_head.m_bLive);
  // The test picture is not the window's dark background any more.
  ASSERT_TRUE(WaitFor([&] { return ShownPixel(m_head.m_hWnd, 150, 110) != 0x313131u; }, 10000));
  RunFor(200);
  EXPECT_TRUE(SaveWindow(m_head.m_hWnd, out / ("portrait-live-" + lang + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Languages, HeadWndPictureTest, ::testing::Values(129, 330));

}  // namespace
