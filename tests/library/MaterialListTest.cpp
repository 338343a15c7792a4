// The editor's material lists: the bin (what it takes, its order, its project node, its
// thumbnails and drags, "Remove"), the template twin, the transition list and the photo-frame
// chooser, with pictures to look at in test-output/editor/.
#include <gtest/gtest.h>

#include <filesystem>

#include "library/lists/ListCtrlMaterial.h"
#include "media/Tramino.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/library/LibraryMedia.h"
#include "tests/library/LibraryTestHost.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

class MaterialLists : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    ui::EnsureUiRuntime();
    Tramino_InitLib();
    s_media = testing_support::MakeTempDir("material-media");
    ASSERT_TRUE(testing_support::MakeTestVideo(s_media / "lesson.mp4", 2));
    ASSERT_TRUE(testing_support::MakeTestVideo(s_media / "Intro.mp4", 1));
    ASSERT_TRUE(testing_support::MakeTestPicture(s_media / "board.png", 320, 200, "red", "blue"));
    testing_support::WriteRandomBytes(s_media / "tiny.mp4", 65536);
    testing_support::WriteRandomBytes(s_media / "notes.docx", 2000);
    testing_support::WriteRandomBytes(s_media / "data.bin", 2000);
    fs::copy_file(s_media / "Intro.mp4", s_media / "intro.mp4", fs::copy_options::overwrite_existing);
  }

  void SetUp() override {
    m_windowsBefore = ui::LiveWindowCount();
    host = std::make_unique<librarytest::StandInLibraryHost>(GetParam());
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 520), nullptr, 0));
  }

  void TearDown() override {
    bin.reset();
    if (parent.m_hWnd) parent.DestroyWindow();
    ui::ProcessMessages();
    host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), m_windowsBefore);
  }

  CListCtrlMaterial& MakeBin() {
    bin = std::make_unique<CListCtrlMaterial>();
    EXPECT_TRUE(bin->Create(&parent));
    bin->MoveWindow(0, 0, 250, 500);
    return *bin;
  }

  std::vector<std::string> Names(CPJListCtrl& list) {
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(list.m_items.size()); ++i) names.push_back(list.GetItemText(i, 0));
    return names;
  }

  std::string Language() const { return GetParam() == 129 ? "zh" : "en"; }
  fs::path Media(const char* name) const { return s_media / name; }

  static inline fs::path s_media;
  std::unique_ptr<librarytest::StandInLibraryHost> host;
  CWnd parent;
  std::unique_ptr<CListCtrlMaterial> bin;
  size_t m_windowsBefore = 0;
};

TEST_P(MaterialLists, TheBinTakesEachFileOnceAndGroupsItUnderItsHeading) {
  CListCtrlMaterial& list = MakeBin();
  const std::string video = host->GetSkinText("str_video");
  const std::string picture = host->GetSkinText("str_pic");
  const std::string audio = host->GetSkinText("layer_yinping");
  EXPECT_EQ(Names(list), (std::vector<std::string>{video, picture, audio}));
  struct Case {
    const char* name;
    fs::path path;
    bool taken;
  };
  const Case cases[] = {
      {"document", Media("notes.docx"), true},        {"video", Media("lesson.mp4"), true},
      {"picture", Media("board.png"), true},          {"same path again", Media("lesson.mp4"), false},
      {"other letter case", Media("Intro.mp4"), true}, {"lower case twin", Media("intro.mp4"), true},
      {"65536-byte video", Media("tiny.mp4"), false}, {"unknown kind", Media("data.bin"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.AddFile(c.path.string()) >= 0, c.taken);
  }
  EXPECT_EQ(Names(list), (std::vector<std::string>{video, "lesson.mp4", "Intro.mp4", "intro.mp4", picture, "board.png",
                                                   audio, "notes.docx"}));
  ASSERT_NE(list.FindItemByPath(Media("Intro.mp4").string()), nullptr);
  EXPECT_NE(list.FindItemByPath(Media("Intro.mp4").string()), list.FindItemByPath(Media("intro.mp4").string()));
  EXPECT_EQ(list.FindItemByPath(Media("INTRO.mp4").string()), nullptr);
  // Three videos make two rows, one picture one, no audio; the document counts for nothing.
  EXPECT_EQ(list.VScroll().max, (2 + 1 + 0) * 110 + 3 * 50);
}

TEST_P(MaterialLists, TheProjectNodeKeepsHeadingsAndReaddsOnlyFiles) {
  CListCtrlMaterial& list = MakeBin();
  Json::Value empty;
  list.SaveToJson(empty);
  ASSERT_EQ(empty["source_info"].size(), 3u);
  for (const Json::Value& heading : empty["source_info"]) {
    EXPECT_EQ(heading["bTitle"].asInt(), 1);
    EXPECT_EQ(heading["FilePath"].asString(), "");
    EXPECT_EQ(heading["VideoTimeMs"].asInt(), -1);
  }
  EXPECT_EQ(empty["describe"].asString(), "素材信息");

  Json::Value node = empty;
  Json::Value file;
  file["bTitle"] = 0;
  file["FileType"] = 3;  // stored types, lengths and sizes are not believed
  file["VideoTimeMs"] = 999;
  file["Width"] = 1;
  file["Height"] = 1;
  file["FilePath"] = Media("lesson.mp4").string();
  file["FileName"] = "renamed";
  node["source_info"].append(file);
  list.AddFile(Media("board.png").string());
  ASSERT_TRUE(list.LoadFromJson(node));
  EXPECT_EQ(list.m_items.size(), 4u);
  const MATERIAL_FILE_INFO* entry = list.FindItemByPath(Media("lesson.mp4").string());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->FileType, MATERIAL_FILE_INFO::kVideo);
  EXPECT_EQ(entry->FileName, "lesson.mp4");
  EXPECT_EQ(list.FindItemByPath(Media("board.png").string()), nullptr);
  EXPECT_FALSE(list.LoadFromJson(Json::Value()));
}

