// The desktop annotation dialog on a 1920 x 1080 test screen: its edge sliding, the settling
// of mode changes, its tools and the pen tablet, the portrait window kept on top, and its
// recording area and record buttons against a stand-in recorder.
#include "board/desktop/DeskTopDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/DrawObj.h"
#include "board/HandBoard.h"
#include "board/camera/HeadWnd.h"
#include "board/desktop/DeskTopHost.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/SystemMetrics.h"
#include "skin/frame/ZBFrameSkin.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;

// Notes each call in a counter or list and answers from plain public fields, so a test sets the
// recorder's situation by assigning to them. The state values follow the cases of the record
// button test: 0 recording, 1 paused, 2 idle, 3 no engine. Begin, pause, resume and finish move
// the state as they succeed, which lets the dialog read back the effect of its own request.
class FakeDeskTopHost : public DeskTopHost {
 public:
  int GetRecorderState() override { return state; }
  int GetEngineKind() override { return engine; }
  // The area is noted before the refusal, so a refused attempt is in the list too. The state
  // becomes 0 only on success; after a refusal the dialog still reads the old one.
  BOOL BeginRecording(const RECT& area) override {
    began.push_back(area);
    if (!beginWorks) return FALSE;
    state = 0;
    return TRUE;
  }
  int PauseRecording() override {
    ++pauses;
    state = 1;
    return 0;
  }
  // Counted even when it fails. With a non-zero result the state stays 1, so the buttons must go
  // on showing a paused recording.
  int ResumeRecording() override {
    ++resumes;
    if (resumeResult == 0) state = 0;
    return resumeResult;
  }
  void GetRecordTexts(std::string& timeText, std::string& sizeText) override {
    timeText = "00:00:05";
    sizeText = "1MB";
  }
  // The state becomes 2 whatever the result is: a failed finish ends the recording as well and
  // differs only in the returned number.
  int FinishRecording() override {
    ++finishes;
    state = 2;
    return finishResult;
  }
  std::string GetOutputFile() override { return "/video/QM_0001.mp4"; }
  void ShowRecordFailMessage() override { ++failMessages; }
  void SetCameraLight(BOOL on) override { light.push_back(on); }
  void SetCaptureRegion(const RECT& region) override { regions.push_back(region); }
  void SetStatusRecording(BOOL recording) override { statusLooks.push_back(recording); }
  void ResetStatusWindow() override { ++statusResets; }
  void AddRecordedFile(const std::string& path) override { added.push_back(path); }
  void LeaveDesktopMode() override { ++leaves; }
  void HideMainFrame() override { ++frameHides; }
  CHeadWnd* GetHeadWnd() override { return head; }
  void SetMainDrawKind(int kind) override { mainKinds.push_back(kind); }

  int state = 3;
  // No test changes it. With this value a click on the custom area while recording is expected to
  // give a message box and no pause.
  int engine = 1;
  bool beginWorks = true;
  int resumeResult = 0;
  int finishResult = 0;
  std::vector<RECT> began;
  int pauses = 0;
  int resumes = 0;
  int finishes = 0;
  int failMessages = 0;
  std::vector<BOOL> light;
  std::vector<RECT> regions;
  std::vector<BOOL> statusLooks;
  int statusResets = 0;
  std::vector<std::string> added;
  int leaves = 0;
  int frameHides = 0;
  // Not owned: the portrait test points it at the fixture's own window, which outlives the dialog.
  CHeadWnd* head = nullptr;
  std::vector<int> mainKinds;
};

// Shows whether a tool choice let go of the tablet. The test asks only for more than zero clears,
// because the number of calls per click is not a rule.
class CountingTablet : public CHandBoard {
 public:
  void ClearTarget() override { ++clears; }
  int clears = 0;
};

// The stacking as the test says it is.
class TestDeskTopDlg : public CDeskTopDlg {
 public:
  bool lostTop = false;

 protected:
  BOOL HasLostTop(CWnd*) override { return lostTop ? TRUE : FALSE; }
};

// RECT has no equality operator and GoogleTest cannot print its sides by itself. This copy has
// both, so one EXPECT_EQ compares four sides and a failure shows them as (left,top,right,bottom).
struct Sides {
  LONG left, top, right, bottom;
  bool operator==(const Sides&) const = default;
};
Sides SidesOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
std::ostream& operator<<(std::ostream& out, const Sides& s) {
  return out << "(" << s.left << "," << s.top << "," << s.right << "," << s.bottom << ")";
}

