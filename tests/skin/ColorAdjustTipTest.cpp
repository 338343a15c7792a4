/*
 * Drives the colour pop-up with simulated mouse input and compares three things: the messages its
 * owner receives, the slider positions and the rows in the database. A report carries a slider id
 * and a signed value, while positions and rows hold that value plus 100. SetUp seeds the rows,
 * loads the skin of the language under test and creates two possible owners before the pop-up
 * itself. A typical test then binds a preset with SetEffectIndex, opens with ShowAt, empties the
 * recorded reports and acts, so that what Reports returns next comes from that action alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/db/SqliteDb.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ColorAdjustTip.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::TestOutputDir;

namespace {

using Report = std::pair<WPARAM, LPARAM>;

// The window that applies the colours: it writes down what reaches it.
class Owner : public CWnd {
 public:
  // Kept in order of arrival. Reports() empties the list of m_owner, while that of m_other is read
  // directly.
  std::vector<Report> reports;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Narrowing to int restores the sign of a value that arrives as 32 unsigned bits: 0xFFFFFFE2
    // becomes -30.
    if (message == WM_COLOR_ADJUST) reports.emplace_back(wParam, static_cast<int>(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The parameter is the resource id of the skin to load: 129 for Chinese, 330 for English.
class ColorAdjustTipTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    // The rows the program makes at start-up, and no others.
    GetSqliteDb().Execute("DELETE FROM ConfigEffcient;");
    // Preset 2, for example, is stored as 100, 70, 130 and later reported as 0, -30, 30.
    for (int id = 0; id < 4; ++id) {
      const CColorAdjustTip::Values v = CColorAdjustTip::PresetDefault(id);
      ASSERT_TRUE(GetSqliteDb().SetEffect(id, v.brightness, v.saturation, v.contrast));
    }
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), GetParam()));
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 60), nullptr, 0));
    ASSERT_TRUE(m_other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, CRect(0, 100, 50, 150), nullptr, 0));
    ui::ProcessMessages();
    // The pop-up is given a pointer to the skin, so the skin is loaded first and, being declared
    // earlier, is destroyed later.
    m_tip = std::make_unique<CColorAdjustTip>(&m_skin);
  }
  void TearDown() override {
    // The pop-up goes before its owner windows, and the messages are pumped before the windows are
    // counted.
    m_tip.reset();
    m_owner.DestroyWindow();
    m_other.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  std::vector<Report> Reports() {
    // Pending messages are delivered first; the exchange then leaves an empty list, so each call
    // returns just what came since the last one.
    ui::ProcessMessages();
    return std::exchange(m_owner.reports, {});
  }
  CColorAdjustTip::Values Row(int id) {
    CColorAdjustTip::Values v;
    GetSqliteDb().GetEffect(id, v.brightness, v.saturation, v.contrast);
    return v;
  }
  // A point of a slider's bar whose value is `value`.
  POINT BarPoint(int sliderId, int value) {
    ZBProgressBar& slider = m_tip->Slider(sliderId);
    const _ZB_PROGRESS* bar = slider.FindProgress("slider1_1");
    // Scale gives pixels per unit of value and the 0.5 rounds to the nearest pixel. At one pixel
    // per unit, value 150 lies 150 px from the bar's left edge.
    const int x = bar->rect.left + static_cast<int>(value * ZBProgressBarSkin::Scale(*bar) + 0.5);
    return ui::ScreenPoint(slider.m_hWnd, x, (bar->rect.top + bar->rect.bottom) / 2);
  }
  void ClickName(UINT code) {
    CRect r;
    m_tip->ResetBar().GetItemRect(code, &r);
    ui::Click(ui::ScreenPoint(m_tip->ResetBar().m_hWnd, r.CenterPoint().x, r.CenterPoint().y));
    ui::ProcessMessages();
  }

  CWinApp m_app;
  ZBSkinLoader m_skin;
  Owner m_owner;
  Owner m_other;
  std::unique_ptr<CColorAdjustTip> m_tip;
};

TEST_P(ColorAdjustTipTest, StandsCentredAboveThePointAndLooksAsDrawn) {
  ASSERT_TRUE(m_tip->ShowAt(500, 700, &m_owner));
  ui::ProcessMessages();
  CRect placed;
  m_tip->GetWindowRect(&placed);
  // The pop-up is 330 x 122: 335 + 165 = 500 is its middle, and its bottom edge rests on the given
  // 700.
  EXPECT_EQ(placed, CRect(335, 578, 665, 700));
  EXPECT_TRUE(m_tip->IsWindowVisible());
  // Sliders 200 px wide, one row every 34 px; the names' bar at the left.
  const struct {
    int id;
    CRect want;
  } kPlaces[] = {{CColorAdjustTip::kBrightnessId, {80, 20, 280, 34}},
                 {CColorAdjustTip::kSaturationId, {80, 54, 280, 68}},
                 {CColorAdjustTip::kContrastId, {80, 88, 280, 102}}};
  for (const auto& p : kPlaces) {
    CRect r;
    m_tip->Slider(p.id).GetWindowRect(&r);
    m_tip->ScreenToClient(&r);
    EXPECT_EQ(r, p.want) << p.id;
  }
  CRect names;
  m_tip->ResetBar().GetWindowRect(&names);
  m_tip->ScreenToClient(&names);
  EXPECT_EQ(names, CRect(10, 10, 80, 112)) << "inside the frame, 10 px from its top and bottom";
  EXPECT_EQ(ui::SurfacePixel(m_tip->m_hWnd, 0, 60), RGB(0, 161, 233));  // the frame
  EXPECT_EQ(ui::ShownPixel(m_tip->m_hWnd, 40, 121), RGB(0, 161, 233)) << "the frame's foot under the names";
  EXPECT_EQ(ui::SurfacePixel(m_tip->m_hWnd, 300, 5), RGB(34, 34, 34));  // the ground
  // An unbound pop-up reports nothing by opening.
  EXPECT_TRUE(Reports().empty());
  // Bound and opened again so that the saved picture shows the sliders at a preset's values.
  m_tip->SetEffectIndex(1);
  ASSERT_TRUE(m_tip->ShowAt(500, 700, &m_owner));
  ui::ProcessMessages();
  ASSERT_TRUE(ui::SaveWindow(m_tip->m_hWnd, TestOutputDir("record") / ("coloradjust_" + Lang() + ".png")));
}

TEST_P(ColorAdjustTipTest, OpeningABoundPopUpReportsThePresetRow) {
  struct Case {
    const char* name;
    int preset;
    std::vector<Report> want;
  };
  const Case kCases[] = {
      {"soft light", 2, {{10001, 0}, {10002, -30}, {10003, 30}}},
      {"beauty", 1, {{10001, 20}, {10002, 40}, {10003, 40}}},
      // A damaged store without the row reads 0 and shows -100.
      {"missing row", 7, {{10001, -100}, {10002, -100}, {10003, -100}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_tip->SetEffectIndex(c.preset);
    // Binding an existing pop-up reports the row as well; opening reports it again.
    Reports();
    ASSERT_TRUE(m_tip->ShowAt(400, 400, &m_owner));
    // The comparison is exact, so the order of brightness, saturation and contrast is checked
    // along with the values.
    EXPECT_EQ(Reports(), c.want);
    EXPECT_EQ(m_tip->Slider(CColorAdjustTip::kSaturationId).GetPos(), m_tip->m_nSaturation);
  }
}

TEST_P(ColorAdjustTipTest, ANameRestoresThePresetDefaultAndStoresItInTheBoundRowOnly) {
  struct Case {
    const char* name;
    int preset;
    UINT code;
    Report want;
  };
  const Case kCases[] = {
      {"contrast of soft light", 2, CColorAdjustTip::kResetContrast, {10003, 30}},
      {"brightness of beauty", 1, CColorAdjustTip::kResetBrightness, {10001, 20}},
      {"saturation of retro", 3, CColorAdjustTip::kResetSaturation, {10002, -80}},
      {"unbound: neutral", -1, CColorAdjustTip::kResetContrast, {10003, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_tip->SetEffectIndex(c.preset);
    ASSERT_TRUE(m_tip->ShowAt(400, 400, &m_owner));
    // Move every slider off first, so the reset has something to undo.
    for (int id : {10001, 10002, 10003}) ui::Click(BarPoint(id, 10));
    Reports();
    // Needed for the unbound case, where the index is -1: a reset must not end up in row 0.
    const CColorAdjustTip::Values before = Row(0);
    ClickName(c.code);
    EXPECT_EQ(Reports(), std::vector<Report>{c.want});
    EXPECT_EQ(m_tip->Slider(c.want.first).GetPos(), c.want.second + 100);
    if (c.preset >= 0) {
      const CColorAdjustTip::Values row = Row(c.preset);
      // Picks the column that belongs to the slider id in the expected report.
      const int stored = c.want.first == 10001 ? row.brightness : c.want.first == 10002 ? row.saturation : row.contrast;
      EXPECT_EQ(stored, c.want.second + 100);
    } else {
      EXPECT_EQ(Row(0), before);
    }
  }
}

TEST_P(ColorAdjustTipTest, DraggingReportsEveryStepAndWritesTheRow) {
  m_tip->SetEffectIndex(2);
  ASSERT_TRUE(m_tip->ShowAt(400, 400, &m_owner));
  Reports();
  // Preset 2 has its brightness at 100, so the press lands on the thumb and the drag starts
  // without a jump.
  const POINT from = BarPoint(10001, 100), to = BarPoint(10001, 150);
  ui::MouseMove(from);
  ui::MouseDown(from);
  // Five moves, 110 to 150, give the five reports counted at the end. The button is released at
  // the point of the last move.
  for (int v = 110; v <= 150; v += 10) ui::MouseMove(BarPoint(10001, v));
  ui::MouseUp(to);
  const std::vector<Report> reports = Reports();
  ASSERT_GE(reports.size(), 3u);
  for (const Report& r : reports) EXPECT_EQ(r.first, 10001u);
  // The thumb ends where the pointer let go, give or take the bar's rounding.
  EXPECT_NEAR(reports.back().second, 50, 1);
  EXPECT_EQ(Row(2).brightness, reports.back().second + 100);
  EXPECT_EQ(m_tip->m_nBrightness, reports.back().second + 100);
  // The release reports nothing of its own: the last report is the last step.
  EXPECT_EQ(reports.size(), 5u);
}

TEST_P(ColorAdjustTipTest, KeepsItsFirstOwnerAndHidesWithIt) {
  ASSERT_TRUE(m_tip->ShowAt(400, 400, &m_owner));
  ASSERT_TRUE(m_tip->ShowAt(400, 400, &m_other));
  ui::Click(BarPoint(10002, 150));
  ui::ProcessMessages();
  const std::vector<Report> reports = Reports();
  // Stops the test before reports[0] is read from an empty list.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, 10002u);
  EXPECT_NEAR(reports[0].second, 50, 1);
  EXPECT_TRUE(m_other.reports.empty());
  // Unbound, a change lives in the pop-up and its owner only.
  EXPECT_EQ(Row(0), CColorAdjustTip::PresetDefault(0));

  // The owner hidden: the pop-up goes at the next tick, cursor or not.
  ui::MouseMove(ui::ScreenPoint(m_tip->m_hWnd, 300, 60));
  m_owner.ShowWindow(SW_HIDE);
  EXPECT_TRUE(ui::WaitFor([&] { return !m_tip->IsWindowVisible(); }, 1000));
}

TEST_P(ColorAdjustTipTest, StaysWhileTheCursorOrTheFocusIsOnItAndHidesOtherwise) {
  ASSERT_TRUE(m_tip->ShowAt(400, 400, &m_owner));
  ui::MouseAway();
  // It has the focus: the cursor outside does not close it.
  ui::RunFor(500);
  EXPECT_TRUE(m_tip->IsWindowVisible());
  // With the cursor already away, losing the focus removes the last reason to stay open.
  m_other.SetFocus();
  EXPECT_TRUE(ui::WaitFor([&] { return !m_tip->IsWindowVisible(); }, 1000));
}

// The last argument names the runs zh and en instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Languages, ColorAdjustTipTest, ::testing::Values(129, 330),
                         [](const auto& info) { return info.param == 129 ? std::string("zh") : std::string("en"); });

}  // namespace
