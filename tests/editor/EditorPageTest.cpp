// The advanced editor page with real toolkit input: its keys, the preview transport, the
// timeline panel's tool bar, the material panel, the voice-over's states (with the engine's
// capture scripted), and pictures of the whole page.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/ui/input/VirtualKeys.h"
#include "tests/editor/EditorPageFixture.h"
#include "tests/skin/MessageBoxPicture.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::ProcessMessages;

namespace {

bool Has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

}  // namespace

class EditorPageTest : public EditorPageFixture {
 protected:
  // A 4 s picture on the video track, selected, with the play head at 2 s.
  CLayer* SelectedPicture() {
    CLayer* video = Track(kLayerVideo);
    EXPECT_GE(video->AddPicture("/p/板书.png", 0, 4000, 640, 480), 0);
    video->SelectMaterial(video->GetMaterials().front());
    Timeline().GetRuler().SetPlayPosition(2000, FALSE);
    // The paused engine stands there too: the preview's timer, should it tick before the next
    // key, would otherwise move the play head back to where the engine opened.
    Preview().position = 2000;
    Timeline().GetHistory().Clear();
    return video;
  }
  void Press(int key, bool shift = false, bool control = false) {
    KeyDown(key, shift, control);
    ProcessMessages();
  }
  void Release(int key, bool shift = false, bool control = false) {
    KeyUp(key, shift, control);
    ProcessMessages();
  }
  void Stroke(int key, bool shift = false, bool control = false) {
    Press(key, shift, control);
    Release(key, shift, control);
  }
};

TEST_F(EditorPageTest, KeysReachTheirCommandsFromAnyChild) {
  CLayer* video = SelectedPicture();
  page->GetPlayPanel().Tick();  // as the preview's timer may before the first key
  // The focus in a child of the page: the page still takes the keys first.
  page->GetListPanel().GetBin().SetFocus();
  ProcessMessages();

  Stroke(VK_SPACE);
  EXPECT_TRUE(page->IsPreviewPlaying());
  // The edits above already showed the timeline, paused, so play resumes at the play head.
  EXPECT_TRUE(Has(host.log, "resume 2000")) << testing::PrintToString(host.log);
  Stroke(VK_SPACE);
  EXPECT_FALSE(page->IsPreviewPlaying());

  // Steps act on release, 5 s from the last known position.
  Preview().position = 12000;
  Preview().total = 60000;
  page->GetPlayPanel().Tick();
  host.log.clear();
  Press(VK_LEFT);
  EXPECT_TRUE(host.log.empty());
  Release(VK_LEFT);
  EXPECT_EQ(host.log, std::vector<std::string>{"seek 7000"});
  // The preview's 100 ms timer may or may not read the engine between the two keys; once it
  // has, the next step goes on from where the engine stands.
  page->GetPlayPanel().Tick();
  host.log.clear();
  Stroke(VK_RIGHT);
  EXPECT_EQ(host.log, std::vector<std::string>{"seek 12000"});

  // The preview's timer moves the play head with the engine: both stand at 2 s.
  Preview().position = 2000;
  page->GetPlayPanel().Tick();
  Timeline().GetRuler().SetPlayPosition(2000, FALSE);
  Stroke('S');
  EXPECT_EQ(video->GetMaterialCount(), 2u) << "S cuts at the play head";

  // Held Ctrl+Z: one undo per release, never per auto-repeat.
  Press('Z', false, true);
  Press('Z', false, true);
  Press('Z', false, true);
  Release('Z', false, true);
  EXPECT_EQ(video->GetMaterialCount(), 1u);
  Stroke('Y', false, true);
  EXPECT_EQ(video->GetMaterialCount(), 2u);
  Stroke('Z', false, true);
  EXPECT_EQ(video->GetMaterialCount(), 1u);

  // Ctrl+Shift+S saves and its release does not cut.
  int dialogs = 0;
  platform::ui::SetFileDialogAnswer([&](const std::vector<FileDialogFilter>&) {
    ++dialogs;
    return std::optional<std::string>();
  });
  video->SelectMaterial(video->GetMaterials().front());
  Stroke('S', true, true);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(video->GetMaterialCount(), 1u);
  host.answer = IDNO;  // the unsaved timeline is let go for the open
  Stroke('O', true, true);
  EXPECT_EQ(dialogs, 2);
  host.answer = IDYES;

  const int zoom = page->GetMainPanel().GetZoom();
  Stroke(VK_OEM_PLUS, true, true);
  EXPECT_EQ(page->GetMainPanel().GetZoom(), zoom + 1);
  Stroke(VK_OEM_MINUS, true, true);
  Stroke(VK_OEM_MINUS, true, true);
  EXPECT_EQ(page->GetMainPanel().GetZoom(), zoom - 1);

  video->SelectMaterial(video->GetMaterials().front());
  Stroke(VK_DELETE);
  EXPECT_EQ(video->GetMaterialCount(), 0u);
}

