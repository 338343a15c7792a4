#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/SeekerWnd.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::RecordWindowsHost;
using testing_support::TestOutputDir;

namespace {

DWORD g_now = 100000;
DWORD FakeNow() { return g_now; }

class FakeRecorder : public SeekerRecorder {
 public:
  int StartRecord(const RECT& rect) override {
    starts.push_back(rect);
    if (startResult == 0) state = kRecording;
    return startResult;
  }
  int GetEngineState() override { return state; }
  BOOL IsObsEngine() override { return obs; }
  void GetRecordTexts(std::string& timeText, std::string& sizeText) override {
    timeText = time;
    sizeText = size;
  }
  int GetVideoBitrate() override { return bitrate; }
  void ResumeEngine() override { ++resumes; }
  void ShowRecordFailMessage() override { ++failBoxes; }
  void RunVelmarDogLed(BOOL on) override { lamp.push_back(on); }
  int PrestartRecord(const RECT& rect, DWORD msUntilStart) override {
    prestarts.emplace_back(rect, msUntilStart);
    return 0;
  }
  void CancelPrestart() override { ++cancels; }
  BOOL PrestartGrabs() override { return grabs; }
  void LessonSeenToBeginAt(ULONGLONG tick) override { seen.push_back(tick); }

  int startResult = 0;
  int state = kIdle;
  BOOL obs = FALSE;
  std::string time;
  std::string size;
  int bitrate = 2490;
  int resumes = 0;
  int failBoxes = 0;
  std::vector<RECT> starts;
  std::vector<BOOL> lamp;
  std::vector<std::pair<RECT, DWORD>> prestarts;
  int cancels = 0;
  BOOL grabs = TRUE;
  std::vector<ULONGLONG> seen;
};

// Remembers what reaches the application's main window.
class MainWindow : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_APP) got.emplace_back(message, wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class SeekerWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    m_app.m_pMainWnd = &m_main;
    m_seeker.m_pController = &m_recorder;
    m_seeker.m_tickSource = FakeNow;
  }
  void TearDown() override {
    m_seeker.Reset();
    m_app.m_pMainWnd = nullptr;
    m_main.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  void Create(const RECT& capture, int frameStyle = 1) {
    ASSERT_TRUE(m_seeker.Create(CWnd::GetDesktopWindow(), capture, frameStyle));
    // The test drives the countdown by hand: a real tick on a slow machine would come at the
    // fake clock's start and start the recorder ahead before the test's first tick.
    m_seeker.KillTimer(CSeekerWnd::TIMER_SEEKER_COUNTDOWN);
    ui::ProcessMessages();
  }
  void Tick(UINT_PTR timer, DWORD atMs) {
    g_now = m_start + atMs;
    m_seeker.SendMessage(WM_TIMER, timer, 0);
  }
  // Countdown to its end: the recording starts.
  void CountDown() {
    for (DWORD t = 0; t <= 3000; t += 200) Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, t);
  }

  RecordWindowsHost m_host{330};
  CWinApp m_app;
  MainWindow m_main;
  FakeRecorder m_recorder;
  CSeekerWnd m_seeker;
  DWORD m_start = g_now;
};

