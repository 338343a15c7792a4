// The in-place text box of the text tools on a canvas: typing in English and through an
// input method, Enter and Esc, the weight and colour it shows, and the text object it
// leaves behind; a double click on a text object asks for its new words.
#include "board/EditExEx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace {

namespace ui = platform::ui::testing;

class TextBox : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 400), nullptr, 0));
    ASSERT_TRUE(m_canvas.CreateOverlay(&m_owner, TRUE, FALSE, 0, 0, 640, 400));
    m_canvas.ShowWindow(SW_SHOWNA);
    m_settings.SetDefaults();
    m_settings.logFont.lfHeight = -26;
    m_tool.owner = &m_owner;
    m_tool.settings = &m_settings;
    ui::ProcessMessages();
  }

  void TearDown() override {
    if (CDrawWnd::s_textBox) m_canvas.FinishTextBox();
    CDrawWnd::s_editText = nullptr;
    if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
    if (m_owner.m_hWnd) m_owner.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  void Use(int kind) {
    m_tool.kind = kind;
    m_canvas.SetTool(&m_tool, FALSE);
    // The catch window shows for a drawing tool and takes the activation first, as the
    // press that reaches the canvas through it would.
    ui::ProcessMessages();
  }

  // A press with the text tool opens a box there.
  CEditExEx* Open(int kind, POINT at) {
    Use(kind);
    m_canvas.OnLButtonDown(MK_LBUTTON, CPoint(at));
    m_canvas.OnLButtonUp(0, CPoint(at));
    ui::ProcessMessages();
    return dynamic_cast<CEditExEx*>(CDrawWnd::s_textBox);
  }

  static CRect ClientRectOf(CWnd& wnd) {
    CRect r;
    wnd.GetClientRect(&r);
    return r;
  }

  // Pixels of the box's text close to a colour.
  static int PixelsNear(CEditExEx* box, COLORREF colour) {
    const CRect r = ClientRectOf(box->m_edit);
    int n = 0;
    for (int y = 0; y < r.Height(); ++y) {
      for (int x = 0; x < r.Width(); ++x) {
        const COLORREF c = ui::SurfacePixel(box->m_edit.m_hWnd, x, y);
        const int d = std::abs(GetRValue(c) - GetRValue(colour)) + std::abs(GetGValue(c) - GetGValue(colour)) +
                      std::abs(GetBValue(c) - GetBValue(colour));
        n += d < 90 ? 1 : 0;
      }
    }
    return n;
  }

  CWnd m_owner;
  CDrawWnd m_canvas;
  tagDrawSettings m_settings;
  tagDrawTool m_tool;
};

TEST_F(TextBox, TypedTextGrowsTheBoxAndEnterAddsALine) {
  CEditExEx* box = Open(DRAWKIND_HTEXT, {100, 80});
  ASSERT_NE(box, nullptr);
  CRect frame;
  box->CWnd::GetWindowRect(&frame);
  m_canvas.ScreenToClient(&frame);
  EXPECT_EQ(frame.left, 103);  // just right of the press
  EXPECT_EQ(frame.top, 80);
  // An empty box is ten cells wide and one tall.
  EXPECT_EQ(frame.Width(), 10 * box->m_edit.m_charSize.cx);
  EXPECT_EQ(frame.Height(), box->m_edit.m_charSize.cy);

  ui::TypeText("Hello world, teachers");
  ui::CommitText("你好");
  ui::ProcessMessages();
  EXPECT_EQ(box->GetText(), "Hello world, teachers你好");
  CRect typed;
  box->CWnd::GetWindowRect(&typed);
  EXPECT_GT(typed.Width(), frame.Width());

  ui::KeyDown(VK_RETURN);
  ui::KeyUp(VK_RETURN);
  ui::TypeText("2");
  ui::ProcessMessages();
  CRect twoLines;
  box->CWnd::GetWindowRect(&twoLines);
  EXPECT_GT(twoLines.Height(), typed.Height());
  EXPECT_NE(box->GetText().find('\n'), std::string::npos);
  // The whole rich edit fills the frame.
  EXPECT_GE(ClientRectOf(box->m_edit).Width(), ClientRectOf(*box).Width());

  std::filesystem::create_directories("test-output/board");
  EXPECT_TRUE(ui::SaveWindow(m_canvas.m_hWnd, "test-output/board/text-box.png"));
}

TEST_F(TextBox, EscDropsTheBoxAndItsText) {
  ASSERT_NE(Open(DRAWKIND_HTEXT, {100, 80}), nullptr);
  ui::TypeText("gone");
  ui::KeyDown(VK_ESCAPE);
  ui::KeyUp(VK_ESCAPE);
  ui::ProcessMessages();
  EXPECT_EQ(CDrawWnd::s_textBox, nullptr);
  Use(DRAWKIND_SELECT);
  EXPECT_TRUE(m_canvas.m_objects.empty());
}