TEST_F(EditorPageTest, TheTransportLabelStepsAndStarts) {
  struct Label {
    int position, total;
    const char* text;
  };
  for (const Label& c : {Label{3723, 4200, "01:02:03/01:10:00"}, Label{0, 0, "00:00:00/00:00:00"},
                         Label{90000, 100000, "25:00:00/27:46:40"}}) {
    EXPECT_EQ(FormatPlayLabel(c.position, c.total), c.text);
  }

  CAdvPlayCtrlPanel& transport = page->GetPlayPanel();
  page->GetMainPanel().SetZoom(10);
  // The transport starts with its buttons at playing until its timer's first tick, which a
  // quick test may come before.
  transport.Tick();
  EXPECT_FALSE(transport.IsPlaying());
  // An empty video track plays nothing.
  transport.Play(true);
  EXPECT_FALSE(transport.IsPlaying());
  EXPECT_FALSE(Has(host.log, "open 0"));

  CLayer* video = Track(kLayerVideo);
  video->AddPicture("/p/a.png", 0, 10000, 640, 480);
  // At the end of the video track, play starts from the beginning.
  Timeline().GetRuler().SetPlayPosition(10000, FALSE);
  transport.Play(true);
  EXPECT_TRUE(Has(host.log, "open 0"));
  EXPECT_TRUE(transport.IsPlaying());

  // A total under a second shows as one second.
  Preview().position = 300;
  Preview().total = 600;
  transport.Tick();
  EXPECT_EQ(transport.GetSeekBar().GetLabel(), "00:00:00/00:00:01");

  struct Step {
    const char* name;
    int position, total;
    bool forward;
    const char* seek;
  };
  const Step steps[] = {{"back at 3 s", 3000, 60000, false, "seek 0"},
                        {"back at 9 s", 9000, 60000, false, "seek 4000"},
                        {"forward near the end", 58000, 60000, true, "seek 59900"},
                        {"forward", 10000, 60000, true, "seek 15000"}};
  for (const Step& c : steps) {
    SCOPED_TRACE(c.name);
    Preview().position = c.position;
    Preview().total = c.total;
    transport.Tick();
    host.log.clear();
    c.forward ? transport.StepForward() : transport.StepBack();
    EXPECT_EQ(host.log, std::vector<std::string>{c.seek});
  }
  // The play head follows a timeline preview.
  Preview().position = 4321;
  transport.Tick();
  EXPECT_EQ(Timeline().GetRuler().GetPlayTime() / 10, 432);
  // A file preview leaves the play head alone.
  transport.PreviewFile("/fx/msk.mp4");
  Preview().position = 1000;
  transport.Tick();
  EXPECT_EQ(Timeline().GetRuler().GetPlayTime() / 10, 432);
}

