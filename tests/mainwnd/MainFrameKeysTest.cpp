// The main frame's keys: key commands by work mode and key state, the hot keys (pressed through
// the layer's injection, as no X server grabs keys here), and the keys held over the centre
// that zoom and turn the live picture for as long as they are down. What the commands reach
// beyond the frame is written down by a stand-in for the targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "library/FileListHost.h"
#include "mainwnd/KeyCommandTargets.h"
#include "mainwnd/MainFrame.h"
#include "platform/ui/input/HotKey.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/core/AppTestUtil.h"
#include "tests/mainwnd/StandInHost.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

namespace {

// Each call is written down as one line of text, so a test compares the whole sequence, order
// included, with a list of strings. The two flags are the answers given when the frame asks about
// windows that do not exist here.
class RecordingTargets : public KeyCommandTargets {
 public:
  // The object registers itself for as long as it lives. The destructor clears the registration,
  // so no key command can reach it once it is gone.
  RecordingTargets() { SetKeyCommandTargets(this); }
  ~RecordingTargets() override { SetKeyCommandTargets(nullptr); }

  static std::string SideName(Side side) { return side == Side::Desktop ? "desktop" : "panel"; }

  void SelectTool(Side side, Tool tool) override {
    m_calls.push_back(SideName(side) + " tool " + std::to_string(static_cast<int>(tool)));
  }
  void ClearCanvas(Side side) override { m_calls.push_back(SideName(side) + " clear"); }
  void SetPenColor(Side side, COLORREF color) override {
    char text[32];
    // A COLORREF keeps red in its lowest byte, so the text reads blue, green, red: the red pen
    // gives 0000FF and the blue one FF0000.
    std::snprintf(text, sizeof text, " colour %06X", static_cast<unsigned>(color));
    m_calls.push_back(SideName(side) + text);
  }
  void SetPenWidth(Side side, int width) override { m_calls.push_back(SideName(side) + " width " + std::to_string(width)); }
  void DeleteSelection(int mode) override { m_calls.push_back("delete " + std::to_string(mode)); }
  void ClearSelection(int mode) override { m_calls.push_back("unselect " + std::to_string(mode)); }
  bool IsDesktopWindowShown() override { return m_desktopShown; }
  void RunRecordAction(Side side, Record action) override {
    // The action's number picks the name without a range check, so the names must stand in the
    // order of the enumerators and a new action needs its name here.
    static const char* kNames[] = {"start", "pause", "resume", "stop"};
    m_calls.push_back(SideName(side) + " " + kNames[static_cast<int>(action)]);
  }
  void DesktopBackToMain() override { m_calls.push_back("back to main"); }
  bool IsAdvancedEditorVisible() override { return m_advancedVisible; }
  void LeaveEditingPages() override { m_calls.push_back("leave editing"); }
  void OpenSimpleEdit() override { m_calls.push_back("simple edit"); }
  void OpenAdvancedEdit() override { m_calls.push_back("advanced edit"); }
  void AdvancedToSimpleEdit() override { m_calls.push_back("advanced to simple"); }