TEST_F(TextBox, ACanvasClosedWithItsBoxOpenTakesTheBoxAlong) {
  ASSERT_NE(Open(DRAWKIND_HTEXT, {100, 80}), nullptr);
  ui::TypeText("left open");
  m_canvas.DestroyWindow();
  ui::ProcessMessages();
  EXPECT_EQ(CDrawWnd::s_textBox, nullptr);

  // Another canvas's text tool works with a box of its own.
  CDrawWnd other;
  ASSERT_TRUE(other.CreateOverlay(&m_owner, TRUE, FALSE, 0, 0, 640, 400));
  other.ShowWindow(SW_SHOWNA);
  m_tool.kind = DRAWKIND_HTEXT;
  other.SetTool(&m_tool, FALSE);
  other.OnLButtonDown(MK_LBUTTON, CPoint(50, 50));
  other.OnLButtonUp(0, CPoint(50, 50));
  ui::ProcessMessages();
  EXPECT_NE(dynamic_cast<CEditExEx*>(CDrawWnd::s_textBox), nullptr);
  other.DestroyWindow();
  ui::ProcessMessages();
  EXPECT_EQ(CDrawWnd::s_textBox, nullptr);
}

TEST_F(TextBox, WeightDecidesBoldAndAColourChangeRecoloursEverything) {
  struct Case {
    const char* name;
    LONG weight;
    LONG shown;
  } const kCases[] = {{"bold", 700, 700}, {"regular", 400, 400}, {"semi-bold is not bold", 600, 400}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_settings.logFont.lfWeight = c.weight;
    CEditExEx* box = Open(DRAWKIND_HTEXT, {100, 80});
    ASSERT_NE(box, nullptr);
    LOGFONT shown;
    const auto font = reinterpret_cast<HFONT>(box->m_edit.SendMessage(WM_GETFONT));
    ASSERT_TRUE(::GetObject(font, sizeof shown, &shown));
    EXPECT_EQ(shown.lfWeight, c.shown);
    m_canvas.FinishTextBox();
  }

  m_settings.color = RGB(255, 0, 0);
  CEditExEx* box = Open(DRAWKIND_HTEXT, {100, 80});
  ASSERT_NE(box, nullptr);
  ui::TypeText("Colour");
  ui::ProcessMessages();
  EXPECT_GT(PixelsNear(box, RGB(255, 0, 0)), 20);
  // The pen's colour changes while the box is open: the tool is handed over again.
  m_settings.color = RGB(0, 0, 255);
  Use(DRAWKIND_HTEXT);
  ui::ProcessMessages();
  EXPECT_EQ(PixelsNear(box, RGB(255, 0, 0)), 0);
  EXPECT_GT(PixelsNear(box, RGB(0, 0, 255)), 20);
}

TEST_F(TextBox, CommitLeavesATextObjectAtTheBoxAndEmptyLeavesNone) {
  struct Case {
    const char* name;
    int kind;
    const char* text;
    bool object;
  } const kCases[] = {
      {"horizontal", DRAWKIND_HTEXT, "abc", true},
      {"vertical", DRAWKIND_VTEXT, "竖排", true},
      {"empty", DRAWKIND_HTEXT, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_canvas.DeleteAll();
    CEditExEx* box = Open(c.kind, {200, 120});
    ASSERT_NE(box, nullptr);
    ui::CommitText(c.text);
    ui::ProcessMessages();
    const int lineHeight = box->GetLineHeight();
    Use(DRAWKIND_SELECT);  // another tool finishes the box
    EXPECT_EQ(CDrawWnd::s_textBox, nullptr);
    ASSERT_EQ(m_canvas.m_objects.size(), c.object ? 1u : 0u);
    if (!c.object) continue;
    const CDrawObj* object = m_canvas.m_objects.front();
    EXPECT_EQ(object->m_kind, c.kind);
    EXPECT_EQ(object->m_text, c.text);
    const RECT r = object->GetRect(TRUE);
    // The box's outer top-left; a vertical text starts most of a line further right.
    const int left = 203 + (c.kind == DRAWKIND_VTEXT ? static_cast<int>(0.8 * lineHeight) : 0);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, 120);
  }
}

