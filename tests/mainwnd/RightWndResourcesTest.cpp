// The resource tabs of the right-hand panel in a main frame with the shipped skins: which
// list and bar each tab shows, the subject filter and menu, snapshot names and files, the
// imports with their duplicate report, and the refusals while the start-up import runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/MaterialIndex.h"
#include "mainwnd/RightWnd.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "tests/mainwnd/MainFrameFixture.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;

namespace {

class ResourceTabs : public testing_support::MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    m_save = testing_support::MakeTempDir("save");
    GetSqliteDb().SetConfig(kCfgSavePath, m_save.string());
    // Every test starts from an empty material index.
    GetSqliteDb().Execute("DELETE FROM ResourceMoudle");
    GetSqliteDb().Execute("DELETE FROM Resource");
    OfferFrameSets();
    Right().FilterMaterials(11);
    Right().ReloadPictureList();
    Right().ReloadVideoList();
  }
  void TearDown() override {
    platform::ui::SetFileDialogAnswer({});
    MaterialImportBusy = false;
    MainFrameFixture::TearDown();
  }

  CRightWnd& Right() { return Pane().m_rightWnd; }

  // Two frame sets with pictures of the current skin (they die with it).
  void OfferFrameSets() {
    m_host.m_rahmenSets.clear();
    for (int n = 0; n < 2; ++n) {
      RAHMEN_DATA set;
      _ZB_IMAGEEX* picture = nullptr;
      m_loader->GetImage("Rahmen" + std::to_string(n + 1) + "_All", picture);
      set.images[kRahmenAll] = picture;
      m_host.m_rahmenSets.push_back(set);
    }
  }

  void Click(ZBToolBar& bar, int code) {
    NMHDR header{bar.m_hWnd, static_cast<UINT_PTR>(bar.GetDlgCtrlID()), static_cast<UINT>(code)};
    Right().SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  }

  // The file dialog of the next import answers with these files.
  void AnswerFiles(const std::vector<std::filesystem::path>& files) {
    std::string lines;
    for (const auto& file : files) lines += file.string() + "\n";
    platform::ui::SetFileDialogAnswer([lines](const std::vector<FileDialogFilter>&) { return lines; });
  }

  std::filesystem::path MakeFile(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    std::ofstream(path) << name;
    return path;
  }

  static std::vector<std::string> Paths(CListCtrlLocalFile& list) {
    std::vector<std::string> paths;
    for (int i = 0; i < static_cast<int>(list.m_items.size()); ++i) paths.push_back(list.GetItemPath(i));
    return paths;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : m_host.m_boxes) texts.push_back(box.text);
    return texts;
  }

  std::filesystem::path m_save;
};

TEST_F(ResourceTabs, EachTabShowsItsListAndBar) {
  ASSERT_NE(Right().m_tabBar.m_hWnd, nullptr);
  ASSERT_NE(Right().m_photoList.m_hWnd, nullptr);
  ASSERT_TRUE(Right().IsWindowVisible());
  struct Case {
    const char* name;
    int tab;
    bool photos, videos, material, frames;
  } const kCases[] = {
      {"photos", CRightWnd::kTabPhotos, true, false, false, false},
      {"material", CRightWnd::kTabMaterial, false, false, true, false},
      {"videos", CRightWnd::kTabVideos, false, true, false, false},
      {"frames", CRightWnd::kTabFrames, false, false, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Click(Right().m_tabBar, c.tab);
    EXPECT_EQ(Right().m_resourceTab, c.tab);
    EXPECT_EQ(Right().m_photoList.IsWindowVisible() != FALSE, c.photos);
    EXPECT_EQ(Right().m_photoBar.IsWindowVisible() != FALSE, c.photos);
    EXPECT_EQ(Right().m_videoList.IsWindowVisible() != FALSE, c.videos);
    EXPECT_EQ(Right().m_videoBar.IsWindowVisible() != FALSE, c.videos);
    EXPECT_EQ(Right().m_materialList.IsWindowVisible() != FALSE, c.material);
    EXPECT_EQ(Right().m_materialBar.IsWindowVisible() != FALSE, c.material);
    EXPECT_EQ(Right().m_frameList.IsWindowVisible() != FALSE, c.frames);
  }
  EXPECT_TRUE(m_host.m_boxes.empty());
}

TEST_F(ResourceTabs, TheFrameTabOffersTheSetsAndChoosesOne) {
  Click(Right().m_tabBar, CRightWnd::kTabFrames);
  Click(Right().m_tabBar, CRightWnd::kTabPhotos);
  Click(Right().m_tabBar, CRightWnd::kTabFrames);
  // "none" and one entry per set, filled once however often the tab is shown.
  ASSERT_EQ(Right().m_frameList.m_items.size(), 3u);
  Right().m_frameList.SelectItem(2);
  Right().m_frameList.OnFocusItemChanged();
  ASSERT_FALSE(m_host.m_rahmenChoices.empty());
  EXPECT_EQ(m_host.m_rahmenChoices.back(), 1);
  Right().m_frameList.SelectItem(0);
  Right().m_frameList.OnFocusItemChanged();
  EXPECT_EQ(m_host.m_rahmenChoices.back(), -1);
}

TEST_F(ResourceTabs, TheStartUpImportRefusesTabsAndTheSubjectMenu) {
  Click(Right().m_tabBar, CRightWnd::kTabPhotos);
  MaterialImportBusy = true;
  Click(Right().m_tabBar, CRightWnd::kTabVideos);
  Click(Right().m_materialBar, 8);
  EXPECT_EQ(Right().m_resourceTab, CRightWnd::kTabPhotos);
  EXPECT_TRUE(Right().m_photoList.IsWindowVisible());
  const std::string loading = m_host.GetSkinText("loading");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{loading, loading}));
  MaterialImportBusy = false;
  Click(Right().m_tabBar, CRightWnd::kTabVideos);
  EXPECT_EQ(Right().m_resourceTab, CRightWnd::kTabVideos);
}