  std::vector<std::string> m_calls;
  bool m_desktopShown = false;
  bool m_advancedVisible = false;
};

// The order of the members matters: they are destroyed from the last to the first, so the frame
// goes before the skin loader it was given a pointer to, and the recording targets outlive both.
class MainFrameKeysTest : public testing::Test {
 protected:
  // The skin is loaded before the frame, which takes a pointer to it, and the host is attached
  // after LoadFrame, when the centre window and the bar it is handed have been made.
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().SetConfig(kCfgQingxiIndex, "3");
    m_loader.emplace();
    ASSERT_TRUE(m_loader->LoadFromResource(AfxGetInstanceHandle(), 129));
    m_host.m_loader = &*m_loader;
    m_frame.emplace(&*m_loader, "main");
    ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME));
    m_host.Attach(&Pane().m_centerWnd, &m_frame->GetBottomWnd().m_videoParaTip, &*m_frame);
    m_frame->MoveWindow(0, 0, 1280, 800);
    m_frame->ShowWindow(SW_SHOW);
    ui::ProcessMessages();
  }

  // This runs after a failed SetUp as well, when there may be no frame yet, and after a test that
  // destroyed the window itself; hence both checks. The count at the end fails a test that leaves
  // a window behind.
  void TearDown() override {
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    m_frame.reset();
    m_host.Attach(nullptr, nullptr, nullptr);
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CCenterPane& Pane() { return m_frame->GetCenterPane(); }
  // The key state travels as wParam and the command code as lParam. The reply is -1 for a refused
  // command and 0 for one that was taken, even when it had nothing to do.
  LRESULT Command(WPARAM keyState, LPARAM code) { return m_frame->SendMessage(WM_KEY_COMMAND, keyState, code); }
  // The mode is written straight into the host, past the call that switches modes, so m_modeCalls
  // holds only what the frame itself asked for.
  void SetMode(int mode) { m_host.m_modes.workMode = mode; }
  // The cursor over the middle of the centre window, and the keyboard in the bottom bar.
  void PointAtCentre() {
    CRect centre;
    Pane().m_centerWnd.GetWindowRect(&centre);
    ui::MouseMove(centre.CenterPoint());
    // The focus is put away from the centre on purpose: the keys must act by where the pointer is,
    // not by which window has the keyboard.
    m_frame->GetBottomWnd().SetFocus();
    ui::ProcessMessages();
  }
  // Ctrl and a letter pressed together for a moment, then let go.
  static void ControlStroke(char letter) {
    ui::KeyDown(VK_CONTROL);
    ui::KeyDown(letter, false, true);
    // The picture turns on a timer, one degree every 30 ms, so the keys have to stay down for a
    // while: 100 ms leaves room for about three steps.
    ui::RunFor(100);
    ui::KeyUp(letter, false, true);
    ui::KeyUp(VK_CONTROL);
  }
  CCameraPicture& Picture() { return m_host.m_camera; }

  RecordingTargets m_targets;
  testing_support::StandInHost m_host;
  std::optional<ZBSkinLoader> m_loader;
  std::optional<CMainFrame> m_frame;
};

// The same code is tried under several modes, because the mode and the desktop window decide
// between the panel, the desktop and nothing at all. A command that finds no target still replies
// 0; only a wrong key state gives -1.
TEST_F(MainFrameKeysTest, KeyCommandsActByWorkModeAndOnlyOnKeyDown) {
  struct Case {
    const char* name;
    int mode;
    bool desktopShown;
    WPARAM keyState;
    LPARAM code;
    LRESULT want;
    // The calls expected, in order. Advanced edit from the camera mode passes through the simple
    // edit first, so it gives two entries; from the editing pages it gives one.
    std::vector<std::string> calls;
    int modeAfter;  // 0: the mode is not asked to change
  };
  const Case kCases[] = {
      {"key up is refused", kModeCamera, false, 0, 22, -1, {}, 0},
      {"another key state is refused", kModeCamera, false, 2, 3, -1, {}, 0},
      {"red pen of the panel", kModeWhiteboard, false, 1, 22, 0, {"panel colour 0000FF"}, 0},
      {"red pen of the desktop", kModeDesktop, true, 1, 22, 0, {"desktop colour 0000FF"}, 0},
      {"no pen on the editing pages", kModeEditing, false, 1, 22, 0, {}, 0},
      {"yellow, blue, green", kModeCourseware, false, 1, 24, 0, {"panel colour FF0000"}, 0},
      {"pen width 10 on the desktop", kModeDesktop, true, 1, 28, 0, {"desktop width 10"}, 0},
      {"mouse tool", kModeCamera, false, 1, 3, 0, {"panel tool 0"}, 0},
      {"eraser on the desktop", kModeDesktop, true, 1, 7, 0, {"desktop tool 3"}, 0},
      {"clear the canvas", kModeWhiteboard, false, 1, 8, 0, {"panel clear"}, 0},
      {"no tool without a canvas", kModeEditing, false, 1, 15, 0, {}, 0},
      {"camera mode leaves the editing pages first", kModeEditing, false, 1, 12, 0, {"leave editing"}, kModeCamera},
      {"whiteboard from the desktop goes back first", kModeDesktop, true, 1, 11, 0, {"back to main"}, kModeWhiteboard},
      {"simple edit from the desktop", kModeDesktop, true, 1, 18, 0, {"back to main", "simple edit"}, 0},
      {"advanced edit from a main mode", kModeCamera, false, 1, 19, 0, {"simple edit", "advanced edit"}, 0},
      {"advanced edit from the pages", kModeEditing, false, 1, 19, 0, {"advanced edit"}, 0},
      {"no engine: record toggle does nothing", kModeCamera, false, 1, 1, 0, {}, 0},
      {"no engine: stop does nothing", kModeCamera, false, 1, 2, 0, {}, 0},
      {"unknown codes do nothing", kModeCamera, false, 1, 999, 0, {}, 0},
  };
  // All cases share one frame, so both logs are emptied before each command; otherwise the calls
  // of the case before would be counted again.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetMode(c.mode);
    m_targets.m_desktopShown = c.desktopShown;
    m_targets.m_calls.clear();
    m_host.m_modeCalls.clear();
    EXPECT_EQ(Command(c.keyState, c.code), c.want);
    EXPECT_EQ(m_targets.m_calls, c.calls);
    // Where a mode is expected, only the last one asked for counts. Where none is, a single
    // request fails the case.
    if (c.modeAfter) {
      ASSERT_FALSE(m_host.m_modeCalls.empty());
      EXPECT_EQ(m_host.m_modeCalls.back(), c.modeAfter);
    } else {
      EXPECT_TRUE(m_host.m_modeCalls.empty());
    }
  }
}

