// The simple-edit jobs end to end with the real export runner on small generated clips: what
// each writes (probed and looked at), the names it picks, what it refuses, and that a
// cancelled or failed job leaves neither a final nor a part file and the source untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "editor/EditorSkin.h"
#include "editor/export/EditJobService.h"
#include "library/jobs/DlgAddVideoHead.h"
#include "library/jobs/DlgAddWaterMark.h"
#include "library/jobs/DlgVideoConvert.h"
#include "library/jobs/DlgVideoMerge.h"
#include "library/jobs/EditJobFiles.h"
#include "library/lists/ThumbNailCache.h"
#include "media/Tramino.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/core/StoreTestUtil.h"
#include "tests/library/EditJobSupport.h"
#include "tests/library/LibraryMedia.h"
#include "tests/library/LibraryTestHost.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using editjobtest::Near;
using editjobtest::PixelAt;
using editjobtest::ProbeFile;
using editjobtest::Rgb;
using editjobtest::Scripted;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr double kFrame = 0.04;

class EditJobsTest : public testing_support::FreshStoreTest {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override {
    FreshStoreTest::SetUp();
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    m_host.emplace(129);
    m_folder = testing_support::MakeTempDir("edit-jobs");
    m_save = m_folder / "save";
    fs::create_directories(m_save);
    GetSqliteDb().SetConfig(kCfgSavePath, m_save.string());
    m_output = m_save / "Output";
    InstallEditJobService();
  }
  void TearDown() override {
    SetEditJobRunner(nullptr);
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    // The thumbnail cache keeps its engine instance for the whole process, and the job runner
    // the skin it first found: the next test's engine would not know the handle, and this
    // test's skin goes with its host.
    GetThumbNailCache().ReleaseEngine();
    SetEditorSkin(nullptr);
    Tramino_FiniLib();
    FreshStoreTest::TearDown();
  }

  fs::path Clip(const std::string& name, const std::string& color, double seconds, int width = 320,
                int height = 240) {
    const fs::path path = m_folder / name;
    if (!fs::exists(path)) {
      EXPECT_TRUE(editjobtest::MakeClip(path, color, seconds, width, height)) << name;
    }
    return path;
  }
  fs::path Picture(const std::string& name, const std::string& color) {
    const fs::path path = m_folder / name;
    if (!fs::exists(path)) {
      EXPECT_TRUE(editjobtest::MakePicture(path, color)) << name;
    }
    return path;
  }
  std::vector<std::string> Errors() const { return m_host->errors; }
  std::vector<std::string> Boxes() const { return m_host->boxes; }
  std::string Text(const std::string& key) { return m_host->GetSkinText(key); }

  std::optional<librarytest::StandInLibraryHost> m_host;
  fs::path m_folder;
  fs::path m_save;
  fs::path m_output;
};

using Merge = Scripted<CDlgVideoMerge>;
using HeadTail = Scripted<CDlgAddVideoHead>;
using Convert = Scripted<CDlgVideoConvert>;

CComboBox* Combo(CWnd& dialog, int id) { return reinterpret_cast<CComboBox*>(dialog.GetDlgItem(id)); }

std::vector<std::string> RowNames(CListCtrlCombineVideo& list) {
  std::vector<std::string> names;
  for (int i = 0; i < static_cast<int>(list.m_items.size()); ++i) names.push_back(list.EntryAt(i)->Name);
  return names;
}

void CheckOnly(CListCtrlCombineVideo& list, std::initializer_list<int> rows) {
  for (int i = 0; i < static_cast<int>(list.m_items.size()); ++i) {
    const bool want = std::find(rows.begin(), rows.end(), i) != rows.end();
    if ((list.EntryAt(i)->Checked != 0) != want) list.ToggleCheck(i);
  }
}

// ---- the merge list and the merge job ----

