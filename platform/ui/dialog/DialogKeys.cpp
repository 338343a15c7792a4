// The dialog keys: what IsDialogMessage does with the keyboard messages of a dialog's
// window tree before they reach the focused control.
#include <cwctype>
#include <string>

#include "platform/base/Utf.h"
#include "platform/ui/dialog/Dialog.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/impl/DialogNavigation.h"
#include "platform/ui/impl/InputState.h"

using namespace platform::ui::detail;

namespace {

bool Shifted() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// The command a button sends, as if it had been clicked; a disabled button sends nothing.
void SendButtonCommand(HWND dialog, int id, HWND button) {
  if (button && !::IsWindowEnabled(button)) return;
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the default one, else IDOK.
void PressDefault(HWND dialog, HWND focus, LRESULT code) {
  if (focus != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    SendButtonCommand(dialog, GetDlgCtrlID(focus), focus);
    return;
  }
  const LRESULT def = ::SendMessage(dialog, DM_GETDEFID, 0, 0);
  const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  SendButtonCommand(dialog, id, GetDlgItem(dialog, id));
}

// Arrows move within the group; an automatic radio button is checked on the way in.
void MoveInGroup(HWND dialog, HWND focus, bool previous) {
  const HWND next = GetNextDlgGroupItem(dialog, focus, previous ? TRUE : FALSE);
  if (!next || next == focus) return;
  FocusDialogControl(next);
  const LRESULT code = ::SendMessage(next, WM_GETDLGCODE, 0, 0);
  if ((code & DLGC_RADIOBUTTON) && (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
    ::SendMessage(next, BM_CLICK, 0, 0);
  }
}

// The character after the single '&' of a text, lower-cased; 0 without one.
char32_t Mnemonic(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] != '&') {
      platform::DecodeUtf8(text, pos);
      continue;
    }
    ++pos;
    if (pos >= text.size()) return 0;
    if (text[pos] == '&') {
      ++pos;  // "&&" is an ampersand
      continue;
    }
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(platform::DecodeUtf8(text, pos))));
  }
  return 0;
}

// A button whose text underlines the character is clicked (a push button) or focused and
// clicked (other buttons). False when no control has it.
bool PressMnemonic(HWND dialog, WPARAM character) {
  const auto wanted = static_cast<char32_t>(std::towlower(static_cast<wint_t>(character)));
  if (wanted == 0) return false;
  for (HWND control : DialogControls(dialog)) {
    if (!::IsWindowVisible(control) || !::IsWindowEnabled(control)) continue;
    const LRESULT code = ::SendMessage(control, WM_GETDLGCODE, 0, 0);
    if (!(code & DLGC_BUTTON)) continue;
    const CWnd* window = CWnd::FromHandle(control);
    if (!window || Mnemonic(window->GetWindowText()) != wanted) continue;
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) FocusDialogControl(control);
    ::SendMessage(control, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// Handles a key of the dialog; false leaves it to the focused control.
bool HandleKeyDown(HWND dialog, const MSG& msg, LRESULT code) {
  if (code & DLGC_WANTALLKEYS) return false;
  const HWND focus = msg.hwnd;
  switch (msg.wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      ::SendMessage(dialog, WM_NEXTDLGCTL, Shifted() ? 1 : 0, 0);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if ((code & DLGC_WANTARROWS) || focus == dialog) return false;
      MoveInGroup(dialog, focus, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
      return true;
    case VK_RETURN: PressDefault(dialog, focus, code); return true;
    case VK_ESCAPE: SendButtonCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL)); return true;
    default: return false;
  }
}

// The characters that come after the keys above are the dialog's too; letters may be
// mnemonics of buttons.
bool HandleChar(HWND dialog, const MSG& msg, LRESULT code) {
  if (msg.message == WM_SYSCHAR) return PressMnemonic(dialog, msg.wParam);
  if (code & DLGC_WANTALLKEYS) return false;
  switch (msg.wParam) {
    case '\t': return !(code & DLGC_WANTTAB);
    case '\r':
    case 0x1B: return true;
    default: return !(code & DLGC_WANTCHARS) && PressMnemonic(dialog, msg.wParam);
  }
}

}  // namespace

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !::IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !::IsChild(dialog, msg->hwnd)) return FALSE;
  const bool key = msg->message == WM_KEYDOWN;
  const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (key || character) {
    const LRESULT code =
        msg->hwnd == dialog ? 0 : ::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (key ? HandleKeyDown(dialog, *msg, code) : HandleChar(dialog, *msg, code)) return TRUE;
  }
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) platform::ui::detail::MarkKeyTranslated();
  DispatchMessage(msg);
  return TRUE;
}
