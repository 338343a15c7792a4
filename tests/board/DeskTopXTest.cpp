// The desktop dialog under a real window manager (openbox) on a private X server: what it reads
// of other programs' windows, and the live portrait window put back on top after another
// program's window covered it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/camera/HeadWnd.h"
#include "board/desktop/DeskTopDlg.h"
#include "board/desktop/DeskTopHost.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/NativeWindows.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/ScreenWindows.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/AvSession.h"

namespace {

namespace ui = platform::ui::testing;
using platform::sys::ChildInput;
using platform::sys::ChildOutput;
using platform::sys::ChildProcess;
using testing_support::AvSession;

class PortraitOnlyHost : public DeskTopHost {
 public:
  int GetRecorderState() override { return 3; }
  int GetEngineKind() override { return 1; }
  BOOL BeginRecording(const RECT&) override { return FALSE; }
  int PauseRecording() override { return 0; }
  int ResumeRecording() override { return 0; }
  void GetRecordTexts(std::string&, std::string&) override {}
  int FinishRecording() override { return 0; }
  std::string GetOutputFile() override { return {}; }
  void ShowRecordFailMessage() override {}
  void SetCameraLight(BOOL) override {}
  void SetCaptureRegion(const RECT&) override {}
  void SetStatusRecording(BOOL) override {}
  void ResetStatusWindow() override {}
  void AddRecordedFile(const std::string&) override {}
  void LeaveDesktopMode() override {}
  void HideMainFrame() override {}
  CHeadWnd* GetHeadWnd() override { return head; }
  void SetMainDrawKind(int) override {}
  CHeadWnd* head = nullptr;
};

// Another program's windows as the window manager lists them.
std::vector<ScreenWindow> Foreign() {
  std::vector<ScreenWindow> windows = ScreenWindowsFromActive();
  std::erase_if(windows, [](const ScreenWindow& w) { return w.hwnd != nullptr; });
  return windows;
}

// On a loaded machine the xterm and the manager that frames it take seconds to come up.
constexpr int kXtermShownMs = 30000;

class DeskTopOnX : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), 129));
    m_board.m_skin = &m_skin;
    auto wm = ChildProcess::Start({"openbox", "--sm-disable"}, {ChildOutput::Discard, ChildInput::Null, {}});
    ASSERT_TRUE(wm) << "openbox";
    m_wm.emplace(std::move(*wm));
    ui::RunFor(1500);  // the manager takes the screen
  }

  void TearDown() override {
    m_dlg.reset();
    if (m_head.m_hWnd) m_head.DestroyWindow();
    ui::ProcessMessages();
    if (m_xterm) m_xterm->Kill();
    if (m_wm) m_wm->Kill();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  // An xterm on the screen at (100, 100).
  void StartXterm() {
    auto xterm = ChildProcess::Start({"xterm", "-geometry", "80x24+100+100"}, {ChildOutput::Discard, ChildInput::Null, {}});
    ASSERT_TRUE(xterm) << "xterm";
    m_xterm.emplace(std::move(*xterm));
  }

  // What a failed wait for the xterm is read against: who still runs, and what the manager lists.
  std::string Account() {
    const auto state = [](std::optional<ChildProcess>& child) -> std::string {
      if (!child) return "not started";
      if (child->Wait(0) == WAIT_TIMEOUT) return "running";
      return "ended with " + std::to_string(child->ExitCode().value_or(-1));
    };
    std::string text = "; openbox " + state(m_wm) + ", xterm " + state(m_xterm) + "; listed from the active one:";
    for (const ScreenWindow& w : ScreenWindowsFromActive()) {
      text += std::string(w.hwnd ? " ours" : " foreign") + (w.visible ? " shown" : " unmapped") + " at (" +
              std::to_string(w.rect.left) + ", " + std::to_string(w.rect.top) + ");";
    }
    return text;
  }

  testing_support::StandInBoard m_board;
  ZBSkinLoader m_skin;
  std::optional<ChildProcess> m_wm;
  std::optional<ChildProcess> m_xterm;
  CHeadWnd m_head;
  std::unique_ptr<CDeskTopDlg> m_dlg;
};

