// The system list box class: the item messages and their errors, sorting by the
// case-insensitive compare, what the parent hears from mouse and keys, owner draw, and the
// vertical bar that scrolls the items.
#include "platform/ui/controls/ListBox.h"

#include <string>
#include <vector>

#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/ScrollInfo.h"
#include "tests/platform/ui/controls/ControlTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::DoubleClick;
using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::ScreenPoint;

// A parent that answers the owner-draw questions as the suite's windows do: items 20 pixels
// high, each drawn from the text its item data points at.
class DrawingParent : public ControlParent {
 public:
  struct Drawn {
    UINT type;
    int id;
    UINT state;
    std::string text;
    HWND item;
  };
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<Drawn> drawn;

 protected:
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT item) override {
    measured.push_back(*item);
    item->itemHeight = 20;
  }
  void OnDrawItem(int, LPDRAWITEMSTRUCT item) override {
    const char* text = item->itemData ? reinterpret_cast<const char*>(item->itemData) : "";
    drawn.push_back({item->CtlType, static_cast<int>(item->itemID), item->itemState, text, item->hwndItem});
    CDC* dc = CDC::FromHandle(item->hDC);
    dc->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(0, 0, 200) : RGB(255, 255, 255));
  }
};

class ListBoxTest : public UiTest {
 public:  // the cases' lambdas reach in
  void SetUp() override { ASSERT_TRUE(CreatePopup(parent, 100, 100, 400, 300)); }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  bool Make(CListBox& list, DWORD style, std::vector<const char*> items = {}, CRect rect = CRect(10, 10, 210, 110)) {
    if (!list.Create(WS_CHILD | WS_VISIBLE | style, rect, &parent, 7)) return false;
    for (const char* item : items) list.AddString(item);
    ProcessMessages();
    parent.commands.clear();
    return true;
  }
  static std::vector<std::string> Texts(const CListBox& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
      std::string text;
      list.GetText(i, text);
      texts.push_back(text);
    }
    return texts;
  }
  POINT ItemPoint(const CListBox& list, int index) {
    CRect rect;
    list.GetItemRect(index, &rect);
    return ScreenPoint(list.m_hWnd, rect.left + 5, rect.CenterPoint().y);
  }
  DrawingParent parent;
};

TEST_F(ListBoxTest, ItemMessagesAndTheirErrors) {
  CListBox list;
  ASSERT_TRUE(Make(list, WS_BORDER, {"alpha", "beta", "gamma"}));
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    const char* text;
    LRESULT want;
  };
  // One list, changed row by row.
  const Case kCases[] = {
      {"count", LB_GETCOUNT, 0, nullptr, 3},
      {"no selection at first", LB_GETCURSEL, 0, nullptr, LB_ERR},
      {"insert at 1", LB_INSERTSTRING, 1, "Delta", 1},
      {"insert at -1 appends", LB_INSERTSTRING, static_cast<WPARAM>(-1), "omega", 4},
      {"insert past the end", LB_INSERTSTRING, 9, "x", LB_ERR},
      {"text length counts bytes", LB_GETTEXTLEN, 1, nullptr, 5},
      {"length of a wrong index", LB_GETTEXTLEN, 5, nullptr, LB_ERR},
      {"select 2", LB_SETCURSEL, 2, nullptr, 2},
      {"selected", LB_GETCURSEL, 0, nullptr, 2},
      {"select a wrong index", LB_SETCURSEL, 7, nullptr, LB_ERR},
      {"the selection stays", LB_GETCURSEL, 0, nullptr, 2},
      {"prefix, case aside", LB_FINDSTRING, static_cast<WPARAM>(-1), "DEL", 1},
      {"prefix search wraps after the start", LB_FINDSTRING, 3, "al", 0},
      {"empty prefix finds the next", LB_FINDSTRING, 1, "", 2},
      {"exact wants the whole text", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "gam", LB_ERR},
      {"exact, case aside", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "GAMMA", 3},
      {"nothing found", LB_FINDSTRING, static_cast<WPARAM>(-1), "zz", LB_ERR},
      {"delete before the selection", LB_DELETESTRING, 0, nullptr, 4},
      {"the selection moves up", LB_GETCURSEL, 0, nullptr, 1},
      {"delete the selected", LB_DELETESTRING, 1, nullptr, 3},
      {"no selection after", LB_GETCURSEL, 0, nullptr, LB_ERR},
      {"delete a wrong index", LB_DELETESTRING, 3, nullptr, LB_ERR},
      {"select string", LB_SELECTSTRING, static_cast<WPARAM>(-1), "om", 2},
      {"select -1 clears and says LB_ERR", LB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, LB_ERR},
      {"cleared", LB_GETCURSEL, 0, nullptr, LB_ERR},
      {"reset", LB_RESETCONTENT, 0, nullptr, LB_OKAY},
      {"empty", LB_GETCOUNT, 0, nullptr, 0},
      {"find in nothing", LB_FINDSTRING, static_cast<WPARAM>(-1), "", LB_ERR},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.SendMessage(c.message, c.wParam, reinterpret_cast<LPARAM>(c.text)), c.want);
  }
  EXPECT_TRUE(parent.commands.empty()) << "messages from the program tell the parent nothing";

  list.AddString("one");
  EXPECT_EQ(list.SetItemData(0, 0xC0FFEE), LB_OKAY);
  EXPECT_EQ(list.GetItemData(0), 0xC0FFEEu);
  EXPECT_EQ(list.SetItemData(1, 1), LB_ERR);
  EXPECT_EQ(static_cast<LRESULT>(list.GetItemData(1)), LB_ERR);
  char buffer[16] = "untouched";
  EXPECT_EQ(list.GetText(3, buffer), LB_ERR);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(list.GetText(0, buffer), 3);
  EXPECT_STREQ(buffer, "one");
  list.DestroyWindow();
}