TEST_F(EditorPageTest, TheTimelineToolBarZoomsDeletesAllAndGenerates) {
  CLayerMainWnd& panel = page->GetMainPanel();
  EXPECT_EQ(panel.GetZoom(), CLayerMainWnd::kStartZoom);
  EXPECT_EQ(panel.GetZoomLabelText(), "70%");
  for (int i = 0; i < 12; ++i) panel.OnZoomOut();
  EXPECT_EQ(panel.GetZoom(), 0);
  for (int i = 0; i < 12; ++i) panel.OnZoomIn();
  EXPECT_EQ(panel.GetZoom(), 10);
  panel.SetZoom(3);
  // The slider dragged to its right end.
  ZBProgressNotify drag;
  drag.hdr.hwndFrom = panel.GetSlider().m_hWnd;
  drag.hdr.idFrom = CLayerMainWnd::kSliderId;
  drag.hdr.code = ZBProgressNotify::kThumbDrag;
  drag.pos = 10;
  panel.GetToolBar().SendMessage(WM_NOTIFY, CLayerMainWnd::kSliderId, reinterpret_cast<LPARAM>(&drag));
  EXPECT_EQ(panel.GetZoom(), 10);
  EXPECT_EQ(panel.GetZoomLabelText(), "100%");

  // Delete all asks, stops a playing preview, and is one undo step.
  Track(kLayerVideo)->AddPicture("/p/a.png", 0, 3000, 640, 480);
  Track(kLayerAudio)->AddAudio("/a/b.mp3", 0, 2000, 3, 0);
  page->GetPlayPanel().Play(true);
  ASSERT_TRUE(page->IsPreviewPlaying());
  host.answer = IDNO;
  panel.OnDeleteAll();
  EXPECT_EQ(Track(kLayerVideo)->GetMaterialCount(), 1u);
  host.answer = IDYES;
  panel.OnDeleteAll();
  EXPECT_TRUE(Has(host.log, "ask " + Text("str_msg_whether_del_all")));
  EXPECT_TRUE(Has(host.log, "close"));
  EXPECT_FALSE(page->IsPreviewPlaying());
  EXPECT_EQ(Track(kLayerVideo)->GetMaterialCount() + Track(kLayerAudio)->GetMaterialCount(), 0u);
  ASSERT_TRUE(Timeline().GetHistory().Undo());
  EXPECT_EQ(Track(kLayerVideo)->GetMaterialCount() + Track(kLayerAudio)->GetMaterialCount(), 2u);

  // Generating counts as a modal dialog for as long as it is open.
  int modalMeanwhile = -1;
  int total = -1;
  panel.m_runGenerate = [&](int ms) {
    modalMeanwhile = host.modal;
    total = ms;
  };
  panel.OnMakeVideo();
  EXPECT_EQ(modalMeanwhile, 1);
  EXPECT_EQ(total, 3000);
  EXPECT_EQ(host.modal, 0);

  // The dubbing button with an empty video track stays as it was.
  Timeline().ClearAllTracks();
  panel.OnDubbing();
  EXPECT_EQ(panel.GetDubbingText(), Text("str_start_peiyin"));
}

