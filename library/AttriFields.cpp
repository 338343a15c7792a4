#include "library/AttriFields.h"

#include "platform/ui/window/WinMessages.h"

void FocusNextAttriField(CWnd* focus, ATTRI_FIELD& author, ATTRI_FIELD& subject, ATTRI_FIELD& keyword,
                         ATTRI_FIELD& description) {
  ATTRI_FIELD* next = &author;
  if (focus == author.edit) {
    next = &subject;
  } else if (focus == subject.edit) {
    next = &keyword;
  } else if (focus == keyword.edit || focus == description.edit) {
    next = &description;
  }
  CPJEdit* edit = next->edit;
  if (!edit || !edit->m_hWnd) return;
  edit->SetFocus();
  edit->SetSel(0, -1);
  edit->SendMessage(EM_SCROLLCARET);
}
