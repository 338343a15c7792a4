// The annotation canvas of a view: a borderless layered pop-up laid exactly over the view,
// see-through wherever it is painted pure white (colour key 0xFFFFFF), with a nearly
// invisible catch window over it that takes the mouse while a drawing tool is active. Here it
// is at its least: it paints only its key colour, so the view shows through, and takes the
// tool it is given; the drawing itself comes with the annotation canvas.
// Thread: the UI thread.
#pragma once

#include "board/DrawTool.h"
#include "platform/ui/Wnd.h"

class CDC;
class CDrawWnd;

// The catch window of a canvas: shown over it while a drawing tool is active.
class CHookMouseTransParentWnd : public CWnd {
 public:
  BOOL Create(CDrawWnd* canvas, BOOL topmost, BOOL ctrlParent);
  CDrawWnd* m_canvas = nullptr;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class CDrawWnd : public CWnd {
 public:
  static constexpr COLORREF kKeyColour = 0xFFFFFF;

  // The canvas over `owner` (its owner window), in screen coordinates; owners pass an empty
  // rectangle and place it later.
  BOOL CreateOverlay(CWnd* owner, BOOL ctrlParent, BOOL wholeFrame, int left, int top, int right, int bottom);
  void SetTool(tagDrawTool* tool, BOOL redraw);
  // Shows the catch window while the canvas is visible and the tool draws, hides it otherwise.
  void UpdateHookWindow();
  // The pane background under the pictures: the background colour (nothing without a tool).
  void DrawRuledBackground(CDC* dc, const RECT* rect);

  // The mouse, forwarded by the pictures under the canvas (canvas client coordinates).
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

  CHookMouseTransParentWnd m_hook;
  CWnd* m_view = nullptr;  // the view whose pictures lie under the canvas
  tagDrawTool* m_tool = nullptr;
  int m_toolKind = DRAWKIND_MOUSE;
  BOOL m_ctrlParent = FALSE;
  BOOL m_wholeFrame = FALSE;
  COLORREF m_backColor = 0xFFFFFF;
  int m_pattern = 0;
  int m_presses = 0;  // presses that reached the canvas

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
};