TEST(SeekerLayoutTest, StripAndWindowFollowTheCaptureRectangle) {
  struct Case {
    const char* name;
    RECT capture;
    CSeekerWnd::Layout want;
  };
  const SIZE screen{1920, 1080};
  const SIZE text{200, 16};  // strip 216 x 22
  const Case kCases[] = {
      {"whole screen: no inflation, no room for a strip", {0, 0, 1920, 1080},
       {{0, 0, 1920, 1100}, {}, {0, 0, 1920, 1080}, FALSE}},
      {"strip centred under a wide rectangle", {100, 100, 900, 700},
       {{98, 98, 902, 742}, {294, 602, 510, 618}, {0, 0, 804, 604}, TRUE}},
      {"touching the bottom: strip above", {100, 600, 900, 1080},
       {{98, 578, 902, 1102}, {294, 0, 510, 16}, {0, 20, 804, 504}, TRUE}},
      {"narrower than the strip: the window widens", {500, 500, 600, 600},
       {{440, 498, 660, 644}, {0, 104, 220, 120}, {58, 0, 162, 104}, TRUE}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CSeekerWnd::Layout got = CSeekerWnd::ComputeLayout(c.capture, screen, text);
    EXPECT_EQ(CRect(got.window), CRect(c.want.window));
    EXPECT_EQ(CRect(got.strip), CRect(c.want.strip));
    EXPECT_EQ(CRect(got.marks), CRect(c.want.marks));
    EXPECT_EQ(got.inflated, c.want.inflated);
  }
}

TEST_F(SeekerWndTest, CountsDownThreeSecondsThenStartsOverTheCaptureRectangle) {
  const RECT capture{200, 150, 1000, 650};
  Create(capture);
  EXPECT_TRUE(m_seeker.IsWindowVisible());
  EXPECT_TRUE(m_seeker.GetExStyle() & WS_EX_TOPMOST);
  struct Step {
    DWORD at;
    int countdown;
  };
  for (const Step& s : {Step{0, 6}, Step{999, 6}, Step{1000, 4}, Step{2400, 2}, Step{2999, 2}}) {
    Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, s.at);
    EXPECT_EQ(m_seeker.GetCountdown(), s.countdown) << s.at;
  }
  EXPECT_TRUE(m_recorder.starts.empty());
  EXPECT_TRUE(m_recorder.seen.empty());
  const ULONGLONG before = GetTickCount64();
  Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, 3000);
  ASSERT_EQ(m_recorder.starts.size(), 1u);
  EXPECT_EQ(CRect(m_recorder.starts[0]), CRect(capture));
  EXPECT_TRUE(m_seeker.GetStatusText().empty());
  // The lesson begins when the screen has the number gone, after the start was asked.
  ASSERT_EQ(m_recorder.seen.size(), 1u);
  EXPECT_GE(m_recorder.seen[0], before);
  EXPECT_LE(m_recorder.seen[0], GetTickCount64());

  // The status timers fill the strip: time, size and the quality of the bit rate.
  m_recorder.time = "00:00:05";
  m_recorder.size = "1.2MB";
  struct Quality {
    int bitrate;
    const char* key;
  };
  for (const Quality& q : {Quality{1000, "str_msg_record_vidQuality_low"}, Quality{1001, "str_msg_record_vidQuality_min"},
                           Quality{3500, "str_msg_record_vidQuality_min"},
                           Quality{3501, "str_msg_record_vidQuality_height"}}) {
    SCOPED_TRACE(q.bitrate);
    m_recorder.bitrate = q.bitrate;
    Tick(CSeekerWnd::TIMER_SEEKER_STATUS, 4000);
    EXPECT_EQ(m_seeker.GetStatusText(), "【Time:  00:00:05 1.2MB   " + m_host.GetSkinText(q.key) + " 】");
  }
  EXPECT_EQ(m_host.errors.size(), 0u);
  EXPECT_EQ(m_recorder.failBoxes, 0);
}

