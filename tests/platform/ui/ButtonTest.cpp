// The system button class: clicks with the mouse (captured while held) and the space bar,
// BN_CLICKED to the parent, check boxes and radio buttons, owner draw through the parent and
// back to the button object, and the drawn looks.
#include "platform/ui/controls/Button.h"

#include <functional>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::MouseDown;
using platform::ui::testing::MouseMove;
using platform::ui::testing::MouseUp;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::ScreenPoint;
using platform::ui::testing::SurfacePixel;

// The parent: records the commands and owner-draw requests it gets; it draws owner-drawn
// buttons itself only when asked to.
class Parent : public CWnd {
 public:
  std::vector<WPARAM> commands;
  std::vector<LPARAM> senders;
  std::vector<UINT> drawStates;
  bool drawsItself = false;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(wParam);
    senders.push_back(lParam);
    return TRUE;
  }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) override {
    drawStates.push_back(item->itemState);
    if (drawsItself) {
      CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(0, 0, 255));
      return;
    }
    CWnd::OnDrawItem(id, item);
  }
};

// An owner-drawn button that paints itself red.
class RedButton : public CButton {
 public:
  int drawn = 0;
  UINT lastType = 0;
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    ++drawn;
    lastType = item->CtlType;
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(255, 0, 0));
  }
};

class ButtonTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePopup(parent, 100, 100, 300, 200)); }
  void TearDown() override {
    platform::ui::testing::MouseAway();
    parent.DestroyWindow();
    UiTest::TearDown();
  }
  POINT At(const CWnd& w, int x, int y) { return ScreenPoint(w.m_hWnd, x, y); }
  Parent parent;
};

TEST_F(ButtonTest, AClickCountsOnlyWhenReleasedOverTheButton) {
  struct Case {
    const char* name;
    std::vector<POINT> path;  // client points of the button: press at the first, release at the last
    std::size_t clicks;
  };
  const Case kCases[] = {
      {"released inside", {{10, 10}, {20, 12}}, 1},
      {"released outside", {{10, 10}, {200, 12}}, 0},
      {"out and back in", {{10, 10}, {200, 12}, {30, 12}}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CButton button;
    ASSERT_TRUE(button.Create("Go", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 36), &parent, 7));
    parent.commands.clear();
    parent.senders.clear();
    MouseDown(At(button, c.path.front().x, c.path.front().y));
    EXPECT_EQ(CWnd::GetCapture(), &button) << "the held button takes the mouse";
    EXPECT_TRUE(button.GetState() & BST_PUSHED);
    for (std::size_t i = 1; i + 1 < c.path.size(); ++i) {
      MouseMove(At(button, c.path[i].x, c.path[i].y));
      EXPECT_FALSE(button.GetState() & BST_PUSHED) << "outside it no longer looks pressed";
    }
    MouseUp(At(button, c.path.back().x, c.path.back().y));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(button.GetState() & BST_PUSHED);
    EXPECT_EQ(parent.commands.size(), c.clicks);
    if (c.clicks) {
      EXPECT_EQ(parent.commands[0], MAKEWPARAM(7, BN_CLICKED));
      EXPECT_EQ(parent.senders[0], reinterpret_cast<LPARAM>(button.m_hWnd));
    }
  }
}

TEST_F(ButtonTest, TheSpaceBarClicksTheFocusedButtonAndADisabledOneNothing) {
  CButton button;
  ASSERT_TRUE(button.Create("Go", WS_VISIBLE, CRect(10, 10, 90, 36), &parent, 7));
  button.SetFocus();
  KeyDown(VK_SPACE);
  EXPECT_TRUE(button.GetState() & BST_PUSHED);
  EXPECT_TRUE(parent.commands.empty()) << "the click comes with the release";
  KeyUp(VK_SPACE);
  EXPECT_EQ(parent.commands, std::vector<WPARAM>{MAKEWPARAM(7, BN_CLICKED)});
  // The focus going away calls a held space bar off.
  KeyDown(VK_SPACE);
  parent.SetFocus();
  button.SetFocus();
  KeyUp(VK_SPACE);
  EXPECT_EQ(parent.commands.size(), 1u);

  button.EnableWindow(FALSE);
  platform::ui::testing::Click(At(button, 10, 10));
  button.SendMessage(BM_CLICK);
  EXPECT_EQ(parent.commands.size(), 1u);
  button.EnableWindow(TRUE);
  button.SendMessage(BM_CLICK);
  EXPECT_EQ(parent.commands.size(), 2u);
}

TEST_F(ButtonTest, ChecksFollowTheButtonKind) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<int> afterClicks;  // the check after each of three clicks
  };
  const Case kCases[] = {
      {"check box", BS_CHECKBOX, {0, 0, 0}},
      {"automatic check box", BS_AUTOCHECKBOX, {1, 0, 1}},
      {"automatic three states", BS_AUTO3STATE, {1, 2, 0}},
      {"radio button", BS_RADIOBUTTON, {0, 0, 0}},
      {"automatic radio button", BS_AUTORADIOBUTTON, {1, 1, 1}},
      {"push button", BS_PUSHBUTTON, {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CButton button;
    ASSERT_TRUE(button.Create("Option", WS_VISIBLE | c.style, CRect(10, 10, 150, 30), &parent, 8));
    parent.commands.clear();
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
      platform::ui::testing::Click(At(button, 5, 5));
      seen.push_back(button.GetCheck());
    }
    EXPECT_EQ(seen, c.afterClicks);
    EXPECT_EQ(parent.commands.size(), 3u) << "every kind tells its parent";
  }
}

