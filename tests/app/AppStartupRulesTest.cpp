// The decisions of the main program's start-up, fed with what it would find.
#include "app/StartupRules.h"

#include <gtest/gtest.h>

#include "app/OtherInstances.h"
#include "mainwnd/ExitBookkeeping.h"
#include "record/RecordController.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

namespace {

// Checks the start-up rules with fixed inputs and exact expected results. Apart from the round
// trip of the exit time, each test walks a table of cases and names the row through SCOPED_TRACE,
// so a failure tells which row broke. Rows share no state: the language rule gets a new temporary
// folder for each row and the recorder rules a new CRecordController, which lets a row expect the
// defaults. Times come from At rather than the clock, with the weekday and milliseconds left at
// zero.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  return {.wYear = year, .wMonth = month, .wDay = day, .wHour = hour, .wMinute = minute, .wSecond = second};
}

}  // namespace

TEST(AppStartupRules, LanguageFollowsTheMarkerFiles) {
  struct Case {
    const char* name;
    // File names created in the folder, in this order; the row with both lists English first, so
    // the Chinese result can't come from creation order.
    std::vector<const char*> markers;
    int want;
  };
  const Case kCases[] = {
      {"no marker", {}, kLanguageChinese},
      {"Chinese marker", {"Language_CN.isl"}, kLanguageChinese},
      {"English marker", {"Language_EN.isl"}, kLanguageEnglish},
      {"both: Chinese wins", {"Language_EN.isl", "Language_CN.isl"}, kLanguageChinese},
      {"other letter case is another file", {"language_en.isl"}, kLanguageChinese},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = MakeTempDir("program");
    // Empty files are enough: the name alone decides, not the content.
    for (const char* marker : c.markers) WriteFileBytes(folder / marker, "");
    EXPECT_EQ(LanguageOfProgramFolder(folder), c.want);
  }
  EXPECT_EQ(SkinResourceOfLanguage(kLanguageEnglish), 330);
  EXPECT_EQ(SkinResourceOfLanguage(kLanguageChinese), 129);
}

// The order of the device list decides, not the number of the kind: with VID_2FEB ahead of
// VID_28BD the result is 2.
TEST(AppStartupRules, PenTabletKindFromTheFirstKnownVendor) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    int want;
  };
  const Case kCases[] = {
      {"no devices", {}, 0},
      {"unrelated devices", {"USB\\VID_046D&PID_C52B\\1-2", "USB\\VID_0AC8&PID_C497\\SN1"}, 0},
      {"first model", {"USB\\VID_046D&PID_C52B\\1-2", "USB\\VID_28BD&PID_0905\\2-3"}, 1},
      {"second model", {"USB\\VID_2FEB&PID_0001\\2-4"}, 2},
      {"the earlier one in the list wins", {"USB\\VID_2FEB&PID_0001\\2-4", "USB\\VID_28BD&PID_0905\\2-3"}, 2},
      {"the vendor needs its separator", {"USB\\VID_28BDX&PID_0905\\2-3"}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PenTabletKindOf(c.ids), c.want);
  }
}

// The limit applies to decoded characters, not bytes. C2 80 decodes to 128 and passes, C2 81 to
// 129 and fails; a check by bytes would refuse both, since C2 alone is 194.
TEST(AppStartupRules, InstallPathMustBePlain) {
  struct Case {
    const char* path;
    BOOL want;
  };
  const Case kCases[] = {
      {"", TRUE},
      {"/opt/VelmarWeiKe", TRUE},
      {"/opt/Velmar WeiKe (x86)/bin", TRUE},
      {"/home/老师/VelmarWeiKe", FALSE},
      {"/opt/caf\xC3\xA9", FALSE},  // U+00E9
      {"/opt/\xC2\x80", TRUE},      // U+0080 is 128, not above
      {"/opt/\xC2\x81", FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsInstallPathAscii(c.path), c.want);
  }
}

// The distance counts in both directions and must stay under three seconds: 10:20:28 against an
// exit at 10:20:30 is 2 and too soon, 10:20:27 is 3 and allowed. Text that is no exact, real date
// never blocks a start. 2020-02-30 is paired with March 1 because a parser that rolled the day
// over would find a distance of 0 and answer true.
TEST(AppStartupRules, RestartWithinThreeSecondsOfTheExitIsTooSoon) {
  struct Case {
    const char* name;
    const char* lastExit;
    SYSTEMTIME now;
    bool want;
  };
  const Case kCases[] = {
      {"same second", "2020-05-06 10:20:30", At(2020, 5, 6, 10, 20, 30), true},
      {"two seconds later", "2020-05-06 10:20:30", At(2020, 5, 6, 10, 20, 32), true},
      {"three seconds later", "2020-05-06 10:20:30", At(2020, 5, 6, 10, 20, 33), false},
      {"clock put back two seconds", "2020-05-06 10:20:30", At(2020, 5, 6, 10, 20, 28), true},
      {"clock put back three seconds", "2020-05-06 10:20:30", At(2020, 5, 6, 10, 20, 27), false},
      {"across the new year", "2019-12-31 23:59:59", At(2020, 1, 1, 0, 0, 1), true},
      {"a day later, same time", "2020-05-05 10:20:30", At(2020, 5, 6, 10, 20, 30), false},
      {"no recorded exit", "", At(2020, 5, 6, 10, 20, 30), false},
      {"not a date", "yesterday", At(2020, 5, 6, 10, 20, 30), false},
      {"no such day", "2020-02-30 10:20:30", At(2020, 3, 1, 10, 20, 30), false},
      {"trailing text", "2020-05-06 10:20:30x", At(2020, 5, 6, 10, 20, 30), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTooSoonAfterExit(c.lastExit, c.now), c.want);
  }
}

