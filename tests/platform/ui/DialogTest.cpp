// Dialogs made from templates: their controls, initialisation and focus, the item helpers,
// the dialog keys (Tab, arrows, Enter, Esc, mnemonics), the default push button, the close
// box, and the picture of the layer's controls.
#include "platform/ui/dialog/Dialog.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::KeyDown;
using platform::ui::testing::KeyUp;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::SaveWindow;
using platform::ui::testing::ScreenPoint;

constexpr int kApply = 10;
constexpr int kCheck = 11;
constexpr int kRadio1 = 12;
constexpr int kRadio2 = 13;
constexpr int kRadio3 = 14;
constexpr int kHidden = 15;
constexpr int kDisabled = 16;
constexpr int kYes = 17;

DialogItemTemplate ButtonItem(int id, DWORD style, const char* text, RECT rect) {
  return DialogItemTemplate{"Button", id, rect, style | WS_VISIBLE, 0, text};
}

// OK (default), Apply, Cancel, a check box, three automatic radio buttons in a group, a hidden
// and a disabled tab stop, and a "&Yes" button.
DialogTemplate Sample(DWORD extraStyle = 0) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | extraStyle;
  t.rect = RECT{200, 150, 560, 390};
  t.title = "Settings";
  t.fontFace = "Arial";
  t.fontSize = 13;
  t.items = {
      ButtonItem(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "OK", RECT{20, 170, 100, 196}),
      ButtonItem(kApply, BS_PUSHBUTTON | WS_TABSTOP, "Apply", RECT{110, 170, 190, 196}),
      ButtonItem(IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel", RECT{200, 170, 280, 196}),
      ButtonItem(kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, "Remember", RECT{20, 20, 200, 40}),
      ButtonItem(kRadio1, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, "Small", RECT{20, 50, 200, 70}),
      ButtonItem(kRadio2, BS_AUTORADIOBUTTON, "Medium", RECT{20, 75, 200, 95}),
      ButtonItem(kRadio3, BS_AUTORADIOBUTTON, "Large", RECT{20, 100, 200, 120}),
      ButtonItem(kHidden, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, "Hidden", RECT{220, 20, 300, 46}),
      ButtonItem(kDisabled, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, "Off", RECT{220, 60, 300, 86}),
      ButtonItem(kYes, BS_PUSHBUTTON | WS_TABSTOP, "&Yes", RECT{220, 100, 300, 126}),
  };
  t.items[7].style &= ~WS_VISIBLE;
  return t;
}

// A dialog that records the commands and initialisations it gets instead of acting on them.
class RecordingDialog : public CDialog {
 public:
  std::vector<WPARAM> commands;
  std::vector<HWND> initFocus;  // wParam of each WM_INITDIALOG
  bool actOnCommands = false;

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_INITDIALOG) initFocus.push_back(reinterpret_cast<HWND>(wParam));
    return CDialog::OnWndMsg(message, wParam, lParam, result);
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(wParam);
    return actOnCommands ? CDialog::OnCommand(wParam, lParam) : TRUE;
  }
};

class DialogTest : public UiTest {
 public:
  void TearDown() override {
    dialog.DestroyWindow();
    UiTest::TearDown();
  }
  void Open(DWORD extraStyle = 0) {
    sample = Sample(extraStyle | WS_VISIBLE);
    ASSERT_TRUE(dialog.CreateIndirect(sample));
    ProcessMessages();
  }
  HWND Item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }
  int FocusId() const { return ::GetDlgCtrlID(::GetFocus()); }

  DialogTemplate sample;
  RecordingDialog dialog;
};

TEST_F(DialogTest, ControlsComeFromTheTemplateInItsOrder) {
  Open();
  EXPECT_EQ(dialog.GetClassName(), "#32770");
  EXPECT_EQ(dialog.GetWindowText(), "Settings");
  EXPECT_TRUE(dialog.IsWindowVisible());
  CButton* apply = dynamic_cast<CButton*>(dialog.GetDlgItem(kApply));
  ASSERT_NE(apply, nullptr) << "template buttons are button objects";
  EXPECT_EQ(apply->GetWindowText(), "Apply");
  EXPECT_EQ(apply->GetClassName(), "Button");
  CRect rect;
  apply->GetWindowRect(&rect);
  dialog.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(110, 170, 190, 196));
  EXPECT_EQ(apply->GetFont()->m_hObject, dialog.GetFont()->m_hObject) << "controls take the dialog's font";
  // The first control is on top: the tab order is the template's.
  EXPECT_EQ(::GetWindow(dialog.m_hWnd, GW_CHILD), Item(IDOK));
  ASSERT_EQ(dialog.initFocus.size(), 1u);
  EXPECT_EQ(dialog.initFocus[0], Item(IDOK)) << "WM_INITDIALOG names the first tab stop";
  EXPECT_EQ(FocusId(), IDOK);
  EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
}