TEST_F(ButtonTest, AnAutomaticRadioButtonClearsTheOthersOfItsGroupOnly) {
  CButton a, b, c, other;
  ASSERT_TRUE(a.Create("A", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(0, 0, 80, 20), &parent, 1));
  ASSERT_TRUE(b.Create("B", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 20, 80, 40), &parent, 2));
  ASSERT_TRUE(c.Create("C", WS_VISIBLE | BS_RADIOBUTTON, CRect(0, 40, 80, 60), &parent, 3));
  ASSERT_TRUE(other.Create("Other", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(0, 60, 80, 80), &parent, 4));
  other.SetCheck(BST_CHECKED);
  c.SetCheck(BST_CHECKED);
  a.SetCheck(BST_CHECKED);
  platform::ui::testing::Click(At(b, 5, 5));
  EXPECT_EQ(a.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(b.GetCheck(), BST_CHECKED);
  EXPECT_EQ(c.GetCheck(), BST_CHECKED) << "a plain radio button is left to its owner";
  EXPECT_EQ(other.GetCheck(), BST_CHECKED) << "another group";
}

TEST_F(ButtonTest, OwnerDrawGoesThroughTheParentToTheButton) {
  RedButton button;
  ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 36), &parent, 9));
  ProcessMessages();
  EXPECT_GT(button.drawn, 0);
  EXPECT_EQ(button.lastType, ODT_BUTTON);
  EXPECT_EQ(SurfacePixel(button.m_hWnd, 5, 5), RGB(255, 0, 0));

  struct Step {
    const char* name;
    std::function<void()> act;
    UINT state;
  };
  const Step kSteps[] = {
      {"at rest", [] {}, 0},
      {"focused", [&] { button.SetFocus(); }, ODS_FOCUS},
      {"held down", [&] { MouseDown(At(button, 5, 5)); }, ODS_FOCUS | ODS_SELECTED},
      {"released", [&] { MouseUp(At(button, 5, 5)); }, ODS_FOCUS},
      {"disabled", [&] {
         parent.SetFocus();
         button.EnableWindow(FALSE);
       }, ODS_DISABLED},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    s.act();
    button.Invalidate();
    ProcessMessages();
    ASSERT_FALSE(parent.drawStates.empty());
    EXPECT_EQ(parent.drawStates.back(), s.state);
  }
  // A parent that draws the button itself keeps it.
  parent.drawsItself = true;
  const int before = button.drawn;
  button.Invalidate();
  ProcessMessages();
  EXPECT_EQ(button.drawn, before);
  EXPECT_EQ(SurfacePixel(button.m_hWnd, 5, 5), RGB(0, 0, 255));
}

TEST_F(ButtonTest, BmSetStyleChangesTheKindAndBmSetStateTheLook) {
  CButton button;
  ASSERT_TRUE(button.Create("OK", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 36), &parent, 1));
  EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  button.SetButtonStyle(BS_DEFPUSHBUTTON);
  EXPECT_EQ(button.GetButtonStyle(), BS_DEFPUSHBUTTON);
  EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_TRUE(button.GetStyle() & WS_VISIBLE) << "only the low word changes";
  ProcessMessages();
  EXPECT_EQ(SurfacePixel(button.m_hWnd, 0, 10), RGB(0, 120, 215)) << "the default button's accent border";
  button.SetState(TRUE);
  ProcessMessages();
  EXPECT_EQ(SurfacePixel(button.m_hWnd, 10, 10), RGB(204, 228, 247));
  button.SetState(FALSE);
  ProcessMessages();
  EXPECT_EQ(SurfacePixel(button.m_hWnd, 10, 10), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonTest, AGroupBoxLetsTheMouseAndTheControlsInsideThrough) {
  CButton group, inside;
  ASSERT_TRUE(group.Create("Group", WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 200, 120), &parent, 1));
  ASSERT_TRUE(inside.Create("In", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(30, 40, 150, 60), &parent, 2));
  ProcessMessages();
  EXPECT_EQ(group.SendMessage(WM_GETDLGCODE), DLGC_STATIC);
  EXPECT_EQ(WindowFromPoint(At(group, 100, 80)), parent.m_hWnd) << "inside the frame: the parent";
  EXPECT_EQ(WindowFromPoint(At(inside, 5, 5)), inside.m_hWnd) << "the control framed, below the group box";
  platform::ui::testing::Click(At(inside, 5, 5));
  EXPECT_EQ(inside.GetCheck(), BST_CHECKED);
}

}  // namespace
}  // namespace uitest
