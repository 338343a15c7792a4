// The main frame: its centre pane over the client area with the bottom bar along the lower
// edge, warnings and load from other threads, the posted relayout, the custom region, the
// portrait key, the camera reopen after it is plugged in again, its own caption, and pictures
// of each mode. Closing the frame ends the process, so these tests destroy it instead; the
// program's own tests close it.
#include "mainwnd/MainFrame.h"

#include <gtest/gtest.h>

#include "core/AppServices.h"
#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "library/VideoEditWnd.h"
#include "platform/base/Thread.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/PeekMessage.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecordController.h"
#include "skin/FontCache.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/mainwnd/MainFrameFixture.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

using MainFrameTest = testing_support::MainFrameFixture;

// Copies the bar's warnings into plain pairs in the bar's own order, so that a test can compare
// number, text and position in one step.
std::vector<std::pair<int, std::string>> Shown(const CBottomWnd& bar) {
  std::vector<std::pair<int, std::string>> shown;
  for (const CBottomWnd::Warning& warning : bar.GetWarnings()) shown.emplace_back(warning.type, warning.text);
  return shown;
}

// Plays the system's notice that a USB device was plugged in. The record is on the stack, so the
// message has to be sent, not posted: the frame must have finished reading it before this function
// returns.
void Arrive(CMainFrame& frame, const std::string& id) {
  DEV_BROADCAST_DEVICEINTERFACE record;
  record.dbcc_name = UsbInterfaceName(id);
  frame.SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&record));
}

}  // namespace

TEST_F(MainFrameTest, TheCentrePaneFillsTheClientAreaWithTheBarAtItsFoot) {
  EXPECT_EQ(Frame().GetSkinName(), "main");
  // The same layout must hold at the restored size and when maximised, so the check runs once for
  // each.
  for (int show : {SW_SHOW, SW_SHOWMAXIMIZED}) {
    SCOPED_TRACE(show);
    Frame().ShowWindow(show);
    ui::ProcessMessages();
    ExpectThePaneFillsTheFrameWithTheBarAtItsFoot();
    EXPECT_EQ(Bar().GetDlgCtrlID(), 11004);
  }
}

TEST_F(MainFrameTest, TheModeButtonsSitRightOfTheBarsMiddleAndSwitchModes) {
  Frame().ShowWindow(SW_SHOWMAXIMIZED);
  ui::ProcessMessages();
  ZBToolBar& modes = Bar().m_toolBarRight;
  ASSERT_TRUE(modes.m_hWnd);
  EXPECT_EQ(modes.GetDlgCtrlID(), 10230);
  CRect bar, placed;
  Bar().GetClientRect(&bar);
  modes.GetWindowRect(&placed);
  Bar().ScreenToClient(&placed);
  // The buttons start 80 pixels right of the middle and are 420 wide: in a bar 1200 pixels wide
  // they reach from 680 to 1100.
  EXPECT_EQ(placed, CRect(bar.Width() / 2 + 80, 0, bar.Width() / 2 + 80 + 420, CBottomWnd::kHeight));
  // The anchor is looked up anew on each call, so the result is the state at that moment and not
  // the one before a click.
  auto pushed = [&modes](int id) { return AnchorHasState(modes.GetAnchor(id), _ZB_ANCHOR::kPushed) != FALSE; };
  EXPECT_TRUE(pushed(7));
  EXPECT_EQ(modes.GetAnchor(7)->text, m_loader->GetString("str_r_lumbrix"));

  struct Case {
    int item;
    int wantMode;
    std::vector<bool> wantPushed;  // items 7, 8, 9
  };
  // Item 7 is pushed at the start, so it comes last: that way each click changes the mode, and the
  // group ends on 7 for the desktop check below.
  const Case kCases[] = {{8, kModeWhiteboard, {false, true, false}},
                         {9, kModeCourseware, {false, false, true}},
                         {7, kModeCamera, {true, false, false}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.item);
    CRect item;
    // GetItemRect answers in the toolbar's own coordinates, while a click needs a point on the
    // screen, hence the conversion.
    modes.GetItemRect(c.item, &item);
    ui::Click(ui::ScreenPoint(modes.m_hWnd, item.CenterPoint().x, item.CenterPoint().y));
    ui::ProcessMessages();
    EXPECT_EQ(m_host.m_modes.workMode, c.wantMode);
    EXPECT_EQ((std::vector<bool>{pushed(7), pushed(8), pushed(9)}), c.wantPushed);
  }
  CRect desktop;
  modes.GetItemRect(10, &desktop);
  ui::Click(ui::ScreenPoint(modes.m_hWnd, desktop.CenterPoint().x + 3, desktop.CenterPoint().y));
  ui::ProcessMessages();
  EXPECT_EQ(m_host.m_desktopSwitches, 1);
  EXPECT_TRUE(pushed(7));  // the desktop button is no member of the group
}