TEST_F(DialogTest, TabStopsInOrderSkipHiddenAndDisabledControlsAndWrap) {
  Open();
  std::vector<int> forward;
  for (int i = 0; i < 7; ++i) {
    KeyDown(VK_TAB);
    KeyUp(VK_TAB);
    forward.push_back(FocusId());
  }
  EXPECT_EQ(forward, (std::vector<int>{kApply, IDCANCEL, kCheck, kRadio1, kYes, IDOK, kApply}));
  std::vector<int> backward;
  for (int i = 0; i < 3; ++i) {
    KeyDown(VK_TAB, true);
    backward.push_back(FocusId());
  }
  EXPECT_EQ(backward, (std::vector<int>{IDOK, kYes, kRadio1}));
  dialog.NextDlgCtrl();
  EXPECT_EQ(FocusId(), kYes);
  dialog.PrevDlgCtrl();
  EXPECT_EQ(FocusId(), kRadio1);
  dialog.GotoDlgCtrl(dialog.GetDlgItem(kCheck));
  EXPECT_EQ(FocusId(), kCheck);
  EXPECT_TRUE(dialog.commands.empty()) << "Tab sends no commands";
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndCheckRadioButtons) {
  Open();
  dialog.GotoDlgCtrl(dialog.GetDlgItem(kRadio1));
  KeyDown(VK_DOWN);
  EXPECT_EQ(FocusId(), kRadio2);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio2), BST_CHECKED);
  KeyDown(VK_DOWN);
  KeyDown(VK_DOWN);
  EXPECT_EQ(FocusId(), kRadio1) << "the group wraps around";
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio1), BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio2), BST_UNCHECKED);
  KeyDown(VK_UP);
  EXPECT_EQ(FocusId(), kRadio3);
  // The checked radio button is the group's tab stop.
  EXPECT_FALSE(::GetWindowLong(Item(kRadio1), GWL_STYLE) & WS_TABSTOP);
  EXPECT_TRUE(::GetWindowLong(Item(kRadio3), GWL_STYLE) & WS_TABSTOP);
}

