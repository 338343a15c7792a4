// The application object's own hooks behind the service interfaces the main window and its panes
// reach, and what each reaches in the program's windows: key commands on the right-hand panel,
// Delete and Escape on the canvas of the work mode, the portrait key and the parameter pop-up on
// the editing pages, the modal count behind every dialog, and a new save folder in the video
// list, and a wait for a worker that hands a window's messages on. Each dialog that shares its
// design number with another gets its own template.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <memory>

#include "app/AppCoursewareHost.h"
#include "app/AppEditorHost.h"
#include "app/AppKeyCommandTargets.h"
#include "app/AppLibraryHost.h"
#include "app/AppMessagePump.h"
#include "app/StartupRules.h"
#include "app/VelmarWeiKeApp.h"
#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "board/whiteboard/WBContainer.h"
#include "core/db/ConfigKeys.h"
#include "core/DialogTemplateIds.h"
#include "core/threads/MessagePump.h"
#include "core/threads/ThreadHandle.h"
#include "core/db/SqliteDb.h"
#include "courseware/CoursewareHost.h"
#include "editor/DlgZiMu.h"
#include "editor/EditorHost.h"
#include "editor/EditorSkin.h"
#include "editor/export/DlgShengCheng.h"
#include "library/DlgVidAttr.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/jobs/DlgAddVideoHead.h"
#include "library/jobs/DlgAddWaterMark.h"
#include "library/jobs/DlgVideoConvert.h"
#include "library/jobs/DlgVideoMerge.h"
#include "library/jobs/EditJobRunner.h"
#include "mainwnd/FieldDialog.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/SettingsMenu.h"
#include "platform/ui/window/PeekMessage.h"
#include "platform/ui/dialog/ModalLoops.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/shell/BrowseForFolder.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/DlgFrameSection.h"
#include "record/DlgRecordProcess.h"
#include "record/DlgRecordSet.h"
#include "record/RecordController.h"
#include "record/RecordWndHost.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

namespace {

constexpr COLORREF kAnyColour = 0xFFFFFFFF;

// Runs a step inside whatever message loop runs when its message arrives: a modal dialog's.
class Probe : public CWnd {
 public:
  static constexpr UINT kRun = WM_APP + 0x352;
  std::function<void()> m_step;

