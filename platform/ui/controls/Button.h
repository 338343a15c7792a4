// CButton: a window of the system class "Button": push buttons (BS_PUSHBUTTON,
// BS_DEFPUSHBUTTON), check boxes and radio buttons (BS_CHECKBOX, BS_AUTOCHECKBOX,
// BS_RADIOBUTTON, BS_AUTORADIOBUTTON), group boxes and owner-drawn buttons (BS_OWNERDRAW).
// The class does the work: a button is pressed with the left button (released over it) or
// the space bar and then tells its parent with WM_COMMAND (BN_CLICKED, lParam = the
// button); an automatic check box toggles and an automatic radio button checks itself and
// clears the others of its group first. An owner-drawn button asks its parent to draw it
// with WM_DRAWITEM (ODT_BUTTON; ODS_SELECTED while pressed, ODS_FOCUS, ODS_DISABLED), and
// the parent hands that back to DrawItem unless it draws the button itself. Every other
// button is drawn by the layer.
// Thread: the UI thread only.
#pragma once

#include "platform/ui/window/Wnd.h"

class CButton : public CWnd {
 public:
  // A child window of the class "Button" (or the class PreCreateWindow chooses).
  virtual BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // BST_PUSHED while pressed, BST_FOCUS with the focus, plus the check state.
  UINT GetState() const;
  // Draws the button pressed (TRUE) or released, as a press would.
  void SetState(BOOL highlight);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);

  // Draws an owner-drawn button; the default draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