TEST_F(MainFrameTest, TheEditingPagesTakeThePanesPlaceAndGiveItBack) {
  CCenterWnd& centre = Pane().m_centerWnd;
  // The portrait is shown beforehand so that the test can see it hidden behind the editing pages
  // and brought back with the pane.
  centre.ShowPortrait(TRUE);
  m_host.m_modes.workMode = kModeWhiteboard;
  // The pages are made only when they are first shown; until then there is no window to ask for.
  EXPECT_FALSE(Frame().GetVideoEditWnd());

  Frame().ShowVideoEditWnd(TRUE, TRUE);
  ASSERT_TRUE(Frame().GetVideoEditWnd());
  // The reference stays usable to the end of the test, since closing the pages hides their window
  // and does not destroy it.
  CVideoEditWnd& pages = *Frame().GetVideoEditWnd();
  EXPECT_EQ(pages.GetDlgCtrlID(), 11001);
  EXPECT_TRUE(pages.IsWindowVisible());
  CRect client, placed;
  Frame().GetClientRect(&client);
  pages.GetWindowRect(&placed);
  Frame().ScreenToClient(&placed);
  EXPECT_EQ(placed, client);
  EXPECT_FALSE(Pane().IsWindowVisible());
  EXPECT_FALSE(centre.m_headWnd.IsWindowVisible());
  EXPECT_EQ(m_host.m_modes.workMode, kModeEditing);

  m_host.m_modes.workMode = kModeWhiteboard;  // as the pages set it when they close
  Frame().ShowVideoEditWnd(FALSE, FALSE);
  EXPECT_FALSE(pages.IsWindowVisible());
  EXPECT_TRUE(Pane().IsWindowVisible());
  EXPECT_TRUE(centre.m_headWnd.IsWindowVisible());
  // Going back asks the host for the mode once more, although the mode is already set, so the
  // return passes through the ordinary mode switch.
  EXPECT_EQ(m_host.m_modeCalls.back(), kModeWhiteboard);
}

TEST_F(MainFrameTest, AWarningOfTheSameNumberReplacesItsText) {
  Bar().SetWarning(6, "电脑配置太低");
  Bar().SetWarning(5, "磁盘空间不足");
  Bar().SetWarning(6, "Computer configuration is too low");
  // Warning 6 keeps its first place although its text came last: a warning is found by its number,
  // and a new text does not move it.
  const std::vector<std::pair<int, std::string>> want = {{6, "Computer configuration is too low"},
                                                          {5, "磁盘空间不足"}};
  EXPECT_EQ(Shown(Bar()), want);
}

TEST_F(MainFrameTest, LoadAndWarningsArriveFromOtherThreads) {
  // Before the first report the load is -1, which cannot be mistaken for an idle processor at 0.
  EXPECT_EQ(Bar().GetCpuUsage(), -1);
  // The handle is read here, on the UI thread, and the worker gets a copy of it. The worker never
  // touches the bar object itself.
  const HWND bar = Bar().m_hWnd;
  std::jthread monitor = platform::StartThread("test-monitor", [bar](std::stop_token) {
    ::PostMessage(bar, WM_CPU_USAGE, 37, 0);
    CBottomWnd::PostWarning(bar, 5, "磁盘空间不足");
  });
  // The thread can be joined before any message is processed because it only posts. If it waited
  // for the bar's answer, this join would never return.
  monitor.join();
  ASSERT_TRUE(ui::WaitFor([&] { return Bar().GetCpuUsage() == 37 && Bar().GetWarnings().size() == 1; }));
  EXPECT_EQ(Bar().GetWarnings()[0].text, "磁盘空间不足");
}

