// The polygon tool's side count dialog: 3 to 100 are taken, counts outside are refused with
// the warning and the dialog stays; a text that is no number is refused by the data exchange;
// Esc hands back the count the dialog opened with.
#include "board/DlgPolygonParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog/DataExchange.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/board/BoardFixture.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::DuringModal;

class PolygonDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    SetDataRefusalPresenter([this](CWnd*, DataRefusal) { ++m_refusals; });
  }
  void TearDown() override {
    SetDataRefusalPresenter(nullptr);
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  testing_support::StandInBoard m_host;
  int m_refusals = 0;
};

TEST_F(PolygonDialog, TakesThreeToAHundredAndEscGivesBackTheOpeningCount) {
  struct Case {
    const char* name;
    const char* typed;
    INT_PTR result;
    int sides;
    int warnings;
    int refusals;
  } const kCases[] = {
      {"3 is taken", "3", IDOK, 3, 0, 0},
      {"100 is taken", "100", IDOK, 100, 0, 0},
      {"2 is refused", "2", IDCANCEL, 3, 1, 0},
      {"101 is refused", "101", IDCANCEL, 3, 1, 0},
      {"no number keeps the last count", "", IDOK, 3, 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host.m_boxes.clear();
    m_refusals = 0;
    CDlgPolygonParam dialog;
    dialog.m_sides = 3;
    std::string shown;
    DuringModal during({[&] {
                          shown = dialog.GetDlgItem(CDlgPolygonParam::IDC_EDIT_SIDES)->GetWindowText();
                          dialog.GetDlgItem(CDlgPolygonParam::IDC_EDIT_SIDES)->SetWindowText(c.typed);
                          ui::KeyDown(VK_RETURN);
                          ui::KeyUp(VK_RETURN);
                        },
                        [&] {
                          // Still open after a refusal: the teacher gives up.
                          if (dialog.m_hWnd && dialog.IsWindowVisible()) {
                            ui::KeyDown(VK_ESCAPE);
                            ui::KeyUp(VK_ESCAPE);
                          }
                        }});
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(shown, "3");
    EXPECT_EQ(dialog.m_sides, c.sides);
    EXPECT_EQ(static_cast<int>(m_host.m_boxes.size()), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(m_host.m_boxes.front(), "str_polygon");
    }
    EXPECT_EQ(m_refusals, c.refusals);
  }
}

TEST_F(PolygonDialog, DialogLooksFinished) {
  CDlgPolygonParam dialog;
  dialog.m_sides = 3;
  DuringModal during({[&] {
    EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, testing_support::TestOutputDir("mainwnd") / "polygon-dialog.png"));
    EXPECT_GT(ui::GrabShown(dialog.m_hWnd).Colours(), 8u) << "the skin, its text and its field are drawn";
    dialog.EndDialog(IDCANCEL);
  }});
  dialog.DoModal();
}

TEST(DialogInteger, OnlyWholeNumbersAreTaken) {
  struct Case {
    const char* text;
    bool taken;
    int value;
  } const kCases[] = {{"12", true, 12},   {" -3 ", true, -3}, {"+7", true, 7},  {"", false, 0},
                      {"12.5", false, 0}, {"abc", false, 0},  {"-", false, 0}, {"99999999999", false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    int value = 0;
    EXPECT_EQ(ParseDialogInteger(c.text, value), c.taken);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
