// CDialog: creation from a template, the modal loop and the dialog's default processing.
#include "platform/ui/dialog/Dialog.h"

#include <cctype>
#include <string_view>

#include "platform/base/AsciiCase.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/impl/DialogNavigation.h"
#include "platform/ui/impl/ModalLoop.h"

using platform::ui::detail::FocusDialogControl;
using platform::ui::detail::IsTabStop;
using platform::ui::detail::ModalLoop;

namespace {

constexpr const char* kDialogClass = "#32770";

bool IsOwnedBy(HWND window, HWND owner) {
  for (HWND w = ::GetWindow(window, GW_OWNER); w; w = ::GetWindow(w, GW_OWNER)) {
    if (w == owner) return true;
  }
  return false;
}

bool IsPushButton(HWND hwnd) {
  return (::SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

// ---- creation ----

BOOL CDialog::InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent) {
  m_indirect = dialogTemplate;
  m_parent = parent;
  return dialogTemplate ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_templateId = templateId;
  const DialogTemplate* found = FindDialogTemplate(templateId);
  return found ? CreateIndirect(*found, parent) : FALSE;
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent) {
  if (m_modal) return FALSE;
  m_parent = parent;
  m_ended = false;
  if (!CreateFromTemplate(dialogTemplate, parent)) return FALSE;
  if (dialogTemplate.style & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
  return m_hWnd ? TRUE : FALSE;
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* parent) {
  if (m_hWnd || !platform::ui::IsUiThread()) return FALSE;
  m_items.clear();
  m_defId = 0;
  m_savedFocus = nullptr;
  DWORD style = dialogTemplate.style & ~WS_VISIBLE;
  DWORD exStyle = dialogTemplate.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // A dialog inside another window is one of its controls: Tab walks into it.
  if (style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
  if (!CreateEx(exStyle, kDialogClass, dialogTemplate.title.c_str(), style, CRect(dialogTemplate.rect), parent, 0)) {
    return FALSE;
  }
  const HWND self = m_hWnd;
  m_font.DeleteObject();
  m_fontFace = dialogTemplate.fontFace;
  m_fontSize = dialogTemplate.fontSize;
  if (!dialogTemplate.fontFace.empty()) {
    m_font.CreateFont(-dialogTemplate.fontSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, dialogTemplate.fontFace.c_str());
  }
  if (m_font.GetSafeHandle()) SetFont(&m_font, FALSE);
  for (const DialogItemTemplate& item : dialogTemplate.items) {
    const bool button = EqualsIgnoringAsciiCase(item.className, "Button");
    std::unique_ptr<CWnd> control = button ? std::make_unique<CButton>() : std::make_unique<CWnd>();
    if (!control->CreateEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, item.rect,
                           this, static_cast<UINT>(item.id))) {
      if (::IsWindow(self)) DestroyWindow();
      return FALSE;
    }
    if (m_font.GetSafeHandle()) control->SetFont(&m_font, FALSE);
    if (button && m_defId == 0 && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_defId = static_cast<UINT>(item.id);
    m_items.push_back(std::move(control));
  }
  if (style & DS_CENTER) CenterWindow();
  const HWND first = ::GetNextDlgTabItem(self, nullptr, FALSE);
  const LRESULT wantsFocus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
  if (!::IsWindow(self)) return FALSE;
  if (wantsFocus) {
    // OnInitDialog may have made the controls itself: the first tab stop as it is now.
    HWND focus = first && ::IsChild(self, first) && IsTabStop(first) ? first : ::GetNextDlgTabItem(self, nullptr, FALSE);
    if (focus) {
      FocusDialogControl(focus);
    } else {
      ::SetFocus(self);
    }
  }
  return ::IsWindow(self);
}

// ---- the modal loop ----

CWnd* CDialog::ModalOwner() const {
  HWND owner = nullptr;
  if (m_parent && ::IsWindow(m_parent->m_hWnd)) {
    owner = m_parent->m_hWnd;
  } else if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd)) {
    owner = main->m_hWnd;
    // A dialog already running over the main window owns the new one, so that it is the
    // window disabled meanwhile.
    const HWND active = ::GetActiveWindow();
    if (active && active != owner && IsOwnedBy(active, owner) && ::IsWindowEnabled(active)) owner = active;
  }
  // A top-level window cannot be owned by a child window.
  while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  return CWnd::FromHandle(owner);
}

INT_PTR CDialog::DoModal() {
  const DialogTemplate* dialogTemplate = m_indirect ? m_indirect : FindDialogTemplate(m_templateId);
  if (!dialogTemplate || m_hWnd || m_modal || !platform::ui::IsUiThread()) return -1;
  CWnd* owner = ModalOwner();
  const HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;
  m_modal = true;
  m_ended = false;
  m_result = IDCANCEL;
  if (ownerHwnd && ::IsWindowEnabled(ownerHwnd)) {
    ::EnableWindow(ownerHwnd, FALSE);
    m_disabledOwner = ownerHwnd;
  }
  if (!CreateFromTemplate(*dialogTemplate, owner)) {
    ReleaseOwner();
    if (m_hWnd) DestroyWindow();
    m_modal = false;
    return -1;
  }
  const HWND self = m_hWnd;
  if (!m_ended && !IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
  if (!m_ended && ::IsWindow(self)) {
    ModalLoop loop(self);
    m_loop = &loop;
    loop.Run();
    m_loop = nullptr;
  }
  ReleaseOwner();
  if (m_hWnd) DestroyWindow();
  m_modal = false;
  return m_result;
}

void CDialog::ReleaseOwner() {
  const HWND owner = m_disabledOwner;
  m_disabledOwner = nullptr;
  if (!owner || !::IsWindow(owner)) return;
  ::EnableWindow(owner, TRUE);
  // The owner becomes active before the dialog hides, so the activation does not go
  // nowhere on the way.
  const HWND active = ::GetActiveWindow();
  const bool dialogActive = !active || (m_hWnd && (active == m_hWnd || ::IsChild(m_hWnd, active)));
  if (dialogActive && ::IsWindowVisible(owner)) ::SetForegroundWindow(owner);
}

void CDialog::EndDialog(int result) {
  m_result = result;
  if (!m_modal) {
    if (m_hWnd) ShowWindow(SW_HIDE);
    return;
  }
  m_ended = true;
  ReleaseOwner();
  if (m_hWnd) ShowWindow(SW_HIDE);
  if (m_loop) m_loop->Exit();
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto* object = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
  if (!object) return FALSE;
  object->EndDialog(static_cast<int>(result));
  return TRUE;
}

// ---- handlers ----

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Buttons, menus and accelerators alike: notification code 0.
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDOK: OnOK(); return TRUE;
      case IDCANCEL: OnCancel(); return TRUE;
      default: break;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd || !msg) return FALSE;
  const bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  return (keyboard || mouse) && ::IsDialogMessage(m_hWnd, msg);
}

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id, 0); }

