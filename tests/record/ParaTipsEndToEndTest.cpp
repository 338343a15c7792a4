// The bottom bar's video, record and voice pop-ups, the colour pop-up of the video pop-up and
// the region overlay, clicked and dragged as a teacher does in the main program on the test's
// private X and sound servers with a fake document camera; what they store is read back from
// the program's store, and what the record pop-up chose from the next recording.
//
// The places clicked are those of the shipped Chinese skin on the session's 1366 x 768 screen,
// relative to the main frame and to each pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/base/Tick.h"
#include "tests/support/MainProgramRun.h"

using namespace testing_support;

namespace {

std::string Stored(const char* key) {
  if (!GetSqliteDb().Open()) return "<no store>";
  std::string value = GetSqliteDb().GetConfig(key);
  GetSqliteDb().Close();
  return value;
}

struct Effect {
  int brightness = 0, saturation = 0, contrast = 0;
  bool operator==(const Effect&) const = default;
};
Effect StoredEffect(int row) {
  Effect e;
  if (!GetSqliteDb().Open()) return e;
  GetSqliteDb().GetEffect(row, e.brightness, e.saturation, e.contrast);
  GetSqliteDb().Close();
  return e;
}

// The tests of one run share the store: the next one finds it as it was.
struct RestoreChoices {
  ~RestoreChoices() {
    if (!GetSqliteDb().Open()) return;
    for (const char* key : {kCfgQingxiIndex, kCfgVoiceIndex, kCfgRecordSpeaker, kCfgRecordPhone, kCfgRecordFmt,
                            kCfgWeikeRecordRect}) {
      GetSqliteDb().SetConfig(key, "");
    }
    GetSqliteDb().Close();
  }
};

// The kinds of the file's streams, one a line ("video", "audio").
std::string StreamTypes(const std::filesystem::path& file) {
  std::string out;
  RunToEnd({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file.string()}, &out);
  return out;
}

// The loudest sample of the file's sound, 0 when it has none.
int LoudestSample(const std::filesystem::path& file) {
  int loudest = 0;
  for (const std::int16_t sample : DecodeMono(file.string(), 16000)) loudest = std::max(loudest, std::abs(int{sample}));
  return loudest;
}

// Clicks a button of the bottom bar and goes up into the pop-up it opened as a teacher does,
// before the pop-up's auto-hide looks whether the pointer is in it. A loaded machine shows the
// pop-up late: the clicks that follow wait for it.
void OpenPopUp(MainProgramRun& run, int buttonX, int barY, POINT inside) {
  MainProgramRun::Click(buttonX, barY);
  Sleep(100);
  AvSession::Get().MovePointer(inside.x, inside.y);
  // The pop-up row is low; the main frame and the camera's view hold the point too.
  const auto shownThere = [&] {
    const auto shown = run.Shown();
    return std::any_of(shown.begin(), shown.end(), [&](const auto& w) {
      return CRect(w.rect).PtInRect(inside) && w.rect.bottom - w.rect.top < 100;
    });
  };
  EXPECT_TRUE(WaitUntil(shownThere, 10000)) << "no pop-up above the button at " << buttonX;
  Sleep(500);
}

TEST(ParaTipsEndToEnd, ClicksInTheVideoVoiceAndColourPopUpsReachTheStore) {
  const RestoreChoices restore;
  ASSERT_TRUE(GetSqliteDb().Open());
  ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgQingxiIndex, "3"));
  ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgVoiceIndex, "0"));
  GetSqliteDb().Close();
  MainProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start());
  const RECT frame = run.Frame().rect;
  const int barY = frame.bottom - 36;
  // Both pop-ups start at the bar's left edge (they are wider than the room left of their
  // buttons), their row of choices above the bar.
  const int popUpLeft = frame.left + 5, popUpY = barY - 54;

  // The video pop-up: 480p (the session's screen is too narrow for 720p beside the panels).
  OpenPopUp(run, frame.left + 125, barY, {popUpLeft + 100, popUpY});
  SaveScreen(TestOutputDir("record") / "e2e-videopara.png");
  MainProgramRun::Click(popUpLeft + 196, popUpY);
  EXPECT_TRUE(WaitUntil([&] { return Stored(kCfgQingxiIndex) == "0"; }, 5000)) << Stored(kCfgQingxiIndex);
  EXPECT_TRUE(run.WaitForLog({"主界面  ：视频设置：分辨率 480P"}, 5000));

  // The portrait's colour pop-up adjusts the effect row chosen in the pop-up's combo ("none").
  const Effect before = StoredEffect(0);
  const auto colour = run.ClickForNewWindow(popUpLeft + 701, popUpY);
  ASSERT_TRUE(colour) << "no colour pop-up";
  Sleep(300);
  SaveScreen(TestOutputDir("record") / "e2e-coloradjust.png");
  // The brightness slider's track, a quarter along.
  MainProgramRun::Click(colour->rect.left + 120, colour->rect.top + 27);
  EXPECT_TRUE(WaitUntil([&] { return !(StoredEffect(0) == before); }, 5000)) << "the colour pop-up stored nothing";
  EXPECT_EQ(StoredEffect(0).saturation, before.saturation);
  EXPECT_EQ(StoredEffect(0).contrast, before.contrast);

  // The voice pop-up takes the place of the video one: mezzo.
  OpenPopUp(run, frame.left + 325, barY, {popUpLeft + 100, popUpY});
  SaveScreen(TestOutputDir("record") / "e2e-voicepara.png");
  MainProgramRun::Click(popUpLeft + 305, popUpY);
  EXPECT_TRUE(WaitUntil([&] { return Stored(kCfgVoiceIndex) == "2"; }, 5000)) << Stored(kCfgVoiceIndex);
  EXPECT_TRUE(run.WaitForLog({"主界面  ：音频设置： 女中音"}, 5000));
}

