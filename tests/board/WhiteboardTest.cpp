// The whiteboard: its pages of one, two or four panes, panes that keep their content across
// layouts, the current pane, dragging the splitter, and paging.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "board/DrawObj.h"
#include "board/whiteboard/BaiBanWnd.h"
#include "courseware/WBOfficeWnd.h"
#include "tests/board/BoardFixture.h"
#include "tests/platform/office/MiniPdf.h"
#include "tests/skin/MemoryCanvas.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::BoardTest;

class WhiteboardTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    m_host.m_workMode = CBaiBanWnd::kWhiteboardMode;
    m_board = std::make_unique<CBaiBanWnd>();
    ASSERT_TRUE(m_board->Create(&m_top, 1002));
    m_board->MoveWindow(0, 0, 1000, 560, TRUE);
    m_board->ShowWindow(SW_SHOW);
    ui::ProcessMessages();
  }

  void TearDown() override {
    for (auto& page : m_board->Pages()) {
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
          if (CWnd* pane = page->m_splitter.GetDlgItem(page->m_splitter.IdFromRowCol(row, col))) {
            static_cast<CLumbrixWnd*>(pane)->m_picture.Close(FALSE);
          }
        }
      }
    }
    m_board.reset();
    BoardTest::TearDown();
  }

  CWBContainer& Page() { return *m_board->GetCurrentPage(); }
  CLumbrixWnd* Pane(int row, int col) { return Page().GetPane(row, col); }
  // Every pane window the page ever made, shown or not, by id.
  CLumbrixWnd* AnyPane(int row, int col) {
    return static_cast<CLumbrixWnd*>(Page().m_splitter.GetDlgItem(Page().m_splitter.IdFromRowCol(row, col)));
  }
  static CRect RectIn(CWnd* wnd, CWnd* parent) {
    CRect r;
    wnd->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
  }

  std::unique_ptr<CBaiBanWnd> m_board;
};

TEST_F(WhiteboardTest, EachLayoutShowsItsPanesWithTheirIds) {
  struct Case {
    const char* name;
    int layout;
    std::vector<int> shownIds;
    CRect firstPane;
  };
  // 1000 x 560 with 2 px between panes.
  const Case cases[] = {
      {"four", 3, {0xE900, 0xE901, 0xE910, 0xE911}, CRect(0, 0, 500, 280)},
      {"one", 0, {0xE900}, CRect(0, 0, 1000, 560)},
      {"side by side", 1, {0xE900, 0xE901}, CRect(0, 0, 500, 560)},
      {"above each other", 2, {0xE900, 0xE910}, CRect(0, 0, 1000, 280)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page().SetLayout(c.layout);
    ui::ProcessMessages();
    std::vector<int> shown;
    std::set<int> numbers;
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 2; ++col) {
        CLumbrixWnd* pane = AnyPane(row, col);
        if (!pane || !pane->IsWindowVisible()) continue;
        shown.push_back(pane->GetDlgCtrlID());
        EXPECT_EQ(pane->GetCanvas().m_paneNo, 2 * row + col);
        EXPECT_EQ(pane->GetCanvas().m_tool, &Page().m_pageTool) << "every pane draws with the page's tool";
      }
    }
    EXPECT_EQ(shown, c.shownIds);
    EXPECT_EQ(RectIn(Pane(0, 0), &Page()), c.firstPane);
    if (c.layout == 1) {
      EXPECT_EQ(RectIn(Pane(0, 1), &Page()), CRect(502, 0, 1000, 560));
    }
    if (c.layout == 2) {
      EXPECT_EQ(RectIn(Pane(1, 0), &Page()), CRect(0, 282, 1000, 560));
    }
  }
}

TEST_F(WhiteboardTest, PanesKeepTheirDrawingsAcrossLayouts) {
  Page().SetLayout(3);
  CLumbrixWnd* corner = Pane(1, 1);
  ASSERT_NE(corner, nullptr);
  CDrawWnd& canvas = corner->GetCanvas();
  canvas.AddObject(new CDrawObj(DRAWKIND_RECT, 0, RECT{10, 10, 80, 60}, &canvas));

  Page().SetLayout(0);
  ui::ProcessMessages();
  EXPECT_EQ(Pane(1, 1), nullptr) << "outside the grid";
  ASSERT_EQ(AnyPane(1, 1), corner) << "the window stays";
  EXPECT_FALSE(corner->IsWindowVisible());
  EXPECT_FALSE(canvas.IsWindowVisible());

  Page().SetLayout(3);
  ui::ProcessMessages();
  EXPECT_EQ(Pane(1, 1), corner);
  EXPECT_TRUE(corner->IsWindowVisible());
  EXPECT_EQ(canvas.m_objects.size(), 1u);
}

