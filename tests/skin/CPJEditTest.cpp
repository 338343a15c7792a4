// The numeric edit: the rules of numeric fields for typed and pasted text, the hint, the
// notifications to its owner (with and without repeats), the outside click while it holds
// the mouse, and Chinese text through the input method.
#include "skin/controls/CPJEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace {

using platform::ui::testing::Click;
using platform::ui::testing::CommitText;
using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::ScreenPoint;
using platform::ui::testing::SurfacePixel;
using platform::ui::testing::TypeText;

// One notification as the owner received it. The lParam is left out, so comparing two notices
// covers the message and wParam alone.
struct Notice {
  UINT message;
  WPARAM wParam;
  bool operator==(const Notice&) const = default;
};

// The owner: writes down the edit's notifications and the clicks that reach it.
class Owner : public CWnd {
 public:
  std::vector<Notice> notices;
  int clicks = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The range test relies on the edit's messages being numbered in a row from WM_PJEDIT_DONE to
    // WM_PJEDIT_KEY, with WM_PJEDIT_FOCUS among them.
    if (message >= WM_PJEDIT_DONE && message <= WM_PJEDIT_KEY) notices.push_back({message, wParam});
    if (message == WM_LBUTTONDOWN) ++clicks;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Ctrl goes down before the key and up after it, as on a keyboard, and the key's own events carry
// the Ctrl state too. The queue is pumped at the end, so the caller can check the result at once.
void PressKey(int vk, bool control = false) {
  if (control) KeyDown(VK_CONTROL);
  KeyDown(vk, false, control);
  KeyUp(vk, false, control);
  if (control) KeyUp(VK_CONTROL);
  ProcessMessages();
}

void PutOnClipboard(const std::string& text) {
  // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with the
  // old clipboard.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, text);
  // The clipboard has to be closed again before the edit can open it to paste.
  CloseClipboard();
}

// The rules handed to an edit by Make. Decimals of -1 mean free text, 0 integers, and a positive
// number that many places; a length of -1 sets no limit. Cases fill it from the left, so {0, 3} is
// an integer field of three characters without a range.
struct Field {
  int decimals = -1;
  int maxLength = -1;
  bool range = false;
  double min = 0, max = 0;
};

class CPJEditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    owner.DestroyWindow();
    // The edits are children of the owner and the tests destroy them themselves, so anything still
    // counted here was left behind.
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u) << "a window outlived its test";
  }
  // A focused edit of the owner showing `text`, with the caret at its end.
  bool Make(CPJEdit& edit, const Field& field, const char* text = "") {
    // The rules and the first text are set before Create, so the window opens with them in force.
    edit.m_strInitText = text;
    edit.m_nDecimals = field.decimals;
    edit.m_nMaxLength = field.maxLength;
    edit.m_bRange = field.range;
    edit.m_dMin = field.min;
    edit.m_dMax = field.max;
    if (!edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 160, 34), &owner, 42)) return false;
    edit.SetFocus();
    edit.SetSel(-2, -1);
    // size() counts bytes, which match caret positions for the ASCII texts the cases start with:
    // "1.2" puts the caret at 3.
    edit.SetSel(static_cast<int>(edit.GetWindowText().size()), -1);
    ProcessMessages();
    // Creating and focusing the edit may already have told the owner something; the tests count
    // from here.
    owner.notices.clear();
    return true;
  }
  static std::pair<int, int> Sel(const CEdit& edit) {
    int start = 0, end = 0;
    edit.GetSel(start, end);
    return {start, end};
  }
  Owner owner;
};

