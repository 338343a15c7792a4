/*
 * Drives the video pop-up of the recorder in a real window while its surroundings are made up: the
 * main window, the list of cameras, the screen width and the region picker. A test presses a tool
 * bar button or sends the message a control would send, then checks the stored setting, the
 * buttons' states, the errors shown and the calls that reached the host. The host and the pop-up's
 * picker write into one shared list, so the order of steps across both can be compared. Settings
 * live in a database shared by the tests, which is why the fixture blanks them before each one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/DlgRecordSet.h"
#include "record/RecordController.h"
#include "record/RecordParaTip.h"
#include "record/VideoParaHost.h"
#include "record/VideoParaTip.h"
#include "tests/record/ParaTipTestSupport.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::RecordWindowsHost;
using testing_support::StandingEngine;
using testing_support::TestOutputDir;

namespace {

// The main window, portrait and live picture, written down.
class VideoHost : public CVideoParaHost {
 public:
  // Calls in the order they arrive. The picker of the pop-up below adds its own entry here, which
  // is how a test sees that a pause came before the picker and the layout after it. Methods that
  // only set a value, such as ShowPortrait, leave no entry, so exact comparisons of this list do
  // not cover them.
  std::vector<std::string> calls;
  bool regionFrame = false;
  bool portraitVisible = false;
  bool fullView = false;
  bool cameraStarts = true;
  RECT customRect{10, 20, 30, 40};
  int lightness = 0, contrast = 0, saturation = 0;
  std::vector<std::pair<Colour, int>> liveColours, portraitColours;

  void RecalcLayout() override { calls.push_back("layout"); }
  void SwitchToCurrentMode() override { calls.push_back("mode"); }
  bool HasRegionFrame() override { return regionFrame; }
  // Clearing the flag as well as logging lets a test ask simply whether the frame is still there
  // after a click.
  void ResetRegionFrame() override {
    calls.push_back("reset frame");
    regionFrame = false;
  }
  void ConfirmCustomRegion(BOOL) override { calls.push_back("confirm region"); }
  RECT GetCustomCaptureRect() override { return customRect; }
  void SetCustomCaptureRect(const RECT& rect) override { customRect = rect; }
  void PauseRecording() override { calls.push_back("pause"); }
  void ResumeRecording() override { calls.push_back("resume"); }
  bool IsPortraitVisible() override { return portraitVisible; }
  bool IsPortraitFullView() override { return fullView; }
  void ShowPortrait(BOOL show) override { portraitVisible = show; }
  BOOL StartPortraitCamera(const std::string& name) override {
    calls.push_back("start " + name);
    return cameraStarts;
  }
  void StopPortraitCamera() override { calls.push_back("stop portrait"); }
  // The order is lightness, contrast, saturation, which differs from the order of the values in
  // the store's effect row, so a mix-up of the last two shows in the tests.
  void SetPortraitEffectValues(int l, int c, int s) override {
    lightness = l;
    contrast = c;
    saturation = s;
  }
  void ApplyPortraitEffects() override { calls.push_back("effects"); }
  void SetPortraitFullView(BOOL full) override { fullView = full; }
  void RotatePortrait() override { calls.push_back("rotate"); }
  void SetPortraitColour(Colour which, int value) override { portraitColours.emplace_back(which, value); }
  void SetLiveColour(Colour which, int value) override { liveColours.emplace_back(which, value); }
  BOOL ShowMainCamera(const std::string& name) override {
    calls.push_back("show " + name);
    return TRUE;
  }
  BOOL ReopenMainCamera(const std::string& name) override {
    calls.push_back("reopen " + name);
    return TRUE;
  }
  void SetCameraPortraitMode(BOOL on) override { calls.push_back(on ? "camera portrait on" : "camera portrait off"); }
};

// The pop-up with the screen, the cameras and the picker made up.
class Tip : public CVideoParaTip {
 public:
  int screenWidth = 1920;
  std::vector<Camera> cameras;
  // The picker's answer: nothing (cancelled) or a region.
  std::optional<RECT> picked;
  std::vector<std::string>* log = nullptr;
  RECT pickerPreset{};

 protected:
  std::vector<Camera> ListCameras() override { return cameras; }
  int ScreenWidth() override { return screenWidth; }
  // On entry the region holds what the pop-up offers as a starting point, so it is copied before
  // the answer overwrites it. A cancelled pick returns FALSE and leaves the region as it came.
  BOOL PickRegion(RECT& region) override {
    pickerPreset = region;
    if (log) log->push_back("picker");
    if (!picked) return FALSE;
    region = *picked;
    return TRUE;
  }
  void RunCameraTool() override {}
};

// The start of a device id, to which the tests append a model. The tests write the model part in
// upper and in lower case and expect the same result from both.
constexpr const char* kMaker = "usb#vid_0ac8&";

class VideoParaTipTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().Execute("DELETE FROM ConfigEffcient;");
    // Effect 2 is the one row in the table. The tests expect each value less 100 at the portrait:
    // 100 becomes lightness 0, 70 becomes saturation -30 and 130 becomes contrast 30.
    ASSERT_TRUE(GetSqliteDb().SetEffect(2, 100, 70, 130));
    // A blank value stands for a setting never made, so the pop-up falls back on its defaults
    // whatever an earlier test stored.
    for (const char* key : {kCfgQingxiIndex, kCfgTexiaoIndex}) ASSERT_TRUE(GetSqliteDb().SetConfig(key, ""));
    m_host = std::make_unique<RecordWindowsHost>(GetParam());
    // The host is a member of the fixture and is registered by address, so TearDown has to take it
    // back before the fixture goes.
    SetVideoParaHost(&m_video);
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "tips", WS_POPUP, CRect(0, 900, 1100, 940), nullptr, 0));
    m_frame.ShowWindow(SW_SHOWNA);
    // The pop-up object exists already but has no window until Make, which leaves a test room to
    // set cameras or stored choices before creation.
    m_tip->m_pController = &m_controller;
    m_tip->log = &m_video.calls;
  }
  // The pop-up goes before the frame that is its parent, and the messages left over are handled
  // while both hosts still stand. Only then is the count of live windows expected to be zero,
  // which catches a pop-up that leaves a window of its own behind.
  void TearDown() override {
    m_tip.reset();
    m_frame.DestroyWindow();
    ui::ProcessMessages();
    SetVideoParaHost(nullptr);
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  void Make() {
    const RECT area{0, 0, 1100, 40};
    ASSERT_TRUE(m_tip->Create(&area, &m_frame, 1));
    ui::ProcessMessages();
  }
  // A fresh pop-up reads the stored settings anew. The assignment destroys the previous one, and
  // the controller, log and width must be set again before Make because they belonged to the old
  // object.
  void Remake(int width) {
    m_tip = std::make_unique<Tip>();
    m_tip->m_pController = &m_controller;
    m_tip->log = &m_video.calls;
    m_tip->screenWidth = width;
    Make();
  }
  void ClickAnchor(int id) { m_clicker.Click(m_tip->ToolBar(), id); }
  int PushedResolution() {
    // Relies on the resolution ids being consecutive from 480p to custom. The first pushed button
    // wins, and 0 means that none is pushed.
    for (int id = CVideoParaTip::k480p; id <= CVideoParaTip::kCustom; ++id) {
      const _ZB_ANCHOR* a = m_tip->ToolBar().GetAnchor(id);
      if (a && (a->state & _ZB_ANCHOR::kPushed)) return id;
    }
    return 0;
  }
  bool Shows(int anchor) {
    const _ZB_ANCHOR* a = m_tip->ToolBar().GetAnchor(anchor);
    return a && (a->state & _ZB_ANCHOR::kVisible);
  }
  std::string Stored(const char* key) { return GetSqliteDb().GetConfig(key); }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  std::unique_ptr<RecordWindowsHost> m_host;
  VideoHost m_video;
  CWinApp m_app;
  CWnd m_frame;
  CRecordController m_controller;
  std::unique_ptr<Tip> m_tip = std::make_unique<Tip>();
  testing_support::ToolBarClicker m_clicker;
};

TEST(VideoParaTipRules, AFreshStoreSelectsTheResolutionTheScreenFits) {
  struct Case {
    int width;
    int anchor;
  };
  // The three special widths each have their own resolution. 1366 lies between 1062 and 1622, and
  // 1920 between 1622 and 2262, yet both give fit to screen, so the rule is not a matter of
  // ranges.
  const Case kCases[] = {{1920, CVideoParaTip::kFitScreen}, {1062, CVideoParaTip::k480p},
                         {1622, CVideoParaTip::k720p},      {2262, CVideoParaTip::k1080p},
                         {1366, CVideoParaTip::kFitScreen}};
  for (const Case& c : kCases) EXPECT_EQ(CVideoParaTip::DefaultResolutionAnchor(c.width), c.anchor) << c.width;
}

TEST_P(VideoParaTipTest, CreationShowsTheStoredChoicesAndLooksAsDrawn) {
  Make();
  EXPECT_EQ(PushedResolution(), CVideoParaTip::kFitScreen);
  EXPECT_EQ(m_tip->EffectCombo().GetCount(), 4);
  EXPECT_EQ(m_tip->EffectCombo().GetCurSel(), 0);
  EXPECT_FALSE(Shows(CVideoParaTip::kForeignOn));
  EXPECT_FALSE(Shows(CVideoParaTip::kForeignOff));
  ASSERT_TRUE(ui::SaveWindow(m_frame.m_hWnd, TestOutputDir("record") / ("videopara_" + Lang() + ".png")));

  // The stored number is the button's distance from 480p, so "1" is 720p. A width of 1062 would
  // select 480p in a fresh store, which shows that the stored choice goes before the screen's
  // default.
  ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgQingxiIndex, "1"));
  ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgTexiaoIndex, "2"));
  Remake(1062);
  EXPECT_EQ(PushedResolution(), CVideoParaTip::k720p);
  EXPECT_EQ(m_tip->EffectCombo().GetCurSel(), 2);
}

TEST_P(VideoParaTipTest, ResolutionsTheScreenCannotHoldAreRefused) {
  struct Case {
    const char* name;
    int width;
    int anchor;
    const char* refusal;  // null: taken
    bool frameReset;
  };
  // A refused 480p gives up the region frame, while a refused 720p or 1080p keeps it. The frame is
  // therefore checked apart from the refusal. The pair 1600 and 1622 lies on the two sides of what
  // 720p accepts.
  const Case kCases[] = {
      {"1080p on 1920", 1920, CVideoParaTip::k1080p, "str_notsupport1080p", false},
      {"480p refused still gives up the frame", 1000, CVideoParaTip::k480p, "str_notsupport480p", true},
      {"720p refused keeps the frame", 1600, CVideoParaTip::k720p, "str_notsupport720p", false},
      {"720p on 1622", 1622, CVideoParaTip::k720p, nullptr, true},
      {"fit on any screen", 800, CVideoParaTip::kFitScreen, nullptr, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from custom, which none of them clicks. A refusal must leave "4" stored and
    // custom pushed, and an accepted click must change both.
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgQingxiIndex, "4"));
    Remake(c.width);
    m_host->errors.clear();
    m_video.calls.clear();
    m_video.regionFrame = true;
    ClickAnchor(c.anchor);
    EXPECT_EQ(!m_video.regionFrame, c.frameReset);
    if (c.refusal) {
      ASSERT_EQ(m_host->errors.size(), 1u);
      EXPECT_EQ(m_host->errors[0], m_host->GetSkinText(c.refusal));
      EXPECT_EQ(Stored(kCfgQingxiIndex), "4");
      EXPECT_EQ(PushedResolution(), CVideoParaTip::kCustom);
    } else {
      EXPECT_TRUE(m_host->errors.empty());
      // For 720p this is "1" and for fit to screen "3".
      EXPECT_EQ(Stored(kCfgQingxiIndex), std::to_string(c.anchor - CVideoParaTip::k480p));
      EXPECT_EQ(PushedResolution(), c.anchor);
      EXPECT_EQ(m_video.calls.back(), "layout");
    }
  }
  // A paused recording refuses any change.
  m_controller.UseEngine(std::make_shared<StandingEngine>(CRecordApp::kPaused, CRecordApp::kKindFfmpeg));
  m_host->errors.clear();
  // The last case left fit to screen chosen, so this click asks for nothing new and is refused all
  // the same.
  ClickAnchor(CVideoParaTip::kFitScreen);
  ASSERT_EQ(m_host->errors.size(), 1u);
  EXPECT_EQ(m_host->errors[0], m_host->GetSkinText("str_msg_recordint_videomsg"));
  m_controller.UseEngine(nullptr);
}

TEST_P(VideoParaTipTest, TheCustomRegionIsChosenCancelledOrPausedAround) {
  struct Case {
    const char* name;
    CRecordApp::State state;
    CRecordApp::Kind kind;
    bool withEngine;
    std::optional<RECT> picked;
    std::vector<std::string> calls;
    bool refused;
  };
  // An empty pick means that the picker is cancelled. The two OBS cases each pin one half of the
  // pausing: one that records expects the pause before the picker, and one already paused expects
  // no second pause but a resume after the mode switch.
  const Case kCases[] = {
      {"chosen", CRecordApp::kIdle, CRecordApp::kKindFfmpeg, false, RECT{300, 200, 1100, 700},
       {"picker", "layout", "mode"}, false},
      {"cancelled still stores the custom choice", CRecordApp::kIdle, CRecordApp::kKindFfmpeg, false, std::nullopt,
       {"picker", "layout", "mode"}, false},
      {"refused while the common engine records", CRecordApp::kRecording, CRecordApp::kKindFfmpeg, true,
       std::nullopt, {}, true},
      {"OBS recording paused around the picker", CRecordApp::kRecording, CRecordApp::kKindObs, true,
       RECT{0, 0, 640, 480}, {"pause", "picker", "layout", "mode"}, false},
      {"a paused OBS recording is resumed as well", CRecordApp::kPaused, CRecordApp::kKindObs, true, std::nullopt,
       {"picker", "layout", "mode", "resume"}, false},
  };
  Make();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // One pop-up serves all the cases, so everything a click may change is put back first.
    // Starting from "3" and a blank region makes sure that a stored "4" or a stored region comes
    // from this click.
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgQingxiIndex, "3"));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgWeikeRecordRect, ""));
    m_tip->m_bAdjustingRegion = FALSE;
    m_tip->picked = c.picked;
    m_video.calls.clear();
    // An accepted region replaces the host's rectangle, and the check of the picker's starting
    // region below needs the known one.
    m_video.customRect = RECT{10, 20, 30, 40};
    m_host->errors.clear();
    // The paused stand-in resumes nothing by itself: the host's resume is what the test sees.
    m_controller.UseEngine(c.withEngine ? std::make_shared<StandingEngine>(c.state, c.kind) : nullptr);
    ClickAnchor(CVideoParaTip::kCustom);
    EXPECT_EQ(m_video.calls, c.calls);
    if (c.refused) {
      EXPECT_EQ(m_host->errors.size(), 1u);
      EXPECT_EQ(Stored(kCfgQingxiIndex), "3");
      EXPECT_FALSE(m_tip->m_bAdjustingRegion);
      continue;
    }
    EXPECT_EQ(CRect(m_tip->pickerPreset), CRect(10, 20, 30, 40));
    EXPECT_EQ(Stored(kCfgQingxiIndex), "4");
    EXPECT_TRUE(m_tip->m_bAdjustingRegion);
    EXPECT_EQ(PushedResolution(), CVideoParaTip::kCustom);
    if (c.picked) {
      // An accepted region must reach three places: the host, the controller and the store. In the
      // store it is text, for example "rect(300,200,1100,700)". After a cancelled pick the custom
      // choice is stored but the region stays blank.
      EXPECT_EQ(CRect(m_video.customRect), CRect(*c.picked));
      EXPECT_EQ(CRect(m_controller.GetCaptureRegion()), CRect(*c.picked));
      const RECT& r = *c.picked;
      EXPECT_EQ(Stored(kCfgWeikeRecordRect), "rect(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                                 std::to_string(r.right) + "," + std::to_string(r.bottom) + ")");
    } else {
      EXPECT_EQ(Stored(kCfgWeikeRecordRect), "");
    }
  }
  m_controller.UseEngine(nullptr);
}

TEST_P(VideoParaTipTest, CamerasAreListedByMakerAndModel) {
  struct Case {
    const char* name;
    std::vector<CVideoParaTip::Camera> cameras;
    BOOL foreign;
    std::vector<std::string> main;
    std::vector<std::string> portrait;
  };
  const std::string doc = std::string(kMaker) + "PID_C498";
  // Document cameras (c498) come out in reverse order, so A and B give B, A. Models c499 and c497
  // count as portraits, the latter here under the id 0ac9. The 046d camera appears only when
  // foreign cameras are allowed, and then ahead of the portraits.
  const Case kCases[] = {
      {"two document cameras come last first", {{"A", doc}, {"B", doc}}, FALSE, {"B", "A"}, {}},
      {"portraits by model, other makers left out",
       {{"Doc", doc}, {"P1", std::string(kMaker) + "pid_c499"}, {"Web", "usb#vid_046d&pid_0825"},
        {"P2", "usb#vid_0ac9&pid_c497"}},
       FALSE, {"Doc"}, {"P1", "P2"}},
      {"foreign cameras count as portraits, listed first",
       {{"Doc", doc}, {"P1", std::string(kMaker) + "pid_c499"}, {"Web", "usb#vid_046d&pid_0825"}}, TRUE, {"Doc"},
       {"Web", "P1"}},
      {"no document camera leaves both combos empty", {{"P1", std::string(kMaker) + "pid_c499"}}, FALSE, {}, {"P1"}},
  };
  Make();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_tip->cameras = c.cameras;
    m_tip->m_bForeignCameras = c.foreign;
    m_video.calls.clear();
    const BOOL opened = m_tip->OpenMainCamera();
    EXPECT_EQ(m_tip->MainCameraNames(), c.main);
    EXPECT_EQ(m_tip->PortraitCameraNames(), c.portrait);
    EXPECT_EQ(opened, c.main.empty() ? FALSE : TRUE);
    // The list of names still holds the portrait camera P1 here, but neither combo is filled and
    // no portrait camera counts as selected.
    if (c.main.empty()) {
      EXPECT_EQ(m_tip->MainCombo().GetCount(), 0);
      EXPECT_EQ(m_tip->PortraitCombo().GetCount(), 0);
      EXPECT_EQ(m_tip->GetPortraitCameraName(), "");
      continue;
    }
    // Just one camera is shown, the first of the list, even where there are two.
    EXPECT_EQ(m_video.calls, std::vector<std::string>{"show " + c.main.front()});
    EXPECT_EQ(m_tip->GetMainCameraName(), c.main.front());
  }
  m_tip->cameras = {{"A", doc}, {"B", doc}};
  m_tip->RefillCameraLists();
  // The combo holds B, A, so index 1 is A. The name follows the selection, not the order in which
  // the cameras were found.
  m_tip->MainCombo().SetCurSel(1);
  EXPECT_EQ(m_tip->GetMainCameraName(), "A");
}

TEST_P(VideoParaTipTest, ThePortraitSwitchesOnAndOffWithItsEffect) {
  const std::string doc = std::string(kMaker) + "pid_c498";
  m_tip->cameras = {{"Doc", doc}, {"Face", std::string(kMaker) + "pid_c499"}};
  // Effect 2 is the row SetUp wrote, so the values checked after the click are those of a stored
  // preset.
  ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgTexiaoIndex, "2"));
  Make();
  ClickAnchor(CVideoParaTip::kPortraitOn);
  EXPECT_TRUE(m_tip->m_bPortraitOn);
  EXPECT_TRUE(m_video.portraitVisible);
  EXPECT_TRUE(Shows(CVideoParaTip::kPortraitOff));
  EXPECT_FALSE(Shows(CVideoParaTip::kPortraitOn));
  // The whole list is compared: switching on hands over the effect values but makes no separate
  // call to apply them, unlike a change of effect further down.
  EXPECT_EQ(m_video.calls, (std::vector<std::string>{"start Face", "camera portrait on"}));
  EXPECT_EQ(m_video.lightness, 0);
  EXPECT_EQ(m_video.saturation, -30);
  EXPECT_EQ(m_video.contrast, 30);

  // Retro has no row in this store: the portrait gets -100 for each value.
  m_tip->EffectCombo().SetCurSel(3);
  // Setting a combo's selection from code sends no notification, so the test sends the one a
  // user's choice would cause.
  m_tip->SendMessage(WM_COMMAND, MAKEWPARAM(CVideoParaTip::kEffectComboId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(m_tip->EffectCombo().m_hWnd));
  EXPECT_EQ(m_video.lightness, -100);
  EXPECT_EQ(m_video.saturation, -100);
  EXPECT_EQ(m_video.contrast, -100);
  EXPECT_EQ(m_video.calls.back(), "effects");
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgTexiaoIndex), "3");

  m_video.calls.clear();
  ClickAnchor(CVideoParaTip::kPortraitOff);
  EXPECT_FALSE(m_tip->m_bPortraitOn);
  EXPECT_FALSE(m_video.portraitVisible);
  EXPECT_EQ(m_video.calls, (std::vector<std::string>{"stop portrait", "camera portrait off"}));
  EXPECT_TRUE(Shows(CVideoParaTip::kPortraitOn));
}

TEST_P(VideoParaTipTest, NoPortraitCameraAsksAboutTheCameraTool) {
  Make();
  m_tip->OpenPortrait();
  EXPECT_FALSE(m_tip->m_bPortraitOn);
  EXPECT_FALSE(m_video.portraitVisible);
  ASSERT_EQ(m_host->boxes.size(), 1u);
  EXPECT_EQ(m_host->boxes[0].second, m_host->GetSkinText("str_notpersonhead"));
  // The portrait is stopped and no start is tried, as there is no camera to name.
  EXPECT_EQ(m_video.calls, std::vector<std::string>{"stop portrait"});
}

TEST_P(VideoParaTipTest, TheColourButtonsDriveTheirOwnPicture) {
  Make();
  ClickAnchor(CVideoParaTip::kLight);
  ASSERT_TRUE(m_tip->CameraColourTip().m_hWnd);
  EXPECT_TRUE(m_tip->CameraColourTip().IsWindowVisible());
  EXPECT_FALSE(m_tip->CanClose());
  // The pop-up stands above the bar, centred on the button.
  CRect bar, pop, item;
  m_tip->ToolBar().GetWindowRect(&bar);
  m_tip->CameraColourTip().GetWindowRect(&pop);
  m_tip->ToolBar().GetItemRect(CVideoParaTip::kLight, &item);
  // The button's rectangle is relative to the tool bar, while the pop-up's is in screen
  // coordinates.
  m_tip->ToolBar().ClientToScreen(&item);
  EXPECT_EQ(pop.bottom, bar.top - 1);
  EXPECT_EQ(pop.left + pop.Width() / 2, item.left + item.Width() / 2);
  // The message carries which value changed and its new amount. Coming from the camera's pop-up it
  // must reach the live picture, as the contrast entry below shows.
  m_tip->SendMessage(WM_COLOR_ADJUST, CColorAdjustTip::kContrastId, 25);
  ASSERT_EQ(m_video.liveColours.size(), 1u);
  EXPECT_EQ(m_video.liveColours[0], std::make_pair(CVideoParaHost::Colour::Contrast, 25));

  // The portrait's button hides the camera's pop-up and binds its own to the effect preset.
  m_tip->EffectCombo().SetCurSel(2);
  ClickAnchor(CVideoParaTip::kPortraitLight);
  EXPECT_FALSE(m_tip->CameraColourTip().IsWindowVisible());
  EXPECT_TRUE(m_tip->PortraitColourTip().IsWindowVisible());
  EXPECT_EQ(m_tip->PortraitColourTip().GetEffectIndex(), 2);
  ui::ProcessMessages();
  // Opening reported the preset's values to the portrait.
  EXPECT_EQ(m_video.portraitColours,
            (std::vector<std::pair<CVideoParaHost::Colour, int>>{{CVideoParaHost::Colour::Brightness, 0},
                                                                 {CVideoParaHost::Colour::Saturation, -30},
                                                                 {CVideoParaHost::Colour::Contrast, 30}}));
  // An open colour pop-up keeps the video pop-up from closing, so CanClose turns true only once
  // this one is hidden too.
  m_tip->PortraitColourTip().ShowWindow(SW_HIDE);
  EXPECT_TRUE(m_tip->CanClose());
}

TEST_P(VideoParaTipTest, TheDetailsDialogsChoiceRunsTheVideoPopUpsEntry) {
  Make();
  struct Case {
    int choice;
    const char* stored;
  };
  // This pop-up gets no window of its own. It holds a plain pointer to the video pop-up, and as a
  // local it is gone before TearDown destroys that one.
  CRecordParaTip details;
  details.m_pController = &m_controller;
  details.m_pVideoTip = m_tip.get();
  // The dialog's choices are checked by what the video pop-up stores for them. No region is set
  // for the picker, so the custom choice runs as a cancelled pick and still stores "4".
  for (const Case& c : {Case{CDlgRecordSet::k480p, "0"}, Case{CDlgRecordSet::kFitScreen, "3"},
                        Case{CDlgRecordSet::kCustom, "4"}}) {
    SCOPED_TRACE(c.choice);
    m_tip->screenWidth = 1920;
    details.ApplyResolutionChoice(c.choice);
    EXPECT_EQ(Stored(kCfgQingxiIndex), c.stored);
  }
}

// Each fixture test runs once per language id. The generator turns the id into the "zh" or "en"
// that ends the test's name, the same split Lang uses for the picture files.
INSTANTIATE_TEST_SUITE_P(Languages, VideoParaTipTest, ::testing::Values(129, 330),
                         [](const auto& info) { return info.param == 129 ? std::string("zh") : std::string("en"); });

}  // namespace
