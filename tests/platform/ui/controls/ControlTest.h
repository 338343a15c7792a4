// What the tests of the layer's controls share: a parent that records what its controls tell
// it and can colour them, and the box of a window's drawn ink.
#pragma once

#include <vector>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {

// A top-level parent that writes down WM_COMMAND notifications (code, id) and, when given a
// colour, answers the colour questions of its controls with it.
class ControlParent : public CWnd {
 public:
  struct Command {
    UINT code;
    UINT id;
  };
  std::vector<Command> commands;
  std::vector<UINT> colorQuestions;  // CTLCOLOR_* in order
  COLORREF brushColor = CLR_INVALID;  // none: no answer of its own
  COLORREF textColor = CLR_INVALID;

  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Command& c : commands) codes.push_back(c.code);
    return codes;
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back({HIWORD(wParam), LOWORD(wParam)});
    return TRUE;
  }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override {
    colorQuestions.push_back(ctlColor);
    if (brushColor == CLR_INVALID) return CWnd::OnCtlColor(dc, wnd, ctlColor);
    if (textColor != CLR_INVALID) dc->SetTextColor(textColor);
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(brushColor);
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
  }

 private:
  CBrush m_brush;
};

// The box of the pixels of a window's surface inside `area` (window coordinates) that are
// not `background`; empty when there are none.
CRect SurfaceInkBox(HWND hwnd, const CRect& area, COLORREF background);
// How many pixels of the area have exactly this colour.
int CountSurfacePixels(HWND hwnd, const CRect& area, COLORREF color);

}  // namespace uitest
