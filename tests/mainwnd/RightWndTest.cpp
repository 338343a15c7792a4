// The right-hand panel with its annotation tool bar, drop-downs and dialogs, in a centre
// pane with the shipped skin: what each button and menu item sets, the drop-downs' opening
// rules, the palette and slider values, the text menu's font boxes, clear and delete, and the
// table, text and polygon dialogs.
#include "mainwnd/RightWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "board/DrawObj.h"
#include "board/DrawSettings.h"
#include "board/JiaoJu.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/FieldDialog.h"
#include "mainwnd/WBMenuBar.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/mainwnd/StandInHost.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::DuringModal;

namespace {

class Panel : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), GetParam()));
    m_host.m_loader = &m_skin;
    m_settings.SetDefaults();
    ASSERT_TRUE(m_top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1600, 900), nullptr, 0));
    m_pane.emplace();
    m_pane->m_centerWnd.m_sharedSettings = &m_settings;
    ASSERT_TRUE(m_pane->Create(&m_top, &m_skin));
    m_host.Attach(&m_pane->m_centerWnd, &m_pane->m_bottomWnd.m_videoParaTip);
    m_pane->MoveWindow(0, 0, 1600, 900);
    Right().m_tickCount = [this] { return m_now; };
    ui::ProcessMessages();
  }

  void TearDown() override {
    CRightWnd::s_tableDialog = m_realTable;
    CRightWnd::s_polygonDialog = m_realPolygon;
    m_pane.reset();
    if (m_top.m_hWnd) m_top.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CRightWnd& Right() { return m_pane->m_rightWnd; }
  int Kind() { return m_pane->m_centerWnd.m_lumbrixWnd.m_toolRecord.kind; }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  // A click on a button of the panel's tool bar.
  void Click(int item) {
    NMHDR header{Right().m_toolBar.m_hWnd, CRightWnd::kToolBarId, static_cast<UINT>(item)};
    Right().SendMessage(WM_NOTIFY, CRightWnd::kToolBarId, reinterpret_cast<LPARAM>(&header));
  }
  // A click on an item of an open drop-down.
  void ClickIn(CWnd& popup, int code) {
    NMHDR header{popup.m_hWnd, 0, static_cast<UINT>(code)};
    Right().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  }
  // Past the time in which a closed drop-down is not reopened.
  void LetTimePass() { m_now += 1000; }
  // The pointer where a teacher's is after clicking a tool bar item: on that item, so its
  // drop-down stays open however long the test takes to look at it.
  void PointAt(int item) {
    CRect rect;
    Right().m_toolBar.GetItemRect(item, &rect);
    ui::MouseMove(ui::ScreenPoint(Right().m_toolBar.m_hWnd, rect.CenterPoint().x, rect.CenterPoint().y));
  }

  testing_support::StandInHost m_host;
  ZBSkinLoader m_skin;
  tagDrawSettings m_settings;
  CWnd m_top;
  std::optional<CCenterPane> m_pane;
  decltype(CRightWnd::s_tableDialog) m_realTable = CRightWnd::s_tableDialog;
  decltype(CRightWnd::s_polygonDialog) m_realPolygon = CRightWnd::s_polygonDialog;
  DWORD m_now = 100000;  // the panel's clock: it moves only when the test says
};