// Builds one dialog per test on a clean configuration, with the clock, cursor, window list, region
// picker and host replaced by members the test controls. The parameter is the resource number of
// the skin. Timers and the keep-top worker still run in real time, so some tests move m_now and
// others wait.
class DeskTopTest : public ::testing::TestWithParam<int> {
 protected:
  // The order matters: the skin, the tablet and the replaced functions are in place before Create,
  // so whatever the dialog does while it is created already meets them. A failed ASSERT here skips
  // the test body, but TearDown still runs, and it copes with a dialog that was never made.
  void SetUp() override {
    ui::EnsureUiRuntime();
    LogInit(testing_support::TestHome());
    CSqliteDb& db = GetSqliteDb();
    // Closed before the file is deleted, then opened anew, so no area or setting saved by an
    // earlier test is found by this one.
    db.Close();
    std::filesystem::remove(GetConfigDbPath());
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), GetParam()));
    m_board.m_skin = &m_skin;
    SetHandBoard(&m_tablet);
    // Static, so it outlives the dialog of the previous test. Since each test starts its clock at
    // 100000, a leftover 100000 would make the first mode change look like one inside the 300 ms
    // window.
    CDeskTopDlg::s_lastShowTick = 0;
    // The lambda captures nothing and reaches the wanted rectangle through the static s_pick. An
    // empty s_pick acts as a cancelled picker: it returns FALSE and leaves the region untouched.
    CDeskTopDlg::s_pickRegion = [](CWnd*, RECT& region) -> BOOL {
      if (!s_pick) return FALSE;
      region = *s_pick;
      return TRUE;
    };
    s_pick.reset();
    m_dlg = std::make_unique<TestDeskTopDlg>();
    m_dlg->m_host = &m_host;
    m_dlg->m_tickCount = [this] { return m_now; };
    m_dlg->m_getCursor = [this](POINT* p) {
      *p = m_cursor;
      return TRUE;
    };
    // Writes the same point that m_getCursor reads, so a cursor moved by the dialog is seen by its
    // next query and by the test, while the real pointer stays put.
    m_dlg->m_setCursor = [this](int x, int y) { m_cursor = {x, y}; };
    m_dlg->m_screenWindows = [this] { return m_windows; };
    ASSERT_TRUE(m_dlg->Create());
    ui::ProcessMessages();
  }

  // The dialog goes first, because it holds pointers to the host and functions that read this
  // fixture. The portrait window exists in one test only, hence the check. The static functions
  // are cleared so they cannot reach the next test, and the final count fails a test that leaves a
  // window behind.
  void TearDown() override {
    m_dlg.reset();
    if (m_head.m_hWnd) m_head.DestroyWindow();
    SetHandBoard(nullptr);
    CDeskTopDlg::s_pickRegion = nullptr;
    CDeskTopDlg::s_tableDialog = nullptr;
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }
  TestDeskTopDlg& Dlg() { return *m_dlg; }
  CRect Rect() {
    CRect rc;
    Dlg().GetWindowRect(&rc);
    return rc;
  }
  void PlaceAt(int left, int top) {
    Dlg().MoveWindow(left, top, CDeskTopDlg::kWidth, CDeskTopDlg::kHeight, FALSE);
  }
  // Delivers the tick synchronously, so one call is one step of the timer's work and no real time
  // passes.
  void Timer(UINT_PTR id) { Dlg().SendMessage(WM_TIMER, id, 0); }
  // Sends the notification of the tool bar with the item number in the code field. No mouse or hit
  // test is involved, so this also reaches an item that is hidden at the moment, and the dialog
  // itself has to refuse it where needed.
  void Click(int item) {
    NMHDR header{Dlg().m_toolBar.m_hWnd, CDeskTopDlg::kToolBarId, static_cast<UINT>(item)};
    Dlg().SendMessage(WM_NOTIFY, CDeskTopDlg::kToolBarId, reinterpret_cast<LPARAM>(&header));
  }
  // The control number is 0 here, so the window handle in the header is what tells the dialog
  // which drop-down is speaking.
  void ClickIn(CWnd& popup, int code) {
    NMHDR header{popup.m_hWnd, 0, static_cast<UINT>(code)};
    Dlg().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  }
  // Reads the state flag of the item, not what is on the screen, so it also works while the dialog
  // itself has not been shown.
  bool Shown(int item) {
    return AnchorHasState(Dlg().m_toolBar.GetAnchor(item), _ZB_ANCHOR::kVisible) != FALSE;
  }
  // The order is start, pause, resume, stop; the expected lists in the recording tests rely on it.
  std::vector<bool> RecordButtons() {
    return {Shown(CDeskTopDlg::kItemStart), Shown(CDeskTopDlg::kItemPause), Shown(CDeskTopDlg::kItemResume),
            Shown(CDeskTopDlg::kItemStop)};
  }
  std::string ItemText(int item) {
    const _ZB_ANCHOR* anchor = Dlg().m_toolBar.GetAnchor(item);
    return anchor ? anchor->text : "";
  }

  // Empty means the user cancels. Static because the picker function has no access to the fixture
  // object.
  static inline std::unique_ptr<RECT> s_pick;
  testing_support::StandInBoard m_board;
  ZBSkinLoader m_skin;
  FakeDeskTopHost m_host;
  CountingTablet m_tablet;
  CHeadWnd m_head;
  // Milliseconds, moved by hand. It starts far above 0 because ticks such as m_startTick begin at
  // 0: 100 s later, no waiting period counted from such a tick can still be open.
  DWORD m_now = 100000;
  // Well left of the dialog's first place, which starts at x = 1736 on a work area 1920 wide, so
  // the cursor does not rest on the window by accident.
  POINT m_cursor{900, 500};
  std::vector<ScreenWindow> m_windows;
  // Declared last and therefore destroyed first, before the host, the tablet and the skin it uses.
  std::unique_ptr<TestDeskTopDlg> m_dlg;
};

// ---- the window and its edges ----

TEST_P(DeskTopTest, ItIsPlacedAtTheRightEdgeWithItsToolBarBelowTheCaption) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // 4 px from the right and 20 px from the top of the work area, 180 wide and 479 high: with a
  // work area from 0 to 1920 that is 1736 to 1916 across and 20 to 499 down.
  EXPECT_EQ(SidesOf(Rect()), (Sides{work.right - 184, work.top + 20, work.right - 4, work.top + 20 + 479}));
  CRect bar;
  Dlg().m_toolBar.GetWindowRect(&bar);
  CRect client;
  Dlg().GetClientRect(&client);
  Dlg().ClientToScreen(&client);
  EXPECT_EQ(bar.left - client.left, 10);
  EXPECT_EQ(bar.top - client.top, 32);
  EXPECT_EQ(client.right - bar.right, 10);
  EXPECT_EQ(client.bottom - bar.bottom, 2);
  // Until a choice is made, the line item stands for the pen. The tool and drop-down tests below
  // build on this.
  EXPECT_EQ(Dlg().GetStoredKind(CDeskTopDlg::kItemLine), DRAWKIND_PEN);
}

