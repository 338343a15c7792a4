#include "platform/ui/dialog/DataExchange.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/ui/dialog/Dialog.h"
#include "platform/ui/controls/Edit.h"

namespace {

std::function<void(CWnd*, DataRefusal)>& Presenter() {
  static std::function<void(CWnd*, DataRefusal)> presenter;
  return presenter;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void SetDataRefusalPresenter(std::function<void(CWnd*, DataRefusal)> presenter) {
  Presenter() = std::move(presenter);
}

bool ParseDialogInteger(const std::string& text, int& value) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  if (begin == end) return false;
  std::size_t digits = begin;
  if (text[digits] == '+' || text[digits] == '-') ++digits;
  if (digits == end) return false;
  for (std::size_t i = digits; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  errno = 0;
  const long long parsed = std::strtoll(text.c_str() + begin, nullptr, 10);
  if (errno == ERANGE || parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(parsed);
  return true;
}

void DDX_Text(CDataExchange* dx, int controlId, int& value) {
  if (!dx || dx->m_bFailed || !dx->m_pDlgWnd) return;
  CWnd* control = dx->m_pDlgWnd->GetDlgItem(controlId);
  if (!control) return;
  if (!dx->m_bSaveAndValidate) {
    control->SetWindowText(std::to_string(value).c_str());
    return;
  }
  int parsed = 0;
  if (ParseDialogInteger(control->GetWindowText(), parsed)) {
    value = parsed;
    return;
  }
  dx->m_bFailed = TRUE;
  if (Presenter()) Presenter()(dx->m_pDlgWnd, DataRefusal::Integer);
  control->SetFocus();
  control->SendMessage(EM_SETSEL, 0, -1);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.m_bFailed ? FALSE : TRUE;
}
