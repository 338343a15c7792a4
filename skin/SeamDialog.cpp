#include "skin/SeamDialog.h"

#include <algorithm>

#include "platform/base/Tick.h"
#include "platform/ui/KeyboardState.h"
#include "platform/ui/UiRuntime.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"
#include "skin/SeamButton.h"
#include "skin/SkinText.h"

namespace skin::seam {
namespace {

// How long the modal loop rests when nothing is due. Short enough not to be felt.
constexpr DWORD kModalIdleMs = 4;

// What a control answers WM_GETDLGCODE with when it wants the dialog keys itself.
constexpr LRESULT kWantTab = 0x0002;
constexpr LRESULT kWantAllKeys = 0x0004;

bool IsTabStop(HWND hwnd) {
  const LONG style = GetWindowLong(hwnd, GWL_STYLE);
  return (style & WS_TABSTOP) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

}  // namespace

Dialog::~Dialog() {
  if (m_hWnd) DestroyWindow();
}

BOOL Dialog::InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent) {
  m_indirect = dialogTemplate;
  m_parent = parent;
  return dialogTemplate ? TRUE : FALSE;
}

BOOL Dialog::Create(UINT templateId, CWnd* parent) {
  m_templateId = templateId;
  m_parent = parent;
  const DialogTemplate* found = FindDialogTemplate(templateId);
  return found ? CreateIndirect(*found, parent) : FALSE;
}

BOOL Dialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent) {
  m_parent = parent;
  m_ended = false;
  if (!CreateFromTemplate(dialogTemplate, parent)) return FALSE;
  if ((dialogTemplate.style & WS_VISIBLE) && m_hWnd) ShowWindow(SW_SHOWNORMAL);
  return m_hWnd ? TRUE : FALSE;
}

BOOL Dialog::CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* owner) {
  if (m_hWnd) return FALSE;
  m_items.clear();
  const CRect rect(dialogTemplate.rect);
  if (!CreateEx(dialogTemplate.exStyle, "#32770", dialogTemplate.title.c_str(), dialogTemplate.style & ~WS_VISIBLE,
                rect, owner, 0)) {
    return FALSE;
  }
  const HWND self = m_hWnd;
  if (!dialogTemplate.fontFace.empty() && !m_font.GetSafeHandle()) {
    m_font.CreateFont(-dialogTemplate.fontSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, dialogTemplate.fontFace.c_str());
  }
  if (m_font.GetSafeHandle()) SetFont(&m_font, FALSE);
  for (const DialogItemTemplate& item : dialogTemplate.items) {
    std::unique_ptr<CWnd> control;
    if (skin::EqualsNoCase(item.className, "Button")) {
      control = std::make_unique<Button>();
    } else {
      control = std::make_unique<CWnd>();
    }
    const DWORD style = item.style | WS_CHILD;
    if (!control->CreateEx(item.exStyle, item.className.c_str(), item.text.c_str(), style, item.rect, this,
                           static_cast<UINT>(item.id))) {
      DestroyWindow();
      return FALSE;
    }
    if (m_font.GetSafeHandle()) control->SetFont(&m_font, FALSE);
    // Template controls keep their order, the first on top, as the tab order expects.
    control->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_items.push_back(std::move(control));
  }
  HWND firstTabStop = nullptr;
  for (HWND child = ::GetWindow(self, GW_CHILD); child && !firstTabStop; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLong(child, GWL_STYLE) & WS_TABSTOP) firstTabStop = child;
  }
  const LRESULT setFocus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), 0);
  if (!::IsWindow(self)) return FALSE;
  if (setFocus) {
    // The first tab stop as it is after initialisation (the dialog may have added controls).
    HWND focus = nullptr;
    for (HWND child = ::GetWindow(self, GW_CHILD); child && !focus; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (IsTabStop(child)) focus = child;
    }
    ::SetFocus(focus ? focus : self);
  }
  return TRUE;
}

INT_PTR Dialog::DoModal() {
  const DialogTemplate* dialogTemplate = m_indirect ? m_indirect : FindDialogTemplate(m_templateId);
  if (!dialogTemplate || m_hWnd) return -1;
  // Without a parent the program's main window owns the box, as it does on Windows.
  CWnd* owner = m_parent ? m_parent->GetTopLevelParent() : AfxGetMainWnd();
  if (owner && !::IsWindow(owner->m_hWnd)) owner = nullptr;
  const HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;

  m_ended = false;
  m_result = IDCANCEL;
  if (!CreateFromTemplate(*dialogTemplate, owner)) return -1;
  const bool ownerDisabled = ownerHwnd && ::IsWindowEnabled(ownerHwnd);
  if (ownerDisabled) ::EnableWindow(ownerHwnd, FALSE);
  if (m_hWnd && !m_ended && !IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);

  m_inModalLoop = true;
  while (!m_ended && m_hWnd) {
    platform::ui::ProcessPendingMessages();
    if (!m_ended && m_hWnd) Sleep(kModalIdleMs);
  }
  m_inModalLoop = false;

  // The owner comes back before the box goes, so that it is the window activated next.
  if (ownerDisabled && ::IsWindow(ownerHwnd)) {
    ::EnableWindow(ownerHwnd, TRUE);
    ::SetForegroundWindow(ownerHwnd);
  }
  if (m_hWnd) DestroyWindow();
  return m_result;
}

void Dialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
  if (m_hWnd) ShowWindow(SW_HIDE);
}

BOOL Dialog::OnInitDialog() { return TRUE; }

void Dialog::OnOK() { EndDialog(IDOK); }

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL Dialog::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

void Dialog::OnClose() { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL Dialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  const int key = static_cast<int>(msg->wParam);
  if (key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB) return FALSE;
  if (msg->hwnd != m_hWnd) {
    const LRESULT code = ::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if ((code & kWantAllKeys) || (key == VK_TAB && (code & kWantTab))) return FALSE;
  }
  switch (key) {
    case VK_RETURN: SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); break;
    case VK_ESCAPE: SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); break;
    default: MoveFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0); break;
  }
  return TRUE;
}

void Dialog::MoveFocus(bool backwards) {
  std::vector<HWND> stops;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (IsTabStop(child)) stops.push_back(child);
  }
  if (stops.empty()) return;
  const HWND focus = ::GetFocus();
  auto at = std::find(stops.begin(), stops.end(), focus);
  std::size_t index = 0;
  if (at != stops.end()) {
    const std::size_t current = static_cast<std::size_t>(at - stops.begin());
    index = backwards ? (current + stops.size() - 1) % stops.size() : (current + 1) % stops.size();
  } else if (backwards) {
    index = stops.size() - 1;
  }
  ::SetFocus(stops[index]);
}

}  // namespace skin::seam