TEST_F(EditorPageTest, TheMaterialPanelImportsSwitchesAndLeaves) {
  CAdvListPanel& panel = page->GetListPanel();
  const fs::path folder = testing_support::MakeTempDir("导入");
  const fs::path a = folder / "甲.png";
  const fs::path b = folder / "乙.mp3";
  testing_support::WriteFileBytes(a, "png");
  testing_support::WriteFileBytes(b, "mp3");

  panel.ImportFiles({a.string(), a.string(), (folder / "x.unknown").string()});
  EXPECT_NE(panel.GetBin().FindItemByPath(a.string()), nullptr);
  EXPECT_TRUE(host.log.empty()) << "refused files pass quietly";

  // The import button on the template tab: back to the bin, and one box that gives every
  // refused file its own reason.
  const fs::path small = folder / "短.mp4";
  testing_support::WriteFileBytes(small, std::string(1000, 'v'));
  const fs::path unknown = folder / "x.unknown";
  testing_support::WriteFileBytes(unknown, "?");
  const fs::path folderNamedLikeAPicture = folder / "相册.png";
  fs::create_directories(folderNamedLikeAPicture);
  const fs::path gone = folder / "gone.png";  // deleted after it was chosen
  panel.ShowTab(CAdvListPanel::kTabTemplate);
  platform::ui::SetFileDialogAnswer([&](const std::vector<FileDialogFilter>& filters) {
    EXPECT_EQ(filters.size(), 4u);
    EXPECT_EQ(host.modal, 1);
    std::string chosen;
    for (const fs::path& p : {a, small, b, unknown, folderNamedLikeAPicture, gone}) chosen += p.string() + "\n";
    chosen.pop_back();
    return std::optional<std::string>(chosen);
  });
  panel.OnImportMedia();
  EXPECT_EQ(panel.GetShownTab(), CAdvListPanel::kTabMaterial);
  struct Refused {
    const char* name;
    const char* reasonKey;
  };
  std::string box = "error " + Text("str_import_refused");
  for (const Refused& r : {Refused{"甲.png", "str_import_listed"}, Refused{"短.mp4", "str_import_too_small"},
                           Refused{"x.unknown", "str_import_unknown_type"},
                           Refused{"相册.png", "str_import_unreadable"}, Refused{"gone.png", "str_import_unreadable"}}) {
    box += "\n" + std::string(r.name) + ": " + Text(r.reasonKey);
  }
  EXPECT_EQ(host.log, std::vector<std::string>{box});
  EXPECT_NE(panel.GetBin().FindItemByPath(b.string()), nullptr);
  EXPECT_EQ(host.modal, 0);

  // The timeline finds bin items and transitions by path.
  TimelineItem item;
  EXPECT_TRUE(panel.FindItem(b.string(), item));
  EXPECT_EQ(item.kind, TimelineItem::kAudio);
  EXPECT_FALSE(panel.FindItem((folder / "none.png").string(), item));

  // Leaving while the preview plays stops the engine before the page goes.
  Track(kLayerVideo)->AddPicture(a.string(), 0, 3000, 640, 480);
  page->GetPlayPanel().Play(true);
  host.log.clear();
  host.answer = IDNO;  // the unsaved picture is let go
  page->ExitToCameraMode();
  EXPECT_EQ(host.log, (std::vector<std::string>{"ask " + Text("str_msg_unsaved_project"), "stop", "leave"}));
  host.log.clear();
  page->ExitToSimpleEdit();
  EXPECT_EQ(host.log.back(), "simple edit");
}

TEST_F(EditorPageTest, TheSimpleEditPageOpensTheEditorWithItsChosenVideos) {
  const fs::path folder = testing_support::MakeTempDir("chosen");
  const fs::path picture = folder / "选中.png";
  testing_support::WriteFileBytes(picture, "png");
  SetAdvancedEditPageFactory([] { return std::make_unique<CAdvanceEditWnd>(); });
  {
    CVideoEditWnd pages;
    ASSERT_TRUE(pages.Create(&frame, 11001));
    pages.MoveWindow(0, 0, 1366, 768, TRUE);
    pages.ShowWindow(SW_SHOW);
    pages.ShowSimpleEditPage("a|b");
    pages.m_mainEditWnd.SelectPaths({picture.string()});
    pages.m_mainEditWnd.OnAdvancedEdit();
    ProcessMessages();
    ASSERT_TRUE(pages.IsAdvancedPageVisible());
    EXPECT_FALSE(pages.m_mainEditWnd.m_visible);
    auto* editor = dynamic_cast<CAdvanceEditWnd*>(pages.GetAdvancedPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->GetListPanel().GetBin().FindItemByPath(picture.string()), nullptr);
    CRect area;
    editor->GetWindowRect(&area);
    EXPECT_EQ(area.Width(), 1366);
    // The way back to simple editing goes through the program's host.
    editor->ExitToSimpleEdit();
    EXPECT_EQ(host.log.back(), "simple edit");
    pages.BringSimpleEditPage();
    EXPECT_FALSE(pages.IsAdvancedPageVisible());
    pages.DestroyWindow();
  }
  SetAdvancedEditPageFactory({});
}

