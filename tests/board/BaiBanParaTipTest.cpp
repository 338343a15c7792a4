// The whiteboard's pop-up over a whiteboard in both skins: the page counter, the colour
// button after paging, the layout buttons, the pattern menu and its closing, the camera
// synchronisation, and a picture of a four-pane page with its pop-up and menu open.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "board/DrawObj.h"
#include "board/whiteboard/BaiBanParaTip.h"
#include "board/whiteboard/BaiBanWnd.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/board/BoardFixture.h"
#include "tests/skin/MemoryCanvas.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::BoardTest;

class BaiBanParaTipTest : public BoardTest {
 protected:
  void SetUp() override { Build(129); }

  void Build(int document) {
    BoardTest::SetUp();
    m_loader.emplace();
    ASSERT_TRUE(m_loader->LoadFromResource(AfxGetInstanceHandle(), document));
    m_host.m_skin = &*m_loader;
    m_host.m_workMode = CBaiBanWnd::kWhiteboardMode;
    m_settings.SetDefaults();
    CLumbrixWnd::s_sharedSettings = &m_settings;
    ASSERT_TRUE(m_tip.Create(&m_top, 1005));
    m_board = std::make_unique<CBaiBanWnd>();
    ASSERT_TRUE(m_board->Create(&m_top, 1002));
    m_tip.m_pBoard = m_board.get();
    m_board->MoveWindow(0, 0, 1030, 528, TRUE);
    m_board->ShowWindow(SW_SHOW);
    m_tip.MoveWindow(0, 528, 1030, 44, TRUE);
    m_tip.ShowWindow(SW_SHOW);
    m_tip.ShowPage();
    ui::ProcessMessages();
  }

  void TearDown() override {
    if (m_tip.m_bkMenu && m_tip.m_bkMenu->m_hWnd) m_tip.m_bkMenu->DestroyWindow();
    m_tip.DestroyWindow();
    for (auto& page : m_board->Pages()) {
      for (int id : {0xE900, 0xE901, 0xE910, 0xE911}) {
        if (CWnd* pane = page->m_splitter.GetDlgItem(id)) static_cast<CLumbrixWnd*>(pane)->m_picture.Close(FALSE);
      }
    }
    m_board.reset();
    CLumbrixWnd::s_sharedSettings = nullptr;
    BoardTest::TearDown();
  }

  std::string Counter() { return m_tip.m_toolBar.Anchors().at(CBaiBanParaTip::kCounter)->text; }
  bool Pushed(int id) { return (m_tip.m_toolBar.Anchors().at(id)->state & _ZB_ANCHOR::kPushed) != 0; }
  bool Shown(int id) { return (m_tip.m_toolBar.Anchors().at(id)->state & _ZB_ANCHOR::kVisible) != 0; }
  CWBContainer& Page() { return *m_board->GetCurrentPage(); }

  std::optional<ZBSkinLoader> m_loader;
  tagDrawSettings m_settings;
  CBaiBanParaTip m_tip;
  std::unique_ptr<CBaiBanWnd> m_board;
};

TEST_F(BaiBanParaTipTest, PagingCountsPagesAndShowsThePageWhite) {
  EXPECT_EQ(Counter(), "1/1");
  m_tip.m_colorButton.PickColor(RGB(255, 0, 0));
  EXPECT_EQ(Page().m_pageTool.canvas->m_backColor, RGB(255, 0, 0)) << "the pick colours the current pane";
  m_tip.OnItem(CBaiBanParaTip::kNextPage);
  EXPECT_EQ(Counter(), "2/2");
  EXPECT_EQ(m_tip.m_colorButton.GetColor(), RGB(255, 255, 255));
  m_tip.OnItem(CBaiBanParaTip::kPrevPage);
  EXPECT_EQ(Counter(), "1/2");
  EXPECT_EQ(m_tip.m_colorButton.GetColor(), RGB(255, 255, 255)) << "whatever colour the pane has";
  m_tip.OnItem(CBaiBanParaTip::kPrevPage);
  EXPECT_EQ(Counter(), "1/2") << "nothing before the first page";
}

