// The left pane on a real X server over a save folder of generated recordings and one broken
// file: listed newest first with their pictures, the broken one marked, and a recording that
// finishes going to the top with its attributes. Pictures of the pane in both languages.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/db/ConfigKeys.h"
#include "library/LeftWnd.h"
#include "media/Tramino.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/LibraryMedia.h"
#include "tests/library/LibraryTestHost.h"
#include "tests/support/AvSession.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

THUMBNAIL_INFO* Thumbnail(CListCtrlLocalFile& list, int item) {
  auto cell = list.m_items[item].cells.find(0);
  return cell == list.m_items[item].cells.end() ? nullptr : reinterpret_cast<THUMBNAIL_INFO*>(cell->second.value);
}

class LeftWndScreenTest : public testing_support::FreshStoreTest {};

TEST_F(LeftWndScreenTest, RecordingsNewestFirstWithPicturesAndTheBrokenOneMarked) {
  testing_support::SoundServer session("1280x800x24");
  ASSERT_TRUE(session.Running());
  ui::EnsureUiRuntime();
  Tramino_InitLib();  // the program starts the engine before its windows

  const fs::path save = testing_support::MakeTempDir("save");
  const fs::path video = save / "Video";
  fs::create_directories(video);
  GetSqliteDb().SetConfig(kCfgSavePath, save.string());
  // Birth times order the list: the files are made one after the other, the broken one last
  // but one.
  ASSERT_TRUE(testing_support::MakeTestVideo(video / "QM_0001.mp4", 2));
  ASSERT_TRUE(testing_support::MakeTestVideo(video / "QM_0002.mp4", 2));
  testing_support::WriteRandomBytes(video / "broken.mp4", 150000);
  ASSERT_TRUE(testing_support::MakeTestVideo(video / "微课 三.mp4", 2));
  const std::vector<std::string> want = {(video / "微课 三.mp4").string(), (video / "broken.mp4").string(),
                                         (video / "QM_0002.mp4").string(), (video / "QM_0001.mp4").string()};

  for (int document : {129, 330}) {
    SCOPED_TRACE(document);
    librarytest::StandInLibraryHost host(document);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 162, 700), nullptr, 0));
    CLeftWnd pane;
    ASSERT_TRUE(pane.Create(&parent, 11001));
    pane.MoveWindow(0, 0, 162, 700, TRUE);
    CListCtrlLocalFile& list = pane.GetList();
    ASSERT_TRUE(ui::WaitFor([&] { return list.m_items.size() == want.size() && list.PendingThumbnails() == 0; }, 60000))
        << list.m_items.size() << " listed, " << list.PendingThumbnails() << " pictures pending";
    ASSERT_TRUE(ui::WaitFor(
        [&] {
          for (std::size_t i = 0; i < want.size(); ++i) {
            THUMBNAIL_INFO* info = Thumbnail(list, static_cast<int>(i));
            if (!info || (!info->Image && !info->Icon && !info->Broken)) return false;
          }
          return true;
        },
        60000));
    std::vector<std::string> order;
    for (std::size_t i = 0; i < list.m_items.size(); ++i) order.push_back(list.GetItemPath(static_cast<int>(i)));
    EXPECT_EQ(order, want) << "newest first";
    for (int i : {0, 2, 3}) {
      THUMBNAIL_INFO* info = Thumbnail(list, i);
      EXPECT_FALSE(info->Broken) << want[i];
      EXPECT_NE(info->Image, nullptr) << want[i];
      EXPECT_EQ(info->DurationText, "00:00:02") << want[i];
    }
    EXPECT_TRUE(Thumbnail(list, 1)->Broken);
    EXPECT_TRUE(Thumbnail(list, 1)->DurationText.empty());

    // A recording finishes: the bottom bar adds it, names it and tells the pane.
    const fs::path recorded = video / (document == 129 ? "QM_0003.mp4" : "QM_0004.mp4");
    ASSERT_TRUE(testing_support::MakeTestVideo(recorded, 2));
    GetSqliteDb().SetFileAttribute(recorded.string(), "AUTHOR", "张老师");
    ASSERT_EQ(list.AddFile(recorded.string(), -1), 0);
    pane.SetLastRecordFile(recorded.string());
    pane.PostMessage(WM_RECORD_STATE, 0, 0);
    ASSERT_TRUE(ui::WaitFor([&] {
      THUMBNAIL_INFO* info = Thumbnail(list, 0);
      return pane.GetAttributePanel().GetShownPath() == recorded.string() && info && info->Image;
    }, 60000));
    EXPECT_EQ(list.GetItemPath(0), recorded.string());
    EXPECT_EQ(pane.GetAttributePanel().GetField(CVideoAttriWnd::kAuthor).edit->GetWindowText(), "张老师");
    ui::RunFor(200);
    EXPECT_TRUE(ui::SaveWindow(parent.GetSafeHwnd(), testing_support::TestOutputDir("library") /
                                                         (std::string("left-pane-") +
                                                          (document == 129 ? "zh" : "en") + ".png")));
    parent.DestroyWindow();
    ui::ProcessMessages();
    fs::remove(recorded);
  }
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

}  // namespace