TEST_F(EditJobsTest, MergeListChecksMovesAndRemovesRows) {
  std::vector<std::string> paths;
  for (const char* name : {"v0.mp4", "v1.mp4", "v2.mp4", "v3.mp4", "v4.mp4"}) {
    paths.push_back((m_folder / name).string());
    testing_support::WriteRandomBytes(paths.back(), 4096);
  }
  Merge dialog(
      [&](Merge& d) {
        CListCtrlCombineVideo& list = d.List();
        ASSERT_EQ(list.m_items.size(), 5u);
        EXPECT_EQ(list.GetCheckedCount(), 5);
        EXPECT_EQ(list.EntryAt(0)->FrameRate, 15) << "a file the engine cannot read";
        EXPECT_EQ(list.EntryAt(0)->ResolutionText, "0*0");
        EXPECT_EQ(list.EntryAt(0)->DurationText, "00:00:00");

        // Clicks on the painted check images: a press released elsewhere toggles nothing.
        list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ui::ProcessMessages();
        const auto click = [&](CPoint down, CPoint up) {
          list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
          if (up != down) list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
          list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
        };
        const CPoint box = CRect(list.EntryAt(1)->CheckRect).CenterPoint();
        ASSERT_FALSE(CRect(list.EntryAt(1)->CheckRect).IsRectEmpty());
        click(box, box);
        EXPECT_EQ(list.EntryAt(1)->Checked, 0);
        EXPECT_EQ(list.GetCheckedCount(), 4);
        click(box, box + CPoint(0, 60));
        EXPECT_EQ(list.EntryAt(1)->Checked, 0) << "released elsewhere";
        click(box, box);
        EXPECT_EQ(list.GetCheckedCount(), 5);

        // The header: any checked row clears all, none checked checks all.
        list.ToggleCheck(-1);
        EXPECT_EQ(list.GetCheckedCount(), 0);
        list.ToggleCheck(-1);
        EXPECT_EQ(list.GetCheckedCount(), 5);
        CheckOnly(list, {3});
        list.ToggleCheck(-1);
        EXPECT_EQ(list.GetCheckedCount(), 0) << "one checked row: the header clears it";

        struct Case {
          const char* name;
          std::initializer_list<int> checked;
          bool up;
          std::vector<std::string> order;
          std::vector<int> after;
        };
        const Case kCases[] = {
            {"rows 2 and 4 move up to 1 and 3", {2, 4}, true, {"v0", "v2", "v1", "v4", "v3"}, {1, 3}},
            {"a checked block at the top stays", {0, 1}, true, {"v0", "v1", "v2", "v3", "v4"}, {0, 1}},
            {"rows 0 and 2 move down to 1 and 3", {0, 2}, false, {"v1", "v0", "v3", "v2", "v4"}, {1, 3}},
            {"a checked block at the bottom stays", {3, 4}, false, {"v0", "v1", "v2", "v3", "v4"}, {3, 4}},
        };
        for (const Case& c : kCases) {
          SCOPED_TRACE(c.name);
          // Back to the opening order first.
          std::sort(list.m_items.begin(), list.m_items.end(), [](const auto& a, const auto& b) {
            return reinterpret_cast<COMBINE_VIDEO_INFO*>(a.data)->Name < reinterpret_cast<COMBINE_VIDEO_INFO*>(b.data)->Name;
          });
          CheckOnly(list, c.checked);
          c.up ? d.MoveCheckedUp() : d.MoveCheckedDown();
          std::vector<std::string> order;
          for (const std::string& name : RowNames(list)) order.push_back(name.substr(0, 2));
          EXPECT_EQ(order, c.order);
          std::vector<int> after;
          list.GetCheckedItems(after);
          EXPECT_EQ(after, c.after);
        }

        CheckOnly(list, {1, 3});
        d.DeleteChecked();
        EXPECT_EQ(list.m_items.size(), 3u);
        EXPECT_EQ(list.GetCheckedCount(), 0);
        for (const std::string& path : paths) EXPECT_TRUE(fs::exists(path)) << "removing a row keeps its file";
        d.AddVideos({paths[0]});
        EXPECT_EQ(list.m_items.size(), 4u);
        EXPECT_EQ(list.EntryAt(3)->Checked, 0) << "added rows start unchecked";
        list.ToggleCheck(-1);
        d.DeleteChecked();
        EXPECT_TRUE(list.m_items.empty()) << "every row checked: the list empties";
        EXPECT_EQ(list.GetCheckedCount(), 0);
      },
      paths, nullptr);
  dialog.DoModal();
}