// ---- voice-over, with the engine's capture scripted ----

class VoiceOver : public EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().SetConfigValue("TOTAL", kCfgSavePath, m_save.string(), TRUE);
    Timeline().SetCaptureForTest(
        [this](const std::string& device, int maxMs, const std::string& out) {
          captures.push_back(device + " " + std::to_string(maxMs) + " " + fs::path(out).filename().string());
          return refuse;
        },
        [this](int cut, int ms) { stops.push_back(std::to_string(cut) + " " + std::to_string(ms)); });
    Track(kLayerVideo)->AddPicture("/p/a.png", 0, 60000, 640, 480);
    // 10 ms a pixel, so that play positions are exact.
    page->GetMainPanel().SetZoom(10);
  }
  CLayer* Dubbing() { return Track(kLayerDubbing); }

  fs::path m_save = testing_support::MakeTempDir("save");
  std::vector<std::string> captures;
  std::vector<std::string> stops;
  int refuse = 0;
};

TEST_F(VoiceOver, ARecordingIsLimitedByTheNextDubbingAndEndsWhereAsked) {
  CLayerMainWnd& panel = page->GetMainPanel();
  // Pressed again at 12 s after a start at 5 s: the capture is cut at 7000.
  Timeline().GetRuler().SetPlayPosition(5000, FALSE);
  panel.OnDubbing();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0], "audio=velmar_mic 55000 Mic_000.mp3");
  EXPECT_EQ(panel.GetDubbingText(), Text("str_stop_peiyin"));
  EXPECT_TRUE(page->IsPreviewPlaying()) << "the recording starts the preview";
  Timeline().GetRuler().SetPlayPosition(12000, FALSE);
  panel.OnDubbing();
  EXPECT_EQ(stops, std::vector<std::string>{"1 7000"});
  EXPECT_FALSE(Timeline().IsDubbingRunning());
  EXPECT_EQ(panel.GetDubbingText(), Text("str_start_peiyin"));
  // The engine's end arrives on its own thread and is finished on the UI thread.
  Timeline().OnCaptureDone(7000);
  ProcessMessages();
  EXPECT_EQ(Dubbing()->GetRecordingMaterial(), nullptr);
  ASSERT_EQ(Dubbing()->GetMaterialCount(), 1u);
  EXPECT_EQ(Dubbing()->GetMaterials().front()->GetDisplayDuration(), 7000);

  // A dubbing at 30 s limits a start at 15 s to 15 s, under the next free name of the day.
  Dubbing()->AddAudio("/a/old.mp3", 30000, 5000, 3, 0);
  captures.clear();
  stops.clear();
  page->PausePreview();
  Timeline().GetRuler().SetPlayPosition(15000, FALSE);
  panel.OnDubbing();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0], "audio=velmar_mic 15000 Mic_001.mp3");
  // The material grows with the preview.
  Timeline().UpdateDubbing(19000);
  EXPECT_EQ(Dubbing()->GetRecordingMaterial()->GetDisplayDuration(), 4000);
  // Reaching the end stops the capture and pauses the preview it started.
  Timeline().UpdateDubbing(30000);
  EXPECT_EQ(stops, std::vector<std::string>{"0 -1"});
  EXPECT_FALSE(page->IsPreviewPlaying());
  EXPECT_EQ(panel.GetDubbingText(), Text("str_start_peiyin"));
  Timeline().OnCaptureDone(15000);
  ProcessMessages();
  EXPECT_EQ(Dubbing()->GetMaterialCount(), 3u);

  // A start inside a dubbing material records nothing.
  captures.clear();
  Timeline().GetRuler().SetPlayPosition(32000, FALSE);
  panel.OnDubbing();
  EXPECT_TRUE(captures.empty());
  EXPECT_EQ(panel.GetDubbingText(), Text("str_start_peiyin"));
}