TEST_P(MaterialLists, FilesAreDraggedOnlyOnceTheirThumbnailsTellTheirSize) {
  CListCtrlMaterial& list = MakeBin();
  list.AddFile(Media("lesson.mp4").string());
  list.AddFile(Media("board.png").string());
  list.AddFile(Media("notes.docx").string());
  for (int i = 0; i < static_cast<int>(list.m_items.size()); ++i) list.SetItemStateBits(i, PJLIST_STATE_SELECTED);
  auto dragged = [&] {
    std::list<std::string> files;
    int characters = 0;
    list.GetDragFiles(&files, &characters);
    return std::vector<std::string>(files.begin(), files.end());
  };
  // Before the thumbnails only the document qualifies.
  if (list.PendingThumbnails() > 0) {
    EXPECT_EQ(dragged(), (std::vector<std::string>{Media("notes.docx").string()}));
  }
  ASSERT_TRUE(ui::WaitFor([&] {
    const MATERIAL_FILE_INFO* video = list.FindItemByPath(Media("lesson.mp4").string());
    const MATERIAL_FILE_INFO* picture = list.FindItemByPath(Media("board.png").string());
    return video->VideoTimeMs > 0 && picture->Width > 0;
  }, 15000));
  const MATERIAL_FILE_INFO* video = list.FindItemByPath(Media("lesson.mp4").string());
  EXPECT_NEAR(video->VideoTimeMs, 2000, 100);
  EXPECT_EQ(video->Width, 320);
  EXPECT_EQ(dragged(), (std::vector<std::string>{Media("lesson.mp4").string(), Media("board.png").string(),
                                                 Media("notes.docx").string()}));

  ui::ProcessMessages();
  list.Invalidate(FALSE);
  list.UpdateWindow();
  EXPECT_TRUE(ui::SaveWindow(list.m_hWnd, testing_support::TestOutputDir("editor") / ("material-bin-" + Language() + ".png")));
}

// Cards leave the bin and the effect list by being pressed and moved: a press on an unselected
// card selects it and arms the drag at once (no band selection).
TEST_P(MaterialLists, APressOnACardArmsItsDrag) {
  CListCtrlMaterial& list = MakeBin();
  list.AddFile(Media("lesson.mp4").string());
  list.AddFile(Media("board.png").string());
  CListCtrlSpecialEffect effects;
  ASSERT_TRUE(effects.Create(&parent));
  effects.MoveWindow(0, 0, 250, 240);
  ui::ProcessMessages();
  for (CPJListCtrl* shown : {static_cast<CPJListCtrl*>(&list), static_cast<CPJListCtrl*>(&effects)}) {
    SCOPED_TRACE(shown == &list ? "bin" : "effects");
    shown->ShowWindow(SW_SHOW);
    shown->BringWindowToTop();
    ui::ProcessMessages();
    // The first cell that is a card, not a heading.
    POINT at{-1, -1};
    int card = -1;
    for (int y = 2; y < 230 && card < 0; y += 4) {
      for (int x = 2; x < 240 && card < 0; x += 4) {
        int item = -1, column = -1;
        shown->HitTest(x, y, &item, &column);
        const bool heading = shown == &list && item >= 0 && list.EntryAt(item) && list.EntryAt(item)->bTitle;
        if (item >= 0 && column >= 0 && !heading) {
          card = item;
          at = {x + 4, y + 4};
        }
      }
    }
    ASSERT_GE(card, 0);
    ui::MouseDown(ui::ScreenPoint(shown->m_hWnd, at.x, at.y));
    ui::ProcessMessages();
    EXPECT_EQ(shown->m_pendingCaptureMode, CPJListCtrl::kCaptureDrag);
    EXPECT_TRUE(shown->m_items[card].state & PJLIST_STATE_SELECTED);
    ui::MouseUp(ui::ScreenPoint(shown->m_hWnd, at.x, at.y));
    ui::ProcessMessages();
    shown->ShowWindow(SW_HIDE);
  }
  effects.DestroyWindow();
}