void CDialog::SetFocusToSavedOrFirst() {
  HWND target = m_savedFocus;
  const auto usable = [](HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; };
  if (!target || !::IsChild(m_hWnd, target) || !usable(target)) {
    target = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  }
  if (target) {
    ::SetFocus(target);
    return;
  }
  const HWND focus = ::GetFocus();
  if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) ::SetFocus(m_hWnd);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      // The close box is Cancel, and does nothing while a Cancel button is disabled.
      const HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
      if (cancel && !::IsWindowEnabled(cancel)) return 0;
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_INITDIALOG: return TRUE;
    case DM_GETDEFID: return m_defId ? static_cast<LRESULT>(MAKELONG(m_defId, DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
      const HWND old = m_defId ? ::GetDlgItem(m_hWnd, static_cast<int>(m_defId)) : nullptr;
      m_defId = static_cast<UINT>(wParam);
      const HWND now = m_defId ? ::GetDlgItem(m_hWnd, static_cast<int>(m_defId)) : nullptr;
      if (old && old != now && IsPushButton(old)) ::SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (now && IsPushButton(now)) ::SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        const HWND focus = ::GetFocus();
        target = ::GetNextDlgTabItem(m_hWnd, ::IsChild(m_hWnd, focus) ? focus : nullptr, wParam != 0);
      }
      if (target && ::IsChild(m_hWnd, target)) FocusDialogControl(target);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // The control that had the focus gets it back when the dialog is active again.
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(m_hWnd, focus)) m_savedFocus = focus;
      } else if (!HIWORD(wParam)) {
        SetFocusToSavedOrFirst();
      }
      return 0;
    case WM_SETFOCUS: SetFocusToSavedOrFirst(); return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