TEST_F(VoiceOver, ARefusedStartAndAnEngineErrorLeaveNoPartialMaterial) {
  refuse = 100;
  Timeline().GetRuler().SetPlayPosition(2000, FALSE);
  page->GetMainPanel().OnDubbing();
  EXPECT_EQ(Dubbing()->GetMaterialCount(), 0u);
  EXPECT_FALSE(page->IsPreviewPlaying());
  // And the same place can be recorded at once.
  refuse = 0;
  page->GetMainPanel().OnDubbing();
  ASSERT_TRUE(Timeline().IsDubbingRunning());
  Timeline().UpdateDubbing(3000);
  ASSERT_EQ(Dubbing()->GetMaterialCount(), 1u);

  // The microphone goes away: the message, and the partial material is gone.
  Timeline().OnCaptureError(99, 1);
  ProcessMessages();
  EXPECT_TRUE(Has(host.log, "error " + Text("str_err_disconnect_mic")));
  EXPECT_EQ(Dubbing()->GetMaterialCount(), 0u);
  EXPECT_FALSE(Timeline().IsDubbingRunning());
  EXPECT_EQ(page->GetMainPanel().GetDubbingText(), Text("str_start_peiyin"));
  EXPECT_EQ(CLayerListWnd::DubbingErrorKey(12345), std::string("str_err_other_peiyin"));

  // An error whose file could still be closed (flag 0), followed by the engine's end: the
  // failed recording leaves no material either.
  page->GetMainPanel().OnDubbing();
  ASSERT_TRUE(Timeline().IsDubbingRunning());
  Timeline().UpdateDubbing(4000);
  Timeline().OnCaptureError(99, 0);
  Timeline().OnCaptureDone(2000);
  ProcessMessages();
  EXPECT_EQ(Dubbing()->GetMaterialCount(), 0u);

  // The same, with the engine's end handled while the message still shows (the program's box
  // runs the message loop).
  page->GetMainPanel().OnDubbing();
  ASSERT_TRUE(Timeline().IsDubbingRunning());
  Timeline().UpdateDubbing(5000);
  host.whileErrorShows = [this] {
    Timeline().OnCaptureDone(3000);
    ProcessMessages();
  };
  Timeline().OnCaptureError(99, 0);
  ProcessMessages();
  host.whileErrorShows = nullptr;
  EXPECT_EQ(Dubbing()->GetMaterialCount(), 0u);
  EXPECT_EQ(Dubbing()->GetRecordingMaterial(), nullptr);
}

// ---- pictures ----

class EditorPagePictures : public EditorPageFixture {
 protected:
  // Each case opens and closes its own page.
  void SetUp() override { m_before = platform::ui::testing::LiveWindowCount(); }
  void TearDown() override { EXPECT_EQ(platform::ui::testing::LiveWindowCount(), m_before); }
  size_t m_before = 0;
};

