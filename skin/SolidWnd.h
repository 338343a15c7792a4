// A window of one colour: the look of the program's panels and views until their own drawing
// comes. Painting fills the client area; the background is never erased separately, so a
// resize does not flicker. Thread: the UI thread.
#pragma once

#include "platform/ui/window/Wnd.h"

class CSolidWnd : public CWnd {
 public:
  explicit CSolidWnd(COLORREF color) : m_color(color) {}

  // A window named `name` with `style` (a child of `parent`, or a pop-up owned by it).
  BOOL CreateSolid(DWORD exStyle, const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  COLORREF GetColor() const { return m_color; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  COLORREF m_color;
};
