// The system edit class: typing and keys, the styles that restrict input, undo, the
// clipboard, the order of what the parent hears, colours asked of the parent, mouse
// selection, and the input method (composition shown at the caret, the candidate window
// under it, committed text typed).
#include "platform/ui/controls/Edit.h"

#include "platform/ui/input/Caret.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "tests/platform/ui/controls/ControlTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::CommitText;
using platform::ui::testing::ComposeText;
using platform::ui::testing::DoubleClick;
using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::MouseDown;
using platform::ui::testing::MouseMove;
using platform::ui::testing::MouseUp;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::ScreenPoint;
using platform::ui::testing::ShownPixel;
using platform::ui::testing::SurfacePixel;
using platform::ui::testing::TypeText;

// One step of input: text typed, or a key pressed (with Shift or Ctrl held).
struct Step {
  std::string text;
  int key = 0;
  bool shift = false;
  bool control = false;
};
Step Type(std::string text) { return Step{std::move(text)}; }
Step Key(int vk, bool shift = false, bool control = false) { return Step{"", vk, shift, control}; }

void Perform(const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (!step.text.empty()) {
      TypeText(step.text);
    } else {
      if (step.shift) KeyDown(VK_SHIFT);
      if (step.control) KeyDown(VK_CONTROL);
      KeyDown(step.key, step.shift, step.control);
      KeyUp(step.key, step.shift, step.control);
      if (step.control) KeyUp(VK_CONTROL);
      if (step.shift) KeyUp(VK_SHIFT);
    }
    ProcessMessages();
  }
}

// An edit that writes down the characters its procedure gets and refuses "x".
class FilteringEdit : public CEdit {
 public:
  std::vector<UINT>* log = nullptr;
  std::string refuse = "x";

 protected:
  void OnChar(UINT c, UINT repeat, UINT flags) override {
    if (log) log->push_back(0x10000 + c);
    if (refuse.find(static_cast<char>(c)) != std::string::npos) return;
    CEdit::OnChar(c, repeat, flags);
  }
};

class LoggingParent : public ControlParent {
 public:
  std::vector<UINT> log;  // EN_ codes, and 0x10000 + character from the edit

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    log.push_back(HIWORD(wParam));
    return ControlParent::OnCommand(wParam, lParam);
  }
};

class EditTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePopup(parent, 100, 100, 400, 300)); }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  bool Make(CEdit& edit, DWORD style, const char* text = "", CRect rect = CRect(10, 10, 210, 34)) {
    if (!edit.Create(WS_CHILD | WS_VISIBLE | style, rect, &parent, 5)) return false;
    edit.SetWindowText(text);
    edit.SetFocus();
    ProcessMessages();
    parent.commands.clear();
    parent.log.clear();
    return true;
  }
  static std::pair<int, int> Sel(const CEdit& edit) {
    int start = 0, end = 0;
    edit.GetSel(start, end);
    return {start, end};
  }
  LoggingParent parent;
};