TEST_F(WhiteboardTest, TheSameLayoutTwiceDoesNothing) {
  Page().SetLayout(3);
  const int applied = Page().m_toolApplications;
  Page().SetLayout(3);
  EXPECT_EQ(Page().m_toolApplications, applied);
}

TEST_F(WhiteboardTest, APaneLeavingTheGridHandsCurrentToTheFirst) {
  struct Case {
    const char* name;
    int row, col;
    int layout;
    int wantRow, wantCol;
  };
  const Case cases[] = {
      {"(0, 1) to above each other", 0, 1, 2, 0, 0},
      {"(1, 0) to side by side", 1, 0, 1, 0, 0},
      {"(1, 1) to one", 1, 1, 0, 0, 0},
      {"(1, 0) stays in above each other", 1, 0, 2, 1, 0},
      {"(0, 1) stays side by side", 0, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page().SetLayout(3);
    Page().m_pageTool.canvas = &Pane(c.row, c.col)->GetCanvas();
    Page().SetLayout(c.layout);
    EXPECT_EQ(Page().GetCurrentPane(), Pane(c.wantRow, c.wantCol));
  }
}

TEST_F(WhiteboardTest, APressMakesItsPaneCurrent) {
  Page().SetLayout(3);
  CDrawWnd& canvas = Pane(1, 0)->GetCanvas();
  canvas.OnLButtonDown(0, CPoint(20, 20));
  canvas.OnLButtonUp(0, CPoint(20, 20));
  EXPECT_EQ(Page().GetCurrentPane(), Pane(1, 0));
}

TEST_F(WhiteboardTest, ADocumentOpenInThePageIsFoundWhateverItsCase) {
  // A PDF opens without a converter, so the viewer holds it at once.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("velmar-whiteboard-document-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "Fractions.pdf").string();
  testing_support::WriteMiniPdf(path, 2, 400, 300);
  Page().SetLayout(1);
  Pane(0, 1)->m_picture.OpenDocument(path, Pane(0, 1));
  ASSERT_NE(Pane(0, 1)->m_pOfficeWnd, nullptr);
  EXPECT_TRUE(Page().IsDocumentOpen((folder / "fractions.PDF").string()));
  EXPECT_FALSE(Page().IsDocumentOpen((folder / "Decimals.pdf").string()));
  Pane(0, 1)->m_picture.Close(FALSE);
  std::filesystem::remove_all(folder);
}

TEST_F(WhiteboardTest, DraggingTheBarRelaysOutPanesAndDocuments) {
  Page().SetLayout(1);
  CLumbrixWnd* right = Pane(0, 1);
  right->m_picture.OpenDocument("/lessons/Fractions.pptx", right);
  ui::ProcessMessages();
  CSplitterWndExEx& splitter = Page().m_splitter;
  const HWND bar = splitter.m_hWnd;
  ui::MouseDown(ui::ScreenPoint(bar, 501, 200));
  EXPECT_NE(splitter.TrackingBar(), 0);
  ui::MouseMove(ui::ScreenPoint(bar, 561, 200));
  ui::MouseMove(ui::ScreenPoint(bar, 601, 210));
  ui::MouseUp(ui::ScreenPoint(bar, 601, 210));
  ui::ProcessMessages();
  EXPECT_EQ(splitter.TrackingBar(), 0);
  EXPECT_EQ(RectIn(Pane(0, 0), &Page()), CRect(0, 0, 600, 560));
  EXPECT_EQ(RectIn(right, &Page()), CRect(602, 0, 1000, 560));
  // The document fills its pane again, 3 px in.
  EXPECT_EQ(RectIn(right->m_pOfficeWnd, right), CRect(3, 3, 395, 557));
  // The drag's band is gone with the drag.
  EXPECT_EQ(splitter.GetDlgItem(0xE8FF), nullptr);
}

TEST_F(WhiteboardTest, PagingForwardAddsPagesThatTakeTheToolAndBackStopsAtTheFirst) {
  ASSERT_EQ(m_board->Pages().size(), 1u);
  EXPECT_FALSE(m_board->PreviousPage()) << "nothing before page 1";
  EXPECT_EQ(m_board->GetCurrentIndex(), 0);

  Page().m_pageTool.kind = DRAWKIND_ARROW;
  Page().m_pageTool.flash = 1;
  CWBContainer* first = &Page();
  CWBContainer* second = m_board->NextPage();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(m_board->Pages().size(), 2u);
  EXPECT_EQ(m_board->GetCurrentIndex(), 1);
  EXPECT_EQ(second->m_pageTool.kind, DRAWKIND_ARROW);
  EXPECT_EQ(second->m_pageTool.flash, 1);
  EXPECT_EQ(second->GetDlgCtrlID(), 2);
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_TRUE(first->m_videosPaused);
  EXPECT_EQ(RectIn(second, m_board.get()), CRect(0, 0, 1000, 560));

  EXPECT_TRUE(m_board->PreviousPage());
  EXPECT_EQ(&Page(), first);
  EXPECT_EQ(m_board->NextPage(), second) << "an existing page is not made again";
  EXPECT_EQ(m_board->Pages().size(), 2u);
}

TEST_F(WhiteboardTest, HidingTheWhiteboardPausesTheCurrentPage) {
  Page().m_videosPaused = FALSE;
  m_board->ShowWindow(SW_HIDE);
  EXPECT_TRUE(Page().m_videosPaused);
}

TEST_F(WhiteboardTest, APaneShowsItsPaperAsDrawnAfterEveryChange) {
  // A pane keeps its patterned paper between paints: after a change of colour, pattern or
  // size it must show what drawing the paper afresh gives, never the paper before.
  struct Step {
    const char* name;
    int pattern;
    COLORREF back;
    int boardWidth, boardHeight;
  };
  const Step steps[] = {
      {"intersected on white", 4, RGB(255, 255, 255), 1000, 560},
      {"painted again", 4, RGB(255, 255, 255), 1000, 560},
      {"on red: grey lines", 4, RGB(255, 0, 0), 1000, 560},
      {"matts", 3, RGB(255, 0, 0), 1000, 560},
      {"a smaller page", 3, RGB(255, 0, 0), 800, 500},
      {"blank", 0, RGB(255, 0, 0), 800, 500},
      {"stave after blank", 6, RGB(200, 230, 255), 800, 500},
  };
  Page().SetLayout(3);
  CLumbrixWnd* pane = Pane(1, 1);
  ASSERT_NE(pane, nullptr);
  CDrawWnd& canvas = pane->GetCanvas();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    m_board->MoveWindow(0, 0, step.boardWidth, step.boardHeight, TRUE);
    canvas.m_pattern = step.pattern;
    canvas.m_backColor = step.back;
    pane->Invalidate(FALSE);
    pane->UpdateWindow();
    ui::ProcessMessages();
    CRect client;
    pane->GetClientRect(&client);
    testing_support::MemoryCanvas fresh(client.Width(), client.Height(), RGB(0, 0, 0));
    fresh.Dc().SetBkMode(OPAQUE);  // as a new context is
    canvas.DrawRuledBackground(&fresh.Dc(), &client);
    int differing = 0;
    for (int y = 0; y < client.Height(); ++y) {
      for (int x = 0; x < client.Width(); ++x) differing += ui::SurfacePixel(pane->m_hWnd, x, y) != fresh.At(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(WhiteboardTest, ToolChoicesReachEveryPage) {
  m_board->NextPage();
  m_board->SetFlashPen(TRUE);
  for (auto& page : m_board->Pages()) {
    EXPECT_EQ(page->m_pageTool.flash, 1);
    EXPECT_EQ(page->m_pageTool.kind, DRAWKIND_PEN) << "the mouse tool cannot flash";
  }
  m_board->SetToolKind(DRAWKIND_ELLIPSE);
  for (auto& page : m_board->Pages()) EXPECT_EQ(page->m_pageTool.kind, DRAWKIND_ELLIPSE);
}

}  // namespace
