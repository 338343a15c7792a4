// The system combo box class: its item messages and what its field shows, the order of the
// notifications when the list is picked from or closed unpicked (outside click, Esc, focus
// leaving), keys on a closed box, the edit of CBS_DROPDOWN, and owner draw of list and field.
#include "platform/ui/controls/ComboBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/controls/Edit.h"
#include "tests/platform/ui/controls/ControlTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::MouseMove;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::ScreenPoint;

void Press(int key) {
  KeyDown(key);
  KeyUp(key);
  ProcessMessages();
}

class ComboBoxTest : public UiTest {
 public:  // the cases' lambdas reach in
  void SetUp() override { ASSERT_TRUE(CreatePopup(parent, 100, 100, 400, 400)); }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  bool Make(CComboBox& combo, DWORD style, std::vector<const char*> items = {"8", "10", "12", "14"}) {
    if (!combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | style, CRect(10, 10, 130, 200), &parent, 2401)) {
      return false;
    }
    for (const char* item : items) combo.AddString(item);
    ProcessMessages();
    parent.commands.clear();
    return true;
  }
  // The middle of a dropped item, on the screen.
  static POINT DroppedItem(const CComboBox& combo, int index) {
    CRect list;
    combo.GetDroppedControlRect(&list);
    const int height = combo.GetItemHeight(0);
    return POINT{list.left + 10, list.top + 1 + index * height + height / 2};
  }
  static POINT Field(const CComboBox& combo) { return ScreenPoint(combo.m_hWnd, 30, 8); }
  static POINT Button(const CComboBox& combo) {
    CRect client;
    combo.GetClientRect(&client);
    return ScreenPoint(combo.m_hWnd, client.right - 6, client.Height() / 2);
  }
  static std::string Text(const CWnd& wnd) { return wnd.GetWindowText(); }
  ControlParent parent;
};

TEST_F(ComboBoxTest, ItemMessagesAndTheField) {
  CComboBox combo;
  ASSERT_TRUE(Make(combo, CBS_DROPDOWNLIST | CBS_HASSTRINGS));
  CRect rect;
  combo.GetWindowRect(&rect);
  EXPECT_LT(rect.Height(), 40) << "as tall as the field, not as the rectangle given";
  EXPECT_GT(rect.Height(), combo.GetItemHeight(-1));
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    const char* text;
    LRESULT want;
    const char* wantField;  // the window's text after the row
  };
  const Case kCases[] = {
      {"count", CB_GETCOUNT, 0, nullptr, 4, ""},
      {"none selected", CB_GETCURSEL, 0, nullptr, CB_ERR, ""},
      {"prefix search as the size box does", CB_FINDSTRING, static_cast<WPARAM>(-1), "1", 1, ""},
      {"a size that is no entry's prefix", CB_FINDSTRING, static_cast<WPARAM>(-1), "13", CB_ERR, ""},
      {"select", CB_SETCURSEL, 2, nullptr, 2, "12"},
      {"select string", CB_SELECTSTRING, static_cast<WPARAM>(-1), "14", 3, "14"},
      {"select a missing string keeps the selection", CB_SELECTSTRING, static_cast<WPARAM>(-1), "9", CB_ERR, "14"},
      {"text length", CB_GETLBTEXTLEN, 1, nullptr, 2, "14"},
      {"insert", CB_INSERTSTRING, 0, "6", 0, "14"},
      {"the selection moves with its item", CB_GETCURSEL, 0, nullptr, 4, "14"},
      {"delete another", CB_DELETESTRING, 0, nullptr, 4, "14"},
      {"delete the selected", CB_DELETESTRING, 3, nullptr, 3, ""},
      {"select -1", CB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, CB_ERR, ""},
      {"wrong index", CB_GETLBTEXTLEN, 9, nullptr, CB_ERR, ""},
      {"set the text of a list box picks the item", WM_SETTEXT, 0, "10", TRUE, "10"},
      {"a text that is no item", WM_SETTEXT, 0, "11", CB_ERR, "10"},
      {"the list's edit has no selection", CB_GETEDITSEL, 0, nullptr, CB_ERR, "10"},
      {"reset", CB_RESETCONTENT, 0, nullptr, CB_OKAY, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(combo.SendMessage(c.message, c.wParam, reinterpret_cast<LPARAM>(c.text)), c.want);
    EXPECT_EQ(Text(combo), c.wantField);
  }
  EXPECT_TRUE(parent.commands.empty()) << "messages from the program tell the parent nothing";
  combo.AddString("x");
  EXPECT_EQ(combo.SetItemData(0, 42), CB_OKAY);
  EXPECT_EQ(combo.GetItemData(0), 42u);
  EXPECT_EQ(combo.SetDroppedWidth(200), 200);
  EXPECT_EQ(combo.GetDroppedWidth(), 200);
  CRect dropped;
  combo.GetDroppedControlRect(&dropped);
  EXPECT_EQ(dropped.Width(), 200);
  EXPECT_EQ(dropped.top, rect.bottom) << "the list drops below the box";
  combo.DestroyWindow();
}

