// The advanced editor in the main frame's editing area, on the test's private X and sound
// servers, with the program's own editor host (its preview plays the timeline with the real
// engine, its voice-over hears the test microphone): media imported into the bin and added to
// their tracks, a fade and a mosaic from the transition list, a subtitle and a voice-over, the
// project saved, emptied and opened again, and the video generated and read back with the
// ffmpeg programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/AppEditorHost.h"
#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "editor/AdvanceEditWnd.h"
#include "editor/EditorSkin.h"
#include "editor/export/DlgShengCheng.h"
#include "editor/timeline/Layer.h"
#include "editor/compose/Material.h"
#include "library/VideoEditWnd.h"
#include "media/Tramino.h"
#include "platform/sys/Folders.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/mainwnd/MainFrameFixture.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::AvSession;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrameMs = 40;  // the clips' 25 frames a second, which the export keeps
constexpr COLORREF kSubtitleColour = RGB(255, 0, 0);

// The program's editor host with its boxes written down and answered, and the test microphone.
class RecordingEditorHost : public CAppEditorHost {
 public:
  void ShowError(const std::string& text) override { boxes.push_back("error " + text); }
  void ShowInfo(const std::string& text) override { boxes.push_back("info " + text); }
  // Questions are answered Yes; the question about unsaved work (yes, no or cancel) is
  // answered No: the teacher reopens the saved lesson over a timeline emptied on purpose.
  int ShowMessageBox(UINT type, const std::string& text) override {
    boxes.push_back("ask " + text);
    return (type & 0x0F) == MB_YESNOCANCEL ? IDNO : IDYES;
  }
  int& ModalCount() override { return modal; }
  std::string ChooseMicrophone() override { return AvSession::kMicrophone; }
  void LeaveEditingArea() override {}

  std::vector<std::string> boxes;
  int modal = 0;
};

// The generate dialog filled as a teacher would: the folder and name typed, the format and
// sizes left as the first video's, then Execute; the export runs as the program runs it.
class FilledGenerateDialog : public CDlgShengCheng {
 public:
  FilledGenerateDialog(CWnd* parent, int totalMs, std::string folder, std::string name)
      : CDlgShengCheng(parent, totalMs), m_folderText(std::move(folder)), m_nameText(std::move(name)) {
    m_showEnd = [this](const std::string& path) { shownEnd.push_back(path); };
    m_showMessage = [this](const std::string& key) { messages.push_back(key); };
  }
  std::vector<std::string> shownEnd, messages;

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = CDlgShengCheng::OnInitDialog();
    SetDlgItemText(IDC_FOLDER, m_folderText);
    UpdateFormat();
    SetDlgItemText(IDC_NAME, m_nameText);
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return r;
  }
  void OnOK() override {
    CDlgShengCheng::OnOK();
    if (m_hWnd && IsWindowVisible()) EndDialog(IDCANCEL);  // refused: the test sees the message
  }

 private:
  std::string m_folderText, m_nameText;
};

// Each track's blocks as kind@start+length, for comparing timelines.
std::string Blocks(CLayerListWnd& timeline) {
  std::string text;
  for (CLayer* track : timeline.GetTracks()) {
    if (track->m_hidden) continue;
    text += std::to_string(track->LayerType) + ":";
    for (CMaterial* m : track->GetMaterials()) {
      text += " " + std::to_string(m->MatT) + "@" + std::to_string(m->SPTime) + "+" + std::to_string(m->GetDisplayDuration());
    }
    text += "\n";
  }
  return text;
}

int RunTool(const std::vector<std::string>& argv) { return testing_support::RunToEnd(argv); }

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The output's picture at a time, as rgb24 rows.
std::vector<uint8_t> FrameAt(const fs::path& video, int ms, const fs::path& scratch) {
  const fs::path raw = scratch / ("frame-" + std::to_string(ms) + ".rgb");
  RunTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", std::to_string(ms / 1000.0), "-i", video.string(), "-frames:v",
       "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
  return ReadAll(raw);
}