// The recorder is started with the countdown's first tick, so that its start-up (seconds on a
// busy machine) costs the lesson nothing.
TEST_F(SeekerWndTest, TheRecorderStartsAheadOfTheCountdownsEnd) {
  const RECT capture{200, 150, 1000, 650};
  {
    SCOPED_TRACE("the countdown runs out");
    Create(capture);
    EXPECT_TRUE(m_recorder.prestarts.empty());
    Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, 200);
    ASSERT_EQ(m_recorder.prestarts.size(), 1u);
    EXPECT_EQ(CRect(m_recorder.prestarts[0].first), CRect(capture));
    EXPECT_EQ(m_recorder.prestarts[0].second, 2800u) << "the time left until the countdown's end";
    for (DWORD t : {800u, 1300u, 2000u, 2800u}) Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, t);
    EXPECT_EQ(m_recorder.prestarts.size(), 1u) << "once";
    EXPECT_TRUE(m_recorder.starts.empty());
    Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, 3000);
    EXPECT_EQ(m_recorder.starts.size(), 1u);
    m_seeker.Reset();
    EXPECT_EQ(m_recorder.cancels, 0) << "the start took the recorder over";
  }
  {
    SCOPED_TRACE("the window goes before the countdown's end");
    m_recorder = FakeRecorder();
    m_start = g_now;
    Create(capture);
    for (DWORD t : {0u, 1000u, 2000u}) Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, t);
    ASSERT_EQ(m_recorder.prestarts.size(), 1u);
    m_seeker.Reset();
    EXPECT_EQ(m_recorder.cancels, 1);
    EXPECT_TRUE(m_recorder.starts.empty());
  }
}

// A recorder started ahead that does not grab yet at the countdown's end (a loaded machine
// takes seconds to load it): the last number stays, with the waiting text under it, until it
// grabs; the start then goes on. One that never grabs fails the start with the failure box.
TEST_F(SeekerWndTest, TheLastNumberStaysUntilTheRecorderStartedAheadGrabs) {
  const RECT capture{200, 150, 1000, 650};
  const std::string waiting = m_host.GetSkinText("str_msg_record_waiting");
  {
    SCOPED_TRACE("it grabs 2 s late");
    m_recorder.grabs = FALSE;
    Create(capture);
    CountDown();
    for (DWORD t : {3000u, 3040u, 4000u, 4960u}) {
      Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, t);
      EXPECT_EQ(m_seeker.GetCountdown(), 2) << t;
      EXPECT_TRUE(m_seeker.IsAwaitingRecorder()) << t;
      EXPECT_EQ(m_seeker.GetStatusText(), waiting) << t;
    }
    EXPECT_TRUE(m_recorder.starts.empty()) << "nothing is recorded yet: no start";
    m_recorder.grabs = TRUE;
    Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, 5000);
    ASSERT_EQ(m_recorder.starts.size(), 1u);
    EXPECT_EQ(m_seeker.GetCountdown(), -4);
    EXPECT_FALSE(m_seeker.IsAwaitingRecorder());
    EXPECT_TRUE(m_seeker.GetStatusText().empty());
    m_seeker.Reset();
    EXPECT_EQ(m_recorder.cancels, 0) << "the start took the recorder over";
    EXPECT_EQ(m_recorder.failBoxes, 0);
  }
  {
    SCOPED_TRACE("it never grabs");
    m_recorder = FakeRecorder();
    m_recorder.grabs = FALSE;
    m_start = g_now;
    Create(capture);
    CountDown();
    Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, 3000 + CSeekerWnd::kRecorderLoadLimitMs - 1);
    EXPECT_EQ(m_seeker.GetCountdown(), 2);
    EXPECT_EQ(m_recorder.failBoxes, 0);
    Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, 3000 + CSeekerWnd::kRecorderLoadLimitMs);
    EXPECT_TRUE(m_recorder.starts.empty());
    EXPECT_EQ(m_recorder.cancels, 1) << "the recorder started ahead ends";
    EXPECT_EQ(m_recorder.failBoxes, 1);
    EXPECT_EQ(m_seeker.m_hWnd, nullptr);
    ui::ProcessMessages();
    ASSERT_FALSE(m_main.got.empty());
    EXPECT_EQ(m_main.got.back().first, WM_RECORD_START_FAILED);
  }
}

