// The picture editor as a teacher meets it in the main program, on the test's private X and
// sound servers with a fake document camera: the right-hand panel's camera button files a
// snapshot "WK_0001.jpg" in its photo list, a double click opens it in the editor, a right turn
// and the save button write it back turned, and the list shows the new thumbnail.
//
// The places clicked are those of the shipped Chinese skin on the session's 1366 x 768 screen,
// relative to the main frame and to the editor's dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/base/Tick.h"
#include "tests/support/MainProgramRun.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

constexpr std::uint32_t kKeyReturn = 0xff0d;  // X keysyms
constexpr const char* kEditorTitle = "图片处理";

// "WIDTHxHEIGHT" of a picture as ffprobe reads it.
std::string PictureSize(const fs::path& file) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0:s=x", file.string()},
           &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The pixels of a part of the screen as RGB; empty when they cannot be read.
std::string GrabRgb(const RECT& r) {
  const fs::path raw = MakeTempDir("grab") / "part.rgb";
  RunToEnd({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
            std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top), "-i",
            AvSession::Get().Display() + "+" + std::to_string(r.left) + "," + std::to_string(r.top), "-frames:v", "1",
            "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
  return ReadFileBytes(raw);
}

TEST(PicEditEndToEnd, ASnapshotOpensTurnsAndSavesTurned) {
  MainProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start());
  const RECT frame = run.Frame().rect;
  // The camera's picture needs a moment before a snapshot has something to take.
  Sleep(2000);

  // The photo tab's bar: its first button takes the document camera's snapshot.
  const int panelLeft = frame.right - 163;
  MainProgramRun::Click(panelLeft + 21, frame.top + 363);
  ASSERT_TRUE(run.WaitForLog({"主界面  ：资源：微课仪拍照"}));
  ASSERT_TRUE(GetSqliteDb().Open());
  const fs::path snapshot = fs::path(GetSqliteDb().GetConfig(kCfgSavePath)) / "Image" / "WK_0001.jpg";
  GetSqliteDb().Close();
  ASSERT_TRUE(WaitUntil([&] { return !PictureSize(snapshot).empty(); }, MainProgramRun::kLimitMs)) << snapshot;
  const std::string before = PictureSize(snapshot);
  const std::size_t x = before.find('x');
  ASSERT_NE(x, std::string::npos) << before;
  const std::string turned = before.substr(x + 1) + "x" + before.substr(0, x);
  ASSERT_NE(turned, before) << "a square picture shows no turn";

  // The first cell of the photo list, under the bar.
  const RECT cell{panelLeft + 20, frame.top + 400, panelLeft + 130, frame.top + 490};
  Sleep(500);
  SaveScreen(TestOutputDir("library") / "picedit-e2e-list.png");
  const std::string thumbnailBefore = GrabRgb(cell);
  // A first click chooses the item and its preview tip comes and goes; the double click opens it.
  MainProgramRun::Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  Sleep(1500);
  const auto dialog = run.ClickForNewWindow((cell.left + cell.right) / 2 + 2, (cell.top + cell.bottom) / 2, 2);
  SaveScreen(TestOutputDir("library") / "picedit-e2e-opening.png");
  ASSERT_TRUE(dialog) << "no picture editor";
  EXPECT_EQ(dialog->title, kEditorTitle);
  Sleep(500);
  SaveScreen(TestOutputDir("library") / "picedit-e2e-dialog.png");

  // The tool bar along the dialog's foot: the right turn is the second item, save the last.
  const int barCentre = (dialog->rect.left + dialog->rect.right) / 2;
  const int barY = dialog->rect.bottom - 24;
  MainProgramRun::Click(barCentre - 114, barY);
  Sleep(300);
  // "Saved": the box takes Return.
  const auto box = run.ClickForNewWindow(barCentre + 156, barY);
  ASSERT_TRUE(box) << "no box after saving";
  SaveScreen(TestOutputDir("library") / "picedit-e2e-saved.png");
  EXPECT_EQ(PictureSize(snapshot), turned);
  AvSession::Get().MovePointer((box->rect.left + box->rect.right) / 2, (box->rect.top + box->rect.bottom) / 2);
  Sleep(200);
  AvSession::Get().PressKey(kKeyReturn);
  ASSERT_TRUE(WaitUntil([&] { return !run.ShownTitled(box->title); }, 5000)) << "the box stays open";
  // The dialog's close button at its caption's right end.
  MainProgramRun::Click(dialog->rect.right - 20, dialog->rect.top + 16);
  ASSERT_TRUE(WaitUntil([&] { return !run.ShownTitled(kEditorTitle); }, MainProgramRun::kLimitMs))
      << "the editor stays open";
  // The list makes the saved picture's thumbnail again.
  EXPECT_TRUE(WaitUntil([&] { return GrabRgb(cell) != thumbnailBefore; }, 10000)) << "the thumbnail stayed as it was";
  SaveScreen(TestOutputDir("library") / "picedit-e2e-after.png");
}

}  // namespace