int CountRed(const std::vector<uint8_t>& rgb) {
  int n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += (rgb[i] > 170 && rgb[i + 1] < 90 && rgb[i + 2] < 90) ? 1 : 0;
  return n;
}

class EditorEndToEnd : public testing_support::MainFrameFixture {
 protected:
  void SetUp() override {
    // The private X server first: the toolkit connects to it when the runtime starts.
    ASSERT_TRUE(AvSession::Get().Ok());
    ui::EnsureUiRuntime();
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().SetConfig(kCfgQingxiIndex, "3");
    GetSqliteDb().SetConfigValue("TOTAL", kCfgSavePath, m_save.string(), TRUE);
    m_editorHost.Install();
  }

  // The main frame of that skin document (129 Chinese, 330 English) filling the screen, its
  // editing area showing the advanced editor.
  void OpenEditor(int document) {
    Open(document, AvSession::kScreenWidth, AvSession::kScreenHeight);
    SetEditorSkin(&*m_loader);
    Frame().ShowVideoEditWnd(TRUE, FALSE);
    ASSERT_NE(Frame().GetVideoEditWnd(), nullptr);
    m_page = dynamic_cast<CAdvanceEditWnd*>(Frame().GetVideoEditWnd()->ShowAdvancedPage({}));
    ASSERT_NE(m_page, nullptr);
    ui::ProcessMessages();
  }

  void CloseEditor() {
    platform::ui::SetFileDialogAnswer({});
    m_page = nullptr;
    Close();
  }