TEST_F(EditorPagePictures, TheWholePageInBothLanguagesAndSizes) {
  struct Case {
    const char* language;
    int skin;
    int width, height;
  };
  const fs::path out = testing_support::TestOutputDir("editor");
  for (const Case& c : {Case{"zh", 129, 1366, 768}, Case{"en", 330, 1366, 768}, Case{"zh", 129, 1920, 1080},
                        Case{"en", 330, 1920, 1080}}) {
    SCOPED_TRACE(std::string(c.language) + std::to_string(c.width));
    Open(c.skin, c.width, c.height);
    CLayerListWnd& timeline = Timeline();
    Track(kLayerVideo)->AddPicture("/p/板书.png", 0, 8000, 640, 480);
    Track(kLayerVideo)->AddVideo("/v/第一课.mp4", 8000, 12000, 640, 360);
    Track(kLayerTransition)->AddTransition(kMaterialFade, "/fx/drdc.mp4", 7000, 2000);
    LOGFONTW font{};
    font.lfHeight = -24;
    Track(kLayerSubtitle)->AddText("勾股定理", 1000, 5000, font, RGB(255, 0, 0), 0.5f, 0.9f, 200, 40);
    Track(kLayerDubbing)->AddAudio("/a/配音.mp3", 2000, 6000, 3, 0);
    Track(kLayerAudio)->AddAudio("/a/音乐.mp3", 0, 15000, 3, 0);
    page->GetMainPanel().SetZoom(9);
    timeline.GetRuler().SetPlayPosition(3000, FALSE);
    page->GetListPanel().ImportFiles({"/p/板书.png"});
    ProcessMessages();
    CAdvListPanel& panel = page->GetListPanel();
    const char* tabs[] = {"material", "template", "transition"};
    std::vector<platform::ui::testing::ShownPicture> pictures;
    for (int tab = CAdvListPanel::kTabMaterial; tab <= CAdvListPanel::kTabTransition; ++tab) {
      panel.ShowTab(tab);
      ProcessMessages();
      const std::string name = "page_" + std::string(tabs[tab - 7]) + "_" + std::to_string(c.width) + "_" + c.language + ".png";
      if (tab == CAdvListPanel::kTabMaterial || c.width == 1366) {
        EXPECT_TRUE(platform::ui::testing::SaveWindow(frame.m_hWnd, out / name));
      }
      pictures.push_back(platform::ui::testing::GrabShown(frame.m_hWnd));
      EXPECT_GT(pictures.back().Colours(), 16u) << tabs[tab - 7];
    }
    // Each tab of the material panel shows its own list on the page.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[2]);
    Close();
  }
}

// Unsaved timeline changes are asked about before the timeline is replaced or left, and the
// answer decides: save (and go on once saved), discard, or stay.
TEST_F(EditorPageTest, UnsavedChangesAreAskedAboutBeforeTheTimelineIsLeftOrReplaced) {
  const fs::path folder = testing_support::MakeTempDir("unsaved");
  const fs::path picture = folder / "板书.png";
  testing_support::WriteFileBytes(picture, "png");
  const fs::path project = folder / "lesson.vmv";
  enum class Action { OpenProject, BackToCamera, BackToSimpleEdit, CloseProgram };
  enum class SaveDialog { NotShown, Chosen, Cancelled };
  struct Case {
    const char* name;
    Action action;
    int answer;
    SaveDialog save;
    bool wentOn;
  };
  const Case kCases[] = {
      {"open, cancelled", Action::OpenProject, IDCANCEL, SaveDialog::NotShown, false},
      {"open, discarded", Action::OpenProject, IDNO, SaveDialog::NotShown, true},
      {"open, saved first", Action::OpenProject, IDYES, SaveDialog::Chosen, true},
      {"open, the save cancelled", Action::OpenProject, IDYES, SaveDialog::Cancelled, false},
      {"to the camera, cancelled", Action::BackToCamera, IDCANCEL, SaveDialog::NotShown, false},
      {"to the camera, saved first", Action::BackToCamera, IDYES, SaveDialog::Chosen, true},
      {"to simple editing, discarded", Action::BackToSimpleEdit, IDNO, SaveDialog::NotShown, true},
      {"to simple editing, cancelled", Action::BackToSimpleEdit, IDCANCEL, SaveDialog::NotShown, false},
      {"closing the program, cancelled", Action::CloseProgram, IDCANCEL, SaveDialog::NotShown, false},
      {"closing the program, saved first", Action::CloseProgram, IDYES, SaveDialog::Chosen, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(project);
    Timeline().ClearAllTracks();
    Track(kLayerVideo)->AddPicture(picture.string(), 0, 3000, 640, 480);
    ASSERT_TRUE(page->HasUnsavedChanges());
    host.log.clear();
    host.answer = c.answer;
    int saveDialogs = 0, openDialogs = 0;
    platform::ui::SetFileDialogAnswer([&](const std::vector<FileDialogFilter>&) {
      // The first dialog of an answered yes is the save; any other is the open.
      if (c.save != SaveDialog::NotShown && saveDialogs == 0) {
        ++saveDialogs;
        return c.save == SaveDialog::Chosen ? std::optional<std::string>(project.string()) : std::optional<std::string>();
      }
      ++openDialogs;
      return std::optional<std::string>();
    });
    bool wentOn = false;
    switch (c.action) {
      case Action::OpenProject:
        page->GetMainPanel().OnImportProject();
        wentOn = openDialogs == 1;
        break;
      case Action::BackToCamera:
        page->GetListPanel().OnBackToCamera();
        wentOn = Has(host.log, "leave");
        break;
      case Action::BackToSimpleEdit:
        page->GetListPanel().OnBackToSimpleEdit();
        wentOn = Has(host.log, "simple edit");
        break;
      case Action::CloseProgram:
        wentOn = static_cast<AdvancedEditPage&>(*page).ConfirmLeave();
        break;
    }
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.front(), "ask " + Text("str_msg_unsaved_project"));
    EXPECT_EQ(wentOn, c.wentOn);
    EXPECT_EQ(fs::exists(project), c.save == SaveDialog::Chosen);
    EXPECT_EQ(page->HasUnsavedChanges(), c.save != SaveDialog::Chosen);
  }
  platform::ui::SetFileDialogAnswer({});
}

