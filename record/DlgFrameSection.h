// The region selection overlay: a borderless skinned dialog over the whole primary screen
// showing a still picture of the screen taken as it opens. As a picker (run modally) the
// teacher drags a rectangle over the picture: outside it is dimmed, it is outlined in red,
// its size follows the cursor, and the dialog ends with the rectangle (m_nResult 1) or with
// nothing. As a splash (modeless, mode 0) it only shows the picture while windows are
// rearranged behind it, is closed by a posted WM_CLOSE and frees itself afterwards.
// Thread: the UI thread.
#pragma once

#include "platform/ui/gdi/GdiTypes.h"
#include "skin/frame/ZBDialogFrame.h"

class CDlgFrameSection : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 328;
  static constexpr UINT IDC_REGION_ARROW = 344;
  // A drag is a choice once one of its sides reaches this.
  static constexpr int kMinSide = 10;

  // The picker.
  explicit CDlgFrameSection(CWnd* parent = nullptr);
  // mode 0: the splash (1: the picker).
  explicit CDlgFrameSection(int mode);
  ~CDlgFrameSection() override;

  // The splash: takes the picture and makes the window over the screen, owned by `owner`,
  // hidden until the creator shows it.
  BOOL CreateSplash(CWnd* owner);

  // The selection with left and right, top and bottom in order (also in place).
  RECT GetSelection();

  int m_mode;
  int m_nResult = 0;
  // Screen coordinates; a caller may preset it before the picker runs.
  RECT m_rcSelection{};
  BOOL m_bDragging = FALSE;
  // Splash: set once the splash shows; from then on the window deletes the object when it goes.
  bool m_deleteWhenGone = false;
  // Told while the window is being destroyed (its handle still valid).
  void (*m_onGone)(CDlgFrameSection*) = nullptr;

  HBITMAP GetSnapshot() const { return m_hSnapshot; }
  // The size label drawn while dragging ("200 X 150").
  std::string SizeLabel() const;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;

 protected:
  // The recording controller: whether its engine is paused, and its pending region, which a
  // paused recording takes at its resume. Tests put stand-ins here.
  virtual BOOL IsEnginePaused();
  virtual void SetPendingRegion(const RECT& region);

  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnNcLButtonDown(UINT hit, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  // The splash is modeless: closing it ends its window (which frees it); the picker ends as a
  // dialog does.
  void OnCancel() override;
  void OnDestroy() override;
  void PostNcDestroy() override;

 private:
  void TakeSnapshot();
  // The cursor point becomes the moving corner; the rectangle stays in order.
  void StretchTo(CPoint point);
  // Chosen: a paused recording takes the rectangle for its next segment.
  void Accept();
  // A mouse message's client point on the screen: the skin's frame lies around the client
  // area, so even over the whole screen the two differ by the frame's width.
  CPoint ToScreen(CPoint client) const;
  // `origin`: the screen point at the DC's (0, 0).
  void DrawPicture(CDC* dc, CPoint origin);

  HBITMAP m_hSnapshot = nullptr;
  CPoint m_cursor;  // on the screen
};
