// CDialog: a window of the dialog class "#32770" made from a DialogTemplate with its
// controls, initialised through WM_INITDIALOG (OnInitDialog) and ended with EndDialog. It
// runs modelessly (Create) or modally (DoModal): a modal dialog disables its owner and runs
// a nested message loop until EndDialog, until its window goes (also with its owner) or
// until WM_QUIT, which is posted again for the loop outside. The dialog keys work as on
// Windows: Tab and Shift+Tab between tab stops, arrows within a group, Enter for the
// focused push button or else the default one (IDOK without one), Esc for IDCANCEL, and
// Alt with the underlined letter of a button's text.
// Thread: the UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/Wnd.h"

namespace platform::ui::detail {
class ModalLoop;
}
class CDataExchange;

class CDialog : public CWnd {
 public:
  CDialog();
  // A dialog of a registered template; parent: the owner of a modal dialog (its top-level
  // window), else the program's main window.
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // A modal dialog made from a template the caller keeps alive until DoModal returns.
  BOOL InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
  // Runs the dialog modally: the result of EndDialog; IDCANCEL when the window went or
  // WM_QUIT came without one; -1 when the window could not be made.
  virtual INT_PTR DoModal();
  // Makes the dialog modelessly; it shows when its template has WS_VISIBLE.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  // Ends a modal dialog with the result: the owner is enabled and active again and the
  // dialog hidden at once; DoModal returns once the handler that called this has returned.
  // A modeless dialog is only hidden.
  void EndDialog(int result);

  // WM_INITDIALOG: TRUE lets the dialog put the focus on its first tab stop.
  virtual BOOL OnInitDialog();
  // IDOK and IDCANCEL (buttons, Enter, Esc, the close box): end the dialog with that id.
  virtual void OnOK();
  virtual void OnCancel();

  // The dialog's fields to its members (save) or back; FALSE when a field was refused.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }

  // The number of the registered template the dialog is made from; 0 for one made from a
  // template the caller keeps.
  UINT GetTemplateId() const { return m_templateId; }

  // A rectangle in dialog units of this dialog's font, in pixels.
  BOOL MapDialogRect(RECT* rect) const;

  // Moves the focus as Tab, Shift+Tab or a click would.
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  // The default push button: MAKELONG(id, DC_HASDEFID), 0 without one.
  DWORD GetDefID() const;
  void SetDefID(UINT id);

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The dialog's own default processing (the close box as IDCANCEL, the default button,
  // the focus kept across deactivation), then the class's.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* parent);
  // The window a modal dialog without a parent is owned by.
  CWnd* ModalOwner() const;
  // Gives back the owner that DoModal disabled, and the activation with it.
  void ReleaseOwner();
  void SetFocusToSavedOrFirst();

  UINT m_templateId = 0;
  CWnd* m_parent = nullptr;
  const DialogTemplate* m_indirect = nullptr;
  CFont m_font;
  std::string m_fontFace;  // of the template, for the dialog units
  int m_fontSize = 0;
  std::vector<std::unique_ptr<CWnd>> m_items;  // the template's controls
  UINT m_defId = 0;
  HWND m_savedFocus = nullptr;  // the control that had the focus when the dialog lost it

  // Modal state.
  platform::ui::detail::ModalLoop* m_loop = nullptr;  // while DoModal runs its loop
  bool m_modal = false;
  bool m_ended = false;
  int m_result = IDCANCEL;
  HWND m_disabledOwner = nullptr;  // disabled by DoModal, enabled again when it ends
};

// The dialog keys for a message in the dialog's window tree: TRUE when the message was
// handled here (as Tab, Enter, Esc...) or dispatched; FALSE for other windows' messages.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// EndDialog of the dialog object behind a handle.
BOOL EndDialog(HWND dialog, INT_PTR result);