TEST_P(Panel, ButtonsAndMenuItemsSetTheirKinds) {
  struct Case {
    const char* name;
    int item;  // the button opening the menu; 0: a button of its own
    int code;
    int kind;
    int lastChoice;
  } const kCases[] = {
      {"mouse", 0, CRightWnd::kItemMouse, DRAWKIND_MOUSE, 0},
      {"select", 0, CRightWnd::kItemSelect, DRAWKIND_SELECT, 0},
      {"eraser", 0, CRightWnd::kItemEraser, DRAWKIND_ERASER, 0},
      {"straight line", CRightWnd::kItemLine, 8, DRAWKIND_LINE, 2},
      {"wave", CRightWnd::kItemLine, 9, DRAWKIND_WAVE, 6},
      {"dashes", CRightWnd::kItemLine, 10, DRAWKIND_DASH, 7},
      {"arrow", CRightWnd::kItemLine, 11, DRAWKIND_ARROW, 5},
      {"vertical text", CRightWnd::kItemText, 8, DRAWKIND_VTEXT, 22},
      {"horizontal text", CRightWnd::kItemText, 7, DRAWKIND_HTEXT, 21},
      {"triangle", CRightWnd::kItemShape, 8, DRAWKIND_TRIANGLE, 17},
      {"ellipse", CRightWnd::kItemShape, 9, DRAWKIND_ELLIPSE, 10},
      {"star", CRightWnd::kItemShape, 10, DRAWKIND_STAR, 19},
      {"parallelogram", CRightWnd::kItemShape, 11, DRAWKIND_PARALLELOGRAM, 18},
      {"cube", CRightWnd::kItemShape, 13, DRAWKIND_CUBE, 12},
      {"cone", CRightWnd::kItemShape, 17, DRAWKIND_CONE, 16},
      {"rectangle", CRightWnd::kItemShape, 7, DRAWKIND_RECT, 9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LetTimePass();
    if (!c.item) {
      Click(c.code);
      EXPECT_EQ(Kind(), c.kind);
      continue;
    }
    Click(c.item);
    CWnd* popup = Right().m_popup;
    ASSERT_NE(popup, nullptr);
    ClickIn(*popup, c.code);
    EXPECT_EQ(Kind(), c.kind);
    EXPECT_EQ(dynamic_cast<CWBMenuBar*>(popup)->m_lastChoice, c.lastChoice);
    // The button remembers the kind and applies it again.
    Click(CRightWnd::kItemMouse);
    LetTimePass();
    Click(c.item);
    EXPECT_EQ(Kind(), c.kind);
    Click(CRightWnd::kItemMouse);
  }
}

TEST_P(Panel, WidthsAidsAndPaletteGoToTheSharedSettings) {
  LetTimePass();
  Click(CRightWnd::kItemWidth);
  ASSERT_NE(Right().m_popup, nullptr);
  ClickIn(*Right().m_popup, 10);
  EXPECT_EQ(m_settings.width, 10);
  EXPECT_EQ(Right().m_popup, nullptr);  // choosing closes the drop-down

  // The sixth swatch is the default pen colour, the last black.
  EXPECT_EQ(CWBColorBar::ColorOf(12), CRightWnd::kDefaultColor);
  EXPECT_EQ(CWBColorBar::ColorOf(22), RGB(0, 0, 0));
  LetTimePass();
  Click(CRightWnd::kItemColor);
  ASSERT_NE(Right().m_popup, nullptr);
  ClickIn(*Right().m_popup, 7);
  EXPECT_EQ(m_settings.color, 0x2EFFFAu);

  m_pane->m_centerWnd.m_lumbrixWnd.ShowWindow(SW_SHOW);
  LetTimePass();
  Click(CRightWnd::kItemAids);
  ASSERT_NE(Right().m_popup, nullptr);
  CWBMenuBar* aids = dynamic_cast<CWBMenuBar*>(Right().m_popup);
  ClickIn(*aids, 11);
  EXPECT_EQ(aids->m_lastChoice, JIAOJU_COMPASS);
  ASSERT_EQ(m_pane->m_centerWnd.m_lumbrixWnd.GetCanvas().m_aids.size(), 1u);
  EXPECT_EQ(m_pane->m_centerWnd.m_lumbrixWnd.GetCanvas().m_aids[0]->m_kind, JIAOJU_COMPASS);
}

// The drop-downs are pop-ups of the frame (a pane cannot own a window), yet a mouse click in
// one must reach the panel that opened it.
TEST_P(Panel, AMouseClickInADropDownReachesThePanel) {
  LetTimePass();
  Click(CRightWnd::kItemShape);
  ASSERT_EQ(Right().m_popup, Right().m_shapeMenu.get());
  ui::Click(ui::ScreenPoint(Right().m_popup->m_hWnd, 60, 61));  // the triangle row
  ui::ProcessMessages();
  EXPECT_EQ(Kind(), DRAWKIND_TRIANGLE);
  // The shape button shows the chosen kind.
  RECT triangle{};
  ASSERT_TRUE(m_skin.GetRect("ico_triangle", triangle));
  const RECT& shown = Right().m_toolBar.Anchors()[CRightWnd::kItemShape]->normal;
  EXPECT_EQ(shown.left, triangle.left);
  EXPECT_EQ(shown.top, triangle.top);

  LetTimePass();
  Click(CRightWnd::kItemColor);
  ASSERT_NE(Right().m_popup, nullptr);
  ui::Click(ui::ScreenPoint(Right().m_popup->m_hWnd, 87, 27));  // the third swatch
  ui::ProcessMessages();
  EXPECT_EQ(m_settings.color, CWBColorBar::ColorOf(9));
}

TEST_P(Panel, DropDownsOpenByTheirRules) {
  // The line button before any choice: free line, remembered as the menu's last choice.
  LetTimePass();
  Click(CRightWnd::kItemLine);
  EXPECT_EQ(Kind(), DRAWKIND_PEN);
  EXPECT_EQ(Right().m_lineMenu->m_lastChoice, 3);
  ASSERT_EQ(Right().m_popup, Right().m_lineMenu.get());
  EXPECT_TRUE(Right().m_lineMenu->IsWindowVisible());

  // A second click on the same button keeps it open.
  LetTimePass();
  Click(CRightWnd::kItemLine);
  EXPECT_EQ(Right().m_popup, Right().m_lineMenu.get());
  EXPECT_TRUE(Right().m_lineMenu->IsWindowVisible());

  // Another group button closes it and opens its own.
  Click(CRightWnd::kItemShape);
  EXPECT_EQ(Right().m_popup, Right().m_shapeMenu.get());
  EXPECT_FALSE(Right().m_lineMenu->IsWindowVisible());
  EXPECT_EQ(Kind(), DRAWKIND_RECT);

  // Closed by itself once the cursor is elsewhere: the same button opens it again.
  ui::MouseAway();
  ASSERT_TRUE(ui::WaitFor([&] { return !Right().m_shapeMenu->m_hWnd; }, 2000));
  LetTimePass();
  Click(CRightWnd::kItemShape);
  EXPECT_EQ(Right().m_popup, Right().m_shapeMenu.get());
  EXPECT_TRUE(Right().m_shapeMenu->IsWindowVisible());

  // Closed by the panel: a click within 100 ms opens nothing, one after that opens.
  Right().SetPenWidth(2);
  EXPECT_EQ(Right().m_popup, nullptr);
  m_now += CDropDownOpener::kReopenMs;
  Click(CRightWnd::kItemLine);
  EXPECT_EQ(Right().m_popup, nullptr);
  m_now += 1;
  Click(CRightWnd::kItemLine);
  EXPECT_EQ(Right().m_popup, Right().m_lineMenu.get());
}

TEST_P(Panel, TransparencyShowsPercentAndTheSliderSetsAlpha) {
  struct Case {
    int alpha;
    const char* shown;
  } const kCases[] = {{255, "100%"}, {1, "1%"}, {0, "0%"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.alpha);
    m_settings.alpha = c.alpha;
    Right().HideToolPopup(FALSE);
    LetTimePass();
    Click(CRightWnd::kItemAlpha);
    ASSERT_EQ(Right().m_popup, Right().m_slider.get());
    EXPECT_EQ(Right().m_slider->GetValueText(), c.shown);
    EXPECT_EQ(m_settings.alpha, c.alpha);  // opening applies nothing
  }
  ZBProgressNotify notify;
  notify.hdr = {Right().m_slider->m_hWnd, 0, ZBProgressNotify::kThumbDrag};
  notify.pos = 50;
  Right().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(m_settings.alpha, 127);
  EXPECT_EQ(Right().m_slider->GetValueText(), "50%");
}

TEST_P(Panel, TextMenuFontBoxes) {
  m_settings.fontSize = 26;
  LetTimePass();
  Click(CRightWnd::kItemText);
  ASSERT_EQ(Right().m_popup, Right().m_textMenu.get());
  EXPECT_EQ(Kind(), DRAWKIND_HTEXT);
  CComboBox& faces = Right().m_fontCombo;
  CComboBox& sizes = Right().m_sizeCombo;
  ASSERT_TRUE(faces.m_hWnd && sizes.m_hWnd);
  // The skin's default face is listed and kept.
  EXPECT_NE(faces.FindStringExact(-1, "微软雅黑"), CB_ERR);
  EXPECT_EQ(sizes.GetCurSel(), sizes.FindStringExact(-1, "26"));

  // A size that is no number gives 26.
  m_settings.fontSize = 8;
  sizes.SetCurSel(sizes.AddString("abc"));
  Right().OnFontSizeChosen();
  EXPECT_EQ(m_settings.fontSize, 26);
  sizes.SetCurSel(sizes.FindStringExact(-1, "72"));
  Right().OnFontSizeChosen();
  EXPECT_EQ(m_settings.fontSize, 72);
  EXPECT_EQ(m_settings.logFont.lfHeight, -96);

  // Choosing a face copies it; a face longer than 31 units is cut on a character.
  faces.SetCurSel(faces.AddString("字体字体字体字体字体字体字体字体字体字体字体字体字体字体字体字体字体"));
  Right().OnFontFaceChosen();
  EXPECT_EQ(std::string(m_settings.logFont.lfFaceName), "字体字体字体字体字体字体字体字体字体字体字体字体字体字体字体字");

  std::filesystem::create_directories(testing_support::TestOutputDir("mainwnd"));
  sizes.ShowDropDown(TRUE);
  ui::ProcessMessages();
  EXPECT_TRUE(ui::SaveWindow(Right().m_textMenu->m_hWnd, {},
                             testing_support::TestOutputDir("mainwnd") / ("text-menu-" + Lang() + ".png")));
  sizes.ShowDropDown(FALSE);
}

TEST_P(Panel, ClearAndDeleteWorkOnlyOnAVisibleView) {
  CLumbrixWnd& view = m_pane->m_centerWnd.m_lumbrixWnd;
  CDrawWnd& canvas = view.GetCanvas();
  view.ShowWindow(SW_HIDE);
  canvas.AddObject(new CDrawObj(DRAWKIND_RECT, 0, CRect(10, 10, 50, 50), &canvas));
  Right().OnDeleteSelection();
  Right().OnClearCanvas();
  EXPECT_EQ(canvas.m_objects.size(), 1u);
  view.ShowWindow(SW_SHOW);
  Right().OnDeleteSelection();
  EXPECT_TRUE(canvas.m_objects.empty());
  canvas.AddObject(new CDrawObj(DRAWKIND_RECT, 0, CRect(10, 10, 50, 50), &canvas));
  Right().OnClearCanvas();
  EXPECT_TRUE(canvas.m_objects.empty());
}

TEST_P(Panel, TableAndPolygonToolsAskThenApply) {
  static int s_offeredRows = 0;
  static INT_PTR s_answer = IDCANCEL;
  CRightWnd::s_tableDialog = [](CWnd*, int& rows, int& cols) -> INT_PTR {
    s_offeredRows = rows;
    if (s_answer == IDOK) rows = 6, cols = 3;
    return s_answer;
  };
  Right().OnToolTable();  // cancelled: 4 x 4 stays and still reaches the canvases
  EXPECT_EQ(s_offeredRows, 4);
  EXPECT_EQ(Kind(), DRAWKIND_TABLE);
  s_answer = IDOK;
  Right().OnToolTable();
  EXPECT_EQ(Right().m_tableRows, 6);
  EXPECT_EQ(Right().m_tableCols, 3);

  static int s_offeredSides = 0;
  CRightWnd::s_polygonDialog = [](CWnd*, int& sides) -> INT_PTR {
    s_offeredSides = sides;
    sides = 7;
    return IDOK;
  };
  m_settings.sides = 5;
  Right().OnToolPolygon();
  EXPECT_EQ(s_offeredSides, 3);  // every opening starts at 3
  EXPECT_EQ(m_settings.sides, 7);
  EXPECT_EQ(Kind(), DRAWKIND_POLYGON);
}

TEST_P(Panel, PicturesOfThePanelAndEveryDropDown) {
  const auto out = testing_support::TestOutputDir("mainwnd");
  std::filesystem::create_directories(out);
  EXPECT_TRUE(ui::SaveWindow(Right().m_hWnd, out / ("panel-" + Lang() + ".png")));
  const struct {
    int item;
    const char* name;
  } kDrops[] = {{CRightWnd::kItemPen, "pen"},     {CRightWnd::kItemLine, "line"},   {CRightWnd::kItemShape, "shape"},
                {CRightWnd::kItemAids, "aids"},   {CRightWnd::kItemWidth, "width"}, {CRightWnd::kItemColor, "palette"},
                {CRightWnd::kItemAlpha, "slider"}};
  for (const auto& drop : kDrops) {
    SCOPED_TRACE(drop.name);
    LetTimePass();
    PointAt(drop.item);
    Click(drop.item);
    ASSERT_NE(Right().m_popup, nullptr);
    if (drop.item == CRightWnd::kItemColor) Right().m_colorBar->SetHotItem(9);
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(Right().m_popup->m_hWnd, out / (std::string(drop.name) + "-" + Lang() + ".png")));
    Right().HideToolPopup(FALSE);
  }
}

