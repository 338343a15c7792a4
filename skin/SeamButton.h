// Seam: the push-button behaviour of the system "Button" class, which the UI layer does not
// have yet. The button is pressed with the left button or the space bar and sends
// WM_COMMAND (BN_CLICKED) to its parent when released over itself; an owner-drawn button
// (BS_OWNERDRAW) is drawn by DrawItem with the item state (selected while pressed, disabled,
// focus), any other push button plainly. Thread: the UI thread.
#pragma once

#include "platform/ui/Wnd.h"

namespace skin::seam {

// Button styles and states with their Windows values.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr UINT BST_PUSHED = 0x0004;
constexpr UINT BST_FOCUS = 0x0008;

class Button : public CWnd {
 public:
  // A child button of the class "Button" (or the class PreCreateWindow chooses).
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Draws an owner-drawn button; the default draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  UINT GetState() const;
  void SetState(BOOL pushed);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnCaptureChanged(CWnd* wnd) override;
  void OnKeyDown(UINT nChar, UINT repeatCount, UINT flags) override;
  void OnKeyUp(UINT nChar, UINT repeatCount, UINT flags) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnEnable(BOOL enable) override;

 protected:
  // The system look of a push button: face, raised or sunken edge and centred text.
  void DrawPlain(CDC* dc, const RECT& rect);

 private:
  void Click();

  bool m_pushed = false;
  bool m_tracking = false;  // the left button went down on the button
  bool m_spaceDown = false;
};

}  // namespace skin::seam
