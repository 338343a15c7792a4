// The common part of the narrow vertical volume pop-ups (above the voice pop-up's buttons and
// the editor's track list): a small dark caption-less frame with a 0..100 slider and its number
// drawn above it. It is made on first use, owned by its user's window (or a hidden one), and
// in its timed form hides 200 ms after the mouse and the focus have left it or its owner was
// hidden. Thread: the UI thread.
#pragma once

#include <memory>

#include "platform/ui/window/FrameWnd.h"
#include "skin/controls/ZBProgressBar.h"

class ZBSkinLoader;

class CSliderTip : public CFrameWnd {
 public:
  static constexpr UINT_PTR kAutoHideTimer = 101;
  static constexpr UINT kAutoHideMs = 200;
  static constexpr int kSliderId = 10001;
  static constexpr int kWidth = 34;

  CSliderTip();
  ~CSliderTip() override;

  // The value shown, 0..100.
  int m_nValue = 0;
  // Where the slider's looks come from; set by the user before the window is made.
  ZBSkinLoader* m_pSkin = nullptr;

  ZBProgressBar& Slider() { return m_slider; }

 protected:
  // Makes the window on first use with `owner` as owner (kept from then on); FALSE when it
  // cannot be made.
  BOOL EnsureWindow(CWnd* owner);
  // Shows `value` as the number and the slider's position.
  void ShowValue(int value);
  // Places the pop-up centred on x with its bottom edge at y and shows it.
  void ShowAbove(int x, int y, int height);
  CWnd* Owner() const { return m_pOwner; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  // The pop-up is narrower than a framed window may be; it has no frame to size it by.
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnTimer(UINT_PTR id) override;
  // Clicks on the frame beside the slider do nothing.
  void OnLButtonDown(UINT, CPoint) override {}
  void OnRButtonDown(UINT, CPoint) override {}

  void DrawTip(CDC* dc);

 private:
  std::unique_ptr<CWnd> m_hiddenOwner;
  CWnd* m_pOwner = nullptr;
  ZBProgressBar m_slider;
};