TEST_F(DialogTest, EnterEscAndMnemonicsSendTheirCommands) {
  struct Case {
    const char* name;
    int focus;
    std::function<void(DialogTest&)> prepare;
    std::function<void()> keys;
    std::vector<WPARAM> want;
  };
  auto press = [](int vk, bool alt = false) {
    return [vk, alt] {
      KeyDown(vk, false, false, alt);
      KeyUp(vk, false, false, alt);
    };
  };
  auto command = [](int id) { return static_cast<WPARAM>(MAKEWPARAM(id, BN_CLICKED)); };
  const Case kCases[] = {
      {"Enter on a check box: the default button", kCheck, nullptr, press(VK_RETURN), {command(IDOK)}},
      {"Enter on a push button: that button", IDCANCEL, nullptr, press(VK_RETURN), {command(IDCANCEL)}},
      {"Enter with another default", kCheck, [](DialogTest& t) { t.dialog.SetDefID(kApply); }, press(VK_RETURN),
       {command(kApply)}},
      {"Enter while the default is disabled", kCheck, [](DialogTest& t) { ::EnableWindow(t.Item(IDOK), FALSE); },
       press(VK_RETURN), {}},
      {"Esc", kCheck, nullptr, press(VK_ESCAPE), {command(IDCANCEL)}},
      {"Esc while Cancel is disabled", kCheck, [](DialogTest& t) { ::EnableWindow(t.Item(IDCANCEL), FALSE); },
       press(VK_ESCAPE), {}},
      {"a letter on a button is its mnemonic", kApply, nullptr, press('Y'), {command(kYes)}},
      {"Alt and the letter", kCheck, nullptr, press('Y', true), {command(kYes)}},
      {"the space bar clicks the focused button", kApply, nullptr, press(VK_SPACE), {command(kApply)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Open();
    if (c.prepare) c.prepare(*this);
    dialog.GotoDlgCtrl(dialog.GetDlgItem(c.focus));
    dialog.commands.clear();
    c.keys();
    ProcessMessages();
    EXPECT_EQ(dialog.commands, c.want);
    dialog.DestroyWindow();
  }
}

TEST_F(DialogTest, EnterWithoutADefaultButtonIsOk) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.rect = RECT{0, 0, 200, 100};
  t.items = {ButtonItem(kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, "Check", RECT{10, 10, 150, 30})};
  ASSERT_TRUE(dialog.CreateIndirect(t));
  EXPECT_EQ(dialog.GetDefID(), 0u);
  KeyDown(VK_RETURN);
  EXPECT_EQ(dialog.commands, std::vector<WPARAM>{MAKEWPARAM(IDOK, BN_CLICKED)});
}

TEST_F(DialogTest, TheFocusedPushButtonShowsAsTheDefault) {
  Open();
  auto isDefault = [&](int id) { return (::GetWindowLong(Item(id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; };
  dialog.GotoDlgCtrl(dialog.GetDlgItem(kApply));
  EXPECT_TRUE(isDefault(kApply));
  EXPECT_FALSE(isDefault(IDOK));
  dialog.GotoDlgCtrl(dialog.GetDlgItem(kCheck));
  EXPECT_TRUE(isDefault(IDOK)) << "away from push buttons the dialog's default comes back";
  EXPECT_FALSE(isDefault(kApply));
  dialog.SetDefID(IDCANCEL);
  EXPECT_TRUE(isDefault(IDCANCEL));
  EXPECT_FALSE(isDefault(IDOK));
  EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDCANCEL, DC_HASDEFID)));
}

TEST_F(DialogTest, ItemHelpersReachControlsById) {
  Open();
  dialog.SetDlgItemText(kApply, "应用");
  EXPECT_EQ(dialog.GetDlgItemText(kApply), "应用");
  char small[5];
  EXPECT_EQ(::GetDlgItemText(dialog.m_hWnd, kApply, small, sizeof small), 3u) << "cut on a whole character";
  EXPECT_EQ(dialog.GetDlgItemText(999), "");
  struct Case {
    int id;
    UINT set;
    UINT want;
  };
  const Case kCases[] = {
      {kCheck, BST_CHECKED, BST_CHECKED},
      {kCheck, BST_INDETERMINATE, BST_CHECKED},  // not a three-state box
      {kCheck, BST_UNCHECKED, BST_UNCHECKED},
      {kApply, BST_CHECKED, BST_UNCHECKED},  // push buttons have no check
  };
  for (const Case& c : kCases) {
    dialog.CheckDlgButton(c.id, c.set);
    EXPECT_EQ(dialog.IsDlgButtonChecked(c.id), c.want) << c.id << " set " << c.set;
  }
  dialog.CheckRadioButton(kRadio1, kRadio3, kRadio2);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio1), BST_UNCHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio2), BST_CHECKED);
  dialog.CheckRadioButton(kRadio1, kRadio3, kRadio3);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio2), BST_UNCHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio3), BST_CHECKED);
}

TEST_F(DialogTest, TheCloseBoxIsCancelUnlessCancelIsDisabled) {
  Open();
  dialog.actOnCommands = true;
  ::EnableWindow(Item(IDCANCEL), FALSE);
  dialog.SendMessage(WM_CLOSE);
  EXPECT_TRUE(dialog.commands.empty());
  EXPECT_TRUE(dialog.IsWindowVisible());
  ::EnableWindow(Item(IDCANCEL), TRUE);
  dialog.SendMessage(WM_CLOSE);
  EXPECT_EQ(dialog.commands, std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, BN_CLICKED)});
  EXPECT_FALSE(dialog.IsWindowVisible()) << "a modeless dialog is hidden by EndDialog";
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
}