TEST_F(ResourceTabs, SubjectsFilterTheMaterialAndAllImportsAsOther) {
  const auto folder = testing_support::MakeTempDir("material");
  struct Seed {
    const char* name;
    int type;
  } const kSeeds[] = {{"a.docx", kMaterialMath}, {"b.pptx", kMaterialMath}, {"c.xlsx", kMaterialPhysical},
                      {"d.png", kMaterialOther}};
  for (const Seed& s : kSeeds) ASSERT_GE(ImportMaterialFile(MakeFile(folder, s.name).string(), kMaterialModule, s.type), 0);

  struct Case {
    const char* name;
    UINT command;
    int subject;
    std::size_t listed;
  } const kCases[] = {
      {"math", 26465, kMaterialMath, 2},         {"geography", 26466, kMaterialGeography, 0},
      {"physics", 26469, kMaterialPhysical, 1},  {"other", 26470, kMaterialOther, 1},
      {"all", 26471, kMaterialAnyType, 4},
  };
  Click(Right().m_tabBar, CRightWnd::kTabMaterial);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The menu's items arrive with their high bits (92001..) cut off.
    Right().SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(Right().m_subject, c.subject);
    EXPECT_EQ(Right().m_materialList.m_items.size(), c.listed);
  }
  // Under "all" an import is filed as other, and lists at once.
  const auto added = MakeFile(folder, "e.jpg");
  AnswerFiles({added});
  Click(Right().m_materialBar, 7);
  const int resource = GetResourceIdByPath(added.string());
  EXPECT_GE(GetResourceMoudleId(resource, kMaterialModule, kMaterialOther), 0);
  EXPECT_EQ(GetResourceMoudleId(resource, kMaterialModule, kMaterialAnyType), -1);
  EXPECT_EQ(Right().m_materialList.m_items.size(), 5u);
  Right().SendMessage(WM_COMMAND, 26470);
  EXPECT_EQ(Right().m_materialList.m_items.size(), 2u);
  // A choice outside the menu empties the list and keeps the subject.
  Right().FilterMaterials(13);
  EXPECT_TRUE(Right().m_materialList.m_items.empty());
  EXPECT_EQ(Right().m_subject, kMaterialOther);
}

TEST_F(ResourceTabs, ImportsReportEachDuplicateWithItsOwnFolder) {
  const auto first = testing_support::MakeTempDir("one");
  const auto second = testing_support::MakeTempDir("two");
  const auto a = MakeFile(first, "a.jpg");
  const auto b = MakeFile(second, "b.png");
  AnswerFiles({a, b});
  Click(Right().m_photoBar, 10);
  EXPECT_EQ(Right().m_photoList.m_items.size(), 2u);
  EXPECT_TRUE(m_host.m_boxes.empty());

  const auto c = MakeFile(second, "c.bmp");
  AnswerFiles({a, c, b});
  Click(Right().m_photoBar, 10);
  EXPECT_EQ(Right().m_photoList.m_items.size(), 3u);
  ASSERT_EQ(m_host.m_boxes.size(), 1u);
  EXPECT_EQ(m_host.m_boxes[0].text,
            a.string() + "  " + b.string() + "    " + m_host.GetSkinText("str_msg_file_existEx"));

  // The same picture as material of the subject other is no duplicate there.
  AnswerFiles({a});
  Click(Right().m_materialBar, 7);
  EXPECT_EQ(m_host.m_boxes.size(), 1u);
  EXPECT_EQ(Paths(Right().m_materialList), std::vector<std::string>{a.string()});

  // Videos go to their own list and type; a cancelled dialog imports nothing.
  const auto video = MakeFile(first, "v.mp4");
  AnswerFiles({video});
  Click(Right().m_videoBar, 7);
  EXPECT_EQ(Paths(Right().m_videoList), std::vector<std::string>{video.string()});
  EXPECT_GE(GetResourceMoudleId(GetResourceIdByPath(video.string()), kMaterialModule, kMaterialImportedVideo), 0);
  platform::ui::SetFileDialogAnswer([](const std::vector<FileDialogFilter>&) { return std::nullopt; });
  Click(Right().m_videoBar, 7);
  EXPECT_EQ(Right().m_videoList.m_items.size(), 1u);
  EXPECT_EQ(m_host.m_boxes.size(), 1u);
}