TEST_F(MainFrameTest, AWarningForAGoneBarIsDropped) {
  // The handle is noted while the window still exists; afterwards it stands for a bar that has
  // gone while a worker still knows its handle.
  const HWND bar = Bar().m_hWnd;
  Frame().DestroyWindow();
  EXPECT_FALSE(CBottomWnd::PostWarning(bar, 5, "磁盘空间不足"));
}

TEST_F(MainFrameTest, MinimisingHidesThePaneAndRestoringLaysItOutAgain) {
  GetSqliteDb().SetConfig(kCfgQingxiIndex, "4");
  // The custom index 4 together with this flag makes the forced layout put up the region frame.
  // The assertion below makes sure it is there, or its absence after minimising would prove
  // nothing.
  Bar().m_videoParaTip.m_bAdjustingRegion = TRUE;
  Frame().LayoutPanes(-1);
  ASSERT_TRUE(Pane().m_sizingSeeker.m_hWnd);

  Frame().ShowWindow(SW_MINIMIZE);
  ui::ProcessMessages();
  EXPECT_FALSE(Pane().IsWindowVisible());
  EXPECT_FALSE(Pane().m_sizingSeeker.m_hWnd);
  // Minimising ends the adjusting altogether: the region frame is destroyed and the flag cleared,
  // so restoring does not bring the frame back.
  EXPECT_FALSE(Bar().m_videoParaTip.m_bAdjustingRegion);

  Frame().ShowWindow(SW_RESTORE);
  ui::ProcessMessages();
  EXPECT_TRUE(Pane().IsWindowVisible());
  CRect client, centre;
  Frame().GetClientRect(&client);
  Pane().m_centerWnd.GetWindowRect(&centre);
  // The centre takes the client width less one inset on either side, which shows that the panes
  // were measured again after the restore.
  EXPECT_EQ(centre.Width(), client.Width() - 2 * CCenterPane::kAreaInset);
}

TEST_F(MainFrameTest, OutsideTheContentModesOnlyAForcedLayoutShowsThePane) {
  struct Case {
    int mode;
    // The size type as WM_SIZE gives it, 0 for restored and 2 for maximised; -1 stands for a
    // layout that is forced.
    int sizeType;
    bool wantShown;
  };
  // The cases run on one frame, each starting from the visibility the last one left. Mode 5 with
  // size type 0 follows a forced layout that showed the pane, so it proves that the pane is
  // actively hidden.
  const Case kCases[] = {{4, 0, false}, {4, 2, false}, {4, -1, true}, {5, 0, false}, {5, 2, false}, {5, -1, true},
                         {1, 0, true},  {2, 2, true},  {3, 1, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.mode) + " / " + std::to_string(c.sizeType));
    m_host.m_modes.workMode = c.mode;
    // The cast turns -1 into a very large unsigned number, which the frame has to read back as
    // signed to recognise the forced layout.
    Frame().SendMessage(WM_MAINFRAME_RELAYOUT, static_cast<WPARAM>(c.sizeType), 0);
    EXPECT_EQ(Pane().IsWindowVisible() != FALSE, c.wantShown);
  }
}