// Undoing back to what was saved is no change: nothing is asked.
TEST_F(EditorPageTest, UndoingBackToTheSavedTimelineAsksNothing) {
  const fs::path folder = testing_support::MakeTempDir("saved");
  const fs::path picture = folder / "a.png";
  testing_support::WriteFileBytes(picture, "png");
  EXPECT_FALSE(page->HasUnsavedChanges()) << "a fresh page";
  Track(kLayerVideo)->AddPicture(picture.string(), 0, 3000, 640, 480);
  ASSERT_TRUE(page->SaveProject(folder / "a.vmv"));
  EXPECT_FALSE(page->HasUnsavedChanges());
  Track(kLayerVideo)->AddPicture(picture.string(), 3000, 3000, 640, 480);
  EXPECT_TRUE(page->HasUnsavedChanges());
  page->GetMainPanel().OnUndo();
  EXPECT_FALSE(page->HasUnsavedChanges());
  host.log.clear();
  page->GetListPanel().OnBackToSimpleEdit();
  EXPECT_FALSE(Has(host.log, "ask " + Text("str_msg_unsaved_project")));
  EXPECT_TRUE(Has(host.log, "simple edit"));
  // Opened from its file, the project is what is saved.
  page->GetMainPanel().OnUndo();
  EXPECT_TRUE(page->HasUnsavedChanges());
  ASSERT_TRUE(page->LoadProject(folder / "a.vmv"));
  EXPECT_FALSE(page->HasUnsavedChanges());
}

// The editor's new boxes as the teacher reads them, in both languages.
TEST_F(EditorPageTest, PicturesOfTheUnsavedQuestionAndTheImportRefusals) {
  for (const auto& [number, language] : {std::pair{330, "en"}, std::pair{129, "zh"}}) {
    ZBSkinLoader loader;
    ASSERT_TRUE(loader.LoadFromResource(AfxGetInstanceHandle(), number));
    EXPECT_TRUE(testing_support::SaveMessageBoxPicture(
        loader.GetString("str_msg_unsaved_project"), "VelmarWeiKe", MB_YESNOCANCEL | MB_ICONQUESTION, &loader,
        testing_support::TestOutputDir("editor") / ("unsaved_question_" + std::string(language) + ".png")));
    std::string refused = loader.GetString("str_import_refused");
    for (const auto& [name, key] : {std::pair{"板书.png", "str_import_listed"}, std::pair{"短.mp4", "str_import_too_small"},
                                    std::pair{"notes.xyz", "str_import_unknown_type"},
                                    std::pair{"gone.png", "str_import_unreadable"}}) {
      refused += "\n" + std::string(name) + ": " + loader.GetString(key);
    }
    EXPECT_TRUE(testing_support::SaveMessageBoxPicture(
        refused, "VelmarWeiKe", MB_OK | MB_ICONERROR, &loader,
        testing_support::TestOutputDir("editor") / ("import_refused_" + std::string(language) + ".png")));
  }
}