TEST(SnapshotNames, FirstFreeNumberTakenExclusively) {
  const auto folder = testing_support::MakeTempDir("names");
  EXPECT_EQ(ReserveSnapshotFile(folder, "WK").filename(), "WK_0001.jpg");
  EXPECT_EQ(ReserveSnapshotFile(folder, "WK").filename(), "WK_0002.jpg");
  EXPECT_EQ(ReserveSnapshotFile(folder, "PH").filename(), "PH_0001.jpg");
  // A deleted snapshot frees its number again.
  std::filesystem::remove(folder / "WK_0001.jpg");
  EXPECT_EQ(ReserveSnapshotFile(folder, "WK").filename(), "WK_0001.jpg");
  // A taken name is never written over, also when it is not a snapshot of ours.
  testing_support::WriteFileBytes(folder / "SR_0001.jpg", "keep");
  EXPECT_EQ(ReserveSnapshotFile(folder, "SR").filename(), "SR_0002.jpg");
  EXPECT_EQ(testing_support::ReadFileBytes(folder / "SR_0001.jpg"), "keep");
  // Every name taken: none.
  EXPECT_TRUE(ReserveSnapshotFile(folder, "SR", 2).empty());
  EXPECT_TRUE(ReserveSnapshotFile(folder / "missing", "WK").empty());
}

TEST_F(ResourceTabs, ScreenSnapshotIsAJpegOfTheCaptureRectangle) {
  RECT capture{};
  Frame().GetCaptureRect(&capture);
  ASSERT_GT(capture.right - capture.left, 0);
  Click(Right().m_photoBar, 9);
  const auto path = m_save / "Image" / "SR_0001.jpg";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string bytes = testing_support::ReadFileBytes(path);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.c_str()));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), static_cast<UINT>(capture.right - capture.left));
  EXPECT_EQ(image->GetHeight(), static_cast<UINT>(capture.bottom - capture.top));
  EXPECT_EQ(Paths(Right().m_photoList), std::vector<std::string>{path.string()});
  EXPECT_GE(GetResourceMoudleId(GetResourceIdByPath(path.string()), kMaterialModule, kMaterialSnapshot), 0);
}

TEST_F(ResourceTabs, SnapshotsThatCannotBeTakenLeaveNothing) {
  const auto image = m_save / "Image";
  // Every screen name taken: the save failure, no file written over.
  std::filesystem::create_directories(image);
  for (int n = 1; n <= 30000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "SR_%04d.jpg", n);
    std::ofstream(image / name);
  }
  Click(Right().m_photoBar, 9);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{m_host.GetSkinText("str_msg_savefailed")});
  EXPECT_EQ(std::filesystem::file_size(image / "SR_0001.jpg"), 0u);
  std::filesystem::remove_all(image);

  // No live portrait: the refusal, nothing captured.
  m_host.m_boxes.clear();
  Click(Right().m_photoBar, 8);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{m_host.GetSkinText("str_preson_not_open")});
  // A document camera that gives no frame keeps no empty "WK_0001.jpg" behind.
  Click(Right().m_photoBar, 7);
  EXPECT_FALSE(std::filesystem::exists(image / "WK_0001.jpg"));
  EXPECT_TRUE(Right().m_photoList.m_items.empty());
}

TEST_F(ResourceTabs, PicturesOfTheTabs) {
  const auto out = testing_support::TestOutputDir("mainwnd");
  std::filesystem::create_directories(out);
  const auto folder = testing_support::MakeTempDir("pictures");
  for (int document : {129, 330}) {
    SCOPED_TRACE(document);
    if (document != 129) {
      Close();
      Open(document, 1024, 680);
      OfferFrameSets();
    }
    const std::string lang = document == 129 ? "zh" : "en";
    AnswerFiles({MakeFile(folder, "one.docx"), MakeFile(folder, "two.pptx")});
    Click(Right().m_materialBar, 7);
    Right().SendMessage(WM_COMMAND, 26471);
    const struct {
      int tab;
      const char* name;
    } kTabs[] = {{CRightWnd::kTabPhotos, "photos"},
                 {CRightWnd::kTabMaterial, "material"},
                 {CRightWnd::kTabVideos, "videos"},
                 {CRightWnd::kTabFrames, "frames"}};
    std::vector<ui::ShownPicture> pictures;
    for (const auto& tab : kTabs) {
      SCOPED_TRACE(tab.name);
      Click(Right().m_tabBar, tab.tab);
      ui::ProcessMessages();
      EXPECT_TRUE(ui::SaveWindow(Right().m_hWnd, out / ("resources-" + std::string(tab.name) + "-" + lang + ".png")));
      pictures.push_back(ui::GrabShown(Right().m_hWnd));
      EXPECT_GT(pictures.back().Colours(), 16u) << "the tab is drawn";
      // Each tab shows its own page: no two pictures alike.
      for (std::size_t i = 0; i + 1 < pictures.size(); ++i) EXPECT_NE(pictures[i], pictures.back()) << kTabs[i].name;
    }
  }
}

}  // namespace