TEST_P(DeskTopTest, TheCaptionShowsTheIconAndPutsTheButtonUnderTheMouseOnAPlate) {
  Dlg().ShowWindow(SW_SHOWNA);
  ui::ProcessMessages();
  const HWND hwnd = Dlg().m_hWnd;
  const COLORREF back = Dlg().GetBackgroundColor();
  // Each pixel check below compares with this colour, so without a real one they would prove
  // nothing.
  ASSERT_NE(back, kNoColor);
  ASSERT_NE(Dlg().GetIcon(FALSE), nullptr) << "the program's icon";
  EXPECT_EQ(ui::ShownPixel(hwnd, 3, 3), back) << "the caption band";
  // The icon: 16 x 16 at 6 px from the caption's left, centred in the 32-px caption.
  const CRect band(Dlg().GetCaptionRect());
  const int iconTop = band.top + (band.Height() - 16) / 2;
  // Counts the pixels of the 256 in the icon's square that differ from the background. The limit
  // of 40 leaves room for transparent parts of the icon, yet an empty square fails.
  int drawn = 0;
  for (int y = iconTop; y < iconTop + 16; ++y) {
    for (int x = band.left + 6; x < band.left + 22; ++x) drawn += ui::ShownPixel(hwnd, x, y) != back;
  }
  EXPECT_GT(drawn, 40);
  EXPECT_EQ(ui::ShownPixel(hwnd, band.left + 4, iconTop + 8), back) << "nothing left of the icon";

  const _ZB_ANCHOR* close = Dlg().GetAnchor(_ZB_ANCHOR::kClose);
  const _ZB_ANCHOR* minimise = Dlg().GetAnchor(_ZB_ANCHOR::kMinimize);
  ASSERT_TRUE(close && minimise);
  // Caption buttons are placed from the right edge.
  const CRect window = Rect();
  CRect closeRect(close->rect);
  // The stored rectangle counts from the right edge, so its left is negative. Adding the window
  // width gives window coordinates: with a width of 180, a left of -30 becomes 150.
  closeRect.OffsetRect(window.Width(), 0);
  CRect minimiseRect(minimise->rect);
  minimiseRect.OffsetRect(window.Width(), 0);
  ASSERT_GE(closeRect.left, 0);
  // One pixel inside the corner, so the sample falls on the plate and not on the button's symbol.
  // It is taken before the hover to show that the plate is absent at first.
  EXPECT_EQ(ui::ShownPixel(hwnd, closeRect.left + 1, closeRect.top + 1), back);
  ui::MouseMove({window.left + closeRect.CenterPoint().x, window.top + closeRect.CenterPoint().y});
  ui::ProcessMessages();
  EXPECT_EQ(ui::ShownPixel(hwnd, closeRect.left + 1, closeRect.top + 1), CDeskTopDlg::kCaptionHotPlate);
  EXPECT_EQ(ui::ShownPixel(hwnd, minimiseRect.left + 1, minimiseRect.top + 1), back);
  EXPECT_TRUE(
      ui::SaveWindow(hwnd, testing_support::TestOutputDir("board") / ("desktop-caption-hot-" + Lang() + ".png")));
  ui::MouseAway();
  ui::ProcessMessages();
  EXPECT_EQ(ui::ShownPixel(hwnd, closeRect.left + 1, closeRect.top + 1), back);
}

