// The annotation canvas of a view: a borderless layered pop-up laid exactly over the view,
// see-through wherever it is painted pure white (colour key 0xFFFFFF), so only the annotations
// show over the view. It holds the drawing objects, paints them, and turns the mouse into new
// objects, selections, moves, resizes and rotations by the tool in force. A nearly invisible
// catch window lies over it while a drawing tool is active, so that presses on transparent
// pixels reach the canvas instead of the view below.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/DrawObjCanvas.h"
#include "board/DrawTool.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/Wnd.h"

class CDrawObj;
class CDrawWnd;
class CJiaoJu;
class CLumbrixWnd;
class CPaintDC;

// Closes the open text box without keeping its text.
constexpr UINT WM_TEXTBOX_CLOSE = 0x28FF;
// A pen-tablet sample for the canvas.
constexpr UINT WM_HANDBOARD_DATA = 0x0432;

// The catch window of a canvas: shown over it while a drawing tool is active, it takes every
// press there and hands it to the canvas.
class CHookMouseTransParentWnd : public CWnd {
 public:
  BOOL Create(CDrawWnd* canvas, BOOL topmost, BOOL ctrlParent);
  CDrawWnd* m_canvas = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT repeatCount, UINT flags) override;
};

// The in-place text box a text tool opens on a canvas. It comes with the text panel; until a
// maker is installed (CDrawWnd::s_makeTextBox) the text tools open none.
class CanvasTextBox {
 public:
  virtual ~CanvasTextBox() = default;
  virtual std::string GetText() = 0;
  // In screen coordinates.
  virtual RECT GetWindowRect() = 0;
  // The height of its character cell.
  virtual int GetLineHeight() = 0;
  virtual void ApplyFont(const LOGFONTW& font, COLORREF color) = 0;
  virtual void SetBackground(COLORREF color) = 0;
  virtual void Focus() = 0;
  virtual void Destroy() = 0;
};

class CDrawWnd : public CWnd, public DrawObjCanvas {
 public:
  static constexpr COLORREF kKeyColour = 0xFFFFFF;
  // How long a flash stroke stays.
  static constexpr UINT kFlashMs = 5000;

  CDrawWnd();
  ~CDrawWnd() override;

  // ---- creation and tool ----
  // The canvas over `owner` (its owner window), in screen coordinates; owners pass an empty
  // rectangle and place it later.
  BOOL CreateOverlay(CWnd* owner, BOOL ctrlParent, BOOL wholeFrame, int left, int top, int right, int bottom);
  void SetTool(tagDrawTool* tool, BOOL redraw);
  // Shows the catch window while the canvas is visible and the tool draws, hides it otherwise.
  void UpdateHookWindow();
  void SetToolCursor(HCURSOR cursor);
  // The pane's colour behind the canvas; smoothing is only right over plain white.
  void SetBackground(COLORREF color);

  // ---- objects and selection ----
  void AddObject(CDrawObj* object);
  void RemoveObject(CDrawObj* object);
  void DeleteAll();
  // DeleteAll, and a whiteboard pane also lets go of its own picture.
  void ClearAll();
  // The selection goes; with nothing selected a pane's dropped picture or video closes.
  void DeleteSelection();
  void Select(CDrawObj* object);
  void Deselect(CDrawObj* object);
  void ClearSelection();
  // A selected object of at most 4 x 4 px is a slip of the mouse: it goes with the selection.
  void DeselectAll();
  BOOL IsSelected(CDrawObj* object) const;
  CDrawObj* GetFirstSelected() const;
  // The topmost object under the point; eraser strokes are never found.
  CDrawObj* ObjectAt(POINT point);
  void SetSelectionAlpha(int alpha);
  void SetSelectionColor(COLORREF color);
  void SetSelectionWidth(int width);

  // ---- what the objects ask of their canvas ----
  RECT ObjectClientRect() const override;
  void InvalidateObject(CDrawObj* object) override;
  BOOL DrawRubberBand(CDrawObj* object) override;

  // ---- text ----
  void FinishTextBox();

  // ---- the view's video ----
  BOOL PauseViewVideo(BOOL toggle, BOOL pause);

