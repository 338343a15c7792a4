// The render window of a camera picture: a borderless child window the media engine draws
// video frames into. It belongs to one CCameraPicture, moves between views with it and hands
// the mouse to it, so the teacher can drag the live picture where it covers the view.
// Thread: the UI thread.
#pragma once

#include "platform/ui/window/Wnd.h"

class CCameraPicture;
class CLumbrixWnd;

class CPlayCtrlWnd : public CWnd {
 public:
  // A visible child of `view` with an empty rectangle and control id 2002.
  BOOL Create(CLumbrixWnd* view, CCameraPicture* picture);
  // Moves the window (and its picture) into the target view.
  void AttachToTarget();

  // The view the window belongs to or is to move to; the mode switch and the whiteboard's
  // camera sync set it before AttachToTarget.
  CLumbrixWnd* m_pTarget = nullptr;
  CCameraPicture* m_pPicture = nullptr;

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

 private:
  // The point in the target view's client coordinates and on the screen.
  bool ToView(CPoint point, CPoint* inView, CPoint* onScreen) const;
};