TEST_P(DeskTopTest, AtAnEdgeItSnapsAndSlidesOutUntilAOnePixelStripIsLeft) {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  const int w = CDeskTopDlg::kWidth;
  const int h = CDeskTopDlg::kHeight;
  struct Case {
    const char* name;
    POINT start;
    Sides afterSnap;
    Sides end;
  };
  // Each window starts 1 px from its edge, is snapped onto it and then slides out. At the left it
  // ends at 1 - w, so its right side is 1 and only column 0 stays visible; at the right it ends at
  // cx - 1. The bottom edge snaps but does not slide, and away from the edges nothing moves.
  const Case kCases[] = {
      {"left", {1, 300}, {0, 300, w, 300 + h}, {1 - w, 300, 1, 300 + h}},
      {"top", {500, 1}, {500, 0, 500 + w, h}, {500, 1 - h, 500 + w, 1}},
      {"right", {cx - w - 1, 300}, {cx - w, 300, cx, 300 + h}, {cx - 1, 300, cx - 1 + w, 300 + h}},
      {"bottom has no slide", {500, cy - h - 1}, {500, cy - h, 500 + w, cy}, {500, cy - h, 500 + w, cy}},
      {"away from every edge", {500, 300}, {500, 300, 500 + w, 300 + h}, {500, 300, 500 + w, 300 + h}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlaceAt(c.start.x, c.start.y);
    // Clear of the window in all five cases: on a 1920 x 1080 screen this is (1260, 540).
    m_cursor = {cx / 2 + 300, cy / 2};
    // One tick of the watch does the snapping only. The slide is then driven by direct calls, so
    // that each step can be measured.
    Timer(CDeskTopDlg::kTimerEdgeWatch);
    EXPECT_EQ(SidesOf(Rect()), c.afterSnap);
    int steps = 0;
    CRect before = Rect();
    // The limit of 100 ends the loop if the slide never reports its end; the final position check
    // then fails instead of the test hanging.
    while (Dlg().SlideOutStep() && steps < 100) {
      const CRect now = Rect();
      // The slide runs along one axis, so the sum of both differences is the length of the step.
      // It must be above 0, or the slide would stand still, and at most kStep.
      const int moved = std::abs(now.left - before.left) + std::abs(now.top - before.top);
      EXPECT_GT(moved, 0);
      EXPECT_LE(moved, CDeskTopDlg::kStep);
      before = now;
      ++steps;
    }
    EXPECT_EQ(SidesOf(Rect()), c.end);
  }
}

TEST_P(DeskTopTest, TheStripBringsItBackOnePixelFromTheEdgeAndKeepsTheCursorOffTheEdge) {
  const int w = CDeskTopDlg::kWidth;
  const int h = CDeskTopDlg::kHeight;
  struct Case {
    const char* name;
    POINT hidden;
    POINT cursor;
    POINT cursorAfter;
    POINT restsAt;
  };
  // In each case the cursor lies on the one visible pixel row or column. The watch moves it 10 px
  // away from the edge, and the window comes to rest at 1, not 0.
  const Case kCases[] = {
      {"left strip", {1 - w, 300}, {0, 400}, {10, 400}, {1, 300}},
      {"top strip", {500, 1 - h}, {600, 0}, {600, 10}, {500, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlaceAt(c.hidden.x, c.hidden.y);
    m_cursor = c.cursor;
    Timer(CDeskTopDlg::kTimerEdgeWatch);
    EXPECT_EQ(m_cursor.x, c.cursorAfter.x);
    EXPECT_EQ(m_cursor.y, c.cursorAfter.y);
    // Ticks left over after the window has arrived must not move it, so this checks the resting
    // place as well as the way there.
    for (int i = 0; i < 100; ++i) Timer(CDeskTopDlg::kTimerSlideIn);
    EXPECT_EQ(Rect().left, c.restsAt.x);
    EXPECT_EQ(Rect().top, c.restsAt.y);
  }
}

TEST_P(DeskTopTest, ShrinkDocksAtTheTopAndSlidesOut) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  Dlg().ShowWindow(SW_SHOWNA);
  Click(CDeskTopDlg::kItemShrink);
  // The full slide is expected only where the work area begins at the top of the screen. With a
  // bar up there, the test checks just the docking below it. The slide runs on real timers here,
  // hence the wait.
  if (work.top == 0) {
    ASSERT_TRUE(ui::WaitFor([this] { return Rect().bottom == 1; }, 3000));
  } else {
    EXPECT_EQ(Rect().top, work.top);
  }
}

// ---- the mode ----

TEST_P(DeskTopTest, ModeChangesWithinThreeHundredMillisecondsSettleOnTheLastOne) {
  m_now = 100000;
  Dlg().ShowDesktopMode(TRUE);
  ASSERT_TRUE(Dlg().IsWindowVisible());
  EXPECT_TRUE(Dlg().m_keepTop.load());

  // A repeat only sets the flag.
  m_now += 100;
  Dlg().ShowDesktopMode(TRUE);
  EXPECT_TRUE(Dlg().IsWindowVisible());

  // A reversal waits for the end of the window, then applies.
  m_now += 100;
  // 200 ms after the show at 100000, so inside the window. The keep-top flag follows the request
  // at once, while the visible windows wait.
  Dlg().ShowDesktopMode(FALSE);
  EXPECT_FALSE(Dlg().m_keepTop.load());
  EXPECT_TRUE(Dlg().IsWindowVisible()) << "not at once";
  // m_now stands still during this wait: it is real time that brings the delayed hide.
  EXPECT_TRUE(ui::WaitFor([this] { return !Dlg().IsWindowVisible(); }, 2000)) << "but once the 300 ms are over";
  EXPECT_FALSE(Dlg().m_canvas.IsWindowVisible());

  // Hide and show again inside the window: the shown state was last applied, nothing changes.
  m_now += 1000;
  // Shown at 101200, hidden at 101250 and shown again at 101300. The 500 ms that follow are real
  // and longer than the 300, so a hide still pending from the middle call would have been carried
  // out by the checks.
  Dlg().ShowDesktopMode(TRUE);
  ASSERT_TRUE(Dlg().IsWindowVisible());
  m_now += 50;
  Dlg().ShowDesktopMode(FALSE);
  m_now += 50;
  Dlg().ShowDesktopMode(TRUE);
  ui::RunFor(500);
  EXPECT_TRUE(Dlg().IsWindowVisible());
  EXPECT_TRUE(Dlg().m_canvas.IsWindowVisible());
}

TEST_P(DeskTopTest, MinimisingHidesTheModeWithoutLeavingIt) {
  Dlg().ShowDesktopMode(TRUE);
  ASSERT_TRUE(Dlg().IsWindowVisible());
  // Takes the hide out of the 300 ms window after the show; inside it the window would still be
  // visible at the check.
  m_now += 1000;
  Dlg().PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ui::ProcessMessages();
  EXPECT_FALSE(Dlg().IsWindowVisible());
  EXPECT_FALSE(Dlg().m_canvas.IsWindowVisible());
  EXPECT_FALSE(Dlg().m_keepTop.load());
  EXPECT_EQ(m_host.leaves, 0);
}

TEST_P(DeskTopTest, BackToMainLetsGoOfTheTopAndLeavesTheMode) {
  Dlg().ShowDesktopMode(TRUE);
  Click(CDeskTopDlg::kItemBack);
  EXPECT_FALSE(Dlg().m_keepTop.load());
  EXPECT_EQ(m_host.leaves, 1);
  // Closing the window goes the way of the back item: the host is asked to leave the mode a second
  // time.
  Dlg().SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(m_host.leaves, 2);
}

TEST_P(DeskTopTest, ToolsReleaseThePenTabletExceptTheTabletTool) {
  struct Case {
    const char* name;
    int item;
    int kind;
    bool releases;
  };
  // The cases share one dialog and run in order. The last holds only because no earlier case picks
  // anything from the line menu.
  const Case kCases[] = {
      {"mouse", CDeskTopDlg::kItemMouse, DRAWKIND_MOUSE, true},
      {"select", CDeskTopDlg::kItemSelect, DRAWKIND_SELECT, true},
      {"eraser", CDeskTopDlg::kItemEraser, DRAWKIND_ERASER, true},
      {"tablet", CDeskTopDlg::kItemTablet, DRAWKIND_HANDBOARD, false},
      {"line before any choice is the pen", CDeskTopDlg::kItemLine, DRAWKIND_PEN, true},
  };
  Dlg().ShowDesktopMode(TRUE);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Set to zero for each case, since the clears of the previous click would otherwise count for
    // the tablet tool, which must cause none.
    m_tablet.clears = 0;
    Click(c.item);
    EXPECT_EQ(Dlg().m_tool.kind, c.kind);
    EXPECT_EQ(Dlg().m_canvas.m_toolKind, c.kind);
    EXPECT_EQ(m_tablet.clears > 0, c.releases);
  }
}

TEST_P(DeskTopTest, TheCatchWindowLeavesTheToolWindowFree) {
  Dlg().ShowDesktopMode(TRUE);
  Click(CDeskTopDlg::kItemLine);
  ui::ProcessMessages();
  ASSERT_TRUE(Dlg().m_canvas.m_hook.m_hWnd);
  // Moved after the catch window exists, so the hole in its region has to follow the tool window
  // and not just be right at the start.
  PlaceAt(700, 200);
  ui::ProcessMessages();
  // GetWindowRgn copies into a region that must already exist, so an empty one is made first. The
  // copy belongs to the caller and is deleted at the end. A result of 0 would mean that the window
  // has no region at all.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(Dlg().m_canvas.m_hook.m_hWnd, region), 0);
  CRect hook;
  Dlg().m_canvas.m_hook.GetWindowRect(&hook);
  // A window region counts from the window's own corner, so the screen point is shifted by it. The
  // point (790, 400) lies inside the tool window placed at (700, 200) and must be free; (100, 100)
  // lies outside it and must be caught.
  EXPECT_FALSE(PtInRegion(region, 700 + 90 - hook.left, 200 + 200 - hook.top)) << "over the tool bar";
  EXPECT_TRUE(PtInRegion(region, 100 - hook.left, 100 - hook.top));
  DeleteObject(region);
}

TEST_P(DeskTopTest, ThePortraitIsRaisedAgainOnlyWhileTheMouseToolIsActive) {
  ASSERT_TRUE(m_head.CreatePopup(nullptr));
  m_head.m_bLive = TRUE;
  m_host.head = &m_head;
  // The portrait counts as covered for the whole test, so the chosen tool alone decides whether it
  // is raised.
  Dlg().lostTop = true;
  Click(CDeskTopDlg::kItemSelect);
  Dlg().ShowDesktopMode(TRUE);
  // Longer than the worker's 2 s sleep, so a zero count means a round has passed without a raise,
  // not that none has come yet.
  ui::RunFor(2500);
  EXPECT_EQ(Dlg().m_keepTopRaises, 0) << "a drawing tool leaves the stacking alone";

  Click(CDeskTopDlg::kItemMouse);
  EXPECT_TRUE(ui::WaitFor([this] { return Dlg().m_keepTopRaises > 0; }, 3000)) << "within the worker's 2 s";
}

TEST_P(DeskTopTest, TheKeepTopWorkerStopsAtOnce) {
  Dlg().ShowDesktopMode(TRUE);
  // Gives the worker time to enter its sleep. About 1.9 s of it would then remain, clearly more
  // than the 1.5 s allowed for the stop.
  ui::RunFor(100);
  const auto start = std::chrono::steady_clock::now();
  m_dlg.reset();
  const auto took = std::chrono::steady_clock::now() - start;
  // The worker sleeps 2 s between its posts: a stop that waited for it would take that long.
  EXPECT_LT(took, std::chrono::milliseconds(1500));
}

// ---- the drop-downs ----

TEST_P(DeskTopTest, DropDownsOpenByTheirRulesAndRememberTheirChoices) {
  // Answers the table question at once with a cancel, so no modal dialog can hold up the test.
  // Choosing the table below must make it the tool all the same.
  static INT_PTR (*const kCancelTable)(CWnd*, int&, int&) = [](CWnd*, int&, int&) -> INT_PTR { return IDCANCEL; };
  CDeskTopDlg::s_tableDialog = kCancelTable;
  // The clock moves on by 1 s before most clicks, because a click within 100 ms of a menu closing
  // opens nothing.
  m_now += 1000;
  Click(CDeskTopDlg::kItemLine);
  EXPECT_EQ(Dlg().m_tool.kind, DRAWKIND_PEN) << "the line item before any choice";
  EXPECT_EQ(Dlg().m_lineMenu->m_lastChoice, DRAWKIND_PEN);
  ASSERT_EQ(Dlg().m_popup, Dlg().m_lineMenu.get());

  m_now += 1000;
  Click(CDeskTopDlg::kItemPen);
  ASSERT_EQ(Dlg().m_popup, Dlg().m_penMenu.get());
  EXPECT_FALSE(Dlg().m_lineMenu->IsWindowVisible());
  m_now += 1000;
  Click(CDeskTopDlg::kItemPen);
  EXPECT_EQ(Dlg().m_popup, Dlg().m_penMenu.get()) << "the same item again keeps its menu";
  EXPECT_TRUE(Dlg().m_penMenu->IsWindowVisible());

  // The flash pen is chosen again by the pen item.
  ClickIn(*Dlg().m_penMenu, 8);
  EXPECT_EQ(Dlg().m_tool.flash, 1);
  EXPECT_EQ(Dlg().m_popup, nullptr) << "a choice closes the menu";
  m_now += 1000;
  Click(CDeskTopDlg::kItemMouse);
  // Cleared by hand, so that the value 1 after the next click can only come from the choice the
  // pen item has remembered.
  Dlg().m_tool.flash = 0;
  m_now += 1000;
  Click(CDeskTopDlg::kItemPen);
  EXPECT_EQ(Dlg().m_tool.flash, 1);
  EXPECT_EQ(Dlg().m_tool.kind, DRAWKIND_PEN);

  // The table from the line menu: the line item chooses it again, and the shape item shows it.
  m_now += 1000;
  Click(CDeskTopDlg::kItemLine);
  ASSERT_EQ(Dlg().m_popup, Dlg().m_lineMenu.get());
  ClickIn(*Dlg().m_lineMenu, 12);
  EXPECT_EQ(Dlg().m_tool.kind, DRAWKIND_TABLE);
  // A choice made in the line menu also reaches the shape item, so the two do not remember the
  // table separately.
  EXPECT_EQ(Dlg().GetStoredKind(CDeskTopDlg::kItemShape), DRAWKIND_TABLE);
  // Within 100 ms of the close nothing opens.
  m_now += 50;
  Click(CDeskTopDlg::kItemLine);
  EXPECT_EQ(Dlg().m_popup, nullptr);
  m_now += 1000;
  // Moves away from the table first; otherwise the tool would already be the table and the next
  // click would prove nothing.
  Click(CDeskTopDlg::kItemMouse);
  m_now += 1000;
  Click(CDeskTopDlg::kItemLine);
  EXPECT_EQ(Dlg().m_tool.kind, DRAWKIND_TABLE);
  EXPECT_EQ(Dlg().m_popup, Dlg().m_lineMenu.get());
}

TEST_P(DeskTopTest, TheSliderShowsThePercentRoundedUpAndSetsTheAlpha) {
  // 128 of 255 is 50.2 percent, shown as 51%. Back from the slider, 50 percent is 127.5 and
  // becomes 127. The two directions do not undo each other: applying the shown 51% would give 130,
  // which is why opening the slider must not write the value.
  Dlg().m_settings.alpha = 128;
  m_now += 1000;
  Click(CDeskTopDlg::kItemAlpha);
  ASSERT_EQ(Dlg().m_popup, Dlg().m_slider.get());
  EXPECT_EQ(Dlg().m_slider->GetValueText(), "51%");
  EXPECT_EQ(Dlg().m_settings.alpha, 128) << "opening applies nothing";
  ZBProgressNotify notify;
  notify.hdr = {Dlg().m_slider->m_hWnd, 0, ZBProgressNotify::kThumbDrag};
  notify.pos = 50;
  Dlg().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(Dlg().m_settings.alpha, 127);
  EXPECT_EQ(Dlg().m_slider->GetValueText(), "50%");
}

TEST_P(DeskTopTest, TheTextMenuStaysWhileAListIsDroppedAndItsStyleButtonsToggle) {
  m_now += 1000;
  Dlg().ShowWindow(SW_SHOWNA);
  Click(CDeskTopDlg::kItemText);
  // The object belongs to the dialog and lives on when its window closes, so the reference stays
  // usable and an empty m_hWnd tells that the menu is gone.
  CDeskMenuBarTool& menu = *Dlg().m_textMenu;
  ASSERT_EQ(Dlg().m_popup, &menu);
  EXPECT_EQ(Dlg().m_tool.kind, DRAWKIND_HTEXT);
  ASSERT_TRUE(Dlg().m_fontCombo.m_hWnd && Dlg().m_sizeCombo.m_hWnd);

  // "B": the default weight 700 becomes 400 and the button stays pushed; again gives 700.
  CRect bold;
  menu.GetItemRect(12, &bold);
  ASSERT_FALSE(bold.IsRectEmpty());
  ui::Click(ui::ScreenPoint(menu.m_hWnd, bold.CenterPoint().x, bold.CenterPoint().y));
  ui::ProcessMessages();
  EXPECT_EQ(Dlg().m_settings.logFont.lfWeight, 400);
  ui::RunFor(700);  // not a double click
  ui::Click(ui::ScreenPoint(menu.m_hWnd, bold.CenterPoint().x, bold.CenterPoint().y));
  ui::ProcessMessages();
  EXPECT_EQ(Dlg().m_settings.logFont.lfWeight, 700);

  menu.SendMessage(WM_COMMAND, MAKEWPARAM(CToolMenuBar::kSizeComboId, CBN_DROPDOWN), 0);
  ui::MouseAway();
  // Three times the 300 ms after which a drop-down closes once the pointer has left, so the menu
  // is still there only because the list counts as open. After the close-up message the same
  // absence of the pointer must close it.
  ui::RunFor(900);
  EXPECT_TRUE(menu.m_hWnd) << "an open list keeps the menu";
  menu.SendMessage(WM_COMMAND, MAKEWPARAM(CToolMenuBar::kSizeComboId, CBN_CLOSEUP), 0);
  EXPECT_TRUE(ui::WaitFor([&] { return !menu.m_hWnd; }, 2000));
}

TEST_P(DeskTopTest, EveryDropDownLooksRight) {
  const std::filesystem::path out = testing_support::TestOutputDir("board");
  Dlg().ShowWindow(SW_SHOWNA);
  struct Drop {
    int item;
    const char* name;
  };
  const Drop kDrops[] = {{CDeskTopDlg::kItemPen, "pen"},     {CDeskTopDlg::kItemLine, "line"},
                         {CDeskTopDlg::kItemText, "text"},   {CDeskTopDlg::kItemShape, "shape"},
                         {CDeskTopDlg::kItemAids, "aids"},   {CDeskTopDlg::kItemWidth, "width"},
                         {CDeskTopDlg::kItemColor, "color"}, {CDeskTopDlg::kItemAlpha, "alpha"}};
  // The test itself checks that each item opens a menu and that its picture is written; the look
  // is left to whoever opens the pictures.
  for (const Drop& drop : kDrops) {
    SCOPED_TRACE(drop.name);
    m_now += 1000;
    // A drop-down closes itself 300 ms after the pointer has left it and its tool bar; on a
    // busy machine the picture may take longer than that.
    CRect button;
    Dlg().m_toolBar.GetItemRect(drop.item, &button);
    Dlg().m_toolBar.ClientToScreen(&button);
    ::SetCursorPos(button.CenterPoint().x, button.CenterPoint().y);
    Click(drop.item);
    ASSERT_NE(Dlg().m_popup, nullptr);
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(Dlg().m_popup->m_hWnd,
                               out / ("desktop-drop-" + std::string(drop.name) + "-" + Lang() + ".png")));
  }
}

