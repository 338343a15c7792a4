// Child controls by id, and the tab and group order of a dialog's controls.
#include <algorithm>
#include <cstring>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/DialogNavigation.h"

namespace platform::ui::detail {
namespace {

constexpr UINT kEmSetSel = 0x00B1;  // selects an edit control's text

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// The control's own state: a dialog is still hidden while its focus is chosen.
bool Usable(HWND hwnd) { return (StyleOf(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

void Collect(HWND parent, std::vector<HWND>& out) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (Usable(child)) Collect(child, out);
      continue;
    }
    out.push_back(child);
  }
}

// The index of a control in the list, or npos.
std::size_t IndexOf(const std::vector<HWND>& controls, HWND control) {
  const auto at = std::find(controls.begin(), controls.end(), control);
  return at == controls.end() ? std::string::npos : static_cast<std::size_t>(at - controls.begin());
}

}  // namespace

std::vector<HWND> DialogControls(HWND dialog) {
  std::vector<HWND> controls;
  if (::IsWindow(dialog)) Collect(dialog, controls);
  return controls;
}

std::vector<HWND> GroupOf(HWND dialog, HWND control) {
  const std::vector<HWND> controls = DialogControls(dialog);
  const std::size_t at = IndexOf(controls, control);
  if (at == std::string::npos) return {};
  std::size_t first = at;
  while (first > 0 && !(StyleOf(controls[first]) & WS_GROUP)) --first;
  std::size_t end = first + 1;
  while (end < controls.size() && !(StyleOf(controls[end]) & WS_GROUP)) ++end;
  return std::vector<HWND>(controls.begin() + static_cast<std::ptrdiff_t>(first),
                           controls.begin() + static_cast<std::ptrdiff_t>(end));
}

bool IsTabStop(HWND control) { return (StyleOf(control) & WS_TABSTOP) && Usable(control); }

void FocusDialogControl(HWND control) {
  if (!::IsWindow(control)) return;
  if (::SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessage(control, kEmSetSel, 0, -1);
  ::SetFocus(control);
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> controls = DialogControls(dialog);
  const std::size_t n = controls.size();
  if (n == 0) return nullptr;
  std::size_t at = IndexOf(controls, control);
  // Without a starting control the search starts past the end, so the first (or last)
  // tab stop comes first.
  if (at == std::string::npos) at = previous ? 0 : n - 1;
  for (std::size_t step = 1; step <= n; ++step) {
    const std::size_t i = previous ? (at + n * step - step) % n : (at + step) % n;
    if (IsTabStop(controls[i])) return controls[i];
  }
  return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> group = GroupOf(dialog, control);
  const std::size_t at = IndexOf(group, control);
  if (at == std::string::npos) return nullptr;
  const std::size_t n = group.size();
  for (std::size_t step = 1; step < n; ++step) {
    const std::size_t i = previous ? (at + n * step - step) % n : (at + step) % n;
    if (Usable(group[i])) return group[i];
  }
  return control;
}

LRESULT SendDlgItemMessage(HWND hwnd, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(hwnd, id);
  return item ? ::SendMessage(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND hwnd, int id, const char* text) {
  const HWND item = GetDlgItem(hwnd, id);
  return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND hwnd, int id, char* buffer, int size) {
  const HWND item = GetDlgItem(hwnd, id);
  if (!item) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(item, buffer, size));
}

BOOL CheckDlgButton(HWND hwnd, int id, UINT check) {
  const HWND item = GetDlgItem(hwnd, id);
  if (!item) return FALSE;
  ::SendMessage(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hwnd, int id) {
  return static_cast<UINT>(SendDlgItemMessage(hwnd, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND hwnd, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) {
    if (const HWND item = GetDlgItem(hwnd, id)) ::SendMessage(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
}

void CWnd::SetDlgItemText(int id, const char* text) { ::SetDlgItemText(m_hWnd, id, text); }

int CWnd::GetDlgItemText(int id, std::string& text) const {
  const CWnd* item = GetDlgItem(id);
  text = item ? item->GetWindowText() : std::string();
  return static_cast<int>(text.size());
}

std::string CWnd::GetDlgItemText(int id) const {
  std::string text;
  GetDlgItemText(id, text);
  return text;
}

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
  return FromHandle(::GetNextDlgGroupItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