TEST_F(BaiBanParaTipTest, LayoutButtonsSplitTheCurrentPageAndFollowIt) {
  EXPECT_TRUE(Pushed(CBaiBanParaTip::kOnePane));
  m_tip.OnItem(CBaiBanParaTip::kFourPanes);
  EXPECT_EQ(Page().m_layout, 3);
  EXPECT_EQ(Page().m_record.m_layoutItem, CBaiBanParaTip::kFourPanes);
  EXPECT_TRUE(Pushed(CBaiBanParaTip::kFourPanes));
  EXPECT_FALSE(Pushed(CBaiBanParaTip::kOnePane));
  // A new page starts with one pane, and the pop-up says so; back again, four.
  m_tip.OnItem(CBaiBanParaTip::kNextPage);
  EXPECT_TRUE(Pushed(CBaiBanParaTip::kOnePane));
  m_tip.OnItem(CBaiBanParaTip::kPrevPage);
  EXPECT_TRUE(Pushed(CBaiBanParaTip::kFourPanes));
}

TEST_F(BaiBanParaTipTest, ThePatternMenuSetsThePaperAndClosesOnceTheCursorLeaves) {
  ui::MouseAway();
  m_tip.OnItem(CBaiBanParaTip::kBackground);
  ASSERT_TRUE(m_tip.m_bkMenu && m_tip.m_bkMenu->m_hWnd);
  CRect menu, item;
  m_tip.m_bkMenu->GetWindowRect(&menu);
  RECT anchor{};
  m_tip.m_toolBar.GetItemRect(CBaiBanParaTip::kBackground, &anchor);
  item = anchor;
  m_tip.m_toolBar.ClientToScreen(&item);
  EXPECT_EQ(menu.left, item.left);
  EXPECT_EQ(menu.bottom, item.top) << "the menu stands on the item";
  EXPECT_EQ(menu.Size(), CSize(80, 185));

  m_tip.OnPattern(9);  // "Phonetic"
  EXPECT_EQ(Page().m_pageTool.canvas->m_pattern, 2);
  EXPECT_TRUE(m_tip.m_bkMenu->m_hWnd) << "the menu stays for another choice";
  EXPECT_TRUE(ui::WaitFor([&] { return !m_tip.m_bkMenu->m_hWnd; }, 4000)) << "closed within 3 s";
}

TEST_F(BaiBanParaTipTest, SynchronisingMovesTheCameraIntoThePaneAndBack) {
  CLumbrixWnd* main = MakeView(Role::MainView, CRect(0, 0, 200, 150));
  main->ShowWindow(SW_HIDE);
  OpenLive(main);
  CLumbrixWnd* pane = Page().GetCurrentPane();
  m_tip.OnItem(CBaiBanParaTip::kSyncOn);
  EXPECT_TRUE(Page().m_record.m_camSynced);
  EXPECT_FALSE(Shown(CBaiBanParaTip::kSyncOn));
  EXPECT_TRUE(Shown(CBaiBanParaTip::kSyncOff));
  EXPECT_EQ(Page().m_syncPane, pane);
  EXPECT_TRUE(m_host.m_live.IsLiveIn(pane));
  EXPECT_EQ(m_host.m_live.GetRenderWnd().GetParent(), pane);
  EXPECT_TRUE(LogHas("主界面  ：白板：同步微课仪成功"));

  m_tip.OnItem(CBaiBanParaTip::kSyncOff);
  EXPECT_FALSE(Page().m_record.m_camSynced);
  EXPECT_TRUE(Shown(CBaiBanParaTip::kSyncOn));
  EXPECT_EQ(Page().m_syncPane, nullptr);
  EXPECT_TRUE(m_host.m_live.IsLiveIn(main));
  EXPECT_FALSE(pane->m_bHasContent);
}