TEST_F(MainFrameKeysTest, KeyCommandsWaitWhileAModalWindowRuns) {
  // The scope counts as a running modal window until the test ends. Codes 3 and 22 are both
  // accepted with key state 1 in the test above, so the refusal here comes from the modal count.
  ModalCountScope modal;
  EXPECT_EQ(Command(1, 3), -1);
  EXPECT_EQ(Command(1, 22), -1);
  EXPECT_TRUE(m_targets.m_calls.empty());
}

TEST_F(MainFrameKeysTest, HotKeysStartWithoutEngineButNeitherPauseNorStop) {
  struct Case {
    const char* name;
    UINT modifiers;
    UINT key;
    std::vector<std::string> calls;
  };
  const Case kCases[] = {
      {"F7 starts", 0, VK_F7, {"panel start"}},
      {"Ctrl+F7 starts", MOD_CONTROL, VK_F7, {"panel start"}},
      {"F8 without engine", 0, VK_F8, {}},
      {"F9 without engine", MOD_CONTROL, VK_F9, {}},
      {"F6 is only held", 0, VK_F6, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_targets.m_calls.clear();
    // The injection succeeds only while some window holds the combination, so this also checks
    // that the frame registered the key, even where pressing it leads to no call.
    ASSERT_TRUE(platform::ui::InjectHotKey(c.modifiers, c.key));
    ui::ProcessMessages();
    EXPECT_EQ(m_targets.m_calls, c.calls);
  }
  // In the desktop dialog the start is its own, and F10 takes it back to the main window.
  m_targets.m_desktopShown = true;
  m_targets.m_calls.clear();
  // Both presses are injected before any message is processed, so the list also shows that they
  // are handled in the order they came.
  ASSERT_TRUE(platform::ui::InjectHotKey(0, VK_F7));
  ASSERT_TRUE(platform::ui::InjectHotKey(MOD_CONTROL, VK_F10));
  ui::ProcessMessages();
  EXPECT_EQ(m_targets.m_calls, (std::vector<std::string>{"desktop start", "back to main"}));
}

TEST_F(MainFrameKeysTest, F11ShowsTheVersionAndF12HidesThePanelsOnlyInTheMainModes) {
  ASSERT_TRUE(platform::ui::InjectHotKey(0, VK_F11));
  ui::ProcessMessages();
  ASSERT_EQ(m_host.m_boxes.size(), 1u);
  // The text holds the full version number and has to be changed together with it.
  EXPECT_EQ(m_host.m_boxes[0].text, "当前软件版本: V3.2.6.006");

  // F12 switches the panels over rather than setting them, so the check that follows means
  // something only if they are visible now.
  ASSERT_EQ(Pane().m_panelsVisible, 1);
  ASSERT_TRUE(platform::ui::InjectHotKey(0, VK_F12));
  ui::ProcessMessages();
  EXPECT_EQ(Pane().m_panelsVisible, 0);
  EXPECT_FALSE(Pane().m_rightWnd.IsWindowVisible());
  ASSERT_TRUE(platform::ui::InjectHotKey(MOD_CONTROL, VK_F12));
  ui::ProcessMessages();
  EXPECT_EQ(Pane().m_panelsVisible, 1);
  EXPECT_TRUE(Pane().m_rightWnd.IsWindowVisible());

  // The key is still held in the desktop mode, so the injection succeeds, but the panels stay as
  // they were.
  SetMode(kModeDesktop);
  ASSERT_TRUE(platform::ui::InjectHotKey(0, VK_F12));
  ui::ProcessMessages();
  EXPECT_EQ(Pane().m_panelsVisible, 1);
}

TEST_F(MainFrameKeysTest, TheFrameHoldsItsThirteenKeysUntilItGoes) {
  // Held already, by another window of this process: left out, and the others still come.
  const fs::path data = GetDataFolder(FolderCreation::IfMissing);
  // The message about the taken key is read back from the log file, so logging has to be started
  // in the data folder first.
  ASSERT_TRUE(LogInit(data));
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  // The frame took its keys when it was made. It has to give them up before the other window can
  // claim F6 and the registration can be run again: twelve of the thirteen then succeed.
  UnregisterHotKeys(m_frame->m_hWnd);
  ASSERT_TRUE(RegisterHotKey(other.m_hWnd, 99, 0, VK_F6));
  EXPECT_EQ(RegisterHotKeys(m_frame->m_hWnd), 12);
  const std::vector<std::string> log = testing_support::ReadLogLines(data);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.find("热键 F6 已被其他程序占用") != std::string::npos; }),
            1)
      << "one line, naming the key";
  // The other window's F6 must go with it, or the last check would still find a holder for that
  // key. It would also be counted as a window left behind.
  other.DestroyWindow();

  // Destroying the window gives the keys back, so injecting them finds nobody. TearDown then sees
  // no window handle and only drops the object.
  m_frame->DestroyWindow();
  for (UINT key : {VK_F6, VK_F7, VK_F12}) EXPECT_FALSE(platform::ui::InjectHotKey(0, key));
}

