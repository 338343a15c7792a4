// The owner-drawn list control: its data model, what it paints, and how it answers the
// mouse and the keyboard, with pictures of the report and icon views.
#include "skin/list/CPJListCtrl.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/testing/DropSupport.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;

std::vector<ULONG_PTR>& Freed() {
  static std::vector<ULONG_PTR> freed;
  return freed;
}
void Free(ULONG_PTR value) { Freed().push_back(value); }

// A parent that counts the list's notifications.
class Parent : public CWnd {
 public:
  Parent() { CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 460, 360), nullptr, 0); }
  ~Parent() override { DestroyWindow(); }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    if (reinterpret_cast<NMHDR*>(lParam)->code == LVN_ITEMCHANGED) ++changes;
    return TRUE;
  }
  int changes = 0;
};

class List : public CPJListCtrl {
 public:
  void OnFocusItemChanged() override { ++focusChanges; }
  void OnFilesDropped(DROPFILES* files, int, int) override {
    ++drops;
    // The files follow the header in the block the list hands over.
    const auto* bytes = reinterpret_cast<const unsigned char*>(files) + files->pFiles;
    std::u16string path;
    for (;; bytes += 2) {
      const char16_t unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
      if (unit == 0) {
        if (path.empty()) break;
        dropped.push_back(platform::Utf16ToUtf8(path));
        path.clear();
        continue;
      }
      path.push_back(unit);
    }
  }
  int focusChanges = 0;
  int drops = 0;
  std::vector<std::string> dropped;
};

class PJListTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override { Freed().clear(); }
  void TearDown() override {
    m_list.reset();
    m_parent.reset();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  // A list window in a parent, with columns and items of the given texts in column 0.
  List& Make(std::vector<std::string> texts, int columns = 2, CRect rect = CRect(0, 0, 420, 320)) {
    m_parent = std::make_unique<Parent>();
    m_list = std::make_unique<List>();
    EXPECT_TRUE(m_list->Create(m_parent.get(), rect, 100, TRUE, TRUE, CPJListCtrl::kReportView));
    for (int c = 0; c < columns; ++c) m_list->InsertColumn(c, "Col " + std::to_string(c), 120, 20);
    for (const auto& t : texts) m_list->InsertItem(-1, t, 0);
    return *m_list;
  }
  std::vector<std::string> Texts(int column = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(m_list->m_items.size()); ++i) out.push_back(m_list->GetItemText(i, column));
    return out;
  }
  void Paint() {
    m_list->Invalidate(FALSE);
    m_list->UpdateWindow();
  }
  COLORREF At(int x, int y) { return ui::SurfacePixel(m_list->GetSafeHwnd(), x, y); }
  void Press(int x, int y) { m_list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Release(int x, int y) { m_list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  void Key(int key) {
    MSG msg;
    msg.hwnd = m_list->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = static_cast<WPARAM>(key);
    m_keyResult = m_list->PreTranslateKey(&msg);
  }
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(m_list->m_items.size()); ++i) {
      if (m_list->m_items[i].state & PJLIST_STATE_SELECTED) out.push_back(i);
    }
    return out;
  }

  std::unique_ptr<Parent> m_parent;
  std::unique_ptr<List> m_list;
  BOOL m_keyResult = FALSE;
};

TEST_F(PJListTest, InsertsNeedColumnsAndCellsStayWithTheirColumns) {
  CPJListCtrl bare;
  PJLISTCTRL_DATA_ITEM item;
  EXPECT_EQ(bare.InsertItem(0, "a", 0), -1);
  EXPECT_EQ(bare.AppendItem(item), -1);
  EXPECT_EQ(bare.InsertItemSorted(&item), -1);
  List& list = Make({"A", "B", "C", "D"});
  EXPECT_EQ(list.InsertColumn(5, "far", 10, 0), -1);
  list.SetItemText(1, 1, "b1");
  list.InsertColumn(0, "new", 50, 0);
  EXPECT_EQ(list.GetItemText(1, 1), "B");
  EXPECT_EQ(list.GetItemText(1, 2), "b1");
  EXPECT_EQ(list.GetItemText(1, 0), "");
  EXPECT_EQ(list.AppendItem(list.m_items[0]), 5);
  EXPECT_EQ(list.GetSubItem(99, 0).text, "") << "a bad index is logged and has no effect";
  EXPECT_FALSE(list.DeleteItem(99, FALSE));
}

