// The bottom bar's video and voice pop-ups and the colour pop-up of the video pop-up, clicked
// as a teacher clicks them in the main program on the test's private X and sound servers with
// a fake document camera; what they store is read back from the program's store.
//
// The places clicked are those of the shipped Chinese skin on the session's 1366 x 768 screen,
// relative to the main frame and to each pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/ConfigKeys.h"
#include "core/SqliteDb.h"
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
    GetSqliteDb().SetConfig(kCfgQingxiIndex, "");
    GetSqliteDb().SetConfig(kCfgVoiceIndex, "");
    GetSqliteDb().Close();
  }
};

// Clicks a button of the bottom bar and goes up into the pop-up it opened as a teacher does,
// before the pop-up's auto-hide looks whether the pointer is in it.
void OpenPopUp(int buttonX, int barY, POINT inside) {
  MainProgramRun::Click(buttonX, barY);
  Sleep(100);
  AvSession::Get().MovePointer(inside.x, inside.y);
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
  OpenPopUp(frame.left + 125, barY, {popUpLeft + 100, popUpY});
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
  OpenPopUp(frame.left + 325, barY, {popUpLeft + 100, popUpY});
  SaveScreen(TestOutputDir("record") / "e2e-voicepara.png");
  MainProgramRun::Click(popUpLeft + 305, popUpY);
  EXPECT_TRUE(WaitUntil([&] { return Stored(kCfgVoiceIndex) == "2"; }, 5000)) << Stored(kCfgVoiceIndex);
  EXPECT_TRUE(run.WaitForLog({"主界面  ：音频设置： 女中音"}, 5000));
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