TEST_F(MainFrameKeysTest, HeldKeysTurnThePictureUntilAnyKeyIsReleased) {
  SetMode(kModeCamera);
  PointAtCentre();
  // The difference is brought back into 0..359 so that a turn past zero counts correctly. From 358
  // to 1 it is -357, then 3 after adding 360.
  const int angle = Picture().GetRotationAngle();
  // The stored angle starts wherever the picture was set up and is kept within 0..359.
  auto turned = [&] { return ((Picture().GetRotationAngle() - angle) % 360 + 360) % 360; };
  // The clock starts before the keys go down, so the measured time is never shorter than the time
  // the picture had to turn, and the upper limit below holds.
  const auto held = std::chrono::steady_clock::now();
  ui::KeyDown(VK_CONTROL);
  ui::KeyDown('L', false, true);
  // The turn goes on its timer, which a busy machine serves late: it keeps turning, never
  // faster than a degree every 30 ms.
  ASSERT_TRUE(ui::WaitFor([&] { return turned() >= 3; }, 5000)) << "the held keys turn on";
  const auto heldMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - held).count();
  // After 95 ms, for example, 95 / 30 + 1 allows 4 degrees at most.
  EXPECT_LE(turned(), heldMs / 30 + 1) << "one degree every 30 ms, after " << heldMs << " ms";
  // An unrelated key's release stops it as well.
  ui::KeyUp('A');
  // The first run lets the release take effect before the angle is noted; the second shows that it
  // stays put, although Ctrl and L are still down.
  ui::RunFor(100);
  const int after = Picture().GetRotationAngle();
  ui::RunFor(100);
  EXPECT_EQ(Picture().GetRotationAngle(), after);
  ui::KeyUp('L', false, true);
  ui::KeyUp(VK_CONTROL);

  // Ctrl+R turns back.
  ControlStroke('R');
  EXPECT_LT(Picture().GetRotationAngle(), after);
}

