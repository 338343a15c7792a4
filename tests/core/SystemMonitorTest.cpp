/*
 * Checks the system monitoring and the start-up warnings without depending on real load or disk
 * figures: scripted readings go in through injected functions or as literal text, and what comes
 * out is compared with tables or caught by a mock of the application. The load tracker and the
 * disk check are first tested alone, then together inside a running monitor. The parsers get fixed
 * kernel texts, and one test reads the real computer with loose bounds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "core/StartupWarnings.h"
#include "core/SystemMonitor.h"
#include "core/SystemProbes.h"
#include "tests/core/MockAppServices.h"
#include "tests/support/TestHome.h"

using testing::_;
using testing::NiceMock;
using testing::Return;
using testing_support::MockAppServices;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kGb = 1024ull * 1024 * 1024;

// Each call returns the next figure and the last one repeats from then on: two figures are read at
// indexes 0, 1, 1, 1. The position lives behind a shared pointer, so copies of the returned
// function advance together. The list must not be empty, or size() - 1 wraps round and the index
// runs past the end.
DiskSpaceCheck::FreeSpace Figures(std::vector<Result<std::uint64_t>> figures) {
  auto shared = std::make_shared<std::vector<Result<std::uint64_t>>>(std::move(figures));
  auto next = std::make_shared<std::size_t>(0);
  return [shared, next](const fs::path&) { return (*shared)[std::min((*next)++, shared->size() - 1)]; };
}

Result<std::uint64_t> Failed() { return MakeError(5, "no such drive"); }

}  // namespace

// All steps feed one tracker, so each expectation depends on the loads before it. The first four
// high samples count, the repeated 99 is skipped, the next five make nine, and the following 96 is
// the tenth. Adding or removing a high sample moves the overload step.
TEST(CpuLoadTracker, PostsChangesAndLogsSustainedOverloadOnce) {
  CpuLoadTracker tracker;
  struct Step {
    int load;
    bool posted;
    bool overloaded;
  };
  const Step steps[] = {
      {0, false, false},    // equals the initial value
      {97, true, false}, {98, true, false}, {97, true, false}, {99, true, false},
      {99, false, false},   // repeated: neither counts nor resets
      {96, true, false}, {97, true, false}, {98, true, false}, {99, true, false}, {97, true, false},
      {96, true, true},     // the tenth changed sample above 95
      {97, true, false},    // counted on, but logged only at exactly ten
      {100, false, false},  // never posted
      {50, true, false},    // resets
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.load);
    const CpuLoadTracker::Outcome outcome = tracker.OnLoad(step.load);
    EXPECT_EQ(outcome.post.has_value(), step.posted);
    // Guards the dereference: a failed EXPECT above does not end the test, and reading an empty
    // optional is undefined.
    if (step.posted) {
      EXPECT_EQ(*outcome.post, step.load);
    }
    EXPECT_EQ(outcome.overloaded, step.overloaded);
  }
}

TEST(DiskSpaceCheck, WarnsBelowTwoGigabytesAndChoosesTheNextCheck) {
  struct Case {
    const char* name;
    std::vector<Result<std::uint64_t>> figures;
    std::vector<int> intervals;
    int warnings;
  };
  // The intervals are the results of successive Run calls on one check; the warnings are the total
  // over those calls. In the failed re-check, the first Run sees 1 GB and warns; the second gets
  // an error, still works with 1 GB, and so warns again and returns 10.
  const Case cases[] = {
      {"short", {kGb * 19 / 10}, {10, 10}, 2},
      {"plenty", {25 * kGb}, {3600}, 0},
      {"normal", {5 * kGb}, {60}, 0},
      {"exactly two", {2 * kGb}, {60}, 0},
      // Nothing known is not "no space".
      {"first query fails", {Failed()}, {60}, 0},
      {"failed re-check keeps the last figure", {kGb, Failed()}, {10, 10}, 2},
      {"recovers", {kGb, 30 * kGb}, {10, 3600}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new mock for each case: its call count is verified when it is destroyed at the end of the
    // iteration, so no warnings carry over to the next case.
    NiceMock<MockAppServices> app;
    ON_CALL(app, GetSkinText("str_msg_disk_insufficient")).WillByDefault(Return("Insufficient disk space"));
    EXPECT_CALL(app, SetWarning(kWarningDiskInsufficient, "Insufficient disk space")).Times(c.warnings);
    DiskSpaceCheck check(app, Figures(c.figures));
    for (int want : c.intervals) EXPECT_EQ(check.Run("/save"), want);
  }
}

TEST(SystemMonitor, PostsTheLoadAndRepeatsTheDiskWarningWhileSpaceIsShort) {
  NiceMock<MockAppServices> app;
  ON_CALL(app, GetSkinText(_)).WillByDefault(Return("low"));
  // Processor times whose load alternates between 10% and 20%, so every sample is posted.
  auto tick = std::make_shared<std::atomic<int>>(0);
  auto times = std::make_shared<CpuTimes>();
  SystemMonitor::Options options;
  options.saveFolder = [] { return fs::path("/save"); };
  // The single figure repeats at every query, so space stays short and the warning can come a
  // second time.
  options.freeSpace = Figures({kGb * 19 / 10});
  options.cpuTimes = [tick, times] {
    const int busy = (++*tick % 2 == 0) ? 10 : 20;
    times->user += busy;
    times->idle += 100 - busy;
    // Kernel time includes idle time. With busy at 20, user grows by 20 and kernel by 80, all of
    // it idle, so 20 of 100 is a load of 20%.
    times->kernel += 100 - busy;
    return std::optional<CpuTimes>(*times);
  };
  options.sampleMs = 1;

  std::promise<void> twice;
  std::atomic<int> warnings{0};
  EXPECT_CALL(app, SetWarning(kWarningDiskInsufficient, "low")).WillRepeatedly([&](int, const std::string&) {
    // Only the second warning may fulfil the promise; a further set_value would throw, and more
    // warnings can arrive before the monitor stops.
    if (++warnings == 2) twice.set_value();
  });
  std::atomic<int> posted{0};
  EXPECT_CALL(app, PostCpuUsage(testing::AnyOf(10, 20))).WillRepeatedly([&](int) { ++posted; });

  // Declared after everything its callbacks refer to, so it is destroyed before them, also when
  // the assertion below leaves the test early.
  SystemMonitor monitor(app, options);
  monitor.Start();
  ASSERT_EQ(twice.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  monitor.Stop();
  EXPECT_GE(posted.load(), 10);  // the second warning came with the tenth posted sample
}

TEST(SystemProbes, ParsersReadTheKernelsTexts) {
  // User is 100 + 5 (nice) and idle is 800 + 20 (waiting for I/O). Kernel adds interrupt and
  // stolen time plus the idle sum: 876. The guest figure 7 is left out, and the cpu0 line must not
  // be added.
  const auto times = ParseCpuTimes("cpu  100 5 50 800 20 3 2 1 7 0\ncpu0 1 2 3 4 5 6 7 8 9 0\n");
  ASSERT_TRUE(times);
  EXPECT_EQ(times->user, 105u);
  EXPECT_EQ(times->idle, 820u);
  EXPECT_EQ(times->kernel, 50u + 3 + 2 + 1 + 820);
  EXPECT_FALSE(ParseCpuTimes("intr 1 2 3"));

  std::string name = "kept";
  int mhz = 0;
  // The clock is rounded, not cut off: 1799.512 gives 1800.
  ParseCpuInfo("processor\t: 0\nmodel name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\ncpu MHz\t\t: 1799.512\n", name,
               mhz);
  EXPECT_EQ(name, "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz");
  EXPECT_EQ(mhz, 1800);
  name = "kept";
  mhz = 7;
  // Without a model name or clock line, both outputs keep what the caller put in.
  ParseCpuInfo("processor\t: 0\nBogoMIPS\t: 48.00\n", name, mhz);
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(mhz, 7);

  EXPECT_EQ(ParseMemTotal("MemTotal:        8048576 kB\nMemFree: 1 kB\n"), 8048576ull * 1024);
  EXPECT_EQ(ParseAddressSpaceLimit("Max address space         unlimited            unlimited            bytes\n"),
            std::nullopt);
  // The first column, the soft limit, decides; the unlimited hard limit beside it is ignored.
  EXPECT_EQ(ParseAddressSpaceLimit("Max address space         4294967296           unlimited            bytes\n"),
            4294967296ull);
}

TEST(SystemProbes, LoadBetweenTwoReadings) {
  struct Case {
    const char* name;
    CpuTimes before, after;
    std::optional<int> want;
  };
  // The braces hold idle, kernel, user. In the first case idle grows by 75 and kernel by 100, so
  // 25 of 100 was busy. Without any growth there is nothing to divide by, hence no value.
  const Case cases[] = {
      {"quarter busy", {100, 200, 100}, {175, 300, 100}, 25},
      {"all busy", {0, 0, 0}, {0, 50, 50}, 100},
      {"idle", {0, 0, 0}, {80, 80, 0}, 0},
      {"no time passed", {5, 10, 10}, {5, 10, 10}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CpuLoadBetween(c.before, c.after), c.want);
  }
}

TEST(SystemProbes, ThisComputerGivesSaneFigures) {
  const auto first = ReadCpuTimes();
  ASSERT_TRUE(first);
  EXPECT_GE(first->kernel, first->idle);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto second = ReadCpuTimes();
  ASSERT_TRUE(second);
  // No load is a valid answer here, since the counters may not have moved between the readings.
  if (const auto load = CpuLoadBetween(*first, *second)) {
    EXPECT_GE(*load, 0);
    EXPECT_LE(*load, 100);
  }

  std::string name, type;
  int count = 0, mhz = 0;
  GetCpuInfo(name, type, count, mhz);
  EXPECT_GE(count, 1);
  // Zero means the clock is unknown, which some computers report.
  if (mhz != 0) {
    EXPECT_GT(mhz, 100);
    EXPECT_LT(mhz, 20000);
  }
  double physical = 0, virtualGb = 0;
  GetMemoryInfo(physical, virtualGb);
  EXPECT_GT(physical, 0.1);
  EXPECT_LT(physical, 1e5);
  EXPECT_GT(virtualGb, 1.0);
}

TEST(SystemProbes, CountsVideoFilesOnly) {
  const fs::path save = testing_support::MakeTempDir("save");
  EXPECT_EQ(CountRecordedVideos(save, [](std::string_view) { return true; }), 0);  // no video folder
  // Also makes a folder named like a video, which must not be counted.
  fs::create_directories(save / "Video" / "temp.mp4");
  for (int i = 0; i < 51; ++i) testing_support::WriteFileBytes(save / "Video" / ("QM" + std::to_string(i) + ".mp4"), "");
  // Has the accepted extension, so only its leading dot can exclude it.
  testing_support::WriteFileBytes(save / "Video" / ".hidden.mp4", "");
  testing_support::WriteFileBytes(save / "Video" / "videolist.txt", "");
  testing_support::WriteFileBytes(save / "Video" / "cover.jpg", "");
  const auto isVideo = [](std::string_view extension) { return extension == ".mp4"; };
  EXPECT_EQ(CountRecordedVideos(save, isVideo), 51);
}

TEST(StartupWarnings, WhatStartUpRaises) {
  struct Case {
    const char* name;
    StartupFacts facts;
    std::vector<WarningId> want;
  };
  // The later members keep their defaults, which must raise no warning, or the first case would
  // fail.
  const StartupFacts ok{true, 8, 3000, 16, 71, 10, 1};
  const auto with = [&](auto change) {
    StartupFacts facts = ok;
    change(facts);
    return facts;
  };
  // Whole lists are compared, so the order of the warnings counts too. The processor cases put the
  // limit between 4 x 2000 = 8000, which warns, and 4 x 2100 = 8400, which does not. An unknown
  // clock suppresses the warning even with 1 GB of memory.
  const Case cases[] = {
      {"a good computer", ok, {}},
      {"4 x 2000 MHz is weak", with([](StartupFacts& f) { f.cpuCount = 4; f.cpuMhz = 2000; }), {kWarningComputerTooLow}},
      {"4 x 2100 MHz is not", with([](StartupFacts& f) { f.cpuCount = 4; f.cpuMhz = 2100; }), {}},
      {"little memory", with([](StartupFacts& f) { f.physicalGb = 1.5; }), {kWarningComputerTooLow}},
      {"unknown clock", with([](StartupFacts& f) { f.cpuMhz = 0; f.physicalGb = 1; }), {}},
      {"no speaker", with([](StartupFacts& f) { f.hasSpeaker = false; }), {kWarningNoSpeaker}},
      {"microphone 41", with([](StartupFacts& f) { f.appliedMicVolume = 41; }), {kWarningMicVolumeTooLow}},
      {"microphone 50", with([](StartupFacts& f) { f.appliedMicVolume = 50; }), {kWarningMicVolumeTooLow}},
      {"microphone 51", with([](StartupFacts& f) { f.appliedMicVolume = 51; }), {}},
      {"51 videos", with([](StartupFacts& f) { f.recordedVideos = 51; }), {kWarningTooManyVideos}},
      {"50 videos", with([](StartupFacts& f) { f.recordedVideos = 50; }), {}},
      {"two adapters", with([](StartupFacts& f) { f.displayAdapters = 2; }), {kWarningMoreAdapters}},
      {"no compositing manager", with([](StartupFacts& f) { f.compositing = false; }), {kWarningTheme}},
      {"a Wayland desktop: hot keys only with the focus", with([](StartupFacts& f) { f.waylandDesktop = true; }),
       {kWarningHotKeysFocusOnly}},
      {"a Wayland desktop that binds the hot keys",
       with([](StartupFacts& f) { f.waylandDesktop = true; f.desktopShortcuts = true; }), {}},
      {"all, in order", {false, 2, 1000, 1, 10, 60, 3, false},
       {kWarningTheme, kWarningNoSpeaker, kWarningComputerTooLow, kWarningMicVolumeTooLow, kWarningTooManyVideos,
        kWarningMoreAdapters}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseStartupWarnings(c.facts), c.want);
  }
}

TEST(StartupWarnings, TheSkinTextGoesToTheBottomBar) {
  MockAppServices app;
  EXPECT_CALL(app, GetSkinText("str_msg_more_adapter")).WillOnce(Return("Multicard warning"));
  // The literal 9 pins the number behind the warning's name, so renumbering fails here.
  EXPECT_CALL(app, SetWarning(9, "Multicard warning"));
  AddStartupWarning(app, kWarningMoreAdapters);
  EXPECT_STREQ(WarningSkinKey(kWarningComputerTooLow), "str_msg_Computer_too_low");
  // An id without a skin text gives an empty string, not a null pointer, which would fail this
  // comparison.
  EXPECT_STREQ(WarningSkinKey(3), "");
}