TEST_F(ListBoxTest, SortedListOrdersByTextCaseAside) {
  CListBox list;
  ASSERT_TRUE(Make(list, WS_BORDER | LBS_SORT, {"beta", "Alpha", "Äpfel", "zeta", "alpha", "Gamma", "10", "9"}));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"10", "9", "Alpha", "alpha", "beta", "Gamma", "zeta", "Äpfel"}));
  // A text equal to others goes after them; insertion at a place is never sorted.
  EXPECT_EQ(list.AddString("ALPHA"), 4);
  EXPECT_EQ(list.InsertString(0, "zz"), 0);
  EXPECT_EQ(list.GetCount(), 10);
  // The selection follows its item when others go in before it.
  list.SetCurSel(list.FindStringExact(-1, "beta"));
  list.AddString("aaa");
  std::string selected;
  list.GetText(list.GetCurSel(), selected);
  EXPECT_EQ(selected, "beta");
  list.DestroyWindow();
}

TEST_F(ListBoxTest, ParentHearsOfMouseKeysAndFocus) {
  struct Case {
    const char* name;
    DWORD style;
    void (*act)(ListBoxTest&, CListBox&);
    std::vector<UINT> want;
    int wantSel;
  };
  const Case kCases[] = {
      {"click selects and tells", LBS_NOTIFY,
       [](ListBoxTest& t, CListBox& l) { Click(t.ItemPoint(l, 1)); }, {LBN_SELCHANGE}, 1},
      {"a click on the selected item tells again", LBS_NOTIFY,
       [](ListBoxTest& t, CListBox& l) {
         Click(t.ItemPoint(l, 1));
         platform::ui::testing::RunFor(static_cast<int>(GetDoubleClickTime()) + 50);  // two clicks, not a double click
         Click(t.ItemPoint(l, 1));
       },
       {LBN_SELCHANGE, LBN_SELCHANGE}, 1},
      {"double click", LBS_NOTIFY,
       [](ListBoxTest& t, CListBox& l) { DoubleClick(t.ItemPoint(l, 2)); }, {LBN_SELCHANGE, LBN_DBLCLK}, 2},
      {"click below the items changes nothing", LBS_NOTIFY,
       [](ListBoxTest&, CListBox& l) { Click(ScreenPoint(l.m_hWnd, 20, 90)); }, {}, -1},
      {"keys move the selection", LBS_NOTIFY,
       [](ListBoxTest&, CListBox&) {
         for (int key : {VK_DOWN, VK_DOWN, VK_END, VK_END, VK_HOME}) {
           KeyDown(key);
           KeyUp(key);
         }
       },
       {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}, 0},
      {"typing picks by the first letter", LBS_NOTIFY,
       [](ListBoxTest&, CListBox&) { platform::ui::testing::TypeText("c"); }, {LBN_SELCHANGE}, 2},
      {"without LBS_NOTIFY only the focus is told", 0,
       [](ListBoxTest& t, CListBox& l) { Click(t.ItemPoint(l, 1)); }, {}, 1},
      {"the program's selection is not told", LBS_NOTIFY,
       [](ListBoxTest&, CListBox& l) { l.SetCurSel(2); }, {}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CListBox list;
    ASSERT_TRUE(Make(list, WS_BORDER | c.style, {"apple", "banana", "cherry"}));
    list.SetFocus();
    ProcessMessages();
    parent.commands.clear();
    c.act(*this, list);
    ProcessMessages();
    EXPECT_EQ(parent.Codes(), c.want);
    EXPECT_EQ(list.GetCurSel(), c.wantSel);
    parent.SetFocus();
    EXPECT_EQ(parent.Codes().back(), LBN_KILLFOCUS);
    list.DestroyWindow();
  }
  CListBox list;
  ASSERT_TRUE(Make(list, WS_BORDER, {"a"}));
  list.SetFocus();
  EXPECT_EQ(parent.Codes(), std::vector<UINT>{LBN_SETFOCUS});
  list.DestroyWindow();
}

TEST_F(ListBoxTest, OwnerDrawAsksTheParentForHeightAndPictures) {
  static const char* const kTexts[] = {"first", "second", "third"};
  CListBox list;
  ASSERT_TRUE(Make(list, WS_BORDER | LBS_OWNERDRAWFIXED));
  for (const char* text : kTexts) list.AddString(text);  // kept as the items' data
  list.SetCurSel(1);
  ProcessMessages();
  ASSERT_EQ(parent.measured.size(), 1u) << "asked once";
  EXPECT_EQ(parent.measured[0].CtlType, ODT_LISTBOX);
  EXPECT_EQ(parent.measured[0].CtlID, 7u);
  EXPECT_EQ(list.GetItemHeight(0), 20);
  CRect second;
  list.GetItemRect(1, &second);
  EXPECT_EQ(second.top, 20);
  EXPECT_EQ(second.Height(), 20);
  EXPECT_EQ(list.GetItemData(2), reinterpret_cast<DWORD_PTR>(kTexts[2]));
  EXPECT_EQ(list.FindString(-1, kTexts[1]), 1) << "a list without texts finds by data";

  ASSERT_GE(parent.drawn.size(), 3u);
  const auto last = parent.drawn.end() - 3;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const DrawingParent::Drawn& d = last[i];
    EXPECT_EQ(d.type, ODT_LISTBOX);
    EXPECT_EQ(d.id, i);
    EXPECT_EQ(d.text, kTexts[i]);
    EXPECT_EQ(d.item, list.m_hWnd);
    EXPECT_EQ((d.state & ODS_SELECTED) != 0, i == 1);
  }
  // The parent's picture is what shows.
  EXPECT_EQ(platform::ui::testing::ShownPixel(parent.m_hWnd, 10 + 1 + 5, 10 + 1 + 30), RGB(0, 0, 200));
  list.DestroyWindow();
}