// ---- recording ----

TEST_P(DeskTopTest, RecordButtonsFollowTheRecorderState) {
  struct Case {
    const char* name;
    int state;
    std::vector<bool> want;  // start, pause, resume, stop
  };
  // Each state shows just the actions that make sense in it. No engine looks like idle, so that a
  // start is offered, and an unknown number shows no button at all.
  const Case kCases[] = {
      {"recording", 0, {false, true, false, true}}, {"paused", 1, {false, false, true, true}},
      {"idle", 2, {true, false, false, false}},     {"no engine", 3, {true, false, false, false}},
      {"unknown", 7, {false, false, false, false}},
  };
  const std::filesystem::path out = testing_support::TestOutputDir("board");
  Dlg().ShowWindow(SW_SHOWNA);
  SaveDesktopRecordRect(100, 100, 740, 460);
  Dlg().SetRecordArea(FALSE);
  Dlg().SetRecordArea(TRUE);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The state is passed in directly; the host keeps its own value, so this checks the mapping to
    // buttons alone.
    Dlg().UpdateRecordButtons(c.state);
    EXPECT_EQ(RecordButtons(), c.want);
    if (c.state <= 2) {
      ui::ProcessMessages();
      EXPECT_TRUE(ui::SaveWindow(Dlg().m_hWnd,
                                 out / ("desktop-" + std::string(c.name) + "-" + Lang() + ".png")));
    }
  }
}