// Typing is judged one character at a time, so a refused character leaves the earlier ones
// standing.
TEST_F(CPJEditTest, TypedTextKeepsTheFieldsRules) {
  struct Case {
    const char* name;
    Field field;
    const char* start;
    const char* typed;
    const char* want;
    std::pair<int, int> wantSel;
  };
  // For "150" in 0..100, the texts 1 and 15 are in range, and the last digit makes 150, which is
  // replaced by 100 with the caret after it. For "5-" the sign comes second and is dropped, while
  // for ".5" the point comes first and is dropped, leaving 5 in both.
  const Case kCases[] = {
      {"two decimals: 1.234 keeps 1.23", {2}, "", "1.234", "1.23", {4, 4}},
      {"a second point is refused", {2}, "1.2", ".", "1.2", {3, 3}},
      {"0..100: 150 becomes 100, the caret one further", {0, -1, true, 0, 100}, "", "150", "100", {3, 3}},
      {"1..100: a minus sign becomes 1", {0, -1, true, 1, 100}, "", "-", "1", {1, 1}},
      {"length 3 refuses the fourth", {0, 3}, "", "1234", "123", {3, 3}},
      {"a sign only into an empty field", {0}, "", "5-", "5", {1, 1}},
      {"no leading point", {2}, "", ".5", "5", {1, 1}},
      {"decimals 2 clamps to the maximum written with them", {2, -1, true, 0, 1}, "", "5", "1.00", {4, 4}},
      {"free text is not checked", {-1, 3}, "", "abcd", "abcd", {4, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPJEdit edit(&owner);
    ASSERT_TRUE(Make(edit, c.field, c.start));
    TypeText(c.typed);
    ProcessMessages();
    EXPECT_EQ(edit.GetWindowText(), c.want);
    EXPECT_EQ(Sel(edit), c.wantSel);
    edit.DestroyWindow();
  }
}

// A paste is judged by the text it would produce. "1.234" typed keeps "1.23", but pasted it
// changes nothing, since no part of it is taken alone.
TEST_F(CPJEditTest, PastedTextKeepsTheSameRulesOrIsRefusedWhole) {
  struct Case {
    const char* name;
    Field field;
    const char* start;
    const char* clipboard;
    const char* want;
  };
  // The caret stands at the end, so "1.2" pasted after "3.4" would make "3.41.2" and "-5" after
  // "3" would make "3-5"; both are refused. "150" is a well-formed number, so it is taken and then
  // cut to the maximum.
  const Case kCases[] = {
      {"a number that fits", {2}, "", "1.5", "1.5"},
      {"too many decimals: nothing", {2}, "", "1.234", ""},
      {"a second point: nothing", {2}, "3.4", "1.2", "3.4"},
      {"too long: nothing", {0, 2}, "", "123", ""},
      {"a sign inside: nothing", {0}, "3", "-5", "3"},
      {"above the range: the maximum", {0, -1, true, 0, 100}, "", "150", "100"},
      {"free text pastes", {-1}, "a", "bc", "abc"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PutOnClipboard(c.clipboard);
    CPJEdit edit(&owner);
    ASSERT_TRUE(Make(edit, c.field, c.start));
    PressKey('V', true);
    EXPECT_EQ(edit.GetWindowText(), c.want);
    edit.DestroyWindow();
  }
}

TEST_F(CPJEditTest, ShortcutsActOnceOnTheControl) {
  // A different text on the clipboard shows whether Ctrl+C worked: without the copy, the paste
  // below would give "hellox".
  PutOnClipboard("x");
  CPJEdit edit(&owner);
  ASSERT_TRUE(Make(edit, Field{}, "hello"));
  PressKey('A', true);
  EXPECT_EQ(Sel(edit), std::make_pair(0, 5));
  PressKey('C', true);
  // End drops the selection; otherwise the paste would replace "hello" with itself and a working
  // paste would look like none.
  PressKey(VK_END);
  PressKey('V', true);
  EXPECT_EQ(edit.GetWindowText(), "hellohello") << "pasted once";
  // Undo takes back the whole paste in one step.
  PressKey('Z', true);
  EXPECT_EQ(edit.GetWindowText(), "hello");
  PressKey('A', true);
  PressKey('X', true);
  EXPECT_EQ(edit.GetWindowText(), "");
  edit.DestroyWindow();
}

TEST_F(CPJEditTest, FocusRemovesThePercentSignOfAnIntegerField) {
  CPJEdit other(&owner);
  // A second window to take the focus, so each edit can lose it again before it is destroyed.
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 100, 100, 120), &owner, 7));
  struct Case {
    const char* name;
    int decimals;
    const char* want;
  };
  const Case kCases[] = {{"integers", 0, "50"}, {"decimals", 1, "50%"}, {"free text", -1, "50%"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPJEdit edit(&owner, "50%");
    edit.m_nDecimals = c.decimals;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), &owner, 8));
    // The sign is still there before the focus arrives, so its removal below is due to SetFocus.
    EXPECT_EQ(edit.GetWindowText(), "50%");
    edit.SetFocus();
    EXPECT_EQ(edit.GetWindowText(), c.want);
    other.SetFocus();
    edit.DestroyWindow();
  }
  other.DestroyWindow();
}