TEST_F(PJListTest, TextsValuesAndMoves) {
  List& list = Make({"A", "B", "C", "D"});
  struct Case {
    const char* name;
    int item, column;
    const char* text;
    BOOL want;
  };
  const Case kCases[] = {
      {"same text", 0, 0, "A", TRUE},
      {"new text", 0, 1, "x", TRUE},
      {"bad column, other text", 0, 7, "y", FALSE},
      {"bad item", 9, 0, "A", FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.SetItemText(c.item, c.column, c.text), c.want);
  }
  ASSERT_TRUE(list.SetCellData(2, 0, 11, Free));
  ASSERT_TRUE(list.SetCellData(2, 0, 12, Free));
  EXPECT_EQ(Freed(), std::vector<ULONG_PTR>{11}) << "the old value is freed first";
  EXPECT_EQ(list.GetItemText(2, 0), "C") << "the text stays";
  EXPECT_EQ(list.MoveItem(0, 2), 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "C", "A", "D"}));
  // Deleting frees each routine-backed value once and nothing else.
  Freed().clear();
  list.SetItemData(0, 21, Free);
  list.SetItemData(0, 22, nullptr);  // the previous data is not freed
  list.SetItemData(1, 23, Free);
  EXPECT_TRUE(list.DeleteItem(1, TRUE));  // "C": cell value 12 and data 23
  EXPECT_EQ(Freed(), (std::vector<ULONG_PTR>{12, 23}));
  EXPECT_TRUE(list.DeleteItem(0, TRUE));  // data 22 without a routine
  EXPECT_EQ(Freed().size(), 2u);
}

