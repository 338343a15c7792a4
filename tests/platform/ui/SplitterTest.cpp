// The splitter: panes by id, splitting and deleting rows and columns, layout by ideal and
// minimum sizes, and dragging a bar.
#include <memory>
#include <vector>

#include "platform/ui/window/SplitterWnd.h"
#include "tests/platform/ui/UiTest.h"

namespace {

namespace ui = platform::ui::testing;
using uitest::UiTest;

class SplitterTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(uitest::CreatePopup(m_top, 0, 0, 800, 600));
    m_context.m_pNewViewClass = [this](CWnd* parent, UINT id, DWORD style) {
      ++m_made;
      if (m_refuse) return std::unique_ptr<CWnd>();
      auto view = std::make_unique<uitest::RecordingWnd>();
      if (!view->Create(nullptr, "", style, CRect(0, 0, 0, 0), parent, id)) return std::unique_ptr<CWnd>();
      return std::unique_ptr<CWnd>(std::move(view));
    };
  }
  void TearDown() override {
    m_splitter.reset();
    m_top.DestroyWindow();
    ui::ProcessMessages();
    UiTest::TearDown();
  }

  CSplitterWnd& Make(int rows, int cols) {
    m_splitter = std::make_unique<CSplitterWnd>();
    EXPECT_TRUE(m_splitter->Create(&m_top, rows, cols, SIZE{40, 30}, &m_context));
    m_splitter->MoveWindow(0, 0, 800, 600, TRUE);
    return *m_splitter;
  }
  static CRect Place(CWnd* pane) {
    CRect r;
    pane->GetWindowRect(&r);
    pane->GetParent()->ScreenToClient(&r);
    return r;
  }

  CWnd m_top;
  CCreateContext m_context;
  std::unique_ptr<CSplitterWnd> m_splitter;
  int m_made = 0;
  bool m_refuse = false;
};

TEST_F(SplitterTest, PanesAreNamedByTheirPlace) {
  CSplitterWnd& s = Make(2, 2);
  ASSERT_TRUE(s.SplitColumn(300));
  ASSERT_TRUE(s.SplitRow(200));
  EXPECT_EQ(m_made, 4);
  struct Case {
    int row, col, id;
  };
  for (const Case& c : {Case{0, 0, 0xE900}, Case{0, 1, 0xE901}, Case{1, 0, 0xE910}, Case{1, 1, 0xE911}}) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(s.GetPane(c.row, c.col), nullptr);
    EXPECT_EQ(s.GetPane(c.row, c.col)->GetDlgCtrlID(), c.id);
    int row = -1, col = -1;
    EXPECT_TRUE(s.IsChildPane(s.GetPane(c.row, c.col), &row, &col));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
  }
  // The default bars are 7 px, with a 2 px border all round.
  EXPECT_EQ(Place(s.GetPane(0, 0)), CRect(2, 2, 302, 202));
  EXPECT_EQ(Place(s.GetPane(1, 1)), CRect(309, 209, 798, 598));
  EXPECT_FALSE(s.SplitColumn(100)) << "no third column";
  EXPECT_EQ(m_made, 4);
}

TEST_F(SplitterTest, DeletingAColumnDestroysItsPanesAndMovesTheRestLeft) {
  CSplitterWnd& s = Make(1, 3);
  ASSERT_TRUE(s.SplitColumn(200));
  ASSERT_TRUE(s.SplitColumn(200));
  CWnd* third = s.GetPane(0, 2);
  const HWND middle = s.GetPane(0, 1)->m_hWnd;
  s.DeleteColumn(1);
  EXPECT_FALSE(::IsWindow(middle));
  EXPECT_EQ(s.GetColumnCount(), 2);
  EXPECT_EQ(s.GetPane(0, 1), third);
  EXPECT_EQ(third->GetDlgCtrlID(), 0xE901);
  EXPECT_EQ(s.GetPane(0, 2), nullptr);
}

TEST_F(SplitterTest, AViewThatCannotBeMadeKeepsTheSmallerGrid) {
  CSplitterWnd& s = Make(2, 2);
  m_refuse = true;
  EXPECT_FALSE(s.SplitColumn(300));
  EXPECT_EQ(s.GetColumnCount(), 1);
  EXPECT_EQ(Place(s.GetPane(0, 0)), CRect(2, 2, 798, 598));
}

TEST_F(SplitterTest, PanesKeepTheirMinimumWhileThereIsRoom) {
  CSplitterWnd& s = Make(1, 2);
  ASSERT_TRUE(s.SplitColumn(10));
  int current = 0, min = 0;
  s.GetColumnInfo(0, current, min);
  EXPECT_EQ(min, 40);
  EXPECT_EQ(current, 40) << "an ideal below the minimum takes the minimum";
  s.SetColumnInfo(0, 5000, 40);
  s.RecalcLayout();
  s.GetColumnInfo(0, current, min);
  EXPECT_EQ(current, 796 - 7) << "never more than the room before the last";
  s.GetColumnInfo(1, current, min);
  EXPECT_EQ(current, 0);
}

TEST_F(SplitterTest, DraggingABarMovesItWithinTheMinimums) {
  struct Case {
    const char* name;
    int toX;
    int wantLeftWidth;
  };
  const Case cases[] = {
      {"right", 500, 495},
      {"past the right pane's minimum", 790, 796 - 7 - 40},
      {"past the left pane's minimum", 5, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSplitterWnd& s = Make(1, 2);
    ASSERT_TRUE(s.SplitColumn(300));
    const CRect bar(302, 2, 309, 598);
    ui::MouseDown(ui::ScreenPoint(s.m_hWnd, 305, 300));
    EXPECT_EQ(s.TrackingBar(), 1);
    ui::MouseMove(ui::ScreenPoint(s.m_hWnd, c.toX, 300));
    // The band shows where the bar will go; the panes stay until the release.
    EXPECT_EQ(Place(s.GetPane(0, 0)).Width(), 300);
    ui::MouseUp(ui::ScreenPoint(s.m_hWnd, c.toX, 300));
    ui::ProcessMessages();
    EXPECT_EQ(s.TrackingBar(), 0);
    EXPECT_EQ(Place(s.GetPane(0, 0)).Width(), c.wantLeftWidth);
    EXPECT_EQ(Place(s.GetPane(0, 1)).left, 2 + c.wantLeftWidth + 7);
  }
}

TEST_F(SplitterTest, TheFocusedPaneIsTheActiveOne) {
  CSplitterWnd& s = Make(1, 2);
  ASSERT_TRUE(s.SplitColumn(300));
  EXPECT_EQ(s.GetActivePane(), nullptr);
  s.SetActivePane(0, 1);
  int row = -1, col = -1;
  EXPECT_EQ(s.GetActivePane(&row, &col), s.GetPane(0, 1));
  EXPECT_EQ(col, 1);
  // Deleting the active pane hands the focus on.
  s.DeleteView(0, 1);
  EXPECT_EQ(CWnd::GetFocus(), s.GetPane(0, 0));
}

}  // namespace
