// A picture of the plain controls together, to look at: labels, edits (selected text, a
// password, several lines), buttons, a window with both scroll bars, a list box and a combo
// box with its list dropped.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/Static.h"
#include "tests/platform/ui/controls/ControlTest.h"

namespace uitest {
namespace {

using platform::ui::testing::ProcessMessages;

class ControlsPictureTest : public UiTest {};

TEST_F(ControlsPictureTest, PlainControlsTogether) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Controls", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 50, 50, 420, 400,
                             nullptr, nullptr));
  CStatic left, centre;
  ASSERT_TRUE(left.Create("名称 Name:", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 14, 90, 34), &frame));
  ASSERT_TRUE(centre.Create("Centred label", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(10, 200, 200, 220), &frame));
  CEdit name, password, notes;
  ASSERT_TRUE(name.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(95, 10, 300, 34), &frame, 1));
  name.SetWindowText("微课 lesson one");
  ASSERT_TRUE(password.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, CRect(95, 40, 300, 64),
                              &frame, 2));
  password.SetWindowText("secret");
  ASSERT_TRUE(notes.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
                           CRect(95, 70, 300, 150), &frame, 3));
  notes.SetWindowText("A multi-line edit wraps its words at the width of the box.\r\nSecond paragraph.");
  notes.SetScrollRange(SB_VERT, 0, 10);
  CButton ok, check;
  ASSERT_TRUE(ok.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(310, 10, 400, 36), &frame, IDOK));
  ASSERT_TRUE(check.Create("Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(310, 44, 400, 64), &frame, 4));
  check.SetCheck(BST_CHECKED);
  CWnd scrolled;
  ASSERT_TRUE(scrolled.CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 310, 80,
                                90, 110, frame.m_hWnd, nullptr));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMax = 99;
  info.nPage = 25;
  info.nPos = 30;
  scrolled.SetScrollInfo(SB_VERT, &info);
  scrolled.SetScrollInfo(SB_HORZ, &info);
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY,
                          CRect(10, 230, 200, 340), &frame, 5));
  for (const char* item : {"第三课 Fractions", "Lesson 1", "lesson 2", "第一课 Numbers", "Lesson 10", "Addition",
                           "Geometry", "Zebra crossing"}) {
    list.AddString(item);
  }
  list.SetCurSel(2);
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS,
                           CRect(210, 230, 400, 400), &frame, 6));
  for (const char* item : {"8", "9", "10", "11", "12", "14", "宋体 16"}) combo.AddString(item);
  combo.SetCurSel(2);
  name.SetFocus();
  name.SetSel(0, 2);
  combo.ShowDropDown();
  ProcessMessages();
  CRect dropped;
  combo.GetDroppedControlRect(&dropped);
  const HWND droppedList = ::WindowFromPoint(dropped.CenterPoint());
  EXPECT_NE(droppedList, combo.m_hWnd);
  EXPECT_TRUE(platform::ui::testing::SaveWindow(frame.m_hWnd, {droppedList}, Png("controls")));
  combo.ShowDropDown(FALSE);
  frame.DestroyWindow();
}

}  // namespace
}  // namespace uitest