TEST_F(CPJEditTest, AnEmptyUnfocusedFieldShowsItsHintInGrey) {
  CPJEdit other(&owner);
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 100, 100, 120), &owner, 7));
  CPJEdit edit(&owner, "", "MMMM hint");
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 34), &owner, 8));
  const auto hintPixels = [&] {
    ProcessMessages();
    int count = 0;
    for (int y = 0; y < 24; ++y) {
      // Walks the edit's whole area of 150 by 24 pixels and counts only exact matches, so blended
      // edges of the letters are left out and the tests ask for no more than ten.
      for (int x = 0; x < 150; ++x) count += SurfacePixel(edit.m_hWnd, x, y) == RGB(195, 195, 195);
    }
    return count;
  };
  EXPECT_EQ(edit.m_clrHint, RGB(195, 195, 195));
  EXPECT_GT(hintPixels(), 10) << "empty, not focused";
  edit.SetFocus();
  EXPECT_EQ(hintPixels(), 0) << "focused";
  TypeText("1");
  // Text and focus are tested apart: once the focus has gone, the typed "1" alone keeps the hint
  // away.
  other.SetFocus();
  EXPECT_EQ(hintPixels(), 0) << "with text";
  edit.SetWindowText("");
  EXPECT_GT(hintPixels(), 10) << "empty again";
  edit.DestroyWindow();
  other.DestroyWindow();
}

// A parent that colours its controls when given a colour, and otherwise leaves them to
// colour themselves.
class ColouringParent : public CWnd {
 public:
  // CLR_INVALID hands the question back to the base class; another value becomes the brush for the
  // controls.
  COLORREF brushColor = CLR_INVALID;

 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override {
    if (brushColor == CLR_INVALID) return CWnd::OnCtlColor(dc, wnd, ctlColor);
    // The old brush is released before a new one is made in the same object. The brush is a member
    // because the caller paints with the returned handle after this function has ended.
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(brushColor);
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
  }

 private:
  CBrush m_brush;
};

TEST_F(CPJEditTest, BackgroundIsItsOwnWhiteUnlessTheParentColoursIt) {
  struct Case {
    const char* name;
    DWORD style;
    COLORREF parentBrush;  // CLR_INVALID: the parent gives none
    COLORREF want;
  };
  const Case kCases[] = {
      {"editable, parent silent", 0, CLR_INVALID, RGB(255, 255, 255)},
      // A plain read-only edit is coloured like a label (button face); the field stays white.
      {"read-only, parent silent", ES_READONLY, CLR_INVALID, RGB(255, 255, 255)},
      {"disabled, parent silent", WS_DISABLED, CLR_INVALID, RGB(255, 255, 255)},
      {"the parent's brush comes first", 0, RGB(20, 120, 220), RGB(20, 120, 220)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ColouringParent parent;
    parent.brushColor = c.parentBrush;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 200, 60, nullptr, nullptr));
    CPJEdit edit(&parent, "12");
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | c.style, CRect(10, 10, 160, 34), &parent, 9));
    // An ordinary edit with the same style and parent, for comparison.
    CEdit plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | c.style, CRect(10, 36, 160, 58), &parent, 10));
    ProcessMessages();
    // Both points lie near the right end, well clear of the text "12", so they show plain
    // background.
    EXPECT_EQ(SurfacePixel(edit.m_hWnd, 140, 12), c.want);
    EXPECT_EQ(SurfacePixel(edit.m_hWnd, 145, 21), c.want);
    // Compared only where the parent gives no brush and the style is read-only or disabled; an
    // editable plain edit may be white as well.
    if (c.style & (ES_READONLY | WS_DISABLED) && c.parentBrush == CLR_INVALID) {
      EXPECT_NE(SurfacePixel(plain.m_hWnd, 140, 12), c.want) << "the plain edit beside it shows the difference";
    }
    plain.DestroyWindow();
    edit.DestroyWindow();
    parent.DestroyWindow();
  }
}