TEST_F(MainFrameKeysTest, AWhiteboardPageNotFollowingTheCameraSwallowsThePictureKeys) {
  // The page lives on this test's stack and is only lent to the whiteboard's tip, which outlives
  // it. The pointer is therefore taken back at the end, before the frame is destroyed.
  WBPageRecord page;
  Pane().m_centerWnd.m_baiBanTip.m_pageRecord = &page;
  SetMode(kModeWhiteboard);
  PointAtCentre();
  for (BOOL synced : {FALSE, TRUE}) {
    SCOPED_TRACE(synced ? "synchronised" : "own page");
    page.m_camSynced = synced;
    // An unsynchronised page claims the keys for itself, so the same stroke turns the live picture
    // only in the second round.
    EXPECT_EQ(m_frame->ViewOwnsKeys() != FALSE, !synced);
    const int angle = Picture().GetRotationAngle();
    ControlStroke('L');
    EXPECT_EQ(Picture().GetRotationAngle() != angle, synced != FALSE);
  }
  Pane().m_centerWnd.m_baiBanTip.m_pageRecord = nullptr;
}

TEST_F(MainFrameKeysTest, DeleteAndEscapeOverTheCentreActOnTheSelection) {
  SetMode(kModeCamera);
  PointAtCentre();
  ui::KeyDown(VK_DELETE);
  ui::KeyUp(VK_DELETE);
  ui::KeyDown(VK_ESCAPE);
  ui::KeyUp(VK_ESCAPE);
  EXPECT_EQ(m_targets.m_calls, (std::vector<std::string>{"delete 1", "unselect 1"}));

  // Elsewhere the keys are the focus window's.
  m_targets.m_calls.clear();
  // Only the pointer moves; the focus has been in the bottom bar all along. That the key no longer
  // reaches the selection is thus due to the pointer alone.
  CRect bar;
  m_frame->GetBottomWnd().GetWindowRect(&bar);
  ui::MouseMove(bar.CenterPoint());
  ui::KeyDown(VK_DELETE);
  ui::KeyUp(VK_DELETE);
  EXPECT_TRUE(m_targets.m_calls.empty());
}

// The picture editor the file lists open takes the keyboard: behind it, the keys held over the
// centre must neither turn the live picture nor reach the canvas's selection.
TEST_F(MainFrameKeysTest, TheFrameLeavesItsKeysAloneWhileTheFileListsSuspendThem) {
  SetMode(kModeCamera);
  PointAtCentre();
  // Tries both kinds of key in one go: the result tells whether the picture turned, and a delete
  // that got through shows in m_calls.
  const auto turnAndDelete = [&] {
    const int angle = Picture().GetRotationAngle();
    ControlStroke('L');
    ui::KeyDown(VK_DELETE);
    ui::KeyUp(VK_DELETE);
    return Picture().GetRotationAngle() != angle;
  };
  GetFileListHost().SetMainShortcutsSuspended(true);
  EXPECT_FALSE(turnAndDelete()) << "the picture turned behind the editor";
  EXPECT_TRUE(m_targets.m_calls.empty());

  // The suspension is kept by the shared file list host, not by the frame, so it has to be lifted
  // here. Repeating the strokes proves that they work when nothing holds them back.
  GetFileListHost().SetMainShortcutsSuspended(false);
  EXPECT_TRUE(turnAndDelete());
  // One entry only: the delete pressed during the suspension was dropped, not kept for later.
  EXPECT_EQ(m_targets.m_calls, (std::vector<std::string>{"delete 1"}));
}

}  // namespace
