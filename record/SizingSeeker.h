// The red frame with which the teacher places and sizes a custom capture region: a topmost
// pop-up whose visible shape is its 4 px border and a target mark in the middle. It is dragged,
// sized at its edges and corners or nudged with hot keys, and tells the application's main
// window of every change so that the region is stored and handed to the recorder.
// Thread: the UI thread.
#pragma once

#include "record/SeekerBaseWnd.h"

// Posted to the application's main window: Esc asks it to end the adjustment.
inline constexpr UINT WM_CONFIRM_CUSTOM_REGION = 0x8078;
// Posted to the application's main window: the frame was moved or sized by the teacher.
inline constexpr UINT WM_SAVE_CUSTOM_REGION = 0x8079;

// Hot keys held while the frame exists: Esc, then Ctrl+arrows (move) and Shift+arrows (the
// right or bottom edge), each by 5 px.
inline constexpr int kRegionHotKeyEsc = 255;
inline constexpr int kRegionHotKeyLast = 263;

class CSizingSeeker : public CSeekerBaseWnd {
 public:
  ~CSizingSeeker() override;

  // Resets, then makes the hidden pop-up over `rect` (screen coordinates) owned by `owner`;
  // style 1: border and target mark; 0: nothing visible (the keys still work).
  BOOL Create(CWnd* owner, const RECT& rect, int frameStyle, int reserved = 0) override;
  // Releases the keys and destroys the frame when it exists.
  void Reset() override;
  // Rebuilds the shape, makes it the window's region when it changed, and shows the window.
  void UpdateRegion() override;

  // The frame's hit test in client coordinates: a corner, an edge band or HTCAPTION.
  LRESULT HitTestClient(CPoint client) const;

  BOOL m_bScreenBounded = TRUE;  // kept on the screen, else inside m_rcBounds
  CRect m_rcBounds;
  int m_frameStyle = 0;
  int m_resets = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  LRESULT OnNcHitTest(CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ResetState();
  void ComputeHitRects();
  void OnSizing(WPARAM edge, RECT* proposed);
  void OnMoving(RECT* proposed);
  void OnHotKey(int id);
  void ReportChange();

  BOOL m_bSavedDragFull = FALSE;
  BOOL m_bDragSettingChanged = FALSE;
  BOOL m_bJustCreated = FALSE;
  CRect m_hitRects[8];
};
