// The application object outside the start-up: its message boxes, the pen-tablet choice, the
// decorative frame sets of the shipped skin and the overlay's delayed close. Boxes are
// recorded instead of shown.
#include "app/VelmarWeiKeApp.h"

#include <gtest/gtest.h>

#include "app/DelayedClose.h"
#include "app/RahmenSets.h"
#include "app/StartupRules.h"
#include "board/HandBoardYouJi.h"
#include "board/desktop/DeskTopDlg.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/MainFrame.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/Wnd.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/MemoryCanvas.h"

namespace ui = platform::ui::testing;

namespace {

// One recorded box: the text and caption after formatting, and the MB_ flags as they reached the
// presenter.
struct ShownBox {
  std::string text;
  std::string caption;
  UINT type = 0;
};

class AppObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    // The recorder stands in for the real box, so nothing blocks waiting for a click. It answers
    // IDOK each time, whatever buttons the type asks for, and drops the owner window.
    m_app.SetMessageBoxPresenter([this](HWND, const std::string& text, const std::string& caption, UINT type) {
      m_boxes.push_back({text, caption, type});
      return IDOK;
    });
  }

  // The language is set before the load so that the skin is loaded under it. A failed ASSERT_TRUE
  // here leaves only this helper; the calling test is marked failed but runs on.
  void LoadSkin(int language) {
    m_app.m_language = language;
    ASSERT_TRUE(m_app.LoadSkin());
  }

  CVelmarWeiKeApp m_app;
  std::vector<ShownBox> m_boxes;
};

// DetectPenTablet answers 2 for this device and 1 for the next one.
const std::string kOtherTablet = "USB\\VID_2FEB&PID_0001\\2-4";
const std::string kYouJiTablet = "USB\\VID_28BD&PID_0905\\2-3";

}  // namespace

TEST_F(AppObjectTest, BoxesCarryTheTitleAndVersionOfTheLanguage) {
  struct Case {
    const char* name;
    int language;
    const char* wantCaption;
  };
  // Captions are compared exactly, spaces included: two before the version in Chinese, three in
  // English.
  const Case kCases[] = {
      {"Chinese", kLanguageChinese, "Velmar微课  V3.2.6.006"},
      {"English", kLanguageEnglish, "Velmar Micro-Class   V3.2.6.006"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both cases share one application object and one list, so the boxes of the first language
    // must go before the count of three is checked.
    m_boxes.clear();
    LoadSkin(c.language);
    m_app.ShowInfo("info");
    m_app.ShowError("error");
    // The arguments are formatted before the presenter is called, and its answer comes back to the
    // caller: IDOK here is the recorder's fixed reply.
    EXPECT_EQ(m_app.ShowMessageBox(MB_OKCANCEL, "%d files in %s", 3, "Video"), IDOK);
    ASSERT_EQ(m_boxes.size(), 3u);
    for (const ShownBox& box : m_boxes) EXPECT_EQ(box.caption, c.wantCaption);
    EXPECT_EQ(m_boxes[0].type, MB_TOPMOST);
    EXPECT_EQ(m_boxes[1].type, MB_TOPMOST | MB_ICONERROR);
    EXPECT_EQ(m_boxes[2].text, "3 files in Video");
    EXPECT_EQ(m_boxes[2].type, MB_OKCANCEL);
  }
}

// LoadSkin is deliberately not called, so there is no title to put in front; the version must then
// stand without leading spaces.
TEST_F(AppObjectTest, BoxesBeforeTheSkinShowTheVersionAlone) {
  m_app.ShowInfo("starting");
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].caption, "V3.2.6.006");
}

TEST_F(AppObjectTest, ALongBoxTextIsCutAtTheMessageBuffer) {
  std::string text;
  // The character takes three bytes in UTF-8, so this is 4500 bytes. The cut is counted in
  // characters: 1023 of them remain, 3069 bytes. A cut at 1023 bytes would leave only 341.
  for (int i = 0; i < 1500; ++i) text += "课";
  m_app.ShowInfo(text);
  ASSERT_EQ(m_boxes.size(), 1u);
  std::string want;
  for (int i = 0; i < 1023; ++i) want += "课";
  EXPECT_EQ(m_boxes[0].text, want);
}