TEST_F(EditJobsTest, MergeJoinsCheckedRowsInListOrder) {
  const fs::path a = Clip("a.mp4", "red", 1);
  const fs::path b = Clip("b.mp4", "green", 1);
  const fs::path c = Clip("c.mp4", "blue", 1);
  const fs::path d0 = m_folder / "broken.mp4";
  testing_support::WriteRandomBytes(d0, 4096);

  // Refusals first: one checked row, and two checked of which one has no duration.
  for (const std::vector<std::string>& given :
       {std::vector<std::string>{a.string()}, std::vector<std::string>{a.string(), d0.string()}}) {
    m_host->boxes.clear();
    Merge refused([](Merge& d) { d.Press(IDOK); }, given, nullptr);
    refused.DoModal();
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text("str_msg_chk_two_video")});
    EXPECT_FALSE(refused.m_bDone);
  }

  Merge dialog(
      [&](Merge& d) {
        Combo(d, CDlgVideoMerge::IDC_FORMAT)->SetCurSel(2);  // flv
        ASSERT_TRUE(fs::exists(m_output)) << "the default folder is made";
        d.Press(IDOK);
      },
      std::vector<std::string>{a.string(), b.string(), c.string()}, nullptr);
  dialog.DoModal();
  ASSERT_TRUE(dialog.m_bDone) << testing::PrintToString(Errors());
  EXPECT_EQ(fs::path(dialog.GetOutput()).filename(), "a_合并.flv");
  const auto probe = ProbeFile(dialog.GetOutput());
  EXPECT_EQ(probe.format, "flv");
  EXPECT_NEAR(probe.seconds, 3.0, 0.1);
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 0.5, 160, 120), kRed, 24));
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 1.5, 160, 120), kGreen, 24));
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 2.5, 160, 120), kBlue, 24));
  EXPECT_EQ(editjobtest::FilesIn(m_output), std::vector<std::string>{"a_合并.flv"}) << "no part file stays";
}

// ---- head and tail ----

TEST_F(EditJobsTest, HeadAndTailPlaceAPictureTheVideoAndAVideoTail) {
  const fs::path source = Clip("lesson.flv", "red", 10);
  const fs::path head = Picture("head.png", "blue");
  const fs::path tail = Clip("tail.mp4", "green", 4);
  HeadTail dialog(
      [&](HeadTail& d) {
        ASSERT_TRUE(d.UseFile(false, head.string()));
        ASSERT_TRUE(d.UseFile(true, tail.string()));
        EXPECT_EQ(d.GetDlgItemText(CDlgAddVideoHead::IDC_HEAD_SECONDS), "5");
        EXPECT_EQ(d.GetDlgItemText(CDlgAddVideoHead::IDC_TAIL_SECONDS), "4");
        d.SetDlgItemText(CDlgAddVideoHead::IDC_TAIL_SECONDS, "3");
        d.Press(IDOK);
      },
      nullptr, source.string());
  dialog.DoModal();
  ASSERT_TRUE(dialog.m_bDone) << testing::PrintToString(Errors());
  EXPECT_EQ(fs::path(dialog.GetOutput()).filename(), "lesson_带片头片尾.flv");
  const auto probe = ProbeFile(dialog.GetOutput());
  EXPECT_EQ(probe.format, "flv");
  EXPECT_NEAR(probe.seconds, 18.0, kFrame + 0.03);
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 2, 160, 120), kBlue, 24)) << "the head at 2 s";
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 10, 160, 120), kRed, 24));
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 16.5, 160, 120), kGreen, 24));
}

