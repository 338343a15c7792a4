/*
 * Checks the recording settings dialog: first its static rules, then the dialog itself running
 * modally on a controller and the configuration store. Run hands its steps to DuringModal, which
 * carries them out while DoModal blocks, so the last step has to close the dialog with IDOK or
 * IDCANCEL. A quality change reaches the controller's bit rate at once, whereas the tests expect
 * the store and the resolution callback to be touched on IDOK and left alone on IDCANCEL.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/DlgRecordSet.h"
#include "record/RecordController.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::DuringModal;
using testing_support::RecordWindowsHost;
using testing_support::TestOutputDir;

namespace {

TEST(RecordSetRules, TheScreenWidthDecidesWhichResolutionsAreOffered) {
  using C = CDlgRecordSet;
  struct Case {
    const char* name;
    int width;
    std::vector<C::Choice> offered;
    int storedCustomEntry;
    int stored1080pEntry;
  };
  // An entry is a position in the offered list, not the stored number. Custom is stored as 4 but
  // sits at 2, 3 or 4, depending on how many resolutions the screen width lets in before it.
  const Case kCases[] = {
      {"1600 px", 1600, {C::kFitScreen, C::k480p, C::kCustom}, 2, 0},
      {"1920 px offers 720p", 1920, {C::kFitScreen, C::k480p, C::k720p, C::kCustom}, 3, 0},
      {"2262 px offers 1080p", 2262, {C::kFitScreen, C::k480p, C::k720p, C::k1080p, C::kCustom}, 4, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(C::OfferedChoices(c.width), c.offered);
    EXPECT_EQ(C::EntryForStored(4, c.width), c.storedCustomEntry);
    // A stored 1080p can meet a screen that no longer offers it; the choice then falls back to
    // entry 0, the fit to the screen.
    EXPECT_EQ(C::EntryForStored(2, c.width), c.stored1080pEntry);
    EXPECT_EQ(C::EntryForStored(3, c.width), 0);
    EXPECT_EQ(C::EntryForStored(0, c.width), 1);
    EXPECT_EQ(C::EntryForStored(17, c.width), 0);
  }
}

TEST(RecordSetRules, TheEstimateFollowsBitRateAndFrameRate) {
  struct Case {
    const char* name;
    int quality, frameRate;
    const char* minute;
    const char* hour;
  };
  // The hour is 60 times the minute figure as shown, not the exact one: 19 * 60 = 1140 and 23 * 60
  // = 1380.
  const Case kCases[] = {
      {"quality 35 at 25 fps", 35, 25, "  19  M", "   1140  M"},
      {"quality 35 at 30 fps", 35, 30, "  23  M", "   1380  M"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const double x = CDlgRecordSet::MegabytesPerMinute(BitrateForQuality(c.quality), c.frameRate);
    EXPECT_EQ(CDlgRecordSet::MinuteText(x), c.minute);
    EXPECT_EQ(CDlgRecordSet::HourText(x), c.hour);
  }
  EXPECT_EQ(BitrateForQuality(0), 600);
  EXPECT_EQ(BitrateForQuality(100), 6000);
  // An entry of -1, a combo without a selection, counts as 25 frames a second.
  EXPECT_EQ(CDlgRecordSet::FrameRateOfEntry(-1), 25);
  EXPECT_EQ(CDlgRecordSet::FrameRateOfEntry(4), 30);
}

class RecordSetTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    // These differ from the 35 and 30 that the OK test ends with, so both storing and not storing
    // can be seen in the database.
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordQuality, "50"));
    ASSERT_TRUE(GetSqliteDb().SetConfig(kCfgRecordFrameRate, "20"));
    m_host = std::make_unique<RecordWindowsHost>(GetParam());
    m_controller.m_quality = 50;
    m_controller.m_videoBitrate = BitrateForQuality(50);
  }
  void TearDown() override {
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }
  void Run(CDlgRecordSet& dialog, std::vector<std::function<void()>> steps) {
    // The count is taken before the steps are moved away. Comparing it after DoModal catches a
    // dialog that closed before all its steps had run.
    const std::size_t count = steps.size();
    DuringModal during(std::move(steps));
    dialog.DoModal();
    EXPECT_EQ(during.Ran(), count);
  }

  std::unique_ptr<RecordWindowsHost> m_host;
  CWinApp m_app;
  CRecordController m_controller;
};

TEST_P(RecordSetTest, EnterEscAndCancelStoreNothingAndCancelGivesTheQualityBack) {
  CDlgRecordSet dialog(nullptr, 3, 12, 50, &m_controller);
  // No resolution choice is -1, so finding it unchanged later shows that the callback did not run.
  int applied = -1;
  dialog.m_applyResolution = [&](int choice) { applied = choice; };
  Run(dialog, {[&] {
                 // 12 is none of the five: the box shows the 25 it counts as, not nothing.
                 EXPECT_EQ(dialog.FrameRateCombo().GetCurSel(), 3);
                 EXPECT_EQ(dialog.GetFrameRate(), 25);
                 EXPECT_EQ(dialog.ResolutionCombo().GetCurSel(), 0);
                 ASSERT_TRUE(ui::SaveWindow(dialog.m_hWnd, TestOutputDir("record") / ("settings_" + Lang() + ".png")));
                 // The result of the keys is asked for in the next step, after the dialog's loop
                 // has had its turn to act on them.
                 ui::KeyDown(VK_RETURN);
                 ui::KeyUp(VK_RETURN);
                 ui::KeyDown(VK_ESCAPE);
                 ui::KeyUp(VK_ESCAPE);
               },
               [&] {
                 EXPECT_TRUE(dialog.IsWindowVisible());  // neither key closed it
                 dialog.SetQuality(100);
                 EXPECT_EQ(m_controller.m_videoBitrate, 6000);  // live while the dialog runs
                 dialog.SetQuality(0);
                 EXPECT_EQ(m_controller.m_videoBitrate, 600);
                 dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
               }});
  EXPECT_EQ(applied, -1);
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgRecordQuality), "50");
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgRecordFrameRate), "20");
  EXPECT_EQ(m_controller.m_quality, 50);
  // The live changes left 600 in the controller, so this proves that Cancel restores the rate of
  // the quality the dialog was opened with.
  EXPECT_EQ(m_controller.m_videoBitrate, BitrateForQuality(50));
}

TEST_P(RecordSetTest, OkStoresQualityAndFrameRateAndAppliesTheResolution) {
  CDlgRecordSet dialog(nullptr, 0, 25, 35, &m_controller);
  int applied = -1;
  dialog.m_applyResolution = [&](int choice) { applied = choice; };
  Run(dialog, {[&] {
                 EXPECT_EQ(dialog.GetResolutionChoice(), CDlgRecordSet::k480p);
                 EXPECT_EQ(dialog.GetMinuteText(), "  19  M");
                 dialog.FrameRateCombo().SetCurSel(4);
                 // The estimate is refreshed by the notification, which SetCurSel does not raise
                 // by itself.
                 dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgRecordSet::kFrameRateComboId, CBN_SELCHANGE), 0);
                 EXPECT_EQ(dialog.GetMinuteText(), "  23  M");
                 EXPECT_EQ(dialog.GetHourText(), "   1380  M");
                 dialog.SendMessage(WM_COMMAND, IDOK, 0);
               }});
  EXPECT_EQ(applied, CDlgRecordSet::k480p);
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgRecordQuality), "35");
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgRecordFrameRate), "30");
  EXPECT_EQ(m_controller.m_frameRate, 30);
  // The frame rate is kept beside the bit rate and not worked into it: 2490 is quality 35 alone,
  // although 30 frames a second were chosen.
  EXPECT_EQ(m_controller.m_videoBitrate, 2490);
}

// The vertical middle of the white ink in the label column beside a box (window coordinates),
// -1 when there is none.
double LabelMiddle(HWND dialog, const RECT& box) {
  int first = -1, last = -1;
  // The search goes 12 rows beyond the box on both sides, so a label that sits too high or too low
  // is still measured whole and not cut at the edge.
  for (int y = box.top - 12; y < box.bottom + 12; ++y) {
    for (int x = 10; x < 70; ++x) {
      const COLORREF p = ui::SurfacePixel(dialog, x, y);
      // CLR_INVALID has all its bits set and would pass for white, so it is ruled out before the
      // channels are read. One bright pixel is enough to count the row.
      if (p != CLR_INVALID && GetRValue(p) > 160 && GetGValue(p) > 160 && GetBValue(p) > 160) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return first < 0 ? -1 : (first + last) / 2.0;
}

TEST_P(RecordSetTest, OpensOnTheStoredFrameRateWithItsLabelsOnTheMiddleOfTheirBoxes) {
  CDlgRecordSet dialog(nullptr, 3, 20, 50, &m_controller);
  Run(dialog, {[&] {
    EXPECT_EQ(dialog.FrameRateCombo().GetCurSel(), 2);
    EXPECT_EQ(dialog.FrameRateCombo().GetWindowText(), "20");
    ASSERT_TRUE(ui::SaveWindow(dialog.m_hWnd, TestOutputDir("record") / ("settings_rate_" + Lang() + ".png")));
    CRect window;
    dialog.GetWindowRect(&window);
    CWnd* slider = dialog.GetDlgItem(11);
    ASSERT_NE(slider, nullptr);
    for (CWnd* box : {static_cast<CWnd*>(&dialog.ResolutionCombo()), static_cast<CWnd*>(&dialog.FrameRateCombo()), slider}) {
      CRect r;
      box->GetWindowRect(&r);
      // GetWindowRect gives screen coordinates, while LabelMiddle reads the dialog's surface from
      // its own corner.
      r.OffsetRect(-window.left, -window.top);
      SCOPED_TRACE(r.top);
      const double label = LabelMiddle(dialog.m_hWnd, r);
      ASSERT_GE(label, 0) << "no label beside the box";
      // Within the half descent that ink without descenders sits above the text's middle.
      EXPECT_NEAR(label, (r.top + r.bottom - 1) / 2.0, 2.5) << "the label stands on the middle of its box";
    }
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
}

INSTANTIATE_TEST_SUITE_P(Languages, RecordSetTest, ::testing::Values(129, 330));

}  // namespace