// The program makes the frame hidden at its restored size and shows it maximised at once:
// the size changes before the panes are laid out share one layout, for the last of them, so
// the first paint finds the panes at the maximised size without laying them out twice.
TEST_F(MainFrameTest, SizeChangesBeforeTheLayoutShareOneForTheLastOfThem) {
  struct Case {
    const char* name;
    std::vector<int> shows;
    bool zoomed;
    bool paneShown;
  };
  // In the second case the frame was maximised before it was minimised, so restoring brings it
  // back maximised, not to its normal size.
  const Case kCases[] = {
      {"made, then shown maximised", {SW_SHOWMAXIMIZED}, true, true},
      {"maximised, minimised and restored", {SW_SHOWMAXIMIZED, SW_MINIMIZE, SW_RESTORE}, true, true},
      {"shown, then minimised", {SW_SHOW, SW_MINIMIZE}, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The frame is made by hand here instead of through Open, which shows the window and processes
    // messages and so would already have run the layout that is to be counted.
    Close();
    m_frameStorage.emplace(&*m_loader, "main");
    ASSERT_TRUE(Frame().LoadFrame(IDR_MAINFRAME));
    m_host.Attach(&Pane().m_centerWnd, &Bar().m_videoParaTip, &Frame());
    for (int show : c.shows) Frame().ShowWindow(show);
    int layouts = 0;
    MSG msg;
    // Only the relayout messages are taken from the queue. Each is counted and then sent on, so
    // the layout still happens as it would in the message loop.
    while (PeekMessage(&msg, Frame().m_hWnd, WM_MAINFRAME_RELAYOUT, WM_MAINFRAME_RELAYOUT, PM_REMOVE)) {
      ++layouts;
      Frame().SendMessage(msg.message, msg.wParam, msg.lParam);
    }
    EXPECT_EQ(layouts, 1);
    ui::ProcessMessages();
    EXPECT_EQ(Frame().IsZoomed() != FALSE, c.zoomed);
    EXPECT_EQ(Pane().IsWindowVisible() != FALSE, c.paneShown);
    // A minimised frame has no pane on show to measure.
    if (!c.zoomed) continue;
    ExpectThePaneFillsTheFrameWithTheBarAtItsFoot();
  }
}

// The start makes the frame maximised and hidden, shows it and settles the layout before the
// first paint: the panes are laid out once, at the maximised size, when they are first painted,
// and the layout the size changes posted finds nothing left to do when it comes (a second
// layout would redo the first paint's work, and outside the content modes hide again a pane the
// program has shown meanwhile).
TEST_F(MainFrameTest, ALayoutSettledBeforeTheFirstPaintIsNotRunAgain) {
  struct Case {
    const char* name;
    DWORD style;
    int mode;
  };
  // Both starting styles end up maximised. The desktop cases matter most: there an ordinary layout
  // hides the pane, so a second run would show.
  const Case kCases[] = {
      {"made maximised, camera", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, kModeCamera},
      {"made maximised, desktop", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, kModeDesktop},
      {"made restored, camera", WS_OVERLAPPEDWINDOW, kModeCamera},
      {"made restored, desktop", WS_OVERLAPPEDWINDOW, kModeDesktop},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Close();
    m_frameStorage.emplace(&*m_loader, "main");
    // The frame is made without being shown, and no message is processed before the layout is
    // settled.
    ASSERT_TRUE(Frame().LoadFrame(IDR_MAINFRAME, c.style));
    m_host.Attach(&Pane().m_centerWnd, &Bar().m_videoParaTip, &Frame());
    m_host.m_modes.workMode = c.mode;
    EXPECT_FALSE(Frame().IsWindowVisible());
    EXPECT_EQ(Frame().IsZoomed() != FALSE, (c.style & WS_MAXIMIZE) != 0);
    Frame().ShowWindow(SW_SHOWMAXIMIZED);
    // Runs the waiting layout at once; without it the pane would get its place only when the
    // posted message is handled.
    Frame().SettleLayout();
    ExpectThePaneFillsTheFrameWithTheBarAtItsFoot();
    // The forced layout shows the pane in the desktop mode too, standing for a program that has
    // put it up in the meantime.
    Frame().LayoutPanes(-1);
    ASSERT_TRUE(Pane().IsWindowVisible());
    int posted = 0;
    MSG msg;
    while (PeekMessage(&msg, Frame().m_hWnd, WM_MAINFRAME_RELAYOUT, WM_MAINFRAME_RELAYOUT, PM_REMOVE)) {
      ++posted;
      Frame().SendMessage(msg.message, msg.wParam, msg.lParam);
    }
    // Settling does not take the posted message out of the queue, so it still arrives here. It
    // must then do nothing: in the desktop cases a second layout would hide the pane.
    EXPECT_GE(posted, 1);
    EXPECT_TRUE(Pane().IsWindowVisible());
    Frame().SettleLayout();  // nothing pending: nothing happens
    EXPECT_TRUE(Pane().IsWindowVisible());
    ExpectThePaneFillsTheFrameWithTheBarAtItsFoot();
    ui::ProcessMessages();
  }
}

TEST_F(MainFrameTest, OnlyTheCameraAndItsPartnerTogetherStartAReopen) {
  // The wait before a reopen is shortened so that the test does not have to sit through the real
  // one.
  Frame().m_reopenDelayMs = 50;
  Arrive(Frame(), "USB\\VID_0AC8&PID_C498\\1");
  // The same device arrives twice. Both arrivals are passed on to the host, but they set only the
  // camera's mark, and without the partner nothing is reopened.
  Arrive(Frame(), "USB\\VID_0AC8&PID_C498\\1");
  EXPECT_EQ(m_host.m_usbArrivals, 2);
  EXPECT_EQ(Pane().m_centerWnd.m_lumbrixWnd.m_bReady, 0);
  ui::ProcessMessages();
  EXPECT_EQ(Frame().m_cameraArrived, 1);
  EXPECT_EQ(Frame().m_partnerArrived, 0);

  // Set as if a picture were running, so that the return to the loading hint can be seen when the
  // partner arrives.
  Pane().m_centerWnd.m_lumbrixWnd.m_bReady = 1;
  Arrive(Frame(), "USB\\VID_0AC8&PID_C499\\2");
  EXPECT_EQ(Pane().m_centerWnd.m_lumbrixWnd.m_bReady, 0);  // the loading hint again
  Arrive(Frame(), "USB\\VID_0AC8&PID_C497\\3");            // another reopen while waiting
  // The camera's mark stays until the wait is over, so the second partner starts a reopen too. Two
  // reopens are expected on each camera, and only then are both marks cleared.
  ASSERT_TRUE(ui::WaitFor([this] { return Frame().m_reopens == 2; }));
  EXPECT_EQ(Bar().m_videoParaTip.m_mainCameraReopens, 2);
  EXPECT_EQ(Bar().m_videoParaTip.m_portraitCameraReopens, 2);
  EXPECT_EQ(Frame().m_cameraArrived, 0);
  EXPECT_EQ(Frame().m_partnerArrived, 0);

  // Other device events change nothing.
  DEV_BROADCAST_DEVICEINTERFACE record;
  record.dbcc_name = UsbInterfaceName("USB\\VID_0AC8&PID_C498\\1");
  // The record is the camera's own, so only the kind of event differs: a removal must not leave
  // the mark that an arrival would.
  EXPECT_EQ(Frame().SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&record)), 0);
  EXPECT_EQ(Frame().m_cameraArrived, 0);
}