  void TearDown() override {
    CloseEditor();
    SetAdvancedEditPageFactory(nullptr);
    SetEditorHost(nullptr);
    SetEditorSkin(nullptr);
    Tramino_FiniLib();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CLayerListWnd& Timeline() { return m_page->GetTimeline(); }
  CLayer* Track(int type) { return Timeline().FindTrack(type, FALSE); }

  // Adds a bin entry or a transition to its track at a time of the timeline, as the lists'
  // add command does: at the play head (sounds at the track's start).
  bool AddAt(const fs::path& file, CLayer* track, int ms) {
    const size_t before = track->GetMaterialCount();
    Timeline().GetRuler().SetPlayPosition(ms, TRUE);
    Timeline().AddMaterialByPath(file.string());
    ui::ProcessMessages();
    return track->GetMaterialCount() == before + 1;
  }

  RecordingEditorHost m_editorHost;
  CAdvanceEditWnd* m_page = nullptr;
  fs::path m_save = testing_support::MakeTempDir("editor-e2e");
};

TEST_F(EditorEndToEnd, ImportDragEditSaveReopenAndGenerate) {
  OpenEditor(129);
  // Three clips of plain colours with a sine (grainy, so that each is larger than the bin's
  // smallest video), a yellow picture and a sound.
  const fs::path media = m_save / "素材";
  fs::create_directories(media);
  const char* colours[] = {"blue", "green", "gray"};
  std::vector<fs::path> clips;
  for (int i = 0; i < 3; ++i) {
    clips.push_back(media / ("片段" + std::to_string(i + 1) + ".mp4"));
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                   std::string("color=c=") + colours[i] + ":s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                   "sine=frequency=660:duration=2", "-vf", "noise=alls=30:allf=t", "-c:v", "libx264", "-crf", "18",
                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                   clips.back().string()}),
              0);
  }
  const fs::path picture = media / "板书.png";
  ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "color=c=yellow:s=320x240", "-frames:v",
                 "1", picture.string()}),
            0);
  const fs::path sound = media / "音乐.mp3";
  ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=330:duration=3",
                 sound.string()}),
            0);

  // Import through the material panel's dialog; the thumbnails measure the files.
  CAdvListPanel& panel = m_page->GetListPanel();
  platform::ui::SetFileDialogAnswer([&](const std::vector<FileDialogFilter>&) {
    std::string names;
    for (const fs::path& f : {clips[0], clips[1], clips[2], picture, sound}) names += (names.empty() ? "" : "\n") + f.string();
    return std::optional<std::string>(names);
  });
  panel.OnImportMedia();
  ASSERT_TRUE(ui::WaitFor([&] { return panel.GetBin().PendingThumbnails() == 0; }, 15000));
  ui::RunFor(300);
  EXPECT_TRUE(m_editorHost.boxes.empty()) << m_editorHost.boxes.front();

  // A zoom at which the whole lesson shows, then the files onto their tracks.
  CLayerMainWnd& main = m_page->GetMainPanel();
  main.SetZoom(9);
  ui::ProcessMessages();
  CLayer* video = Track(kLayerVideo);
  for (const fs::path& file : {clips[0], clips[1], picture, clips[2]}) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_TRUE(AddAt(file, video, video->GetEndTime()));
  }
  ASSERT_TRUE(AddAt(sound, Track(kLayerAudio), 0));
  const int lessonMs = video->GetEndTime();
  EXPECT_GT(lessonMs, 6000);

  panel.ShowTab(CAdvListPanel::kTabTransition);
  ui::ProcessMessages();
  const fs::path effects = platform::sys::ProgramFolder();
  ASSERT_TRUE(AddAt(effects / "drdc.mp4", Track(kLayerTransition), 300));
  ASSERT_TRUE(AddAt(effects / "msk.mp4", Track(kLayerTransition), video->GetMaterials().back()->SPTime + 100));
  panel.ShowTab(CAdvListPanel::kTabMaterial);

  // A subtitle over the second clip, and 3 s of voice-over from the start.
  const int subtitleAt = video->GetMaterials()[1]->SPTime + 200;
  LOGFONTW font{};
  font.lfHeight = -40;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  ASSERT_GE(Track(kLayerSubtitle)->AddText("勾股定理", subtitleAt, 1200, font, kSubtitleColour, 0.5f, 0.6f, 0, 0), 0);
  {
    auto tone = AvSession::Get().PlayTone(440);
    Timeline().GetRuler().SetPlayPosition(0, TRUE);
    main.OnDubbing();
    ASSERT_TRUE(Timeline().IsDubbingRunning());
    ui::RunFor(3000);
    main.OnDubbing();
    ASSERT_TRUE(ui::WaitFor([&] { return Track(kLayerDubbing)->GetRecordingMaterial() == nullptr; }, 10000));
  }
  ASSERT_EQ(Track(kLayerDubbing)->GetMaterialCount(), 1u);
  EXPECT_NEAR(Track(kLayerDubbing)->GetMaterials().front()->GetDisplayDuration(), 3000, 400);

  // The page with its filled timeline, the preview standing on the subtitle.
  m_page->SeekPreview(subtitleAt + 400);
  ui::RunFor(1500);
  EXPECT_TRUE(ui::SaveWindow(Frame().m_hWnd, testing_support::TestOutputDir("editor") / "end-to-end-zh.png"));

  // Save, delete all, open again: the same tracks.
  const std::string before = Blocks(Timeline());
  const fs::path project = m_save / "第一课.vmv";
  platform::ui::SetFileDialogAnswer(
      [&](const std::vector<FileDialogFilter>&) { return std::optional<std::string>(project.string()); });
  main.OnSaveProject();
  ASSERT_TRUE(fs::exists(project));
  main.OnDeleteAll();
  EXPECT_EQ(video->GetMaterialCount(), 0u);
  main.OnImportProject();
  EXPECT_EQ(Blocks(Timeline()), before);
  EXPECT_EQ(video->GetEndTime(), lessonMs);

  // Generate, as the program's dialog runs the export.
  const fs::path output = m_save / "Output";
  fs::create_directories(output);
  std::vector<std::string> ended;
  main.m_runGenerate = [&](int totalMs) {
    EXPECT_EQ(totalMs, lessonMs);
    EXPECT_EQ(m_editorHost.modal, 1) << "the program's keys wait while the dialog shows";
    FilledGenerateDialog dialog(&main, totalMs, output.string(), "第一课.mp4");
    dialog.DoModal();
    EXPECT_TRUE(dialog.messages.empty());
    ended = dialog.shownEnd;
  };
  main.OnMakeVideo();
  EXPECT_EQ(m_editorHost.modal, 0);
  const fs::path made = output / "第一课.mp4";
  ASSERT_EQ(ended, std::vector<std::string>{made.string()});

  std::string streams;
  ASSERT_EQ(testing_support::RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                                       made.string()},
                                      &streams),
            0);
  EXPECT_NE(streams.find("video"), std::string::npos);
  EXPECT_NE(streams.find("audio"), std::string::npos);
  EXPECT_NEAR(testing_support::ProbeDuration(made.string()) * 1000.0, lessonMs, kFrameMs + 1);
  const std::vector<uint8_t> withText = FrameAt(made, subtitleAt + 600, m_save);
  const std::vector<uint8_t> without = FrameAt(made, subtitleAt - 600, m_save);
  ASSERT_EQ(withText.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  EXPECT_GT(CountRed(withText), 150) << "the subtitle shows at its time";
  EXPECT_EQ(CountRed(without), 0);
  EXPECT_TRUE(std::none_of(m_editorHost.boxes.begin(), m_editorHost.boxes.end(),
                           [](const std::string& box) { return box.rfind("error", 0) == 0; }));
}

}  // namespace