TEST_F(ComboBoxTest, PickingAndClosingUnpicked) {
  struct Case {
    const char* name;
    DWORD style;
    void (*close)(ComboBoxTest&, CComboBox&);
    std::vector<UINT> want;
    int wantSel;
  };
  const Case kCases[] = {
      {"click on an item", CBS_DROPDOWNLIST,
       [](ComboBoxTest&, CComboBox& c) { Click(DroppedItem(c, 3)); },
       {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, 3},
      {"click on the selected item", CBS_DROPDOWNLIST,
       [](ComboBoxTest&, CComboBox& c) { Click(DroppedItem(c, 1)); }, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}, 1},
      {"Enter picks the item under the mouse", CBS_DROPDOWNLIST,
       [](ComboBoxTest&, CComboBox&) { Press(VK_RETURN); }, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, 2},
      {"outside click", CBS_DROPDOWNLIST,
       [](ComboBoxTest& t, CComboBox&) { Click(ScreenPoint(t.parent.m_hWnd, 300, 350)); },
       {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
      {"click on the box again", CBS_DROPDOWNLIST,
       [](ComboBoxTest&, CComboBox& c) { Click(Field(c)); }, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
      {"Esc", CBS_DROPDOWNLIST,
       [](ComboBoxTest&, CComboBox&) { Press(VK_ESCAPE); }, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
      {"focus leaves", CBS_DROPDOWNLIST,
       [](ComboBoxTest& t, CComboBox&) { t.parent.SetFocus(); },
       {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}, 1},
      {"another window becomes active", CBS_DROPDOWNLIST,
       [](ComboBoxTest&, CComboBox&) {
         CWnd other;
         ASSERT_TRUE(CreatePopup(other, 600, 100, 50, 50));
         other.SetForegroundWindow();
         other.DestroyWindow();
       },
       {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}, 1},
      {"edit box: click on an item", CBS_DROPDOWN,
       [](ComboBoxTest&, CComboBox& c) { Click(DroppedItem(c, 3)); },
       {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, 3},
      {"edit box: outside click", CBS_DROPDOWN,
       [](ComboBoxTest& t, CComboBox&) { Click(ScreenPoint(t.parent.m_hWnd, 300, 350)); },
       {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
      {"edit box: Esc in the edit", CBS_DROPDOWN,
       [](ComboBoxTest&, CComboBox&) { Press(VK_ESCAPE); }, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
      {"edit box: focus leaves", CBS_DROPDOWN,
       [](ComboBoxTest& t, CComboBox&) { t.parent.SetFocus(); },
       {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CComboBox combo;
    ASSERT_TRUE(Make(combo, c.style | CBS_HASSTRINGS));
    combo.SetCurSel(1);
    combo.SetFocus();
    ProcessMessages();
    parent.commands.clear();
    Click(c.style == CBS_DROPDOWN ? Button(combo) : Field(combo));
    ASSERT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(CWnd::GetCapture(), &combo) << "the box keeps the mouse while the list shows";
    // Passing over an item marks it; only a pick makes it the selection.
    MouseMove(DroppedItem(combo, 2));
    ProcessMessages();
    EXPECT_EQ(combo.GetCurSel(), 2);
    c.close(*this, combo);
    ProcessMessages();
    EXPECT_EQ(parent.Codes(), c.want);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(combo.GetCurSel(), c.wantSel);
    std::string want;
    combo.GetLBText(c.wantSel, want);
    EXPECT_EQ(Text(combo), want);
    combo.DestroyWindow();
  }
}

TEST_F(ComboBoxTest, KeysOnAClosedBoxAndTheEdit) {
  CComboBox list;
  ASSERT_TRUE(Make(list, CBS_DROPDOWNLIST | CBS_HASSTRINGS));
  list.SetFocus();
  ProcessMessages();
  EXPECT_EQ(parent.Codes(), std::vector<UINT>{CBN_SETFOCUS});
  parent.commands.clear();
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_UP);
  Press(VK_UP);  // already at the top: nothing to tell
  EXPECT_EQ(parent.Codes(), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}));
  EXPECT_EQ(list.GetCurSel(), 0);
  parent.commands.clear();
  Press(VK_F4);
  EXPECT_TRUE(list.GetDroppedState());
  Press(VK_DOWN);
  Press(VK_F4);
  EXPECT_FALSE(list.GetDroppedState());
  EXPECT_EQ(parent.Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(Text(list), "10");
  list.DestroyWindow();

  CComboBox editable;
  ASSERT_TRUE(Make(editable, CBS_DROPDOWN | CBS_HASSTRINGS));
  editable.SetCurSel(2);
  CWnd* edit = editable.GetWindow(GW_CHILD);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Text(*edit), "12") << "the edit shows the selected item";
  editable.SetFocus();
  EXPECT_EQ(CWnd::GetFocus(), edit);
  ProcessMessages();
  parent.commands.clear();
  platform::ui::testing::TypeText("36");
  ProcessMessages();
  EXPECT_EQ(Text(editable), "36") << "typing replaced the selected text";
  EXPECT_EQ(parent.Codes(), (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  EXPECT_EQ(editable.GetEditSel(), MAKELONG(2, 2));
  parent.commands.clear();
  editable.SetWindowText("48");
  EXPECT_EQ(Text(*edit), "48");
  EXPECT_TRUE(editable.SetEditSel(0, 1));
  EXPECT_EQ(editable.GetEditSel(), MAKELONG(0, 1));
  parent.SetFocus();
  EXPECT_EQ(parent.Codes().back(), CBN_KILLFOCUS);
  editable.DestroyWindow();
}

TEST_F(ComboBoxTest, TheDroppedListIsColouredByTheBoxsParent) {
  parent.brushColor = RGB(250, 240, 200);
  CComboBox combo;
  ASSERT_TRUE(Make(combo, CBS_DROPDOWNLIST | CBS_HASSTRINGS, {"a"}));
  parent.colorQuestions.clear();
  combo.ShowDropDown();
  ProcessMessages();
  CRect dropped;
  combo.GetDroppedControlRect(&dropped);
  const HWND list = ::WindowFromPoint(dropped.CenterPoint());
  ASSERT_NE(list, combo.m_hWnd);
  EXPECT_NE(std::find(parent.colorQuestions.begin(), parent.colorQuestions.end(), CTLCOLOR_LISTBOX),
            parent.colorQuestions.end());
  EXPECT_EQ(platform::ui::testing::SurfacePixel(list, dropped.Width() - 4, dropped.Height() - 4), RGB(250, 240, 200));
  combo.ShowDropDown(FALSE);
  combo.DestroyWindow();
}

// An owner that draws items from the text their data points at, 20 pixels high, as the
// suite's windows do.
class DrawingParent : public ControlParent {
 public:
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<std::string> texts;

 protected:
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT item) override {
    measured.push_back(*item);
    item->itemHeight = 20;
  }
  void OnDrawItem(int, LPDRAWITEMSTRUCT item) override {
    drawn.push_back(*item);
    texts.push_back(item->itemData ? reinterpret_cast<const char*>(item->itemData) : "");
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(0, 160, 0));
  }
};

TEST_F(ComboBoxTest, OwnerDrawnListAndField) {
  static const char* const kTexts[] = {"Arial", "宋体"};
  DrawingParent owner;
  ASSERT_TRUE(CreatePopup(owner, 100, 100, 300, 300));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 10, 150, 200),
                           &owner, 3));
  for (const char* text : kTexts) combo.AddString(text);
  combo.SetCurSel(1);
  ProcessMessages();
  std::vector<int> measuredIds;
  for (const MEASUREITEMSTRUCT& m : owner.measured) {
    EXPECT_EQ(m.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(m.CtlID, 3u);
    measuredIds.push_back(static_cast<int>(m.itemID));
  }
  EXPECT_EQ(measuredIds, (std::vector<int>{-1, 0}));
  EXPECT_EQ(combo.GetItemHeight(-1), 20);
  EXPECT_EQ(combo.GetItemHeight(0), 20);
  ASSERT_FALSE(owner.drawn.empty());
  const DRAWITEMSTRUCT& field = owner.drawn.back();
  EXPECT_EQ(field.CtlType, ODT_COMBOBOX);
  EXPECT_EQ(field.itemID, 1u);
  EXPECT_TRUE(field.itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(field.hwndItem, combo.m_hWnd);
  EXPECT_EQ(owner.texts.back(), "宋体");
  EXPECT_EQ(platform::ui::testing::ShownPixel(owner.m_hWnd, field.rcItem.left + 10 + 2, field.rcItem.top + 10 + 2),
            RGB(0, 160, 0));

  owner.drawn.clear();
  owner.texts.clear();
  combo.ShowDropDown();
  ProcessMessages();
  std::vector<std::string> listTexts;
  for (std::size_t i = 0; i < owner.drawn.size(); ++i) {
    if (owner.drawn[i].itemState & ODS_COMBOBOXEDIT) continue;
    EXPECT_EQ(owner.drawn[i].hwndItem, combo.m_hWnd);
    EXPECT_EQ((owner.drawn[i].itemState & ODS_SELECTED) != 0, owner.drawn[i].itemID == 1u);
    listTexts.push_back(owner.texts[i]);
  }
  EXPECT_EQ(listTexts, (std::vector<std::string>{"Arial", "宋体"}));
  combo.ShowDropDown(FALSE);
  combo.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
}  // namespace uitest
