// Dialog data exchange: a control's text to and from a member, as a dialog's OK reads its
// fields (CDialog::UpdateData runs the dialog's DoDataExchange). A text that is not a whole
// number is refused: the member keeps its value, the control gets the focus with its text
// selected, and the refusal is told through the program's presenter (it owns the wording).
// Thread: the UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/window/Wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  BOOL m_bFailed = FALSE;  // the first refusal ends the exchange
};

enum class DataRefusal { Integer };

// The program shows its message for a refusal; without one a refusal is only reported by
// UpdateData's FALSE.
void SetDataRefusalPresenter(std::function<void(CWnd* dialog, DataRefusal refusal)> presenter);

// An optionally signed decimal integer with spaces around it; the value of anything else is
// not set and false is returned.
bool ParseDialogInteger(const std::string& text, int& value);

void DDX_Text(CDataExchange* dx, int controlId, int& value);