TEST_F(DialogTest, TheFocusComesBackToItsControlWhenTheDialogIsActiveAgain) {
  Open();
  dialog.GotoDlgCtrl(dialog.GetDlgItem(kYes));
  CWnd other;
  ASSERT_TRUE(CreatePopup(other, 0, 0, 50, 50));
  other.SetActiveWindow();
  EXPECT_EQ(::GetActiveWindow(), other.m_hWnd);
  dialog.SetActiveWindow();
  EXPECT_EQ(FocusId(), kYes);
  other.DestroyWindow();
}

TEST_F(DialogTest, TheActiveWindowStaysTheDialogWhileItsControlsTakeTheFocus) {
  // The toolkit tells every child of a window that the window became active; the second
  // window shown is the one it does so for on the test platform.
  Open();
  dialog.DestroyWindow();
  Open();
  auto order = [&] {
    std::vector<int> ids;
    for (HWND child = ::GetWindow(dialog.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      ids.push_back(::GetDlgCtrlID(child));
    }
    return ids;
  };
  const std::vector<int> before = order();
  EXPECT_EQ(before, (std::vector<int>{IDOK, kApply, IDCANCEL, kCheck, kRadio1, kRadio2, kRadio3, kHidden, kDisabled, kYes}));
  for (int i = 0; i < 4; ++i) {
    KeyDown(VK_TAB);
    ProcessMessages();
    EXPECT_EQ(::GetActiveWindow(), dialog.m_hWnd) << "after Tab " << i;
  }
  Click(ScreenPoint(Item(kYes), 5, 5));
  ProcessMessages();
  EXPECT_EQ(::GetFocus(), Item(kYes));
  EXPECT_EQ(CWnd::GetActiveWindow(), &dialog);
  // A control taken for an active window would have been raised above its siblings.
  EXPECT_EQ(order(), before);
}

TEST_F(DialogTest, PictureOfTheControls) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.rect = RECT{100, 100, 460, 330};
  t.title = "Recording settings";
  t.fontFace = "Microsoft YaHei";
  t.fontSize = 13;
  t.items = {
      ButtonItem(1000, BS_GROUPBOX, "Quality", RECT{12, 8, 170, 116}),
      ButtonItem(kRadio1, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, "Standard", RECT{24, 30, 160, 50}),
      ButtonItem(kRadio2, BS_AUTORADIOBUTTON, "High", RECT{24, 56, 160, 76}),
      ButtonItem(kRadio3, BS_AUTORADIOBUTTON | WS_DISABLED, "Lossless", RECT{24, 82, 160, 102}),
      ButtonItem(kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, "Record the microphone", RECT{186, 20, 350, 40}),
      ButtonItem(kCheck + 100, BS_AUTO3STATE | WS_TABSTOP, "Show the camera", RECT{186, 46, 350, 66}),
      ButtonItem(kCheck + 101, BS_AUTOCHECKBOX | WS_DISABLED, "Hardware encoder", RECT{186, 72, 350, 92}),
      ButtonItem(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "OK", RECT{86, 170, 166, 196}),
      ButtonItem(IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel", RECT{176, 170, 256, 196}),
      ButtonItem(kApply, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, "Apply", RECT{266, 170, 346, 196}),
  };
  ASSERT_TRUE(dialog.CreateIndirect(t));
  dialog.CheckDlgButton(kRadio2, BST_CHECKED);
  dialog.CheckDlgButton(kCheck, BST_CHECKED);
  dialog.CheckDlgButton(kCheck + 100, BST_INDETERMINATE);
  dialog.GotoDlgCtrl(dialog.GetDlgItem(kCheck));
  ::SendMessage(Item(IDCANCEL), BM_SETSTATE, TRUE, 0);
  ProcessMessages();
  EXPECT_TRUE(SaveWindow(dialog.m_hWnd, Png("dialog-controls")));
  using platform::ui::testing::SurfacePixel;
  EXPECT_EQ(SurfacePixel(Item(IDOK), 10, 13), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(SurfacePixel(Item(IDOK), 0, 13), RGB(0, 120, 215)) << "the default button has the accent border";
  EXPECT_EQ(SurfacePixel(Item(IDCANCEL), 10, 13), RGB(204, 228, 247)) << "pressed";
  EXPECT_EQ(SurfacePixel(Item(kApply), 0, 13), RGB(204, 204, 204)) << "disabled";
}

}  // namespace
}  // namespace uitest