TEST_F(EditJobsTest, HeadAndTailTimelineAndRefusals) {
  const fs::path source = Clip("main.mp4", "red", 2);
  const fs::path picture = Picture("still.png", "blue");
  const fs::path video = Clip("short.mp4", "green", 2);
  struct Case {
    const char* name;
    const char* head;  // "picture", "video" or ""
    const char* headSeconds;
    const char* tail;
    const char* tailSeconds;
    const char* refusal;  // empty: accepted
    std::vector<int> starts;
    int total;
  };
  const Case kCases[] = {
      {"neither head nor tail", "", "0", "", "0", "str_msg_add_beg_end", {}, 0},
      {"a picture head of 121 s", "picture", "121", "", "0", "str_msg_add_beg_error", {}, 0},
      {"a picture tail of 121 s", "", "0", "picture", "121", "str_msg_add_end_error", {}, 0},
      {"a picture head of 120 s is taken", "picture", "120", "", "0", "", {0, 120000}, 122000},
      {"a video head longer than itself is cut to its length", "video", "20", "picture", "1", "",
       {0, 2000, 4000}, 5000},
      {"a head of 0 s is left out", "picture", "0", "video", "1", "", {0, 2000}, 3000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HeadTail dialog(
        [&](HeadTail& d) {
          const auto use = [&](bool tail, const std::string& kind, const char* seconds) {
            if (kind.empty()) return;
            ASSERT_TRUE(d.UseFile(tail, (kind == "video" ? video : picture).string()));
            d.SetDlgItemText(tail ? CDlgAddVideoHead::IDC_TAIL_SECONDS : CDlgAddVideoHead::IDC_HEAD_SECONDS, seconds);
          };
          use(false, c.head, c.headSeconds);
          use(true, c.tail, c.tailSeconds);
          std::string refusal;
          int total = 0;
          const auto pieces = d.BuildPieces(&total, &refusal);
          EXPECT_EQ(refusal, c.refusal);
          std::vector<int> starts;
          for (const EditJobPiece& piece : pieces) starts.push_back(piece.startMs);
          EXPECT_EQ(starts, c.starts);
          if (c.refusal[0] == 0) {
            EXPECT_EQ(total, c.total);
          }
        },
        nullptr, source.string());
    dialog.DoModal();
  }
}

// ---- convert ----

TEST_F(EditJobsTest, ConvertWritesTheChosenFormatAndSize) {
  const fs::path source = Clip("clip.mp4", "blue", 1);
  struct Case {
    const char* name;
    int format;
    int resolution;
    int rate;
    const char* file;
    const char* container;
    int width, height, bitRate;
  };
  const Case kCases[] = {
      {"wmv writes ASF, everything kept", 3, 0, 0, "clip_转换.wmv", "asf", 320, 240, -1},
      {"1280*720 with the frame rate kept", 0, 2, 0, "clip_转换.mp4", "mov,mp4,m4a,3gp,3g2,mj2", 1280, 720, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Convert dialog(
        [&](Convert& d) {
          Combo(d, CDlgVideoConvert::IDC_FORMAT)->SetCurSel(c.format);
          Combo(d, CDlgVideoConvert::IDC_RESOLUTION)->SetCurSel(c.resolution);
          Combo(d, CDlgVideoConvert::IDC_FPS)->SetCurSel(c.rate);
          d.Press(IDOK);
        },
        nullptr, source.string(), "");
    dialog.DoModal();
    ASSERT_TRUE(dialog.m_bDone) << testing::PrintToString(Errors());
    EXPECT_EQ(fs::path(dialog.GetOutput()).filename(), c.file);
    EXPECT_EQ(dialog.GetLastJob().bitRate, c.bitRate);
    EXPECT_EQ(dialog.GetLastJob().fps, -1);
    const auto probe = ProbeFile(dialog.GetOutput());
    EXPECT_EQ(probe.format, c.container);
    EXPECT_EQ(probe.width, c.width);
    EXPECT_EQ(probe.height, c.height);
    EXPECT_NEAR(probe.fps, 25, 0.5);
    EXPECT_NEAR(probe.seconds, 1.0, 0.1);
  }
}

TEST_F(EditJobsTest, SourcesThatCannotBeUsedAreRefused) {
  const fs::path broken = m_folder / "broken.mp4";
  testing_support::WriteRandomBytes(broken, 4096);
  struct Case {
    const char* name;
    std::string source;
    std::string error;
  };
  const Case kCases[] = {
      {"convert without a source", "", Text("str_msg_one_file_or_more")},
      {"convert of a file the engine cannot read", broken.string(), Text("str_msg_video_unreadable")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host->errors.clear();
    Convert dialog([](Convert& d) { d.Press(IDOK); }, nullptr, c.source, "");
    dialog.DoModal();
    EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
  }
  m_host->errors.clear();
  const fs::path picture = Picture("p.png", "blue");
  HeadTail head(
      [&](HeadTail& d) {
        d.UseFile(false, picture.string());
        d.Press(IDOK);
      },
      nullptr, broken.string());
  m_host->boxes.clear();
  head.DoModal();
  EXPECT_EQ(Errors(), std::vector<std::string>{Text("str_msg_video_unreadable")}) << "head and tail";
  EXPECT_FALSE(head.m_bDone);
  EXPECT_FALSE(fs::exists(m_output) && !editjobtest::FilesIn(m_output).empty());
}

// ---- names, and what a job leaves behind ----

TEST_F(EditJobsTest, OutputNamesKeepTheWholeSourceName) {
  testing_support::WriteFileBytes(m_folder / "lesson_带片头片尾.flv", "taken");
  struct Case {
    const char* name;
    const char* source;
    const char* key;
    int container;
    const char* want;
  };
  const Case kCases[] = {
      {"head and tail", "lesson.flv", "str_fmt_piantou", 2, "lesson_带片头片尾_001.flv"},
      {"watermark", "clip.wmv", "str_fmt_shuiyin", 3, "clip_带水印.wmv"},
      {"merge", "a.mp4", "str_fmt_cmb", 2, "a_合并.flv"},
      {"a dotted name stays whole", "a.b.mp4", "str_fmt_shuiyin", 1, "a.b_带水印.mp4"},
      {"an unknown extension", "talk.mkv", "str_fmt_convert", ContainerOfExtension("talk.mkv"), "talk_转换.mp4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = EditJobOutputPath((m_folder / c.source).string(), c.key, c.container, m_folder.string());
    EXPECT_EQ(fs::path(path).filename(), c.want);
  }
}

TEST_F(EditJobsTest, CancelledAndFailedJobsLeaveNothing) {
  const fs::path source = Clip("src.mp4", "red", 1);
  const std::string sourceBytes = testing_support::ReadFileBytes(source);
  editjobtest::StandInRunner runner;
  SetEditJobRunner(&runner);
  struct Case {
    const char* name;
    EditJobOutcome outcome;
    bool errorShown;
  };
  const Case kCases[] = {
      {"cancelled: no box", EditJobOutcome::Cancelled, false},
      {"failed: one box", EditJobOutcome::Failed, true},
      {"reported done but unreadable: one box", EditJobOutcome::Done, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host->errors.clear();
    runner.outcome = c.outcome;
    Convert dialog([](Convert& d) { d.Press(IDOK); }, nullptr, source.string(), "");
    dialog.DoModal();
    EXPECT_FALSE(dialog.m_bDone);
    ASSERT_FALSE(runner.outputs.empty());
    EXPECT_EQ(fs::path(runner.outputs.back().path).filename(), ".src_转换.part.mp4");
    EXPECT_TRUE(editjobtest::FilesIn(m_output).empty()) << testing::PrintToString(editjobtest::FilesIn(m_output));
    EXPECT_EQ(Errors(), c.errorShown ? std::vector<std::string>{Text("str_msg_savefailed")} : std::vector<std::string>{});
    EXPECT_EQ(testing_support::ReadFileBytes(source), sourceBytes);
  }

  // A file that took the final name while the job ran is kept; the job takes the next name.
  runner.outcome = EditJobOutcome::Done;
  runner.copyFrom = source;
  runner.during = [&](const EditJobOutput&) { testing_support::WriteFileBytes(m_output / "src_转换.mp4", "mine"); };
  Convert dialog([](Convert& d) { d.Press(IDOK); }, nullptr, source.string(), "");
  dialog.DoModal();
  EXPECT_TRUE(dialog.m_bDone);
  EXPECT_EQ(fs::path(dialog.GetOutput()).filename(), "src_转换_001.mp4");
  EXPECT_EQ(testing_support::ReadFileBytes(m_output / "src_转换.mp4"), "mine");
}

TEST_F(EditJobsTest, AJobThatCannotWriteLeavesNothing) {
  const fs::path source = Clip("src.mp4", "red", 1);
  const std::string sourceBytes = testing_support::ReadFileBytes(source);
  const fs::path locked = m_folder / "locked";
  fs::create_directories(locked);
  std::optional<testing_support::ReadOnlyFolder> readOnly(std::in_place, locked);
  ASSERT_TRUE(readOnly->Ok()) << readOnly->Why();
  Convert dialog(
      [&](Convert& d) {
        d.SetDlgItemText(CDlgVideoConvert::IDC_FOLDER, locked.string());
        d.Press(IDOK);
      },
      nullptr, source.string(), "");
  dialog.DoModal();
  readOnly.reset();
  EXPECT_FALSE(dialog.m_bDone);
  EXPECT_TRUE(editjobtest::FilesIn(locked).empty());
  EXPECT_EQ(Errors(), std::vector<std::string>{Text("str_msg_savefailed")});
  EXPECT_EQ(testing_support::ReadFileBytes(source), sourceBytes);
}

}  // namespace

// ---- watermark ----

namespace {

using Watermark = Scripted<CDlgAddWaterMark>;

// Moves the picture mark so that its centre sits at the fractions of the preview picture.
void PlaceMark(CDlgAddWaterMark& d, double x, double y) {
  const CRect& pic = d.PictureRect();
  const CRect& mark = d.MarkRect();
  const CPoint want(pic.left + static_cast<int>(x * pic.Width()), pic.top + static_cast<int>(y * pic.Height()));
  d.Drag(CDlgAddWaterMark::kMove, false, mark.CenterPoint(), want);
}

}  // namespace

TEST_F(EditJobsTest, WatermarkBlendsThePictureAndDrawsTheText) {
  const fs::path source = Clip("clip.mp4", "blue", 1, 640, 360);
  const fs::path red = Picture("mark.png", "red");
  Watermark dialog(
      [&](Watermark& d) {
        ASSERT_TRUE(d.UsePicture(red.string()));
        const CRect mark = d.MarkRect();
        d.Drag(CDlgAddWaterMark::kBottomRight, false, mark.BottomRight(), mark.TopLeft() + CPoint(60, 40));
        PlaceMark(d, 0.25, 0.25);
        EXPECT_NEAR(d.MarkCenterX(), 0.25, 0.01);
        EXPECT_NEAR(d.MarkCenterY(), 0.25, 0.01);
        d.SetTransparency(50);
        d.SetText("HH");
        d.Font().lfHeight = 72;
        d.TextColor() = RGB(0, 255, 0);
        d.Press(IDOK);
      },
      nullptr, source.string());
  dialog.DoModal();
  ASSERT_TRUE(dialog.m_bDone) << testing::PrintToString(Errors());
  EXPECT_EQ(fs::path(dialog.GetOutput()).filename(), "clip_带水印.mp4");
  const auto probe = ProbeFile(dialog.GetOutput());
  EXPECT_EQ(probe.width, 640);
  EXPECT_NEAR(probe.seconds, 1.0, 0.1);
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 0.5, 160, 90), Rgb{128, 0, 128}, 8))
      << "half red over blue at the mark's centre";
  EXPECT_TRUE(Near(PixelAt(dialog.GetOutput(), 0.5, 600, 30), kBlue, 8)) << "outside the mark";
  // The text's bottom centre sits at the middle of the frame's bottom edge.
  EXPECT_TRUE(editjobtest::AnyPixelNear(dialog.GetOutput(), 0.5, RECT{300, 310, 340, 355}, Rgb{0, 255, 0}, 40));
}

TEST_F(EditJobsTest, WatermarkMarksStayInsideThePicture) {
  const fs::path source = Clip("wide.mp4", "blue", 1, 640, 360);
  const fs::path red = Picture("mark.png", "red");
  Watermark dialog(
      [&](Watermark& d) {
        ASSERT_TRUE(d.UsePicture(red.string()));
        const CRect pic = d.PictureRect();
        CRect mark = d.MarkRect();
        // Each grip shows its own sizing arrow, the body the open hand.
        const auto own = [](int number) { return LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(number)); };
        const CPoint centre = mark.CenterPoint();
        const struct {
          CPoint at;
          int cursor;
        } kGrips[] = {{mark.TopLeft(), 336},
                      {CPoint(mark.right - 1, mark.top), 338},
                      {CPoint(mark.left, mark.bottom - 1), 335},
                      {CPoint(mark.right - 1, mark.bottom - 1), 337},
                      {CPoint(mark.left, centre.y), 339},
                      {CPoint(mark.right - 1, centre.y), 340},
                      {CPoint(centre.x, mark.top), 341},
                      {CPoint(centre.x, mark.bottom - 1), 342},
                      {centre, 318}};
        for (const auto& grip : kGrips) {
          SCOPED_TRACE(grip.cursor);
          ASSERT_NE(own(grip.cursor), nullptr);
          EXPECT_EQ(d.CursorFor(grip.at), own(grip.cursor));
        }
        // Top right grip far to the right and up: stops at the picture's edges.
        d.Drag(CDlgAddWaterMark::kTopRight, false, CPoint(mark.right, mark.top), CPoint(mark.right + 2000, -500));
        EXPECT_EQ(d.MarkRect().right, pic.right);
        EXPECT_EQ(d.MarkRect().top, pic.top);
        // The left grip past the right edge: the mark keeps its least size and never turns over.
        mark = d.MarkRect();
        d.Drag(CDlgAddWaterMark::kLeft, false, CPoint(mark.left, mark.CenterPoint().y),
               CPoint(mark.right + 300, mark.CenterPoint().y));
        EXPECT_EQ(d.MarkRect().Width(), CDlgAddWaterMark::kMinMark);
        EXPECT_EQ(d.MarkRect().right, pic.right);
        // The text dragged to the bottom right corner stops at the picture's edges.
        d.SetText("mark");
        const CRect text = d.TextRect().IsRectEmpty() ? CRect(0, 0, 0, 0) : d.TextRect();
        d.Drag(CDlgAddWaterMark::kNone, true, CPoint(0, 0), CPoint(5000, 5000));
        EXPECT_LE(d.TextRect().right, pic.right);
        EXPECT_LE(d.TextRect().bottom, pic.bottom);
        EXPECT_GE(d.TextX(), 0.0f);
        EXPECT_LE(d.TextX(), 1.0f);
        EXPECT_LE(d.TextY(), 1.0f);
        (void)text;
        // A 640-pixel frame with a mark half the preview picture wide gives a box 320 wide.
        mark = d.MarkRect();
        const int half = pic.Width() / 2;
        d.Drag(CDlgAddWaterMark::kMove, false, CPoint(0, 0), CPoint(-5000, 0));
        mark = d.MarkRect();
        d.Drag(CDlgAddWaterMark::kRight, false, CPoint(mark.right, 0), CPoint(pic.left + half, 0));
        EXPECT_NEAR(d.BuildWatermark().pictureBox.right, 320, 2);
        // Both marks off: refused.
        d.SetMarksOn(false);
        d.Press(IDOK);
      },
      nullptr, source.string());
  dialog.DoModal();
  EXPECT_EQ(Boxes(), std::vector<std::string>{Text("str_sel_shuiyin")});
  EXPECT_FALSE(dialog.m_bDone);
}
