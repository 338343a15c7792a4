// The document camera's pop-up: the strip of controls below the centre window while the
// document camera is shown. It acts on the live document-camera picture: turns by 90 degrees,
// fits height or width, shows the source size, mirrors, moves the picture while a move button
// is held, and zooms from 25 % to 400 % with two step buttons and a slider that also follows
// zoom changes made elsewhere (wheel, hot keys).
// Thread: the UI thread.
#pragma once

#include <array>

#include "platform/ui/window/Wnd.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/controls/ZBToolBar.h"

class CCameraPicture;
class ZBSkinLoader;

class CWeiKeParaTip : public CWnd {
 public:
  static constexpr UINT kToolBarId = 10001;
  static constexpr UINT kSliderId = 10002;
  static constexpr UINT_PTR kMoveTimer = 3;
  static constexpr UINT kMoveMs = 20;
  static constexpr int kMoveStep = 10;
  // The tool bar's items, numbered from 7 in skin order.
  enum Item : int { kTurnLeft = 7, kTurnRight, kFitHeight, kFitWidth, kSourceSize, kMirror, kMirrorUpDown, kUp,
                    kDown, kLeft, kRight, kZoomOut, kZoomIn, kZoomText };
  // The sides of CanMoveLivePicture: how the picture may still move.
  enum Side : int { kSideLeft = 0, kSideUp = 1, kSideRight = 2, kSideDown = 3 };

  CWeiKeParaTip();
  ~CWeiKeParaTip() override;

  // A child of `parent` (the centre pane); its bar and slider come from `skin`, without which
  // the strip stays plain.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, ZBSkinLoader* skin);
  // The picture the buttons act on; the board host's live document-camera picture unless set.
  void SetLivePicture(CCameraPicture* picture) { m_pPicture = picture; }

  // The slider and the zoom text follow a scale set elsewhere.
  void SetSliderFromScale(float scale);
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  BOOL CanMoveLivePicture(int side) const;

  // Slider position 0..100 to scale 0.25..4.0 and back (cut to an integer, held in 0..100).
  static float ScaleFromPosition(int position);
  static int PositionFromScale(float scale);

  ZBToolBar& GetToolBar() { return m_toolBar; }
  ZBProgressBar& GetSlider() { return m_slider; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnTimer(UINT_PTR id) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void OnToolBarItem(int item);
  void ZoomStep(int delta);
  void SetScaleFromPosition(int position);
  void ToggleMirror(bool upDown);
  void StopMoving();
  // The live picture's render rectangle and the main window's client rectangle.
  bool MoveRects(CRect& render, CRect& main) const;
  CCameraPicture* Picture() const;

  ZBToolBar m_toolBar;
  ZBProgressBar m_slider;
  // Set while the move button of that direction is held: right, left, up, down.
  std::array<BOOL, 4> m_repeat{};
  ZBSkinLoader* m_pSkin = nullptr;
  CCameraPicture* m_pPicture = nullptr;
};