// The enhanced mode's recorder answers the start: until then the last number stays over the
// waiting text.
TEST_F(SeekerWndTest, InTheEnhancedModeTheLastNumberStaysUntilTheRecorderAnswers) {
  m_recorder.obs = TRUE;
  Create({200, 150, 1000, 650});
  CountDown();
  ASSERT_EQ(m_recorder.starts.size(), 1u);
  EXPECT_EQ(m_seeker.GetCountdown(), 2);
  EXPECT_TRUE(m_seeker.IsAwaitingRecorder());
  EXPECT_TRUE(m_recorder.seen.empty()) << "its recorder begins the lesson with its answer";
  Tick(CSeekerWnd::TIMER_SEEKER_OBS_WAIT, 4000);
  EXPECT_EQ(m_seeker.GetStatusText(), m_host.GetSkinText("str_msg_record_waiting") + "(1s)");
  EXPECT_EQ(m_seeker.GetCountdown(), 2);
  m_seeker.OnRecorderRecords();
  EXPECT_EQ(m_seeker.GetCountdown(), 0);
  EXPECT_FALSE(m_seeker.IsAwaitingRecorder());
  m_seeker.OnRecorderRecords();
  EXPECT_EQ(m_seeker.GetCountdown(), 0) << "a later answer (a resume) changes nothing";
}

TEST_F(SeekerWndTest, AFailedStartClosesTheWindowAndTellsTheMainWindow) {
  m_recorder.startResult = 7;
  m_recorder.state = SeekerRecorder::kIdle;
  Create({200, 150, 1000, 650});
  CountDown();
  EXPECT_EQ(m_recorder.failBoxes, 1);
  EXPECT_EQ(m_seeker.m_hWnd, nullptr);
  ui::ProcessMessages();
  ASSERT_EQ(m_main.got.size(), 1u);
  EXPECT_EQ(m_main.got[0].first, WM_RECORD_START_FAILED);
  EXPECT_EQ(m_main.got[0].first, static_cast<UINT>(WM_APP + 122));
  EXPECT_EQ(m_main.got[0].second, static_cast<WPARAM>(SeekerRecorder::kIdle));
}

TEST_F(SeekerWndTest, ACaptureThatEndedByItselfShowsTheFailureAndThePausedLook) {
  Create({200, 150, 1000, 650});
  CountDown();
  m_recorder.time = "00:00:01";
  m_recorder.size = "512kB";
  Tick(CSeekerWnd::TIMER_SEEKER_STATUS, 4000);
  CRect box;
  EXPECT_NE(m_seeker.GetRegion().GetRgnBox(&box), NULLREGION);

  m_recorder.state = SeekerRecorder::kPaused;  // the engine turned paused by itself
  Tick(CSeekerWnd::TIMER_SEEKER_STATUS, 5000);
  EXPECT_EQ(m_seeker.GetStatusText(), m_host.GetSkinText("str_msg_record_fail"));
  EXPECT_FALSE(m_seeker.m_bRecording);
  EXPECT_EQ(m_seeker.GetRegion().GetRgnBox(&box), NULLREGION);
  EXPECT_TRUE(::IsWindow(m_seeker.m_hWnd));
}

TEST_F(SeekerWndTest, WaitsForObsAndGivesUpAfterFifteenSeconds) {
  m_recorder.obs = TRUE;
  Create({200, 150, 1000, 650});
  CountDown();
  const std::string waiting = m_host.GetSkinText("str_msg_record_waiting");
  Tick(CSeekerWnd::TIMER_SEEKER_OBS_WAIT, 3500);
  EXPECT_EQ(m_seeker.GetStatusText(), waiting + "(1s)");
  Tick(CSeekerWnd::TIMER_SEEKER_OBS_WAIT, 8000);
  EXPECT_EQ(m_seeker.GetStatusText(), waiting + "(5s)");
  for (DWORD s = 6; s <= 14; ++s) Tick(CSeekerWnd::TIMER_SEEKER_OBS_WAIT, 3000 + s * 1000);
  EXPECT_EQ(m_recorder.resumes, 3);  // at 6, 9 and 12 s
  EXPECT_EQ(m_host.ownerStops, 0);
  Tick(CSeekerWnd::TIMER_SEEKER_OBS_WAIT, 18000);
  EXPECT_EQ(m_seeker.GetStatusText(), m_host.GetSkinText("str_msg_record_try_tip"));
  EXPECT_EQ(m_host.ownerStops, 1);
}