  bool Make() { return CreateEx(0, nullptr, "probe", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0) != FALSE; }
  void RunInsideNextLoop(std::function<void()> step) {
    m_step = std::move(step);
    PostMessage(kRun, 0, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRun) {
      if (auto step = std::move(m_step)) step();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class AppSeamsTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_app.SetMessageBoxPresenter([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().SetConfig(kCfgSavePath, testing_support::MakeTempDir("save").string());
    m_app.m_language = kLanguageChinese;
    ASSERT_TRUE(m_app.LoadSkin());
    SetEditorSkin(m_app.GetSkinLoader());
    m_app.m_pMainFrame = std::make_unique<CMainFrame>(m_app.GetSkinLoader(), "main");
    ASSERT_TRUE(m_app.m_pMainFrame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_app.m_pMainFrame.get();
    m_app.m_pMainFrame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_probe.Make());
    ui::ProcessMessages();
  }

  void TearDown() override {
    platform::ui::SetFolderChooser(nullptr);
    m_probe.DestroyWindow();
    m_app.m_pMainFrame.reset();
    SetEditorSkin(nullptr);
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CMainFrame& Frame() { return *m_app.m_pMainFrame; }
  CCenterWnd& Centre() { return Frame().GetCenterPane().m_centerWnd; }
  LRESULT KeyCommand(int code) { return Frame().SendMessage(WM_KEY_COMMAND, 1, code); }

  void SwitchTo(int mode) {
    CBottomWnd& bar = Frame().GetBottomWnd();
    if (mode == kModeCamera) bar.OnModeCamera();
    if (mode == kModeWhiteboard) bar.OnModeWhiteboard();
    if (mode == kModeCourseware) bar.OnModeCourseware();
    ui::ProcessMessages();
    ASSERT_EQ(m_app.m_modes.workMode, mode);
  }

  CVelmarWeiKeApp m_app;
  Probe m_probe;
};

}  // namespace

// The application object installs every hook a lower floor declares for it; a hook left at its
// default would make the program quietly do less than its windows offer.
TEST_F(AppSeamsTest, TheProgramInstallsItsOwnHooks) {
  struct Case {
    const char* hook;
    std::function<bool()> installed;
  };
  const Case kCases[] = {
      {"main window host", [&] { return GetMainWndHost() == &m_app; }},
      {"board host", [&] { return GetBoardHost() == &m_app; }},
      {"record window host", [&] { return GetRecordWndHost() == &m_app; }},
      {"key command targets", [] { return dynamic_cast<CAppKeyCommandTargets*>(&GetKeyCommandTargets()) != nullptr; }},
      {"library host", [] { return dynamic_cast<CAppLibraryHost*>(GetLibraryHost()) != nullptr; }},
      {"file list host", [] { return dynamic_cast<CAppLibraryHost*>(&GetFileListHost()) != nullptr; }},
      {"courseware host", [] { return dynamic_cast<CAppCoursewareHost*>(GetCoursewareHost()) != nullptr; }},
      {"editor host", [] { return dynamic_cast<CAppEditorHost*>(GetEditorHost()) != nullptr; }},
      {"edit job runner", [] { return GetEditJobRunner() != nullptr; }},
      {"message pump", [] { return dynamic_cast<CAppMessagePump*>(GetMessagePump()) != nullptr; }},
      // Seen through what each does: a modal loop raises the program's counter, and a new save
      // folder reaches the video list (tests below).
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hook);
    EXPECT_TRUE(c.installed());
  }
}

// A wait for a worker on the UI thread hands the window's messages on meanwhile: a worker that
// posts to the window and ends only once its message was handled, and one that sends to it, both
// end instead of waiting for ever. A closing message for the window ends the wait early.
TEST_F(AppSeamsTest, AWaitForAWorkerHandsTheWindowsMessagesOn) {
  constexpr DWORD kHandled = 1, kGaveUp = 2;
  std::atomic<bool> handled{false};
  const HWND probe = m_probe.m_hWnd;
  struct Case {
    const char* name;
    std::function<void()> reach;  // on the worker
  };
  const Case kCases[] = {
      {"a posted message", [&] { m_probe.RunInsideNextLoop([&] { handled = true; }); }},
      {"a sent message",
       [&] {
         m_probe.m_step = [&] { handled = true; };
         ::SendMessage(probe, Probe::kRun, 0, 0);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    handled = false;
    const ThreadHandle worker = ThreadHandle::Start("pump-test", [&](std::stop_token) -> DWORD {
      c.reach();
      for (int i = 0; i < 300 && !handled; ++i) Sleep(10);
      return handled ? kHandled : kGaveUp;
    });
    EXPECT_EQ(WaitThreadPumping(worker, probe, 0, FALSE), kHandled);
    worker.Join();
  }

  std::atomic<bool> release{false};
  const ThreadHandle worker = ThreadHandle::Start("pump-test", [&](std::stop_token) -> DWORD {
    ::PostMessage(probe, WM_CLOSE, 0, 0);
    while (!release) Sleep(10);
    return kHandled;
  });
  EXPECT_EQ(WaitThreadPumping(worker, probe, 0, FALSE), kWaitAborted) << "a close for the window ends the wait";
  release = true;
  worker.Join();
  MSG msg{};
  EXPECT_TRUE(PeekMessage(&msg, probe, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "the close stays queued for the caller";
}

// Key commands 5 to 8, 15 and 20 to 28 reach the right-hand panel's handlers in each of the
// main window's modes: the tool of every view and the shared pen settings change.
TEST_F(AppSeamsTest, KeyCommandsPickThePanelsToolsColoursAndWidthsInEveryMainMode) {
  struct Case {
    const char* name;
    int code;
    int wantKind;        // -1: not looked at
    int wantFlash;       // -1: not looked at
    COLORREF wantColor;  // kAnyColour: not looked at
    int wantWidth;       // 0: not looked at
  };
  const Case kCases[] = {
      {"5 tablet", 5, DRAWKIND_HANDBOARD, -1, kAnyColour, 0},
      {"6 line", 6, DRAWKIND_LINE, -1, kAnyColour, 0},
      {"7 eraser", 7, DRAWKIND_ERASER, -1, kAnyColour, 0},
      {"15 select", 15, DRAWKIND_SELECT, -1, kAnyColour, 0},
      {"21 flash pen", 21, -1, 1, kAnyColour, 0},
      {"20 normal pen", 20, -1, 0, kAnyColour, 0},
      {"22 red", 22, -1, -1, 0x0000FF, 0},
      {"23 yellow", 23, -1, -1, 0x00FFFF, 0},
      {"24 blue", 24, -1, -1, 0xFF0000, 0},
      {"25 green", 25, -1, -1, 0x00FF00, 0},
      {"26 width 1", 26, -1, -1, kAnyColour, 1},
      {"28 width 10", 28, -1, -1, kAnyColour, 10},
      {"27 width 5", 27, -1, -1, kAnyColour, 5},
  };
  for (int mode : {kModeWhiteboard, kModeCourseware, kModeCamera}) {
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(SwitchTo(mode));
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      // From the mouse tool, so that every kind is a change.
      Frame().GetCenterPane().m_rightWnd.OnToolMouse();
      EXPECT_EQ(KeyCommand(c.code), 0);
      ui::ProcessMessages();
      const tagDrawTool& tool = Centre().m_lumbrixWnd.m_toolRecord;
      ASSERT_TRUE(Centre().m_sharedSettings);
      const tagDrawSettings& pen = *Centre().m_sharedSettings;
      if (c.wantKind >= 0) {
        EXPECT_EQ(tool.kind, c.wantKind);
      }
      if (c.wantFlash >= 0) {
        EXPECT_EQ(tool.flash, c.wantFlash);
      }
      if (c.wantColor != kAnyColour) {
        EXPECT_EQ(pen.color, c.wantColor);
      }
      if (c.wantWidth != 0) {
        EXPECT_EQ(pen.width, c.wantWidth);
      }
    }
  }
}

// Delete takes the selected annotation off the canvas of the work mode and Escape only empties
// the selection; key command 8 clears the whole visible canvas.
TEST_F(AppSeamsTest, DeleteEscapeAndClearActOnTheCanvasOfTheMode) {
  struct Case {
    const char* name;
    int mode;
  };
  const Case kCases[] = {{"document camera", kModeCamera}, {"whiteboard", kModeWhiteboard}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(SwitchTo(c.mode));
    CDrawWnd* canvas = &Centre().m_lumbrixWnd.GetCanvas();
    if (c.mode == kModeWhiteboard) {
      CWBContainer* page = Centre().m_baiBanWnd.GetCurrentPage();
      ASSERT_TRUE(page);
      // The page's canvas that was pressed last.
      if (!page->m_pageTool.canvas) page->m_pageTool.canvas = &page->GetPane(0, 0)->GetCanvas();
      canvas = page->m_pageTool.canvas;
    }
    ASSERT_TRUE(canvas && canvas->m_hWnd);
    auto addSelected = [&] {
      auto* stroke = new CDrawObj(DRAWKIND_PEN, 0, RECT{40, 40, 40, 40}, canvas);
      stroke->AddPoint(POINT{40, 40});
      stroke->AddPoint(POINT{120, 90});
      canvas->AddObject(stroke);
      canvas->ClearSelection();
      canvas->Select(stroke);
      return stroke;
    };
    CRect centre;
    Centre().GetWindowRect(&centre);
    ui::MouseMove(centre.CenterPoint());
    auto press = [&](int key) {
      // As the message loop offers a key to the frame.
      CWnd& frame = Frame();
      MSG msg{};
      msg.hwnd = Frame().m_hWnd;
      msg.message = WM_KEYDOWN;
      msg.wParam = static_cast<WPARAM>(key);
      EXPECT_TRUE(frame.PreTranslateMessage(&msg));
      msg.message = WM_KEYUP;
      frame.PreTranslateMessage(&msg);
    };

    CDrawObj* kept = addSelected();
    press(VK_ESCAPE);
    EXPECT_TRUE(canvas->m_selection.empty());
    EXPECT_EQ(canvas->m_objects.size(), 1u);
    EXPECT_EQ(canvas->m_objects.front(), kept);

    addSelected();
    press(VK_DELETE);
    EXPECT_TRUE(canvas->m_selection.empty());
    ASSERT_EQ(canvas->m_objects.size(), 1u) << "Delete took more or less than the selected stroke";
    EXPECT_EQ(canvas->m_objects.front(), kept);

    EXPECT_EQ(KeyCommand(8), 0);
    ui::ProcessMessages();
    EXPECT_TRUE(canvas->m_objects.empty());
  }
}

// Behind the editing pages the portrait key does nothing and no parameter pop-up of the bottom
// bar floats over them; back in the main window the key works again.
TEST_F(AppSeamsTest, TheEditingPagesKeepThePortraitKeyAndTheParameterPopUpAway) {
  CBottomWnd& bar = Frame().GetBottomWnd();
  bar.OnVideoTip();
  ui::ProcessMessages();
  ASSERT_TRUE(bar.m_wndTip.IsWindowVisible());

  // Past the quiet time after the start, in which the key does nothing anyway.
  bar.m_videoParaTip.m_createdTick = GetTickCount() - CMainFrame::kPortraitQuietMs - 1;

  Frame().ShowVideoEditWnd(TRUE, FALSE);
  ui::ProcessMessages();
  EXPECT_FALSE(bar.m_wndTip.IsWindowVisible());
  EXPECT_FALSE(m_app.IsPortraitKeyEnabled());
  for (int code : {17, 1001}) {
    SCOPED_TRACE(code);
    KeyCommand(code);
    ui::ProcessMessages();
    EXPECT_FALSE(Centre().m_portraitVisible);
  }

  Frame().ShowVideoEditWnd(FALSE, FALSE);
  ui::ProcessMessages();
  EXPECT_TRUE(m_app.IsPortraitKeyEnabled());
  KeyCommand(17);
  ui::ProcessMessages();
  EXPECT_TRUE(Centre().m_portraitVisible);
  KeyCommand(1001);
  ui::ProcessMessages();
  EXPECT_FALSE(Centre().m_portraitVisible);
}

// Every dialog over the main window runs in a modal loop that raises the program's counter, so
// key commands 9 to 12 (modes) and 16 (close) do nothing behind it; and each dialog whose design
// number another shares is made from a template of its own: its own title and controls.
TEST_F(AppSeamsTest, EveryDialogCountsAsModalAndShowsItsOwnTemplate) {
  VIDEO_CARD_INFO card;
  card.Path = (testing_support::MakeTempDir("card") / "lesson.mp4").string();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CDialog>()> make;
    const char* titleKey;  // null: the dialog shows no title of its own
    UINT number;           // the design's template number
  };
  CWnd* frame = &Frame();
  const Case kCases[] = {
      {"head and tail job", [&] { return std::make_unique<CDlgAddVideoHead>(frame, ""); }, "str_title_add_video_head", 322},
      {"watermark job", [&] { return std::make_unique<CDlgAddWaterMark>(frame, ""); }, "str_title_add_water_mark", 322},
      {"convert job", [&] { return std::make_unique<CDlgVideoConvert>(frame, "", ""); }, "str_title_video_convert", 322},
      {"merge job", [&] { return std::make_unique<CDlgVideoMerge>(std::vector<std::string>{}, frame); },
       "str_title_video_merge", 322},
      {"generate", [&] { return std::make_unique<CDlgShengCheng>(frame, 10000); }, "str_title_sc", 322},
      {"recording settings",
       [&] { return std::make_unique<CDlgRecordSet>(frame, 0, 25, 35, &GetRecordController()); }, "str_record_detail_set", 322},
      {"card attributes", [&] { return std::make_unique<CDlgVidAttr>(frame, card); }, "str_attribute", 328},
      {"table size", [&] { return std::make_unique<CDlgTableSet>(frame, 4, 4, m_app.GetSkinLoader()); }, nullptr, 328},
      {"region picker", [&] { return std::make_unique<CDlgFrameSection>(frame); }, nullptr, 328},
      {"subtitle", [&] { return std::make_unique<CDlgZiMu>(frame); }, "layer_zhimu", CDlgZiMu::IDD},
  };
  // The four simple-edit jobs are one dialog with four faces: they share one template.
  std::map<UINT, std::set<std::string>> kindsOfTemplate;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CDialog> dialog = c.make();
    const UINT templateId = dialog->GetTemplateId();
    EXPECT_EQ(templateId & 0xFFFF, c.number);
    kindsOfTemplate[templateId].insert(std::string(c.name).find(" job") != std::string::npos ? "job" : c.name);
    const DialogTemplate* own = FindDialogTemplate(templateId);
    ASSERT_TRUE(own);

    bool ran = false;
    m_probe.RunInsideNextLoop([&] {
      ran = true;
      EXPECT_GT(m_app.ModalCount(), 0);
      EXPECT_GE(platform::ui::ModalLoopsRunning(), 1);
      if (c.titleKey) {
        EXPECT_EQ(dialog->GetWindowText(), m_app.GetSkinText(c.titleKey));
      }
      for (const DialogItemTemplate& item : own->items) {
        SCOPED_TRACE(item.id);
        EXPECT_TRUE(dialog->GetDlgItem(item.id));
      }
      for (int code : {9, 10, 11, 12, 16}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(KeyCommand(code), -1);
      }
      ui::ProcessMessages();
      EXPECT_EQ(m_app.m_modes.workMode, kModeCamera);
      EXPECT_TRUE(Frame().m_hWnd && Frame().IsWindowVisible());
      dialog->EndDialog(IDCANCEL);
    });
    dialog->DoModal();
    EXPECT_TRUE(ran) << "the dialog ran no modal loop";
    EXPECT_EQ(m_app.ModalCount(), 0);
    EXPECT_EQ(platform::ui::ModalLoopsRunning(), 0);
  }
  for (const auto& [templateId, kinds] : kindsOfTemplate) {
    EXPECT_EQ(kinds.size(), 1u) << "dialogs share template " << templateId << ": " << testing::PrintToString(kinds);
  }
  EXPECT_EQ(m_app.m_modes.workMode, kModeCamera);
}

// A save folder chosen in the settings (the folder chooser, also the warnings' Yes) shows its
// videos in the left pane at once.
TEST_F(AppSeamsTest, ANewSaveFolderRefillsTheVideoList) {
  const fs::path folder = testing_support::MakeTempDir("new-save");
  platform::ui::SetFolderChooser([&](HWND, const std::string&) { return std::optional<std::string>(folder.string()); });
  BrowseSavePath(&Frame());
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgSavePath), folder.string());
  EXPECT_EQ(fs::path(Frame().GetCenterPane().m_leftWnd.GetList().GetFolder()), folder / "Video");
}