// The record pop-up's choices as a teacher clicks them on a fresh store (every option on,
// ".mp4"): system sound and microphone off, ".avi" from the format list. The next recording
// is named ".avi" (the normal mode's join keeps its MP4 stream whatever the name says) and
// keeps none of the tone the speakers and the microphone hear (the recorder keeps a silent
// sound track, so that segments join by stream copy).
TEST(ParaTipsEndToEnd, TheRecordPopUpsChoicesShapeTheNextRecording) {
  const RestoreChoices restore;
  MainProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start(ProgramFolder::WithRecorder));
  const RECT frame = run.Frame().rect;
  const int barY = frame.bottom - 36;
  const int popUpLeft = frame.left + 5, popUpY = barY - 54;

  OpenPopUp(run, frame.left + 225, barY, {popUpLeft + 100, popUpY});
  SaveScreen(TestOutputDir("record") / "e2e-recordpara.png");
  // The speaker's and the microphone's ticked boxes.
  MainProgramRun::Click(popUpLeft + 40, popUpY);
  EXPECT_TRUE(WaitUntil([&] { return Stored(kCfgRecordSpeaker) == "0"; }, 5000)) << Stored(kCfgRecordSpeaker);
  MainProgramRun::Click(popUpLeft + 145, popUpY);
  EXPECT_TRUE(WaitUntil([&] { return Stored(kCfgRecordPhone) == "0"; }, 5000)) << Stored(kCfgRecordPhone);
  EXPECT_TRUE(run.WaitForLog({"主界面  ：录制设置：扬声器 NO", "主界面  ：录制设置：麦克风 NO"}, 5000));

  // The format combo drops its list of four below itself; ".avi" is the second item.
  const auto list = run.ClickForNewWindow(popUpLeft + 420, popUpY);
  ASSERT_TRUE(list) << "the format list never drops";
  Sleep(300);
  SaveScreen(TestOutputDir("record") / "e2e-recordpara-formats.png");
  const int itemHeight = (list->rect.bottom - list->rect.top - 2) / 4;
  MainProgramRun::Click(list->rect.left + 20, list->rect.top + 1 + itemHeight + itemHeight / 2);
  EXPECT_TRUE(WaitUntil([&] { return Stored(kCfgRecordFmt) == ".avi"; }, 5000)) << Stored(kCfgRecordFmt);
  EXPECT_TRUE(run.WaitForLog({"主界面  ：录制设置： 视频格式 .avi"}, 5000));
  Sleep(300);
  SaveScreen(TestOutputDir("record") / "e2e-recordpara-chosen.png");

  const std::unique_ptr<AvSession::Tone> tone = AvSession::Get().PlayTone(440);
  const std::filesystem::path video = run.RecordLesson(2000);
  ASSERT_TRUE(std::filesystem::exists(video)) << video;
  EXPECT_EQ(video.extension(), ".avi");
  const std::string streams = StreamTypes(video);
  EXPECT_NE(streams.find("video"), std::string::npos) << streams;
  EXPECT_LT(LoudestSample(video), 30) << "the tone was recorded";
}