TEST_F(PJListTest, DeleteSelectedItemsDeletesWhatIsSelectedNow) {
  List& list = Make({"A", "B", "C", "D"});
  list.SetItemState(1, PJLIST_STATE_SELECTED);
  list.RefreshSelectionCache();
  // The selection moves without a paint or refresh in between.
  list.SetItemState(1, 0);
  list.SetItemState(3, PJLIST_STATE_SELECTED);
  list.DeleteSelectedItems();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(PJListTest, FocusWhileTheButtonIsHeldNotifiesOnRelease) {
  List& list = Make({"A", "B", "C"});
  m_parent->changes = 0;
  list.m_leftButtonDown = TRUE;
  EXPECT_TRUE(list.SetItemState(1, PJLIST_STATE_FOCUSED | PJLIST_STATE_SELECTED));
  EXPECT_EQ(list.focusChanges, 1);
  EXPECT_EQ(m_parent->changes, 0);
  Release(5, 5);
  EXPECT_EQ(m_parent->changes, 1);
  list.SetItemState(2, PJLIST_STATE_FOCUSED);
  EXPECT_EQ(m_parent->changes, 2) << "at once without the button";
  EXPECT_EQ(list.focusChanges, 2);
}

TEST_F(PJListTest, NarrowControlKeepsItsScrollRanges) {
  List& list = Make({"A", "B", "C", "D", "E", "F", "G", "H"});
  const auto before = list.VScroll();
  EXPECT_GT(before.max, 0);
  list.MoveWindow(0, 0, 11, 300);
  list.InsertItem(-1, "I", 0);
  EXPECT_EQ(list.VScroll().max, before.max);
}

TEST_F(PJListTest, ReportPaintRulesRowsAndKeepsTheHeader) {
  List& list = Make({});
  Paint();
  // Empty rows of 50 px, each followed by the grid line and a white line: y = 33 + 50 + k * 52.
  const COLORREF grid = RGB(218, 229, 235);
  EXPECT_EQ(At(100, 83), grid);
  EXPECT_EQ(At(100, 84), RGB(255, 255, 255));
  EXPECT_EQ(At(100, 135), grid);
  EXPECT_NE(At(100, 110), grid);
  // A 1-px column takes 2 px and the divider gap.
  list.InsertColumn(0, "", 1, 0);
  Paint();
  EXPECT_EQ(list.m_columns[0].rightEdge, 3);
  EXPECT_EQ(list.m_columns[1].rightEdge, 3 + 1 + 120);
  EXPECT_EQ(list.GetBestColumnWidth(0), 14) << "empty title: the margin only";
  // Header height 0: rows from y = 1.
  list.InsertItem(-1, "row", 0);
  list.m_headerHeight = 0;
  list.UpdateReportLayout();
  Paint();
  EXPECT_EQ(list.m_items[0].rect.top, 1);
}

TEST_F(PJListTest, HalfScrolledRowLeavesTheHeaderIntactAndArrowOnlyOnTheSortColumn) {
  List& list = Make({"A", "B", "C", "D", "E", "F", "G", "H"});
  list.SetSortColumn(1, FALSE);
  list.SelectItem(0);
  list.OnVScrollHook(5 /* thumb track */, 20, nullptr);
  Paint();
  EXPECT_EQ(At(100, 10), list.m_headerBkColor);
  EXPECT_EQ(list.m_items[0].rect.top, 33 - 20);
  EXPECT_EQ(At(200, 34), list.m_selectFillColor) << "the rest of the row shows below the header";
  // Column 1 spans 122..242; a descending arrow's tip at (right - 14, m + 6).
  const int m = (1 + 33 - 5) / 2;
  EXPECT_EQ(At(243 - 14, m + 5), RGB(80, 165, 255));
  EXPECT_NE(At(122 - 14, m + 5), RGB(80, 165, 255)) << "no arrow on column 0";
  ui::SaveSurface(list.GetSafeHwnd(), testing_support::TestOutputDir("skin") / "list_scrolled.png");
}

TEST_F(PJListTest, IconViewLaysOutRowsOfCells) {
  // Three cells of 128 + 10 fit beside the vertical bar that nine rows need.
  List& list = Make({}, 2, CRect(0, 0, 460, 320));
  for (int i = 0; i < 25; ++i) list.InsertItem(-1, "i", 0);
  list.SetViewMode(CPJListCtrl::kIconView);
  EXPECT_EQ(list.m_iconsPerRow, 3);
  EXPECT_EQ(list.m_iconRows, 9);
  Paint();
  const RECT& r = list.m_items[7].rect;
  EXPECT_EQ(r.left, 1 + 10 + 1 * (128 + 10));
  EXPECT_EQ(r.top, 1 + 10 + 2 * (128 + 10));
}

TEST_F(PJListTest, HeaderClicksSortAndDividersResize) {
  List& list = Make({"b", "A", "a", "c"});
  Paint();
  const auto click = [&](int x) {
    Press(x, 15);
    Release(x, 15);
  };
  click(60);
  EXPECT_EQ(list.m_sortColumn, 0);
  EXPECT_TRUE(list.m_sortAscending);
  EXPECT_EQ(Texts().back(), "c");
  EXPECT_EQ(Texts()[2], "b") << "A and a before b";
  click(60);
  EXPECT_FALSE(list.m_sortAscending);
  EXPECT_EQ(Texts().front(), "c");
  click(180);
  EXPECT_EQ(list.m_sortColumn, 1);
  EXPECT_TRUE(list.m_sortAscending);
  // Divider of column 0 at x = 121: press on it, move, release 20 px right of it.
  Paint();
  const int edge = list.m_columns[0].rightEdge;
  Press(edge + 2, 15);
  list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge + 10, 15));
  Release(edge + 20, 15);
  EXPECT_EQ(list.m_columns[0].width, 120 + 21);
  EXPECT_EQ(list.m_sortColumn, 1) << "a press on a divider sorts nothing";
  Paint();
  Press(list.m_columns[0].rightEdge, 15);
  list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 15));
  Release(2, 15);
  EXPECT_EQ(list.m_columns[0].width, 20) << "not below the minimum";
  Paint();
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(list.m_columns[0].rightEdge, 15));
  EXPECT_EQ(list.m_columns[0].width, list.GetBestColumnWidth(0));
}