TEST_P(Panel, TableAndTextDialogs) {
  struct TableCase {
    const char* rows;
    const char* cols;
    int wantRows, wantCols;
  } const kTables[] = {{"", "", 4, 4}, {"0", "-3", 4, 4}, {"12.5", "7", 12, 7}};
  for (const TableCase& c : kTables) {
    SCOPED_TRACE(std::string(c.rows) + " x " + c.cols);
    CDlgTableSet dialog(&Right(), 4, 4, &m_skin);
    DuringModal during({[&] {
      dialog.GetEdit(0)->SetWindowText(c.rows);
      dialog.GetEdit(1)->SetWindowText(c.cols);
      EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, testing_support::TestOutputDir("mainwnd") / ("table-" + Lang() + ".png")));
      dialog.SendMessage(WM_COMMAND, IDOK);
    }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_rows, c.wantRows);
    EXPECT_EQ(dialog.m_cols, c.wantCols);
  }
  {
    CDlgTableSet dialog(&Right(), 5, 6, &m_skin);
    DuringModal during({[&] { dialog.SendMessage(WM_COMMAND, IDCANCEL); }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_rows, 5);
  }
  for (const char* typed : {"a b", "a.bc"}) {
    SCOPED_TRACE(typed);
    CDlgTextChange dialog(&Right(), &m_skin);
    dialog.m_text = "";
    DuringModal during({[&] {
      dialog.GetEdit(0)->SetFocus();
      ui::TypeText(typed);
      ui::KeyDown(VK_SPACE);
      ui::KeyUp(VK_SPACE);
      EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, testing_support::TestOutputDir("mainwnd") / ("text-" + Lang() + ".png")));
      dialog.SendMessage(WM_COMMAND, IDOK);
    }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetText().substr(0, std::string(typed).size()), typed);
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, Panel, testing::Values(129, 330));

TEST(TableCount, NumbersAboveZeroCountTheRestIsFour) {
  struct Case {
    const char* text;
    int want;
  } const kCases[] = {{"", 4}, {"  ", 4}, {"0", 4}, {"-3", 4}, {"12.5", 12}, {"abc", 4}, {" 9", 9}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CDlgTableSet::TableCount(c.text), c.want);
  }
}

}  // namespace