// A custom region dragged out in the overlay with the pointer: stored, chosen, and the region
// frame shows over it for the teacher to adjust; the next recording is of its size. The region
// lies inside the centre window of the session's screen.
TEST(ParaTipsEndToEnd, ACustomRegionDraggedInTheOverlayIsStoredAndFramed) {
  const RestoreChoices restore;
  ASSERT_TRUE(GetSqliteDb().Open());
  ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgQingxiIndex, "3"));
  GetSqliteDb().Close();
  MainProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start(ProgramFolder::WithRecorder));
  const RECT frame = run.Frame().rect;
  const int barY = frame.bottom - 36;
  const int popUpLeft = frame.left + 5, popUpY = barY - 54;

  OpenPopUp(run, frame.left + 125, barY, {popUpLeft + 100, popUpY});
  const auto overlay = run.ClickForNewWindow(popUpLeft + 505, popUpY);
  ASSERT_TRUE(overlay) << "no region overlay";
  EXPECT_EQ(CRect(overlay->rect), CRect(0, 0, AvSession::kScreenWidth, AvSession::kScreenHeight));
  Sleep(300);

  const CRect wanted(300, 200, 1100, 600);
  AvSession& session = AvSession::Get();
  session.MovePointer(wanted.left, wanted.top);
  Sleep(100);
  session.SetButton(1, true);
  for (int step = 1; step <= 10; ++step) {
    session.MovePointer(wanted.left + wanted.Width() * step / 10, wanted.top + wanted.Height() * step / 10);
    Sleep(30);
  }
  Sleep(300);
  SaveScreen(TestOutputDir("record") / "e2e-overlay.png");
  session.SetButton(1, false);

  EXPECT_TRUE(WaitUntil([&] { return Stored(kCfgWeikeRecordRect) == "rect(300,200,1100,600)"; }, 5000))
      << Stored(kCfgWeikeRecordRect);
  EXPECT_EQ(Stored(kCfgQingxiIndex), "4");
  EXPECT_TRUE(run.WaitForLog({"主界面  ：视频设置：分辨率 自定义"}, 5000));
  const auto framed = [&] {
    const auto shown = run.Shown();
    return std::any_of(shown.begin(), shown.end(), [&](const auto& w) { return CRect(w.rect) == wanted; });
  };
  EXPECT_TRUE(WaitUntil(framed, 5000)) << "no region frame over the region";
  // Away from the frame, so the pointer is not in the picture.
  session.MovePointer(wanted.right + 100, wanted.bottom + 50);
  Sleep(300);
  SaveScreen(TestOutputDir("record") / "e2e-frame.png");

  // Long enough for a recorder that starts late on a loaded machine to grab some pictures: a
  // recording without any is refused at the join.
  const std::filesystem::path video = run.RecordLesson(3000);
  ASSERT_TRUE(std::filesystem::exists(video)) << video;
  EXPECT_EQ(ProbePictureSize(video.string()), "800x400");
}

// A teacher may rest on the button a moment before going up into the pop-up. The pop-up takes
// the focus before it shows; the window system must learn of it when it shows, or it reports
// the frame active again and the pop-up's auto-hide, finding the focus gone, hides it.
TEST(ParaTipsEndToEnd, APopUpStaysWhileThePointerRestsOnItsButton) {
  MainProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start());
  const RECT frame = run.Frame().rect;
  const auto popUp = run.ClickForNewWindow(frame.left + 125, frame.bottom - 36);
  ASSERT_TRUE(popUp) << "no video pop-up";
  Sleep(1500);
  const auto shown = run.Shown();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const auto& w) { return w.id == popUp->id; }));
}

}  // namespace