TEST_F(EditTest, KeysTypeMoveSelectAndDelete) {
  struct Case {
    const char* name;
    DWORD style;
    const char* start;
    std::vector<Step> steps;
    const char* want;
    std::pair<int, int> wantSel;
  };
  const Case kCases[] = {
      {"typing", ES_AUTOHSCROLL, "", {Type("abc")}, "abc", {3, 3}},
      {"backspace", ES_AUTOHSCROLL, "", {Type("abc"), Key(VK_BACK)}, "ab", {2, 2}},
      {"left then type", ES_AUTOHSCROLL, "", {Type("abc"), Key(VK_LEFT), Key(VK_LEFT), Type("X")}, "aXbc", {2, 2}},
      {"home, shift+end", ES_AUTOHSCROLL, "", {Type("abc"), Key(VK_HOME), Key(VK_END, true)}, "abc", {0, 3}},
      {"ctrl+a replaces all", ES_AUTOHSCROLL, "", {Type("abc"), Key('A', false, true), Type("z")}, "z", {1, 1}},
      {"delete at the start", ES_AUTOHSCROLL, "", {Type("abc"), Key(VK_HOME), Key(VK_DELETE)}, "bc", {0, 0}},
      {"word left", ES_AUTOHSCROLL, "", {Type("one two"), Key(VK_LEFT, false, true)}, "one two", {4, 4}},
      {"shift+left selects back", ES_AUTOHSCROLL, "", {Type("abc"), Key(VK_LEFT, true), Key(VK_LEFT, true)}, "abc", {1, 3}},
      {"digits only", ES_AUTOHSCROLL | ES_NUMBER, "", {Type("1a2-")}, "12", {2, 2}},
      {"upper case", ES_AUTOHSCROLL | ES_UPPERCASE, "", {Type("ab")}, "AB", {2, 2}},
      {"read-only", ES_AUTOHSCROLL | ES_READONLY, "", {Type("ab"), Key(VK_BACK)}, "", {0, 0}},
      {"one line ignores Enter", ES_AUTOHSCROLL, "", {Type("a"), Key(VK_RETURN), Type("b")}, "ab", {2, 2}},
      {"many lines break at Enter", ES_MULTILINE | ES_AUTOVSCROLL, "", {Type("a"), Key(VK_RETURN), Type("b")}, "a\r\nb", {4, 4}},
      {"backspace takes a whole line break", ES_MULTILINE | ES_AUTOVSCROLL, "", {Type("a"), Key(VK_RETURN), Key(VK_BACK)}, "a", {1, 1}},
      {"up goes to the line above", ES_MULTILINE | ES_AUTOVSCROLL, "", {Type("ab"), Key(VK_RETURN), Type("cd"), Key(VK_UP)}, "ab\r\ncd", {2, 2}},
      {"without auto-scroll the box limits", 0, "", {Type("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")}, nullptr, {0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CEdit edit;
    ASSERT_TRUE(Make(edit, c.style, c.start));
    Perform(c.steps);
    if (c.want) {
      EXPECT_EQ(edit.GetWindowText(), c.want);
      EXPECT_EQ(Sel(edit), c.wantSel);
    } else {
      // Text stops where the box ends, and the parent hears of it.
      const std::string text = edit.GetWindowText();
      EXPECT_GT(text.size(), 5u);
      EXPECT_LT(text.size(), 54u);
      EXPECT_NE(std::find(parent.log.begin(), parent.log.end(), EN_MAXTEXT), parent.log.end());
    }
    edit.DestroyWindow();
  }
}

TEST_F(EditTest, PositionsCountCharactersAndTheLimitRefusesWithMaxText) {
  struct Case {
    const char* name;
    int limit;
    std::vector<Step> steps;
    const char* commit;
    const char* want;
    int wantEnd;
    bool wantMaxText;
  };
  const Case kCases[] = {
      {"Chinese counts one per character", 0, {}, "中文", "中文", 2, false},
      {"beyond U+FFFF is one character", 0, {}, "a😀b", "a😀b", 3, false},
      {"limit 3 refuses the fourth", 3, {Type("abcd")}, nullptr, "abc", 3, true},
      {"limit cuts a commit", 3, {Type("a")}, "中文字", "a中文", 3, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CEdit edit;
    ASSERT_TRUE(Make(edit, ES_AUTOHSCROLL));
    if (c.limit) edit.LimitText(c.limit);
    Perform(c.steps);
    if (c.commit) CommitText(c.commit);
    ProcessMessages();
    EXPECT_EQ(edit.GetWindowText(), c.want);
    EXPECT_EQ(Sel(edit).second, c.wantEnd);
    EXPECT_EQ(std::count(parent.log.begin(), parent.log.end(), EN_MAXTEXT) > 0, c.wantMaxText);
    edit.DestroyWindow();
  }
}

TEST_F(EditTest, UndoIsOneLevelAndUndoingAgainRedoes) {
  CEdit edit;
  ASSERT_TRUE(Make(edit, ES_AUTOHSCROLL, "start"));
  EXPECT_FALSE(edit.CanUndo());
  Perform({Key(VK_END), Type("xy")});
  EXPECT_EQ(edit.GetWindowText(), "startxy");
  ASSERT_TRUE(edit.CanUndo());
  Perform({Key('Z', false, true)});
  EXPECT_EQ(edit.GetWindowText(), "start");  // the typing went as one step
  edit.Undo();
  EXPECT_EQ(edit.GetWindowText(), "startxy");
  edit.SetSel(0, 5);
  edit.ReplaceSel("new", TRUE);
  EXPECT_EQ(edit.GetWindowText(), "newxy");
  edit.Undo();
  EXPECT_EQ(edit.GetWindowText(), "startxy");
  edit.ReplaceSel("!", FALSE);  // not undoable
  EXPECT_FALSE(edit.CanUndo());
  edit.DestroyWindow();
}

TEST_F(EditTest, CutCopyPasteGoThroughTheClipboard) {
  struct Case {
    const char* name;
    DWORD style;
    const char* clipboard;
    std::vector<Step> steps;
    const char* wantText;
    const char* wantClipboard;
  };
  const Case kCases[] = {
      {"copy the selection", ES_AUTOHSCROLL, "old", {Key(VK_HOME), Key(VK_RIGHT, true), Key(VK_RIGHT, true), Key('C', false, true)}, "hello", "he"},
      {"cut the selection", ES_AUTOHSCROLL, "old", {Key(VK_END), Key(VK_LEFT, true), Key('X', false, true)}, "hell", "o"},
      {"paste at the caret", ES_AUTOHSCROLL, "XY", {Key(VK_HOME), Key('V', false, true)}, "XYhello", "XY"},
      {"one line pastes the first line", ES_AUTOHSCROLL, "ab\r\ncd", {Key(VK_END), Key('V', false, true)}, "helloab", "ab\r\ncd"},
      {"many lines paste it all", ES_MULTILINE | ES_AUTOVSCROLL, "ab\r\ncd", {Key(VK_END, false, true), Key('V', false, true)}, "helloab\r\ncd", "ab\r\ncd"},
      {"a password is not copied", ES_AUTOHSCROLL | ES_PASSWORD, "old", {Key('A', false, true), Key('C', false, true)}, "hello", "old"},
      {"read-only copies but does not paste", ES_AUTOHSCROLL | ES_READONLY, "old", {Key('A', false, true), Key('C', false, true), Key('V', false, true)}, "hello", "hello"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, c.clipboard);
    CloseClipboard();
    CEdit edit;
    ASSERT_TRUE(Make(edit, c.style, "hello"));
    Perform(c.steps);
    EXPECT_EQ(edit.GetWindowText(), c.wantText);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT).value_or(""), c.wantClipboard);
    CloseClipboard();
    edit.DestroyWindow();
  }
}

TEST_F(EditTest, CharactersPassTheProcedureFirstAndTheParentHearsAfterTheChange) {
  FilteringEdit edit;
  edit.log = &parent.log;
  ASSERT_TRUE(Make(edit, ES_AUTOHSCROLL));
  Perform({Type("ax")});
  EXPECT_EQ(edit.GetWindowText(), "a");
  // "a" is typed and announced; "x" is seen by the procedure and refused: nothing follows it.
  const std::vector<UINT> want{0x10000 + 'a', EN_UPDATE, EN_CHANGE, 0x10000 + 'x'};
  EXPECT_EQ(parent.log, want);
  parent.log.clear();
  edit.SetWindowText("set");
  EXPECT_EQ(parent.log, (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  parent.commands.clear();
  CEdit other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 50, 100, 70), &parent, 6));
  other.SetFocus();
  edit.SetFocus();
  ProcessMessages();
  std::vector<UINT> mine;
  for (const auto& command : parent.commands) {
    if (command.id == 5u) mine.push_back(command.code);
  }
  EXPECT_EQ(mine, (std::vector<UINT>{EN_KILLFOCUS, EN_SETFOCUS}));
  other.DestroyWindow();
  edit.DestroyWindow();
}