TEST_F(DeskTopOnX, AnotherProgramsWindowIsSeenWithItsFrameAndMakesTheDefaultRegionTheScreen) {
  StartXterm();
  ASSERT_TRUE(ui::WaitFor([] { return !Foreign().empty() && Foreign().front().visible; }, kXtermShownMs))
      << "the xterm is not listed as shown" << Account();
  const std::vector<ScreenWindow> windows = Foreign();
  const ScreenWindow& xterm = windows.front();
  EXPECT_TRUE(xterm.visible);
  EXPECT_FALSE(xterm.minimized);
  EXPECT_FALSE(xterm.desktopOrDock);
  // The manager puts its frame where the program asked to be.
  EXPECT_EQ(xterm.rect.left, 100);
  EXPECT_EQ(xterm.rect.top, 100);
  EXPECT_GE(xterm.rect.right - xterm.rect.left, 150);

  m_dlg = std::make_unique<CDeskTopDlg>();
  ASSERT_TRUE(m_dlg->Create());
  RECT region{};
  m_dlg->GetDefaultRegion(&region);
  EXPECT_EQ(region.right - region.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(region.bottom - region.top, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(DeskTopOnX, TheLivePortraitComesBackOnTopWithinTwoSeconds) {
  PortraitOnlyHost host;
  ASSERT_TRUE(m_head.CreateEx(0, nullptr, "portrait", WS_POPUP | WS_VISIBLE, CRect(300, 200, 620, 440), nullptr, 0));
  m_head.m_bLive = TRUE;
  host.head = &m_head;
  ui::RunFor(500);

  StartXterm();
  ASSERT_TRUE(ui::WaitFor([this] { return !IsTopOfStacking(m_head.m_hWnd); }, kXtermShownMs))
      << "the xterm covers it" << Account();

  m_dlg = std::make_unique<CDeskTopDlg>();
  m_dlg->m_host = &host;
  ASSERT_TRUE(m_dlg->Create());
  m_dlg->ShowDesktopMode(TRUE);
  m_dlg->OnToolMouse();
  EXPECT_TRUE(ui::WaitFor([this] { return IsTopOfStacking(m_head.m_hWnd) != FALSE; }, 3000));
  EXPECT_GE(m_dlg->m_keepTopRaises, 1);
}

// A pen stroke over another program's window shows on the screen, the tool bar stays clickable
// while the pen's catch window covers the screen, and with the mouse tool a click reaches the
// window below; with or without a compositor.
class DeskTopDrawingOnX : public DeskTopOnX, public testing::WithParamInterface<bool> {};

TEST_P(DeskTopDrawingOnX, APenStrokeOverAnXtermShowsAndTheToolBarStaysClickable) {
  std::optional<ChildProcess> compositor;
  if (GetParam()) {
    auto started = ChildProcess::Start({"xcompmgr"}, {ChildOutput::Discard, ChildInput::Null, {}});
    ASSERT_TRUE(started) << "xcompmgr";
    compositor.emplace(std::move(*started));
    ui::RunFor(700);
  }
  StartXterm();
  ASSERT_TRUE(ui::WaitFor([] { return !Foreign().empty() && Foreign().front().visible; }, kXtermShownMs))
      << Account();
  PortraitOnlyHost host;
  m_dlg = std::make_unique<CDeskTopDlg>();
  m_dlg->m_host = &host;
  ASSERT_TRUE(m_dlg->Create());
  m_dlg->ShowDesktopMode(TRUE);
  m_dlg->SetPenColor(RGB(220, 20, 20));
  m_dlg->SetPenWidth(10);
  m_dlg->SelectFreeLine();
  ui::RunFor(800);
  ASSERT_EQ(m_dlg->m_tool.kind, DRAWKIND_PEN);
  // The manager keeps the canvas over everything, panels included, and out of its lists.
  const std::vector<std::string> states = ui::NetWmState(m_dlg->m_canvas.m_hWnd);
  for (const char* state : {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_STATE_SKIP_PAGER"}) {
    EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
  }

  AvSession& session = AvSession::Get();
  session.MovePointer(150, 200);
  ui::RunFor(100);
  session.SetButton(1, true);
  for (int x = 160; x <= 400; x += 20) {
    session.MovePointer(x, 200);
    ui::RunFor(30);
  }
  session.SetButton(1, false);
  ui::RunFor(800);
  ASSERT_EQ(m_dlg->m_canvas.m_objects.size(), 1u) << "the stroke reached the canvas";
  auto grabber = platform::av::ScreenGrabber::Open();
  ASSERT_TRUE(grabber);
  std::uint8_t bgrx[4] = {};
  ASSERT_TRUE((*grabber)->Grab(300, 200, 1, 1, bgrx, 4));
  EXPECT_GT(bgrx[2], 150) << "red over the xterm";
  EXPECT_LT(bgrx[1], 100);

  // The mouse item of the tool bar, under the pen's catch window.
  CRect mouse;
  m_dlg->m_toolBar.GetItemRect(CDeskTopDlg::kItemMouse, &mouse);
  m_dlg->m_toolBar.ClientToScreen(&mouse);
  session.MovePointer(mouse.CenterPoint().x, mouse.CenterPoint().y);
  ui::RunFor(200);
  session.SetButton(1, true);
  ui::RunFor(100);
  session.SetButton(1, false);
  EXPECT_TRUE(ui::WaitFor([this] { return m_dlg->m_tool.kind == DRAWKIND_MOUSE; }, 2000));

  // With the mouse tool a click where nothing is drawn goes to the xterm: the window manager
  // makes it the active window.
  ASSERT_TRUE(ui::WaitFor(
      [] {
        const std::vector<ScreenWindow> windows = ScreenWindowsFromActive();
        return !windows.empty() && windows.front().hwnd != nullptr;
      },
      3000))
      << "one of ours is active before the click";
  session.MovePointer(300, 300);
  ui::RunFor(200);
  session.SetButton(1, true);
  ui::RunFor(100);
  session.SetButton(1, false);
  EXPECT_TRUE(ui::WaitFor(
      [] {
        const std::vector<ScreenWindow> windows = ScreenWindowsFromActive();
        return !windows.empty() && windows.front().hwnd == nullptr;
      },
      3000));
  m_dlg.reset();
  ui::ProcessMessages();
  if (compositor) compositor->Kill();
}

INSTANTIATE_TEST_SUITE_P(Compositor, DeskTopDrawingOnX, testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("composited") : std::string("plain"); });

}  // namespace
