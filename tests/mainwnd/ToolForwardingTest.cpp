// The centre area hands the tool bars' choices to every canvas of the main window.
#include <gtest/gtest.h>

#include <optional>

#include "board/DrawTool.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/CenterPane.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/mainwnd/StandInHost.h"

namespace {

namespace ui = platform::ui::testing;

// Checks that a tool choice made on the centre window reaches the main view, the whiteboard pages
// and the courseware canvas. Each test builds a real centre pane inside a popup window, with
// StandInHost as the application object. The tests call the centre window and read the result back
// from the tool records that the canvases draw with. The pane must exist before the host is
// attached, because the host is handed the addresses of windows inside it.
class ToolForwarding : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    ASSERT_TRUE(m_top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1280, 800), nullptr, 0));
    m_pane.emplace();
    ASSERT_TRUE(m_pane->Create(&m_top, nullptr));
    m_host.Attach(&m_pane->m_centerWnd, &m_pane->m_bottomWnd.m_videoParaTip);
    m_settings.SetDefaults();
    // The centre window only borrows this record, so the fixture owns it and TearDown drops the
    // pane first.
    Centre().m_sharedSettings = &m_settings;
    Centre().ApplyPenSettings();
  }

  void TearDown() override {
    m_pane.reset();
    if (m_top.m_hWnd) m_top.DestroyWindow();
    ui::ProcessMessages();
    // This pointer is static and outlives the fixture, so it is cleared before m_settings goes
    // away.
    CLumbrixWnd::s_sharedSettings = nullptr;
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CCenterWnd& Centre() { return m_pane->m_centerWnd; }
  tagDrawTool& MainTool() { return Centre().m_lumbrixWnd.m_toolRecord; }
  int PageApplications() {
    int sum = 0;
    for (auto& page : Centre().m_baiBanWnd.Pages()) sum += page->m_toolApplications;
    return sum;
  }

  testing_support::StandInHost m_host;
  CWnd m_top;
  std::optional<CCenterPane> m_pane;
  tagDrawSettings m_settings;
};

TEST_F(ToolForwarding, TheMainViewDrawsWithTheSharedSettings) {
  EXPECT_EQ(MainTool().settings, &m_settings);
  EXPECT_EQ(Centre().m_lumbrixWnd.GetCanvas().m_tool, &MainTool());
  Centre().SetTableSize(3, 7);
  EXPECT_EQ(m_settings.tableRows, 3);
  EXPECT_EQ(m_settings.tableCols, 7);
}

TEST_F(ToolForwarding, TheFlashPenTurnsOtherKindsIntoThePen) {
  struct Case {
    const char* name;
    int kind;
    BOOL flash;
    int wantKind;
  };
  const Case cases[] = {
      {"a rectangle cannot flash", DRAWKIND_RECT, TRUE, DRAWKIND_PEN},
      {"the select tool neither", DRAWKIND_SELECT, TRUE, DRAWKIND_PEN},
      {"an arrow can", DRAWKIND_ARROW, TRUE, DRAWKIND_ARROW},
      {"the normal pen too keeps a line", DRAWKIND_LINE, FALSE, DRAWKIND_LINE},
      {"the normal pen on a wave", DRAWKIND_WAVE, FALSE, DRAWKIND_WAVE},
      {"the normal pen on the eraser", DRAWKIND_ERASER, FALSE, DRAWKIND_PEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one window, so the flash state of the row before still holds here. The line
    // row is chosen while flash is 1 from the arrow row, and must still be taken as a line.
    Centre().SetDrawKind(c.kind);
    EXPECT_EQ(MainTool().kind, c.kind);
    const int before = PageApplications();
    Centre().SetPenMode(c.flash);
    EXPECT_EQ(MainTool().kind, c.wantKind);
    EXPECT_EQ(MainTool().flash, c.flash ? 1 : 0);
    // One SetPenMode call must reach each page exactly once, so the sum rises by the number of
    // pages, even in rows where the kind does not change.
    EXPECT_EQ(PageApplications(), before + static_cast<int>(Centre().m_baiBanWnd.Pages().size()));
  }
}

TEST_F(ToolForwarding, TheCoursewareCanvasTakesTheSameToolsAndSettings) {
  COfficeCanvas& courseware = Centre().m_officeCanvas;
  ASSERT_TRUE(courseware.Exists()) << "the courseware view makes its canvas";
  EXPECT_EQ(Centre().m_officeContainer.GetCanvas(), &courseware);
  EXPECT_EQ(courseware.m_toolRecord.owner, &Centre().m_officeContainer);
  EXPECT_EQ(courseware.m_toolRecord.settings, &m_settings);
  EXPECT_EQ(courseware.GetCanvas().m_tool, &courseware.m_toolRecord);
  Centre().SetDrawKind(DRAWKIND_RECT);
  EXPECT_EQ(courseware.m_toolRecord.kind, DRAWKIND_RECT);
  Centre().SetPenMode(TRUE);
  EXPECT_EQ(courseware.m_toolRecord.kind, DRAWKIND_PEN);
  EXPECT_EQ(courseware.m_toolRecord.flash, 1);
  // No document is open: the panel has no courseware canvas to work on.
  EXPECT_FALSE(courseware.IsShown());
}

}  // namespace