TEST_F(PJListTest, KeysWalkTheItems) {
  List& list = Make({"A", "B", "C"});
  Paint();
  list.SelectItem(1);
  struct Case {
    const char* name;
    int key;
    int want;
  };
  const Case kCases[] = {
      {"Down selects C", VK_DOWN, 2}, {"Down wraps to A", VK_DOWN, 0}, {"Up wraps to C", VK_UP, 2},
      {"Tab wraps to A", VK_TAB, 0},  {"End selects C", VK_END, 2},    {"Home selects A", VK_HOME, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Key(c.key);
    EXPECT_TRUE(m_keyResult);
    EXPECT_EQ(Selected(), std::vector<int>{c.want});
  }
  m_list->DeleteAllItems();
  m_list->InsertItem(-1, "only", 0);
  Key(VK_END);
  EXPECT_FALSE(m_keyResult) << "End with one item is any other key";
  EXPECT_TRUE(Selected().empty());
}

TEST_F(PJListTest, CopySelectAllSortedPositionAndRightPress) {
  List& list = Make({"a", "b", "c"});
  Paint();
  list.SetItemText(0, 1, "");
  Press(60, 33 + 10);  // item 0, column 0
  Release(60, 33 + 10);
  ASSERT_TRUE(list.OnCopy());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT).value_or(""), "a");
  CloseClipboard();
  Press(180, 33 + 10);  // item 0, column 1: empty
  Release(180, 33 + 10);
  EXPECT_FALSE(list.OnCopy());
  list.m_multiSelect = FALSE;
  EXPECT_FALSE(list.OnSelectAll());
  list.m_multiSelect = TRUE;
  EXPECT_TRUE(list.OnSelectAll());
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));

  list.SetSortColumn(0, TRUE);
  struct Case {
    const char* text;
    int want;
  };
  for (const Case& c : {Case{"b", 1}, Case{"d", 3}, Case{"0", 0}}) {
    SCOPED_TRACE(c.text);
    PJLISTCTRL_DATA_ITEM probe;
    probe.cells[list.m_columns[0].columnNumber].text = c.text;
    EXPECT_EQ(list.FindSortedPosition(&probe), c.want);
  }
  // A right press on one of three selected items keeps them and moves the focus to it.
  list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 33 + 50 + 2 + 10));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.m_items[1].state & PJLIST_STATE_FOCUSED, PJLIST_STATE_FOCUSED);
  EXPECT_EQ(list.m_items[0].state & PJLIST_STATE_FOCUSED, 0u);
  CPJListCtrl empty;
  PJLISTCTRL_DATA_ITEM probe;
  EXPECT_EQ(empty.FindSortedPosition(&probe), 0);
}

TEST_F(PJListTest, DropsKeepOnlyExistingLocalFiles) {
  List& list = Make({"A"});
  const std::filesystem::path folder = testing_support::TestOutputDir("skin") / "drop";
  std::filesystem::create_directories(folder);
  const std::filesystem::path spaced = folder / "a b 课件.mp4";
  const std::filesystem::path quoted = folder / "x\"y\nz.png";
  for (const auto& file : {spaced, quoted}) std::ofstream(file) << "x";
  const auto uri = [](const std::filesystem::path& p) {
    std::string out = "file://";
    for (unsigned char c : p.string()) {
      if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
        out.push_back(static_cast<char>(c));
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
      }
    }
    return out + "\r\n";
  };
  struct Case {
    const char* name;
    std::string uris;
    int drops;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"mixed", uri(spaced) + "https://example.org/a.mp4\r\n" + uri(folder / "gone.mp4") + uri(quoted), 1,
       {spaced.string(), quoted.string()}},
      {"nothing left", "https://example.org/a.mp4\r\n" + uri(folder / "gone.mp4"), 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    list.drops = 0;
    list.dropped.clear();
    const auto outcome = platform::ui::testing::DropOnWindow(list.GetSafeHwnd(), POINT{50, 50}, {{"text/uri-list", c.uris}});
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(list.drops, c.drops);
    EXPECT_EQ(list.dropped, c.want);
  }
}

TEST_F(PJListTest, CellsAreToolsWhoseTipIsTheCellText) {
  List& list = Make({"first", "second"});
  Paint();
  TOOLINFO info;
  EXPECT_EQ(list.OnToolHitTest(CPoint(180, 33 + 50 + 2 + 10), &info), 1 * 100 + 1 + 1);
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(list.OnToolHitTest(CPoint(180, 15), &info), -1) << "the header is no tool";
  list.SetViewMode(CPJListCtrl::kIconView);
  Paint();
  EXPECT_EQ(list.OnToolHitTest(CPoint(60, 60), &info), 1);
  ui::ProcessMessages();
  EXPECT_TRUE(Selected().empty()) << "asking for a tip selects nothing";
}