TEST_F(ListBoxTest, VerticalBarFollowsTheTopItem) {
  CListBox list;
  ASSERT_TRUE(Make(list, WS_BORDER | WS_VSCROLL | LBS_NOTIFY));
  list.SetItemHeight(0, 20);
  for (int i = 0; i < 50; ++i) list.AddString(std::to_string(i).c_str());
  CRect client;
  list.GetClientRect(&client);
  const int visible = client.Height() / 20;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(list.GetScrollInfo(SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 49);
  EXPECT_EQ(static_cast<int>(info.nPage), visible);
  EXPECT_EQ(info.nPos, 0);

  EXPECT_EQ(list.SetTopIndex(49), LB_OKAY);
  EXPECT_EQ(list.GetTopIndex(), 50 - visible) << "the last page stays full";
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 50 - visible);
  EXPECT_EQ(list.SetTopIndex(50), LB_ERR);
  list.SendMessage(WM_VSCROLL, SB_TOP);
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(list.GetTopIndex(), 1);
  list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(list.GetTopIndex(), 1 + visible - 1);

  // The selection is kept in view.
  list.SetCurSel(30);
  EXPECT_EQ(list.GetTopIndex(), 30 - visible + 1);
  list.SetFocus();
  KeyDown(VK_HOME);
  KeyUp(VK_HOME);
  EXPECT_EQ(list.GetTopIndex(), 0);
  BOOL outside = FALSE;
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, 45), outside), 2u);
  EXPECT_FALSE(outside);
  list.DestroyWindow();
}

}  // namespace
}  // namespace uitest