TEST(AppStartupRules, TheExitTimeReadsBackAsWritten) {
  const SYSTEMTIME written = At(2021, 1, 2, 3, 4, 5);
  const std::string text = FormatExitTime(written);
  EXPECT_EQ(text, "2021-01-02 03:04:05");
  const std::optional<SYSTEMTIME> read = ParseExitTime(text);
  ASSERT_TRUE(read);
  // Compared as text, since the written form carries neither weekday nor milliseconds.
  EXPECT_EQ(FormatExitTime(*read), text);
}

// Empty text leaves a default alone, while text that is no number becomes 0 and is then clamped,
// which gives quality 0 but frame rate 10. The bit rate follows the clamped quality as 600 + 54 *
// quality: 35 gives 2490, and 150 is cut to 100 and gives 6000.
TEST(AppStartupRules, StoredQualityAndFrameRateAreClamped) {
  struct Case {
    const char* name;
    const char* quality;
    const char* frameRate;
    int wantQuality, wantBitrate, wantFrameRate;
  };
  const Case kCases[] = {
      {"nothing stored keeps the defaults", "", "", 35, 2490, 25},
      {"in range", "50", "15", 50, 3300, 15},
      {"too high", "150", "60", 100, 6000, 30},
      {"too low", "-5", "5", 0, 600, 10},
      {"not a number reads as 0", "abc", "x", 0, 600, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CRecordController controller;
    ApplyStoredRecordQuality(controller, c.quality, c.frameRate);
    EXPECT_EQ(controller.m_quality, c.wantQuality);
    EXPECT_EQ(controller.m_videoBitrate, c.wantBitrate);
    EXPECT_EQ(controller.m_frameRate, c.wantFrameRate);
  }
}

TEST(AppStartupRules, StoredFlagsAndMicrophoneVolume) {
  struct Case {
    const char* name;
    const char* flag;
    const char* volume;
    BOOL wantFlag;
    // The stored value is kept as read, even -3; the applied one is a positive stored value plus
    // one (40 gives 41), or 71 for zero, negative or empty.
    int wantStored, wantApplied;
  };
  const Case kCases[] = {
      {"nothing stored: on, default volume", "", "", TRUE, 0, 71},
      {"exactly 0 switches off", "0", "0", FALSE, 0, 71},
      {"1 is on", "1", "40", TRUE, 40, 41},
      {"only exactly 0 is off", "00", "60", TRUE, 60, 61},
      {"a negative volume takes the default", " 0", "-3", TRUE, -3, 71},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CRecordController controller;
    // One text feeds all three flags, so each must follow the same rule: "00" and " 0" still mean
    // on.
    ApplyStoredRecordFlags(controller, c.flag, c.flag, c.flag, c.volume);
    EXPECT_EQ(controller.m_recordMouse, c.wantFlag);
    EXPECT_EQ(controller.m_recordSystemSound, c.wantFlag);
    EXPECT_EQ(controller.m_recordMicrophone, c.wantFlag);
    EXPECT_EQ(controller.m_storedMicVolume, c.wantStored);
    EXPECT_EQ(controller.m_micVolume, c.wantApplied);
  }
}

TEST(AppOtherInstances, TheFirstWindowedInstanceStaysAndEveryOtherEnds) {
  struct Case {
    const char* name;
    std::vector<DWORD> others;
    std::set<DWORD> windowed;
    // 0 when no other instance has a window.
    DWORD wantKept;
    std::vector<DWORD> wantEnded;
  };
  const Case kCases[] = {
      {"alone", {}, {}, 0, {}},
      {"windowless others all end", {10, 20}, {}, 0, {10, 20}},
      {"windowless ones before the windowed one end too", {10, 20, 30}, {20}, 20, {10, 30}},
      {"only the first windowed one stays", {10, 20}, {10, 20}, 10, {20}},
      {"windows of unrelated processes count for nothing", {10}, {99}, 0, {10}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // With others 10, 20, 30 and a window only at 20, 20 is kept and 10 and 30 end, in list order;
    // the search for a window must therefore not stop 10 from being ended.
    const InstanceSweep sweep = PlanInstanceSweep(c.others, c.windowed);
    EXPECT_EQ(sweep.kept, c.wantKept);
    EXPECT_EQ(sweep.toEnd, c.wantEnded);
  }
}