// The pointer passing over an icon list without a button only hovers: the tip's hit tests on
// each move select nothing. A press selects the cell it hits, also through the icon hit test
// of lists that keep it; the photo-frame list turns that hit test's select off.
TEST_F(PJListTest, OnlyAPressSelectsAnIconCellThePointerPasses) {
  struct Case {
    const char* name;
    BOOL selectOnIconHitTest;
    bool press;
    std::vector<int> want;
  };
  const Case kCases[] = {
      {"moves across every cell", TRUE, false, {}},
      {"moves, icon hit test off", FALSE, false, {}},
      {"a press on the second cell", TRUE, true, {1}},
      {"a press, icon hit test off", FALSE, true, {1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    List& list = Make({"a", "b", "c"}, 2, CRect(0, 0, 460, 320));
    list.SetViewMode(CPJListCtrl::kIconView);
    list.m_selectOnIconHitTest = c.selectOnIconHitTest;
    Paint();
    CPoint origin(0, 0);
    list.ClientToScreen(&origin);
    // Across the three cells of the first row and back, as a hand moves the mouse.
    for (int x = 5; x < 440; x += 15) ui::MouseMove({origin.x + x, origin.y + 60});
    for (int x = 440; x > 5; x -= 15) ui::MouseMove({origin.x + x, origin.y + 70});
    ui::ProcessMessages();
    if (c.press) {
      const CRect& second = list.m_items[1].rect;
      const POINT at{origin.x + second.CenterPoint().x, origin.y + second.CenterPoint().y};
      ui::MouseMove(at);
      ui::MouseDown(at);
      ui::MouseUp(at);
      ui::ProcessMessages();
    }
    EXPECT_EQ(Selected(), c.want);
    m_list.reset();
    m_parent.reset();
    ui::ProcessMessages();
  }
}

TEST_F(PJListTest, RepaintsThroughTheKeptBuffersDrawWhatAFreshListDraws) {
  const auto surface = [this](const char* name) {
    const auto png = testing_support::TestOutputDir("skin") / name;
    EXPECT_TRUE(ui::SaveSurface(m_list->GetSafeHwnd(), png));
    std::ifstream in(png, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  List& list = Make({"课件一.mp4", "Lesson two.mp4", "练习.mp4"}, 2, CRect(0, 0, 300, 200));
  list.SelectItem(1);
  Paint();
  const std::string fresh = surface("list_buffer_fresh.png");
  // Another size and back: the buffers are made again for each.
  list.MoveWindow(0, 0, 420, 320, TRUE);
  Paint();
  list.MoveWindow(0, 0, 300, 200, TRUE);
  Paint();
  Paint();
  EXPECT_EQ(surface("list_buffer_kept.png"), fresh);
}

TEST_F(PJListTest, Pictures) {
  List& list = Make({}, 3);
  const char* names[] = {"课件一.mp4", "Lesson two.mp4", "第三讲 分数.mp4", "Review.mp4", "练习.mp4"};
  for (int i = 0; i < 5; ++i) {
    list.InsertItem(-1, names[i], 0);
    list.SetItemText(i, 1, std::to_string(10 + i) + ":0" + std::to_string(i));
    list.SetItemText(i, 2, "2026-12-1" + std::to_string(i));
  }
  list.SetSortColumn(0, TRUE);
  list.SelectItem(1);
  list.SetItemStateBits(3, PJLIST_STATE_SELECTED);
  list.m_hotItem = 2;
  list.m_hotColumn = 0;
  Paint();
  ui::SaveSurface(list.GetSafeHwnd(), testing_support::TestOutputDir("skin") / "list_report.png");

  list.SetViewMode(CPJListCtrl::kIconView);
  for (int i = 0; i < 3; ++i) list.InsertItem(-1, "x", 0);
  list.m_iconWidth = list.m_iconHeight = 90;
  list.UpdateIconLayout();
  Paint();
  // A rubber band from (20, 20) over the first two cells.
  list.m_pressPoint = CPoint(20, 20);
  list.SetCaptureMode(CPJListCtrl::kCaptureRubberBand);
  list.ClearItemStates(PJLIST_STATE_SELECTED, -1);
  list.UpdateRubberBand(MK_LBUTTON, 180, 80);
  Paint();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
  ui::SaveSurface(list.GetSafeHwnd(), testing_support::TestOutputDir("skin") / "list_icon.png");
  list.SetCaptureMode(CPJListCtrl::kCaptureNone);
}

}  // namespace