TEST_F(MainFrameTest, ThePortraitKeyOpensOnlyAfterTheFirstSeconds) {
  CVideoParaTip& para = Bar().m_videoParaTip;
  CHeadWnd& head = Pane().m_centerWnd.m_headWnd;
  // Right after the start the key does not open the portrait. Closing it, as tried next, works
  // even within that time.
  Frame().SendMessage(WM_TOGGLE_PORTRAIT, 0, 0);
  EXPECT_EQ(para.m_portraitOpens, 0);
  EXPECT_FALSE(head.IsWindowVisible());

  Pane().m_centerWnd.ShowPortrait(TRUE);
  ASSERT_TRUE(head.IsWindowVisible());
  Frame().SendMessage(WM_TOGGLE_PORTRAIT, 0, 0);
  EXPECT_EQ(para.m_portraitCloses, 1);
  EXPECT_FALSE(head.IsWindowVisible());

  // Moves the creation time back by the whole quiet period, which lets it run out without waiting
  // for it.
  para.m_createdTick -= CMainFrame::kPortraitQuietMs;
  Frame().SendMessage(WM_TOGGLE_PORTRAIT, 0, 0);
  EXPECT_EQ(para.m_portraitOpens, 1);
  EXPECT_TRUE(head.IsWindowVisible());

  head.m_bStarting = TRUE;  // a camera still starting ignores the key
  Frame().SendMessage(WM_TOGGLE_PORTRAIT, 0, 0);
  EXPECT_EQ(para.m_portraitCloses, 1);
}