TEST_F(CPJEditTest, TellsItsOwnerByTheNotificationRule) {
  struct Case {
    const char* name;
    BOOL repeat;
    std::vector<UINT> want;
  };
  // The steps below are focus, Enter, Esc and loss of focus. With repeats they give one message
  // each, in that order; with m_bRepeat cleared, the focus message uses up the single notice and
  // the other three stay silent.
  const Case kCases[] = {
      {"every time", TRUE, {WM_PJEDIT_FOCUS, WM_PJEDIT_KEY, WM_PJEDIT_KEY, WM_PJEDIT_DONE}},
      {"repeat cleared: the first only", FALSE, {WM_PJEDIT_FOCUS}},
  };
  CEdit other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 100, 100, 120), &owner, 7));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    owner.notices.clear();
    // No owner is passed here, so Create has to take the parent, which the check of m_pOwner
    // confirms.
    CPJEdit edit;  // the parent becomes the owner
    edit.m_bRepeat = c.repeat;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 34), &owner, 8));
    EXPECT_EQ(edit.m_pOwner, &owner);
    edit.SetFocus();
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
    // Moving the focus away is what brings WM_PJEDIT_DONE. The other window is a plain CEdit, so
    // it adds no notices of its own.
    other.SetFocus();
    ProcessMessages();
    std::vector<UINT> got;
    for (const Notice& n : owner.notices) got.push_back(n.message);
    EXPECT_EQ(got, c.want);
    if (c.repeat) {
      ASSERT_EQ(owner.notices.size(), 4u);
      // The wParam depends on the message: the edit's window for focus, the key code for a key, 13
      // for Enter and 27 for Esc.
      EXPECT_EQ(owner.notices[0].wParam, reinterpret_cast<WPARAM>(edit.m_hWnd));
      EXPECT_EQ(owner.notices[1].wParam, 13u);
      EXPECT_EQ(owner.notices[2].wParam, 27u);
    }
    EXPECT_TRUE(edit.m_bNotified);
    EXPECT_EQ(edit.GetWindowText(), "") << "Enter and Esc type nothing";
    edit.DestroyWindow();
  }
  other.DestroyWindow();
}

TEST_F(CPJEditTest, AnOutsideClickUnderCaptureEndsEditingAndIsSwallowed) {
  CPJEdit edit(&owner, "7");
  // Both flags are set before Create, which is expected to leave the edit holding the mouse.
  edit.m_bCapture = TRUE;
  edit.m_bFocus = TRUE;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 34), &owner, 8));
  EXPECT_EQ(CWnd::GetCapture(), &edit);
  ProcessMessages();
  owner.notices.clear();
  // The point lies inside the 300 by 200 owner but outside the edit, which ends at 160, 34.
  // Without the capture the owner would receive this click and count it.
  Click(ScreenPoint(owner.m_hWnd, 250, 150));
  ProcessMessages();
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0], (Notice{WM_PJEDIT_DONE, reinterpret_cast<WPARAM>(edit.m_hWnd)}));
  EXPECT_EQ(owner.clicks, 0) << "the click did not reach the window under it";
  // A click inside goes to the control as usual.
  Click(ScreenPoint(edit.m_hWnd, 5, 5));
  ProcessMessages();
  // Still the one notice from the outside click.
  EXPECT_EQ(owner.notices.size(), 1u);
  edit.DestroyWindow();
  // Destroying the edit must also give up the mouse, or later clicks would have no window to go
  // to.
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(CPJEditTest, ChineseArrivesThroughTheInputMethod) {
  struct Case {
    const char* name;
    Field field;
    const char* want;
  };
  const Case kCases[] = {
      {"free text", {}, "中文"},
      {"a numeric field of one character keeps the first", {0, 1}, "中"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPJEdit edit(&owner);
    ASSERT_TRUE(Make(edit, c.field));
    // Both characters arrive in one commit. The limit of one counts characters, not bytes, since
    // the first alone takes three bytes in UTF-8. The numeric field does not refuse them for not
    // being digits.
    CommitText("中文");
    ProcessMessages();
    EXPECT_EQ(edit.GetWindowText(), c.want);
    edit.DestroyWindow();
  }
}

TEST(AttriField, StartsEmptyAndDestroysItsEdit) {
  // This test has no fixture, so it starts the runtime and checks for leftover windows itself.
  platform::ui::testing::EnsureUiRuntime();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  {
    ATTRI_FIELD field;
    EXPECT_EQ(field.edit, nullptr);
    EXPECT_EQ(field.state, 0);
    EXPECT_TRUE(field.name.empty() && field.label.empty() && field.value.empty());
    // The field takes over the edit, which is why it is made with new and never destroyed here.
    field.edit = new CPJEdit(&parent);
    ASSERT_TRUE(field.edit->Create(WS_CHILD, CRect(0, 0, 50, 20), &parent, 1));
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 2u);
  }
  // The field went out of scope with its edit's window, so of the two windows only the parent is
  // left.
  EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 1u);
  parent.DestroyWindow();
  EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u);
}

}  // namespace
