// Seam: the dialog behaviour the skinned dialogs are written against, until the UI layer
// offers its own dialog class. A dialog is a window made from a DialogTemplate with its
// controls, initialised through WM_INITDIALOG, ended with EndDialog, run modally (its owner
// disabled meanwhile) or modelessly; Enter, Esc and Tab work as in a system dialog.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/DialogTemplate.h"

namespace skin::seam {

class Dialog : public CWnd {
 public:
  Dialog() = default;
  // A dialog of a registered template.
  Dialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}
  ~Dialog() override;

  // A modal dialog made from a template the caller keeps alive until DoModal returns.
  BOOL InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
  // Runs the dialog modally: the result of EndDialog, IDCANCEL when the window was destroyed
  // without it, -1 when the window could not be made.
  virtual INT_PTR DoModal();
  // Makes the dialog modelessly.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  // Ends a modal dialog with the result (it is hidden at once, destroyed by DoModal); hides a
  // modeless one.
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;

 private:
  BOOL CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* owner);
  void MoveFocus(bool backwards);

  UINT m_templateId = 0;
  CWnd* m_parent = nullptr;
  const DialogTemplate* m_indirect = nullptr;
  bool m_inModalLoop = false;
  bool m_ended = false;
  int m_result = IDCANCEL;
  CFont m_font;
  std::vector<std::unique_ptr<CWnd>> m_items;
};

}  // namespace skin::seam