// Four panes with their papers and strokes, the current one framed, the pop-up and the
// pattern menu open, in each language.
class BaiBanPictureTest : public BaiBanParaTipTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { Build(GetParam()); }
};

TEST_P(BaiBanPictureTest, AFourPanePageWithItsPopUp) {
  m_tip.OnItem(CBaiBanParaTip::kFourPanes);
  const int patterns[4] = {3, 4, 1, 6};
  for (int i = 0; i < 4; ++i) {
    CLumbrixWnd* pane = Page().GetPane(i / 2, i % 2);
    CDrawWnd& canvas = pane->GetCanvas();
    canvas.m_pattern = patterns[i];
    if (i == 3) canvas.SetBackground(RGB(255, 250, 220));
    auto* stroke = new CDrawObj(DRAWKIND_PEN, 0, RECT{40, 40, 40, 40}, &canvas);
    for (int k = 0; k < 12; ++k) stroke->AddPoint(POINT{40 + k * 25, 60 + (k % 3) * 30});
    stroke->m_color = RGB(0, 90, 200);
    stroke->m_width = 4;
    canvas.AddObject(stroke);
    pane->Invalidate(FALSE);
  }
  Page().m_pageTool.canvas = &Page().GetPane(0, 1)->GetCanvas();
  m_host.m_framedCanvas = Page().m_pageTool.canvas;
  Page().InvalidatePanes();
  ui::MouseAway();
  ui::ProcessMessages();
  m_tip.OnItem(CBaiBanParaTip::kBackground);
  ASSERT_TRUE(m_tip.m_bkMenu && m_tip.m_bkMenu->m_hWnd);
  m_tip.m_bkMenu->UpdateWindow();
  const std::string language = GetParam() == 129 ? "zh" : "en";
  const std::filesystem::path shown = testing_support::TestOutputDir("board") / ("whiteboard-shown-" + language + ".png");
  ASSERT_TRUE(ui::SaveWindow(m_top.m_hWnd, {m_tip.m_bkMenu->m_hWnd}, shown));
  // The canvases are see-through pop-ups: their drawn pixels go over the panes' papers, the
  // menu over everything.
  CRect top;
  m_top.GetWindowRect(&top);
  testing_support::MemoryCanvas composed(top.Width(), top.Height(), RGB(0, 0, 0));
  {
    Gdiplus::Bitmap picture(shown.c_str());
    Gdiplus::Graphics graphics(composed.Dc().GetSafeHdc());
    graphics.DrawImage(&picture, 0, 0);
  }
  for (int i = 0; i < 4; ++i) {
    CDrawWnd& canvas = Page().GetPane(i / 2, i % 2)->GetCanvas();
    canvas.UpdateWindow();
    CRect at;
    canvas.GetWindowRect(&at);
    CDC* dc = canvas.GetDC();
    composed.Dc().TransparentBlt(at.left - top.left, at.top - top.top, at.Width(), at.Height(), dc, 0, 0, at.Width(),
                                 at.Height(), CDrawWnd::kKeyColour);
    canvas.ReleaseDC(dc);
  }
  CRect menu;
  m_tip.m_bkMenu->GetWindowRect(&menu);
  CDC* menuDc = m_tip.m_bkMenu->GetDC();
  composed.Dc().BitBlt(menu.left - top.left, menu.top - top.top, menu.Width(), menu.Height(), menuDc, 0, 0, SRCCOPY);
  m_tip.m_bkMenu->ReleaseDC(menuDc);
  ASSERT_TRUE(composed.Save(testing_support::TestOutputDir("board") / ("whiteboard-" + language + ".png")));
  // The framed pane's paper shows beside the strokes.
  EXPECT_EQ(composed.At(578, 100), RGB(255, 0, 0)) << "the intersected squares' left border";
  EXPECT_EQ(Page().m_layout, 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, BaiBanPictureTest, ::testing::Values(129, 330));

}  // namespace