namespace {

// The preview standing on a subtitle over a picture, in both languages: the subtitle's red is
// drawn into the preview by the engine.
TEST_F(EditorEndToEnd, ThePreviewShowsTheSubtitleAtItsTime) {
  const fs::path picture = m_save / "黑板.png";
  ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "color=c=0x205020:s=640x480", "-frames:v",
                 "1", picture.string()}),
            0);
  struct Case {
    const char* language;
    int document;
    const char* text;
  };
  for (const Case& c : {Case{"zh", 129, "同学们好：勾股定理"}, Case{"en", 330, "Pythagoras' theorem"}}) {
    SCOPED_TRACE(c.language);
    OpenEditor(c.document);
    ASSERT_GE(Track(kLayerVideo)->AddPicture(picture.string(), 0, 6000, 640, 480), 0);
    LOGFONTW font{};
    font.lfHeight = -36;
    font.lfWeight = 700;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    ASSERT_GE(Track(kLayerSubtitle)->AddText(c.text, 1000, 3000, font, kSubtitleColour, 0.5f, 0.9f, 0, 0), 0);
    m_page->GetMainPanel().SetZoom(7);
    Timeline().GetRuler().SetPlayPosition(2000, TRUE);
    m_page->SeekPreview(2000);
    EditorPreview* preview = m_page->GetPlayPanel().GetPreview();
    ASSERT_NE(preview, nullptr);
    CWnd* view = preview->Window();
    // The engine draws into the preview as the window shows: the red of the subtitle is
    // counted in a picture of the whole window, inside the preview's place.
    const fs::path png = testing_support::TestOutputDir("editor") / (std::string("preview-subtitle-") + c.language + ".png");
    const auto redInPreview = [&] {
      if (!ui::SaveWindow(Frame().m_hWnd, png)) return 0;
      CRect frame, shown;
      Frame().GetWindowRect(&frame);
      view->GetWindowRect(&shown);
      shown.OffsetRect(-frame.left, -frame.top);
      const fs::path raw = m_save / "preview.rgb";
      if (RunTool({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", png.string(), "-vf",
                   "crop=" + std::to_string(shown.Width()) + ":" + std::to_string(shown.Height()) + ":" +
                       std::to_string(shown.left) + ":" + std::to_string(shown.top),
                   "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()}) != 0) {
        return 0;
      }
      return CountRed(ReadAll(raw));
    };
    EXPECT_TRUE(ui::WaitFor([&] { return redInPreview() > 200; }, 8000)) << "the subtitle shows in the preview";
    CloseEditor();
  }
}

}  // namespace