TEST_P(MaterialLists, RemoveTakesTheMarkedCardsOnly) {
  CListCtrlMaterial& list = MakeBin();
  list.AddFile(Media("lesson.mp4").string());
  list.AddFile(Media("Intro.mp4").string());
  list.AddFile(Media("board.png").string());
  for (int i = 0; i < static_cast<int>(list.m_items.size()); ++i) {
    const MATERIAL_FILE_INFO* entry = list.EntryAt(i);
    list.m_items[i].mark = entry->bTitle || entry->FilePath != Media("Intro.mp4").string();
  }
  list.OnRemove();
  EXPECT_EQ(list.m_items.size(), 4u);
  EXPECT_NE(list.FindItemByPath(Media("Intro.mp4").string()), nullptr);
  EXPECT_TRUE(fs::exists(Media("lesson.mp4")));
}

TEST_P(MaterialLists, TheTemplateListShowsItsThreeHeadings) {
  CListCtrlMaterialTemplate list;
  ASSERT_TRUE(list.Create(&parent));
  list.MoveWindow(0, 0, 250, 500);
  EXPECT_EQ(list.m_items.size(), 3u);
  EXPECT_EQ(list.VScroll().max, 150);
  EXPECT_EQ(list.GetDlgCtrlID(), 10004);
  list.DestroyWindow();
}

TEST_P(MaterialLists, TransitionsAndPhotoFramesAreListedAndChosen) {
  CListCtrlSpecialEffect effects;
  ASSERT_TRUE(effects.Create(&parent));
  effects.MoveWindow(0, 0, 250, 240);
  ASSERT_EQ(effects.m_items.size(), 2u);
  EXPECT_EQ(effects.GetItemText(0, 0), host->GetSkinText("str_msk"));
  const std::string mosaic = effects.EffectAt(0)->ClipPath;
  EXPECT_EQ(fs::path(mosaic).filename(), "msk.mp4");
  EXPECT_EQ(effects.FindItemByPath(mosaic)->Id, 1);
  EXPECT_EQ(effects.FindItemByPath(effects.EffectAt(1)->ClipPath)->Id, 2);
  EXPECT_EQ(effects.FindItemByPath("/elsewhere/msk.mp4"), nullptr);
  effects.SelectItem(0);
  ui::ProcessMessages();
  EXPECT_TRUE(ui::SaveWindow(effects.m_hWnd, testing_support::TestOutputDir("editor") / ("effects-" + Language() + ".png")));
  effects.DestroyWindow();

  CListCtrlRahmen frames;
  ASSERT_TRUE(frames.Create(&parent));
  frames.MoveWindow(0, 0, 250, 300);
  std::vector<int> chosen;
  frames.SetChooser([&](int frame) { chosen.push_back(frame); });
  _ZB_IMAGEEX* picture = nullptr;
  host->Loader().GetImage("img_list_pic", picture);
  frames.FillFrames({{"A", picture}, {"B", picture}});
  frames.FillFrames({{"C", picture}});
  EXPECT_EQ(Names(frames), (std::vector<std::string>{host->GetSkinText("str_effcient_none"), "A", "B"}));
  frames.SelectItem(0);
  frames.OnFocusItemChanged();
  frames.SelectItem(1);
  frames.OnFocusItemChanged();
  EXPECT_EQ(chosen.front(), -1);
  EXPECT_EQ(chosen.back(), 0);
  ui::ProcessMessages();
  EXPECT_TRUE(ui::SaveWindow(frames.m_hWnd, testing_support::TestOutputDir("editor") / ("frames-" + Language() + ".png")));
  frames.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Skins, MaterialLists, testing::Values(129, 330));

}  // namespace