TEST_F(MainFrameTest, ConfirmingTheRegionAsksUnlessTheSenderSaysSo) {
  GetSqliteDb().SetConfig(kCfgQingxiIndex, "4");
  struct Case {
    // Only 1 ends the adjusting without a question; 0 and 2 both ask first.
    LPARAM lParam;
    int answer;
    size_t wantBoxes;
    bool wantEnded;
  };
  // The first case would answer No, yet the region ends: with no box shown, the answer is never
  // used.
  const Case kCases[] = {{1, IDNO, 0, true}, {0, IDNO, 1, false}, {2, IDYES, 1, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lParam);
    m_host.m_boxes.clear();
    m_host.m_answer = c.answer;
    // The region frame is put up afresh for each case, since a case that ends the adjusting takes
    // it down.
    Bar().m_videoParaTip.m_bAdjustingRegion = TRUE;
    Frame().LayoutPanes(-1);
    ASSERT_TRUE(Pane().m_sizingSeeker.m_hWnd);
    Frame().SendMessage(WM_CONFIRM_CUSTOM_REGION, 0, c.lParam);
    EXPECT_EQ(m_host.m_boxes.size(), c.wantBoxes);
    if (!m_host.m_boxes.empty()) {
      EXPECT_EQ(m_host.m_boxes[0].text, m_loader->GetString("str_msg_custom_adjustrgn"));
    }
    EXPECT_EQ(!Pane().m_sizingSeeker.m_hWnd, c.wantEnded);
    EXPECT_EQ(!Bar().m_videoParaTip.m_bAdjustingRegion, c.wantEnded);
    // After the answer No the region frame is still there, so it is removed before the next case.
    Pane().ResetRegionFrame();
  }
}