TEST_P(DeskTopTest, RecordActionsAreRefusedInsideTheirWindows) {
  m_host.state = 2;
  // The clock through this test: start at 100000, stop and pause refused at 101000, pause taken at
  // 103000, resume refused at 104500, stop refused at 106499, stop taken at 108500. Each refused
  // stop is less than 2 s after the action before it, and the last gap of 2001 ms is enough even
  // when counted from the refused stop.
  m_now = 100000;
  Click(CDeskTopDlg::kItemStart);
  ASSERT_EQ(m_host.state, 0);
  EXPECT_EQ(RecordButtons(), (std::vector<bool>{false, true, false, true}));

  m_now += 1000;
  Click(CDeskTopDlg::kItemStop);
  EXPECT_EQ(m_host.finishes, 0) << "stop 1 s after the start";
  Click(CDeskTopDlg::kItemPause);
  EXPECT_EQ(m_host.pauses, 0) << "pause 1 s after the start";

  // The refused pause still moved its tick: a pause 3 s after the start but 1.5 s after the
  // refused one is taken, and the stop must wait 2 s after it.
  m_now += 2000;
  Click(CDeskTopDlg::kItemPause);
  ASSERT_EQ(m_host.pauses, 1);
  EXPECT_EQ(RecordButtons(), (std::vector<bool>{false, false, true, true}));
  m_now += 1500;
  Click(CDeskTopDlg::kItemResume);
  EXPECT_EQ(m_host.resumes, 0) << "resume 1.5 s after the pause";
  m_now += 1999;
  Click(CDeskTopDlg::kItemStop);
  EXPECT_EQ(m_host.finishes, 0) << "the refused resume moved its tick too";
  m_now += 2001;
  Click(CDeskTopDlg::kItemStop);
  EXPECT_EQ(m_host.finishes, 1);
  EXPECT_EQ(RecordButtons(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(m_host.added, (std::vector<std::string>{"/video/QM_0001.mp4"}));
  EXPECT_EQ(m_host.light, (std::vector<BOOL>{FALSE}));
}

TEST_P(DeskTopTest, ARefusedStartOrResumeLeavesTheButtonsOnWhatTheRecorderDoes) {
  m_host.state = 2;
  m_host.beginWorks = false;
  Click(CDeskTopDlg::kItemStart);
  EXPECT_EQ(RecordButtons(), (std::vector<bool>{true, false, false, false}));
  // The tick keeps its initial 0: a start that failed must not open a waiting period for the
  // actions after it.
  EXPECT_EQ(Dlg().m_startTick, 0u);

  m_host.state = 1;
  m_host.resumeResult = 5;
  m_now += 5000;
  Click(CDeskTopDlg::kItemResume);
  EXPECT_EQ(m_host.resumes, 1);
  EXPECT_EQ(RecordButtons(), (std::vector<bool>{false, false, true, true}));
  // The failure is told to the user once; the box is recorded by its text key.
  EXPECT_EQ(m_board.m_boxes, (std::vector<std::string>{"str_msg_recordPauseResume"}));
}

TEST_P(DeskTopTest, AFailedFinishIsNotListed) {
  // Finishing is allowed from the paused state as well. The recorder ends, but its non-zero result
  // must lead to the message and not to an entry in the file list.
  m_host.state = 1;
  m_host.finishResult = 3;
  m_now += 10000;
  Click(CDeskTopDlg::kItemStop);
  EXPECT_EQ(m_host.failMessages, 1);
  EXPECT_TRUE(m_host.added.empty());
}

TEST_P(DeskTopTest, TheAreaCannotChangeWhileRecording) {
  Dlg().SetRecordArea(TRUE);
  m_host.state = 0;
  Click(CDeskTopDlg::kItemCustom);
  EXPECT_TRUE(Dlg().m_bFullScreen) << "FFmpeg: the message only";
  EXPECT_EQ(m_board.m_boxes, (std::vector<std::string>{"str_msg_recordint_videomsg"}));
  EXPECT_EQ(m_host.pauses, 0);

  // Called directly, this changes the area although a recording runs: the refusal belongs to the
  // item clicks, not to this method. It sets up the opposite click, which has to be ignored too.
  Dlg().SetRecordArea(FALSE);
  Click(CDeskTopDlg::kItemFullScreen);
  EXPECT_FALSE(Dlg().m_bFullScreen) << "item 21 while recording";
}

TEST_P(DeskTopTest, TheCustomAreaComesFromThePickerTheStoreOrTheScreen) {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  ScreenWindow big;
  big.rect = {100, 100, 900, 700};
  ScreenWindow small;
  small.rect = {100, 100, 200, 200};
  // The next three copies of the suitable window each differ from it in one property, so each of
  // them tests one reason for being passed over.
  ScreenWindow minimised = big;
  minimised.minimized = true;
  ScreenWindow dock = big;
  dock.desktopOrDock = true;
  ScreenWindow offScreen = big;
  // Large enough, but only its leftmost 9 px are on the screen.
  offScreen.rect = {cx - 9, 100, cx + 800, 700};
  struct Case {
    const char* name;
    std::vector<ScreenWindow> windows;
    Sides want;
  };
  // A 640 x 320 area in the middle: on 1920 x 1080 it runs from (640, 380) to (1280, 700).
  const Sides centred{(cx - 640) / 2, (cy - 320) / 2, (cx - 640) / 2 + 640, (cy - 320) / 2 + 320};
  // A suitable window does not lend its own rectangle; finding one makes the whole screen the
  // default. An unsuitable one beside it does no harm.
  const Case kCases[] = {
      {"no window", {}, centred},
      {"only unsuitable windows", {small, minimised, dock, offScreen}, centred},
      {"a suitable window", {small, big}, {0, 0, cx, cy}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_windows = c.windows;
    RECT out{};
    Dlg().GetDefaultRegion(&out);
    EXPECT_EQ(SidesOf(out), c.want);
  }

  // A cancelled picker still gives the custom area, on the default rectangle.
  m_windows = {};
  Click(CDeskTopDlg::kItemCustom);
  EXPECT_FALSE(Dlg().m_bFullScreen);
  CRect frame;
  Dlg().m_regionFrame.GetWindowRect(&frame);
  EXPECT_EQ(SidesOf(frame), centred);
  EXPECT_EQ(ItemText(CDeskTopDlg::kItemRegionSize), "640*320");
  EXPECT_TRUE(m_host.regions.empty());

  // A choice is stored and handed to the recorder.
  s_pick = std::make_unique<RECT>(RECT{10, 20, 650, 380});
  Click(CDeskTopDlg::kItemCustom);
  CRect stored;
  ASSERT_TRUE(LoadDesktopRecordRect(stored));
  EXPECT_EQ(SidesOf(stored), (Sides{10, 20, 650, 380}));
  ASSERT_EQ(m_host.regions.size(), 1u);
  EXPECT_EQ(ItemText(CDeskTopDlg::kItemRegionSize), "640*360");
  // Both clicks hide the main frame, the cancelled one included.
  EXPECT_EQ(m_host.frameHides, 2);
}

TEST_P(DeskTopTest, MovingTheRegionFrameStoresItAtOnce) {
  SaveDesktopRecordRect(10, 20, 650, 380);
  Dlg().SetRecordArea(FALSE);
  ASSERT_TRUE(Dlg().m_regionFrame.m_hWnd);
  // The move alone is silent here; the message on the next line tells the dialog to read the
  // frame's place, store it and show the new size.
  Dlg().m_regionFrame.MoveWindow(200, 100, 800, 600, FALSE);
  EXPECT_EQ(Dlg().SendMessage(WM_SAVE_CUSTOM_REGION, 0, 0), 1);
  CRect stored;
  ASSERT_TRUE(LoadDesktopRecordRect(stored));
  EXPECT_EQ(SidesOf(stored), (Sides{200, 100, 1000, 700}));
  EXPECT_EQ(ItemText(CDeskTopDlg::kItemRegionSize), "800*600");

  // A later custom area takes the moved frame, not the stored key.
  SaveDesktopRecordRect(0, 0, 100, 100);
  Dlg().SetRecordArea(FALSE);
  CRect frame;
  Dlg().m_regionFrame.GetWindowRect(&frame);
  EXPECT_EQ(SidesOf(frame), (Sides{200, 100, 1000, 700}));

  Dlg().SetRecordArea(TRUE);
  EXPECT_EQ(ItemText(CDeskTopDlg::kItemScreenSize),
            std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "*" + std::to_string(GetSystemMetrics(SM_CYSCREEN)));
}

// The region frame holds Esc as a hot key while it exists: Esc closes a shown frame, and with
// the frame hidden it empties the canvas's selection instead; the objects stay.
TEST_P(DeskTopTest, EscClosesTheShownRegionFrameElseItDeselects) {
  Dlg().SetRecordArea(FALSE);
  ASSERT_TRUE(Dlg().m_regionFrame.m_hWnd);
  CDrawWnd& canvas = Dlg().m_canvas;
  // Handed to the canvas and not deleted here; the test keeps the pointer only to ask about the
  // selection.
  auto* stroke = new CDrawObj(DRAWKIND_PEN, 0, CRect(100, 100, 300, 120), &canvas);
  canvas.AddObject(stroke);  // selected, as a new object is
  ASSERT_TRUE(canvas.IsSelected(stroke));
  struct Case {
    const char* name;
    bool frameShown;
    bool frameShownAfter, selectedAfter;
  };
  // The order matters: the first case must leave the stroke selected, or the second would have
  // nothing to empty.
  const Case kCases[] = {
      {"the shown frame goes first", true, false, true},
      {"then the selection", false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Dlg().m_regionFrame.ShowWindow(c.frameShown ? SW_SHOWNA : SW_HIDE);
    // The dialog gets the message directly and no key is pressed, so the test does not depend on
    // who has the keyboard.
    Dlg().SendMessage(WM_CONFIRM_CUSTOM_REGION, 0, 0);
    EXPECT_EQ(Dlg().m_regionFrame.IsWindowVisible() != FALSE, c.frameShownAfter);
    EXPECT_EQ(canvas.IsSelected(stroke) != FALSE, c.selectedAfter);
    EXPECT_EQ(canvas.m_objects.size(), 1u);
  }
}

// Runs each test once per skin. The suffix follows the same mapping as Lang(), so a failing name
// and its pictures carry the same language and the two runs do not overwrite each other's files.
INSTANTIATE_TEST_SUITE_P(Skins, DeskTopTest, ::testing::Values(129, 330),
                         [](const auto& info) { return info.param == 129 ? std::string("zh") : std::string("en"); });

}  // namespace