TEST_F(AppObjectTest, PenTabletDetectedOnTheDeviceList) {
  // An unknown device is skipped, and the first known tablet in list order wins: 1 here, 2 once
  // the order is turned round, 0 for an empty list.
  m_app.SetUsbDevices({"USB\\VID_046D&PID_C52B\\1-2", kYouJiTablet, kOtherTablet});
  EXPECT_EQ(m_app.DetectPenTablet(), 1);
  m_app.SetUsbDevices({kOtherTablet, kYouJiTablet});
  EXPECT_EQ(m_app.DetectPenTablet(), 2);
  m_app.SetUsbDevices({});
  EXPECT_EQ(m_app.DetectPenTablet(), 0);
}

TEST_F(AppObjectTest, TheFirstTabletKeepsItsBindingUntilARestart) {
  // The restart message is looked up in the skin, so the skin has to be there first.
  LoadSkin(kLanguageChinese);
  m_app.SetUsbDevices({});
  m_app.ChoosePenTablet();
  EXPECT_EQ(m_app.m_pHandBoard, nullptr);
  EXPECT_EQ(m_app.m_tabletKind, 0);

  m_app.SetUsbDevices({kYouJiTablet});
  m_app.ChoosePenTablet();
  ASSERT_NE(m_app.m_pYouJiBoard, nullptr);
  // m_pYouJiBoard owns the board; m_pHandBoard only points at the one in use.
  EXPECT_EQ(m_app.m_pHandBoard, m_app.m_pYouJiBoard.get());
  EXPECT_EQ(m_app.m_tabletKind, 1);
  EXPECT_TRUE(m_boxes.empty());

  // The same tablet again, or none, says nothing; the other model asks for a restart, every time.
  m_app.ChoosePenTablet();
  m_app.SetUsbDevices({});
  m_app.ChoosePenTablet();
  EXPECT_TRUE(m_boxes.empty());
  m_app.SetUsbDevices({kOtherTablet});
  m_app.ChoosePenTablet();
  m_app.ChoosePenTablet();
  // Two calls with the other model give two boxes; the earlier calls with the same tablet or none
  // added nothing.
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].text, m_app.GetSkinLoader()->GetString("str_msg_hand_board_change"));
  EXPECT_EQ(m_app.m_pHandBoard, m_app.m_pYouJiBoard.get());
  EXPECT_EQ(m_app.m_pHuiKeBoard, nullptr);
}

TEST_F(AppObjectTest, TheShippedSkinHasFourCompleteFrameSetsWithoutNames) {
  LoadSkin(kLanguageChinese);
  m_app.LoadRahmenSets();
  ASSERT_EQ(m_app.m_rahmenSets.size(), 4u);
  for (const auto& set : m_app.m_rahmenSets) {
    SCOPED_TRACE(set->name);
    EXPECT_TRUE(IsRahmenComplete(*set));
  }
  for (const auto& set : m_app.m_rahmenSets) EXPECT_EQ(set->name, "");
}

TEST_F(AppObjectTest, AFrameSetIsCompleteOnlyWithNineLoadedPieces) {
  LoadSkin(kLanguageChinese);
  m_app.LoadRahmenSets();
  ASSERT_FALSE(m_app.m_rahmenSets.empty());
  // A reference into the application's own sets. Each case below changes a copy, so it starts from
  // a complete set and differs in one piece only.
  const RAHMEN_DATA& shipped = *m_app.m_rahmenSets.front();
  ZBImage empty;
  // Two ways to have an entry but no picture: this one points at an image that was never loaded,
  // the next has a null image pointer.
  _ZB_IMAGEEX emptyPicture{&empty, {}, kNoColor, kNoColor};
  _ZB_IMAGEEX noPicture{};

  struct Case {
    const char* name;
    int piece;
    const _ZB_IMAGEEX* image;
  };
  const Case kCases[] = {
      {"the first piece missing", kRahmenAll, nullptr},
      {"the last piece missing", kRahmenLeft, nullptr},
      {"a piece whose picture is empty", kRahmenTop, &emptyPicture},
      {"a piece without a picture", kRahmenBottom, &noPicture},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RAHMEN_DATA set = shipped;
    set.images[c.piece] = c.image;
    EXPECT_FALSE(IsRahmenComplete(set));
  }
}

namespace {

// Notes when it was asked to close, then destroys itself. A zero m_closedAt means the request has
// not come yet.
class Overlay : public CWnd {
 public:
  DWORD m_closedAt = 0;