TEST_F(MainFrameTest, TheCaptureRectangleFollowsTheStoredIndex) {
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  CRect centre;
  Pane().m_centerWnd.GetWindowRect(&centre);
  // The right and bottom limits are the last pixel, not the size: on a screen 1920 wide the right
  // edge is at most 1919.
  const CRect onScreen(std::max<LONG>(centre.left, 0), std::max<LONG>(centre.top, 0),
                       std::min<LONG>(centre.right, screenW - 1), std::min<LONG>(centre.bottom, screenH - 1));
  struct Case {
    const char* name;
    const char* index;
    CRect custom;
    CRect want;
  };
  // Only index 4 uses the custom region, and only its results are cut to the screen. In the last
  // case the left edge goes from -20 to 0 and the right one from screenW + 40 to screenW - 1,
  // while the bottom stays at 300.
  const Case kCases[] = {
      {"not custom: the centre window", "1", CRect(10, 10, 300, 200), centre},
      {"a 5 x 5 region: the whole screen", "4", CRect(100, 100, 105, 105), CRect(0, 0, screenW - 1, screenH - 1)},
      {"an empty region: the centre window", "4", CRect(), onScreen},
      {"a reversed region: the centre window", "4", CRect(300, 250, 40, 30), onScreen},
      {"cut to the screen", "4", CRect(-20, -5, screenW + 40, 300), CRect(0, 0, screenW - 1, 300)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GetSqliteDb().SetConfig(kCfgQingxiIndex, c.index);
    // The region is written straight into the frame, so shapes that are hard to drag, such as a
    // reversed one, can be tried as well.
    Frame().m_rcCustomCapture = c.custom;
    CRect got;
    Frame().GetCaptureRect(&got);
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(MainFrameTest, ItsTwoFontsAreTheSkinsFaceInTwelveAndFourteenPixels) {
  const std::string face = m_host.GetSkinText("font_default");
  // With an empty face name the comparisons below could agree without saying anything about the
  // skin.
  ASSERT_FALSE(face.empty());
  struct Case {
    const char* name;
    CFont* font;
    LONG height;
  };
  // A negative height asks for the size of the characters themselves, without the font's internal
  // leading, so -12 and -14 are the pixel sizes in the test's name.
  for (const Case& c : {Case{"12", Frame().m_pFont12, -12}, Case{"14", Frame().m_pFont14, -14}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.font, nullptr);
    LOGFONT lf{};
    ASSERT_GT(c.font->GetLogFont(&lf), 0);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
    // The skin's Windows face, as the interface face table draws it.
    EXPECT_EQ(std::string(lf.lfFaceName), MapUiFace(face));
  }
  // Shared with every other window that asks the cache for the same font.
  EXPECT_EQ(Frame().m_pFont14,
            GetFontCache()->GetFont(FontDesc(face, -14, FW_NORMAL, 0, 0, 0, 0, 0, 0, GB2312_CHARSET)));
}

TEST_F(MainFrameTest, TheCaptionIsOneBandOfTheSkinsColour) {
  Frame().MoveWindow(0, 0, 1000, 600);
  ui::ProcessMessages();
  const COLORREF caption = Frame().GetCaptionColor();
  // Without a colour from the skin there would be nothing for the pixels to be compared with.
  ASSERT_NE(caption, kNoColor);
  // Beside the icon, and in the empty middle of the band.
  EXPECT_EQ(ui::ShownPixel(Frame().m_hWnd, 2, 2), caption);
  EXPECT_EQ(ui::ShownPixel(Frame().m_hWnd, 700, Frame().GetCaptionHeight() - 3), caption);
  // The icon stands 6 pixels in, vertically centred.
  const int iconTop = (Frame().GetCaptionHeight() - 16) / 2;
  // One differing pixel in the 16 x 16 square is enough, so the check does not depend on the
  // icon's design. With a caption 40 high, the rows searched are 12 to 27.
  bool iconSeen = false;
  for (int y = iconTop; y < iconTop + 16; ++y) {
    for (int x = 6; x < 22; ++x) iconSeen = iconSeen || ui::ShownPixel(Frame().m_hWnd, x, y) != caption;
  }
  EXPECT_TRUE(iconSeen);
}

TEST_F(MainFrameTest, PicturesOfEachModeInBothLanguages) {
  struct Language {
    int document;
    const char* name;
  };
  const Language kLanguages[] = {{129, "zh"}, {330, "en"}};
  const SIZE kSizes[] = {{1366, 768}, {1920, 1080}};
  const auto out = testing_support::TestOutputDir("mainwnd");
  for (const Language& language : kLanguages) {
    for (const SIZE& size : kSizes) {
      // The skin document is chosen when the frame is opened, so the language cannot be changed on
      // a living frame; each combination gets a new one.
      Close();
      Open(language.document, size.cx, size.cy);
      const std::string suffix =
          std::string("_") + language.name + "_" + std::to_string(size.cx) + "x" + std::to_string(size.cy) + ".png";
      // The warning puts a text in the current language into each picture.
      Bar().SetWarning(6, m_loader->GetString("str_msg_Computer_too_low"));
      SCOPED_TRACE(suffix);
      // The list is new for each language and size, so pictures are only compared with others of
      // the same kind.
      std::vector<ui::ShownPicture> pictures;
      for (int mode : {kModeCamera, kModeWhiteboard, kModeCourseware}) {
        Bar().SelectMode(mode);
        ui::ProcessMessages();
        EXPECT_TRUE(ui::SaveWindow(Frame().m_hWnd, out / ("main_" + std::to_string(mode) + suffix)));
        pictures.push_back(ui::GrabShown(Frame().m_hWnd));
      }
      // Back to the camera first, so the last picture differs from the first one only by its
      // hidden panels.
      Bar().SelectMode(kModeCamera);
      Pane().SetPanelsVisible(FALSE);
      ui::ProcessMessages();
      EXPECT_TRUE(ui::SaveWindow(Frame().m_hWnd, out / ("main_fullscreen" + suffix)));
      pictures.push_back(ui::GrabShown(Frame().m_hWnd));
      Pane().SetPanelsVisible(TRUE);
      // Every mode, and the camera without its panels, shows a picture of its own, drawn whole.
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].width, size.cx) << i;
        // A window left blank or filled with a few plain colours would fail here.
        EXPECT_GT(pictures[i].Colours(), 16u) << i;
        // Each pair is compared once: four pictures give six comparisons.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(pictures[i], pictures[j]) << j << " and " << i;
      }
    }
  }
}

namespace {

TEST_F(MainFrameTest, AFailedRecordingStartGivesTheRecordButtonsTheEngineStateBack) {
  Bar().SetRecordButtons(0);  // shown as recording since the click
  // The state to go back to travels in wParam, so the buttons take the 2 from the message. It is
  // posted and takes effect only when the messages are processed.
  Frame().PostMessage(WM_RECORD_START_FAILED, 2, 0);
  ui::ProcessMessages();
  EXPECT_EQ(Bar().m_recordButtonState, 2);
  // Only a key-down counts; the stop command without an engine does nothing.
  EXPECT_EQ(Frame().SendMessage(WM_KEY_COMMAND, 0, 2), -1);
  EXPECT_EQ(Frame().SendMessage(WM_KEY_COMMAND, 1, 2), 0);
  // The accepted stop command must leave the buttons as they are, since there was no recording for
  // it to end.
  EXPECT_EQ(Bar().m_recordButtonState, 2);
}

}  // namespace