  // ---- painting ----
  void Render(CPaintDC* dc);
  void DrawObjects(CDC* dc, BOOL trackers);
  void DrawObject(CDrawObj* object, CDC* dc, BOOL trackers);
  // The pane background under the pictures: the background colour and the ruled pattern
  // m_pattern (0 blank, 1 notebook, 2 phonetic, 3 matts, 4 intersected, 5 composition, 6 stave).
  void DrawRuledBackground(CDC* dc, const RECT* rect);

  // ---- the pen tablet ----
  // The tablet's samples come to this canvas from now on; a new stroke waits for a pen-up.
  void StartHandBoardInput();
  // Screen pixels to canvas window pixels (screen coordinates); FALSE without a window area.
  BOOL MapScreenToCanvas(POINT* point);
  // One posted sample (lParam, a HandBoardSample this canvas deletes).
  LRESULT OnHandBoardData(WPARAM wParam, LPARAM lParam);
  void BeginHandBoardStroke(int x, int y, int pressure);
  void ContinueHandBoardStroke(int x, int y, int pressure);

  // ---- teaching aids ----
  // A new aid of that JiaoJuKind, centred; the caller repaints.
  void AddJiaoJu(int kind);
  void DeleteAllJiaoJu();
  // The oldest aid under the point becomes the dragged one, with the part hit and its
  // rectangle and angle at this moment; null when none is there.
  CJiaoJu* JiaoJuAt(POINT point);
  // After the objects, newest on top.
  void DrawJiaoJu(CDC* dc);

  // ---- the mouse and keys (the catch window and the pictures below forward theirs) ----
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT repeatCount, UINT flags) override;
  void OnTimer(UINT_PTR id) override;

  int m_smoothing = 0;
  int m_toolKind = DRAWKIND_MOUSE;
  tagDrawTool* m_tool = nullptr;
  COLORREF m_backColor = 0xFFFFFF;
  int m_pattern = 0;
  int m_paneNo = -1;
  std::vector<CDrawObj*> m_selection;
  std::vector<CDrawObj*> m_objects;  // drawing order, last on top; owned
  int m_dragMode = 0;                // 0 draw, 1 resize or draw by a handle, 2 move, 3 rotate
  int m_dragHandle = 0;
  HCURSOR m_cursor = nullptr;
  POINT m_pressPt{};
  POINT m_lastPt{};
  std::vector<CJiaoJu*> m_aids;  // in the order they were added; owned
  CJiaoJu* m_dragAid = nullptr;
  int m_aidPart = 0;
  BOOL m_ctrlParent = FALSE;
  BOOL m_wholeFrame = FALSE;
  CLumbrixWnd* m_view = nullptr;  // a whiteboard pane's view; null for the main view
  int m_tabletArmed = 0;
  CHookMouseTransParentWnd m_hook;
  POINT m_tabLast{};
  POINT m_tabPenUp{};
  int m_tabStroke = 0;
  // The pen touches the tablet while the canvas is hidden (it clicks once per touch).
  BOOL m_tabTouching = FALSE;

  // The one open text box of the program, the canvas it sits on, and its maker.
  static CanvasTextBox* s_textBox;
  static CDrawWnd* s_textBoxCanvas;
  static CanvasTextBox* (*s_makeTextBox)(CDrawWnd* canvas, POINT at, BOOL vertical);
  // The dialog that edits a text object's words, installed by the main window: TRUE with
  // the new text on OK. Without it a double click changes nothing.
  static BOOL (*s_editText)(CWnd* parent, std::string& text);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool Holds(const CDrawObj* object) const;
  void DrawPattern(CDC* dc, const RECT& rect);
  CDrawObj* StartObject(int kind, POINT point);
  void PlaceHookWindow();
  void ResizeRotated(CDrawObj* object, POINT point);
  // Kills a flash stroke's timer: a later object at the same address must not inherit it.
  void ForgetFlashTimer(CDrawObj* object);
  void DestroyObject(CDrawObj* object);
  void DragAid(POINT point);
  void ReleaseAid();

  // Kept between paints so that a paint redraws only what its update region touches.
  CDC m_backDc;
  CBitmap m_backBitmap;
  CBitmap* m_backOld = nullptr;
  SIZE m_backSize{};
  std::vector<UINT_PTR> m_flashTimers;
};