 protected:
  void OnClose() override {
    m_closedAt = GetTickCount();
    DestroyWindow();
  }
};

}  // namespace

TEST_F(AppObjectTest, TheOverlayClosesAfterItsDelay) {
  Overlay overlay;
  ASSERT_TRUE(overlay.CreateEx(0, nullptr, "overlay", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  m_app.SetModeSwitchOverlay(overlay.m_hWnd);

  // With a null parameter the function returns 0 and leaves the overlay alone. Messages are
  // processed before the check so that a close that had been posted would show.
  EXPECT_EQ(DelayedCloseThread(nullptr), 0u);
  ui::ProcessMessages();
  EXPECT_TRUE(::IsWindow(overlay.m_hWnd));

  // Taken before the thread starts, so the thread's own start-up can only lengthen the measured
  // time, never make it shorter than the delay.
  const DWORD started = GetTickCount();
  // Declared after the overlay, so the jthread is joined before the overlay goes out of scope.
  // Only the parameter being non-null is varied here.
  std::jthread closer = platform::StartThread("overlay-close", [](std::stop_token) {
    int nonNull = 1;
    DelayedCloseThread(&nonNull);
  });
  ASSERT_TRUE(ui::WaitFor([&] { return overlay.m_closedAt != 0; }, 5000));
  EXPECT_GE(overlay.m_closedAt - started, kOverlayCloseDelayMs);
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

namespace {

// The application object with its main frame made as the start-up makes it.
class DesktopSwitchTest : public AppObjectTest {
 protected:
  void SetUp() override {
    AppObjectTest::SetUp();
    ASSERT_TRUE(GetSqliteDb().Open());
    LoadSkin(kLanguageChinese);
    // The frame is built from the skin loader, so it can only follow LoadSkin.
    m_app.m_pMainFrame = std::make_unique<CMainFrame>(m_app.GetSkinLoader(), "main");
    ASSERT_TRUE(m_app.m_pMainFrame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_app.m_pMainFrame.get();
    m_app.m_pMainFrame->ShowWindow(SW_SHOW);
    ui::ProcessMessages();
  }

  void TearDown() override {
    // A switch may leave its splash open until the delay ends; without this wait it could still be
    // counted among the live windows below.
    ASSERT_TRUE(ui::WaitFor([this] { return m_app.GetModeSwitchOverlay() == nullptr; }, 5000));
    m_app.m_pDeskTopDlg.reset();
    m_app.m_pMainFrame.reset();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CMainFrame& Frame() { return *m_app.m_pMainFrame; }
};

}  // namespace

TEST_F(DesktopSwitchTest, TheDesktopDialogTakesOverAfterTheFrameHasGoneAndHandsBack) {
  Frame().GetBottomWnd().OnModeWhiteboard();
  ASSERT_EQ(m_app.m_modes.workMode, kModeWhiteboard);

  // Going to the desktop takes two steps: this call hides the frame and marks the switch as
  // pending, and the dialog appears later, while WaitFor runs.
  m_app.SwitchDesktopMode();
  EXPECT_FALSE(Frame().IsWindowVisible());
  EXPECT_TRUE(m_app.m_modes.switchPending);
  EXPECT_FALSE(m_app.m_pDeskTopDlg);
  // A request while the frame goes is ignored.
  Frame().GetBottomWnd().OnModeCamera();
  m_app.SwitchDesktopMode();
  EXPECT_EQ(m_app.m_modes.workMode, kModeWhiteboard);

  ASSERT_TRUE(ui::WaitFor([this] { return m_app.m_pDeskTopDlg && m_app.m_pDeskTopDlg->IsWindowVisible(); }, 3000));
  EXPECT_EQ(m_app.m_modes.workMode, kModeDesktop);
  EXPECT_EQ(m_app.m_pMainWnd, m_app.m_pDeskTopDlg.get());
  EXPECT_TRUE(m_app.m_pDeskTopDlg->m_bDesktopMode);
  EXPECT_EQ(m_app.m_pDeskTopDlg->m_mouseSelections, 1);
  EXPECT_EQ(m_app.m_pDeskTopDlg->m_recordState, 3);  // no recording engine
  // The splash shows, then closes itself.
  EXPECT_TRUE(m_app.GetModeSwitchOverlay());
  ASSERT_TRUE(ui::WaitFor([this] { return m_app.GetModeSwitchOverlay() == nullptr; }, 3000));

  // The way back needs no wait: the checks follow the call directly.
  m_app.SwitchDesktopMode();
  EXPECT_TRUE(Frame().IsWindowVisible());
  EXPECT_FALSE(m_app.m_pDeskTopDlg->IsWindowVisible());
  EXPECT_FALSE(m_app.m_pDeskTopDlg->m_bDesktopMode);
  EXPECT_EQ(m_app.m_pMainWnd, m_app.m_pMainFrame.get());
  EXPECT_EQ(m_app.m_modes.workMode, kModeWhiteboard);  // the last main-window mode again
  EXPECT_EQ(Frame().GetBottomWnd().GetSelectedModeItem(), CBottomWnd::kItemWhiteboard);
}

namespace {

class FailingDeskTopDlg : public CDeskTopDlg {
 public:
  BOOL Create() override { return FALSE; }
};

}  // namespace

TEST_F(DesktopSwitchTest, ADesktopDialogThatCannotBeMadeGivesTheFrameBackInItsLastMode) {
  Frame().GetBottomWnd().OnModeWhiteboard();
  // Put in place beforehand, so the switch meets a dialog whose Create fails without making a
  // window.
  m_app.m_pDeskTopDlg = std::make_unique<FailingDeskTopDlg>();

  m_app.SwitchDesktopMode();
  EXPECT_FALSE(Frame().IsWindowVisible());
  ASSERT_TRUE(ui::WaitFor([this] { return !m_boxes.empty(); }, 3000));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, "Init Failed");
  EXPECT_EQ(m_boxes[0].type, MB_TOPMOST | MB_ICONERROR);
  // The teacher is not left without a window: the frame is back as it was.
  EXPECT_TRUE(Frame().IsWindowVisible());
  EXPECT_EQ(m_app.m_pMainWnd, m_app.m_pMainFrame.get());
  EXPECT_FALSE(m_app.m_pDeskTopDlg->m_hWnd);
  EXPECT_FALSE(m_app.m_pDeskTopDlg->m_bDesktopMode);
  EXPECT_EQ(m_app.m_modes.workMode, kModeWhiteboard);
  EXPECT_EQ(Frame().GetBottomWnd().GetSelectedModeItem(), CBottomWnd::kItemWhiteboard);
  EXPECT_FALSE(m_app.m_modes.switchPending) << "the next request is taken again";
}

TEST_F(DesktopSwitchTest, AChosenFrameSetRepaintsTheVisibleCanvas) {
  m_app.LoadRahmenSets();
  CCenterWnd& centre = Frame().GetCenterPane().m_centerWnd;
  struct Case {
    int index;
    int wantSet;  // -1: none
    int wantRepaints;
  };
  // The cases build on each other and the repaint count adds up. With four sets, 1 is taken (one
  // repaint); 4 and 9 are out of range and change nothing; -3 clears the choice (two); 0 picks the
  // first set (three).
  const Case kCases[] = {{1, 1, 1}, {4, 1, 1}, {9, 1, 1}, {-3, -1, 2}, {0, 0, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    m_app.SelectRahmen(c.index);
    EXPECT_EQ(m_app.m_pSelectedRahmen, c.wantSet < 0 ? nullptr : m_app.m_rahmenSets[c.wantSet].get());
    EXPECT_EQ(centre.m_canvasRepaints, c.wantRepaints);
  }
  // The whiteboard's split decides how a pane is framed.
  testing_support::MemoryCanvas canvas(400, 300, RGB(1, 2, 3));
  EXPECT_TRUE(m_app.DrawRahmen(canvas.Dc(), -1, CRect(0, 0, 400, 300)));
  EXPECT_TRUE(m_app.DrawRahmen(canvas.Dc(), 0, CRect(0, 0, 400, 300)));  // one pane: the whole frame
  WBPageRecord split;
  split.m_layoutItem = kLayoutSideBySide;
  // The page record is a local object, so the pointer must be cleared again before the test ends,
  // as the frame lives on until TearDown.
  centre.m_baiBanTip.m_pageRecord = &split;
  EXPECT_FALSE(m_app.DrawRahmen(canvas.Dc(), 2, CRect(0, 0, 400, 300)));
  centre.m_baiBanTip.m_pageRecord = nullptr;
}