// The pictures: countdown, running strip and paused look, in both languages.
TEST_F(SeekerWndTest, Pictures) {
  for (int document : {129, 330}) {
    RecordWindowsHost host(document);
    const std::string lang = document == 129 ? "zh" : "en";
    m_recorder = FakeRecorder();
    m_seeker.m_bRecording = TRUE;
    Create({100, 100, 900, 600});
    Tick(CSeekerWnd::TIMER_SEEKER_COUNTDOWN, 0);
    EXPECT_EQ(ui::SurfacePixel(m_seeker.m_hWnd, 5, 5), CSeekerWnd::kTransparent);
    EXPECT_TRUE(ui::SaveSurface(m_seeker.m_hWnd, TestOutputDir("record") / ("countdown_" + lang + ".png")));

    CountDown();
    m_recorder.time = "00:01:05";
    m_recorder.size = "2MB";
    Tick(CSeekerWnd::TIMER_SEEKER_STATUS, 4000);
    // The marks blink, lit at every other paint; the window's own timers may paint it between
    // the test's paints on a loaded machine, so it paints until they show lit.
    for (int paint = 0; paint < 6 && ui::SurfacePixel(m_seeker.m_hWnd, 0, 0) != RGB(255, 0, 0); ++paint) {
      m_seeker.Invalidate(FALSE);
      ui::ProcessMessages();
    }
    EXPECT_EQ(ui::SurfacePixel(m_seeker.m_hWnd, 0, 0), RGB(255, 0, 0));
    EXPECT_TRUE(ui::SaveSurface(m_seeker.m_hWnd, TestOutputDir("record") / ("strip_" + lang + ".png")));

    m_seeker.SetRecording(FALSE);
    ui::ProcessMessages();
    EXPECT_EQ(ui::SurfacePixel(m_seeker.m_hWnd, 0, 0), CSeekerWnd::kTransparent);
    EXPECT_TRUE(ui::SaveSurface(m_seeker.m_hWnd, TestOutputDir("record") / ("paused_" + lang + ".png")));
    m_seeker.Reset();
    ui::ProcessMessages();
  }
}

// The enhanced mode's strip while it waits for the recorder and once it gave up.
TEST_F(SeekerWndTest, ObsPictures) {
  for (int document : {129, 330}) {
    RecordWindowsHost host(document);
    const std::string lang = document == 129 ? "zh" : "en";
    m_start = g_now;
    m_recorder = FakeRecorder();
    m_recorder.obs = TRUE;
    m_seeker.m_bRecording = TRUE;
    Create({100, 100, 900, 600});
    CountDown();
    Tick(CSeekerWnd::TIMER_SEEKER_OBS_WAIT, 5000);
    m_seeker.Invalidate(FALSE);
    ui::ProcessMessages();
    EXPECT_EQ(m_seeker.GetStatusText(), host.GetSkinText("str_msg_record_waiting") + "(2s)");
    EXPECT_TRUE(ui::SaveSurface(m_seeker.m_hWnd, TestOutputDir("record") / ("obs_waiting_" + lang + ".png")));
    Tick(CSeekerWnd::TIMER_SEEKER_OBS_WAIT, 18000);
    m_seeker.Invalidate(FALSE);
    ui::ProcessMessages();
    EXPECT_EQ(m_seeker.GetStatusText(), host.GetSkinText("str_msg_record_try_tip"));
    {
      // The text is drawn 3 px into the strip: all of it must fit.
      CClientDC dc(&m_seeker);
      const CRect strip(m_seeker.GetStripRect());
      EXPECT_LE(dc.GetTextExtent(m_seeker.GetStatusText()).cx + 3, strip.Width()) << lang;
    }
    EXPECT_TRUE(ui::SaveSurface(m_seeker.m_hWnd, TestOutputDir("record") / ("obs_trytip_" + lang + ".png")));
    m_seeker.Reset();
    ui::ProcessMessages();
  }
}

}  // namespace