TEST_F(EditTest, PaintsInTheColoursItsParentGives) {
  struct Case {
    const char* name;
    DWORD style;
    bool enabled;
    COLORREF parentBrush;
    UINT wantQuestion;
    COLORREF wantBackground;
  };
  const Case kCases[] = {
      {"the parent's brush", 0, true, RGB(255, 255, 0), CTLCOLOR_EDIT, RGB(255, 255, 0)},
      {"the system's window colour", 0, true, CLR_INVALID, CTLCOLOR_EDIT, GetSysColor(COLOR_WINDOW)},
      {"read-only asks as a label", ES_READONLY, true, CLR_INVALID, CTLCOLOR_STATIC, GetSysColor(COLOR_BTNFACE)},
      {"disabled asks as a label", 0, false, RGB(0, 128, 0), CTLCOLOR_STATIC, RGB(0, 128, 0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    parent.brushColor = c.parentBrush;
    parent.textColor = RGB(0, 0, 255);
    CEdit edit;
    ASSERT_TRUE(Make(edit, c.style | ES_AUTOHSCROLL, "MMM"));
    edit.EnableWindow(c.enabled);
    parent.colorQuestions.clear();
    edit.Invalidate();
    ProcessMessages();
    ASSERT_FALSE(parent.colorQuestions.empty());
    EXPECT_EQ(parent.colorQuestions.back(), c.wantQuestion);
    EXPECT_EQ(SurfacePixel(edit.m_hWnd, 190, 20), c.wantBackground);
    if (c.enabled && c.parentBrush != CLR_INVALID) {
      EXPECT_GT(CountSurfacePixels(edit.m_hWnd, CRect(0, 0, 60, 24), RGB(0, 0, 255)), 5) << "the parent's text colour";
    }
    edit.DestroyWindow();
  }
  parent.brushColor = CLR_INVALID;
}

TEST_F(EditTest, TheMouseSelects) {
  CEdit edit;
  ASSERT_TRUE(Make(edit, ES_AUTOHSCROLL, "one two three"));
  const HWND h = edit.m_hWnd;
  const int endX = edit.PosFromChar(13).x;
  // Drag from before the first character to past the last.
  MouseDown(ScreenPoint(h, 0, 10));
  MouseMove(ScreenPoint(h, endX / 2, 10));
  MouseMove(ScreenPoint(h, endX + 5, 10));
  MouseUp(ScreenPoint(h, endX + 5, 10));
  ProcessMessages();
  EXPECT_EQ(Sel(edit), std::make_pair(0, 13));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // A double click takes the word under it.
  const CPoint two = edit.PosFromChar(5);
  DoubleClick(ScreenPoint(h, two.x, 10));
  ProcessMessages();
  EXPECT_EQ(Sel(edit), std::make_pair(4, 7));
  // A click puts the caret at the nearest boundary, and the caret is there.
  const CPoint three = edit.PosFromChar(8);
  Click(ScreenPoint(h, three.x + 1, 10));
  ProcessMessages();
  EXPECT_EQ(Sel(edit), std::make_pair(8, 8));
  EXPECT_NEAR(CWnd::GetCaretPos().x, three.x, 1);
  edit.DestroyWindow();
}

TEST_F(EditTest, TheInputMethodComposesAtTheCaretAndItsCandidatesSitUnderIt) {
  CEdit edit;
  ASSERT_TRUE(Make(edit, ES_AUTOHSCROLL, "ab"));
  Perform({Key(VK_END)});
  const HWND h = edit.m_hWnd;
  // The candidate window is placed from the caret, which follows the text.
  const CPoint caret = CWnd::GetCaretPos();
  RECT cursor = platform::ui::testing::InputMethodCursorRect();
  POINT want = ScreenPoint(h, caret.x, caret.y);
  EXPECT_EQ(cursor.left, want.x);
  EXPECT_EQ(cursor.top, want.y);
  EXPECT_GT(cursor.bottom - cursor.top, 8);
  // The composition shows at the caret, underlined, and is not text yet.
  COLORREF before[40];
  for (int x = 0; x < 40; ++x) before[x] = ShownPixel(h, caret.x + x + 2, caret.y + 4);
  ComposeText("zhong");
  ProcessMessages();
  int changed = 0;
  for (int x = 0; x < 40; ++x) changed += ShownPixel(h, caret.x + x + 2, caret.y + 4) != before[x];
  EXPECT_GT(changed, 0);
  EXPECT_EQ(edit.GetWindowText(), "ab");
  // Committed, it is typed as characters and the candidate window moves along.
  ComposeText("");
  CommitText("中文");
  ProcessMessages();
  EXPECT_EQ(edit.GetWindowText(), "ab中文");
  EXPECT_EQ(Sel(edit), std::make_pair(4, 4));
  cursor = platform::ui::testing::InputMethodCursorRect();
  want = ScreenPoint(h, CWnd::GetCaretPos().x, CWnd::GetCaretPos().y);
  EXPECT_EQ(cursor.left, want.x);
  EXPECT_GT(CWnd::GetCaretPos().x, caret.x + 10);
  edit.DestroyWindow();
}

TEST_F(EditTest, LinesOfAMultiLineEdit) {
  CEdit edit;
  ASSERT_TRUE(Make(edit, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, "first\r\nsecond\r\n", CRect(10, 10, 210, 110)));
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LRESULT want;
  };
  const Case kCases[] = {
      {"line count with an empty last line", EM_GETLINECOUNT, 0, 3},
      {"second line index", EM_LINEINDEX, 1, 7},
      {"last line index", EM_LINEINDEX, 2, 15},
      {"no such line", EM_LINEINDEX, 3, -1},
      {"line of a character", EM_LINEFROMCHAR, 8, 1},
      {"length of the second line", EM_LINELENGTH, 7, 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(edit.SendMessage(c.message, c.wParam, 0), c.want);
  }
  EXPECT_EQ(edit.GetLine(1), "second");
  EXPECT_GT(edit.PosFromChar(7).y, edit.PosFromChar(0).y);
  edit.DestroyWindow();
}

}  // namespace
}  // namespace uitest