TEST_F(TextBox, VerticalBoxRunsDownwards) {
  CEditExEx* box = Open(DRAWKIND_VTEXT, {300, 40});
  ASSERT_NE(box, nullptr);
  ui::CommitText("竖排文字");
  ui::ProcessMessages();
  CRect r;
  box->CWnd::GetWindowRect(&r);
  EXPECT_GT(r.Height(), r.Width());
  std::filesystem::create_directories("test-output/board");
  EXPECT_TRUE(ui::SaveWindow(m_canvas.m_hWnd, "test-output/board/text-box-vertical.png"));
}

// Latin letters typed into a vertical box lie sideways, as CJK typesetting sets them: an "L"
// turned clockwise shows its stem along the top and its foot down the left; the Chinese
// character above it stands upright, one cell tall.
TEST_F(TextBox, VerticalBoxTurnsLatinLettersSideways) {
  CEditExEx* box = Open(DRAWKIND_VTEXT, {300, 40});
  ASSERT_NE(box, nullptr);
  ui::CommitText("一L");
  ui::ProcessMessages();
  std::filesystem::create_directories("test-output/board");
  EXPECT_TRUE(ui::SaveWindow(m_canvas.m_hWnd, "test-output/board/text-box-vertical-latin.png"));
  const CRect r = ClientRectOf(box->m_edit);
  const int cell = box->m_edit.m_charSize.cy;
  const COLORREF back = ui::SurfacePixel(box->m_edit.m_hWnd, 1, r.bottom - 2);
  const auto inked = [&](int x, int y) {
    const COLORREF c = ui::SurfacePixel(box->m_edit.m_hWnd, x, y);
    return std::abs(GetRValue(c) - GetRValue(back)) + std::abs(GetGValue(c) - GetGValue(back)) +
               std::abs(GetBValue(c) - GetBValue(back)) > 300;
  };
  // The ink of each stretch of the column: the first cell holds 一, the rest the L.
  const auto inkBox = [&](int top, int bottom) {
    CRect box(1000, 1000, -1, -1);
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < r.Width(); ++x) {
        if (!inked(x, y)) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box;
  };
  const CRect upright = inkBox(0, 2 + cell);
  EXPECT_GT(upright.Width(), 3 * upright.Height()) << "一 lies across the column";
  const CRect l = inkBox(2 + cell, r.Height());
  ASSERT_GT(l.Width(), 3);
  ASSERT_GT(l.Height(), 3);
  EXPECT_GT(l.Width(), l.Height()) << "the letter's height lies across the column";
  // The face has serifs: look for the strokes, not for single corners.
  const auto rowInk = [&](int y) {
    int n = 0;
    for (int x = l.left; x < l.right; ++x) n += inked(x, y) ? 1 : 0;
    return n;
  };
  const auto columnInk = [&](int x) {
    int n = 0;
    for (int y = l.top; y < l.bottom; ++y) n += inked(x, y) ? 1 : 0;
    return n;
  };
  int topStroke = 0, leftStroke = 0, lowerRight = 0;
  for (int y = l.top; y < l.top + l.Height() / 2; ++y) topStroke = std::max(topStroke, rowInk(y));
  for (int x = l.left; x < l.left + l.Width() / 2; ++x) leftStroke = std::max(leftStroke, columnInk(x));
  for (int y = l.top + l.Height() / 2 + 1; y < l.bottom; ++y) {
    for (int x = l.left + l.Width() / 2 + 1; x < l.right; ++x) lowerRight += inked(x, y) ? 1 : 0;
  }
  EXPECT_GT(topStroke, 3 * l.Width() / 4) << "the stem along the top";
  EXPECT_GT(leftStroke, 3 * l.Height() / 4) << "the foot down the left";
  EXPECT_LE(lowerRight, 4) << "at most the tip of a serif lies in the lower right";
}

TEST_F(TextBox, DoubleClickOnATextAsksForNewWords) {
  static std::string s_asked;
  static BOOL s_answer = TRUE;
  CDrawWnd::s_editText = [](CWnd*, std::string& text) -> BOOL {
    s_asked = text;
    if (s_answer) text = "changed";
    return s_answer;
  };
  struct Case {
    const char* name;
    BOOL ok;
    const char* want;
  } const kCases[] = {{"OK changes", TRUE, "changed"}, {"Cancel keeps", FALSE, "abc"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_canvas.DeleteAll();
    Open(DRAWKIND_HTEXT, {100, 80});
    ui::CommitText("abc");
    Use(DRAWKIND_SELECT);
    ASSERT_EQ(m_canvas.m_objects.size(), 1u);
    CDrawObj* object = m_canvas.m_objects.front();
    m_canvas.Select(object);
    s_answer = c.ok;
    m_canvas.OnLButtonDblClk(0, CPoint(110, 90));
    EXPECT_EQ(s_asked, "abc");
    EXPECT_EQ(object->m_text, c.want);
  }
}

}  // namespace
