// The caption-less pop-up frame above the bottom bar's parameter buttons. It holds the
// pop-up contents as children, shows one at a time sized to it above the clicked button, and
// hides itself on a 200 ms timer once the mouse and the keyboard focus have left it (and the
// shown content agrees). The frame does not own the contents: they are members of the bar
// and outlive the frame's use. Thread: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/window/FrameWnd.h"

class CVirtualTip;

inline constexpr UINT_PTR IDT_TIP_AUTOHIDE = 101;

class CPjWndTip : public CFrameWnd {
 public:
  static constexpr UINT kAutoHideMs = 200;

  CPjWndTip();
  ~CPjWndTip() override;

  // The window whose visibility the pop-up follows; set before Create. Not owned.
  CWnd* m_pOwner = nullptr;

  // The content must already be a child of the frame; null is ignored.
  void AddTip(CVirtualTip* tip);
  // Shows the content with control id `id` centred on screen x `x` inside `bounds` (screen
  // coordinates) and arms the auto-hide timer; the timer's id, 0 when the frame has no window.
  UINT_PTR ShowTip(int x, UINT id, const RECT* bounds);
  // Hides the frame and then every content, when the frame is shown.
  void HideAll();
  CVirtualTip* FindTip(UINT id) const;
  // Paints the whole client area; FALSE asks for a repaint instead. The frame's own look is a
  // blue fill that shows as a 2-px border around the content.
  virtual BOOL DrawTip(CDC* dc);

  int GetCurrentTipId() const { return m_nCurrentTip; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  // Clicks on the frame itself do nothing.
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;

 private:
  // Gives the pop-up an owner (and no task-bar entry) when the creator gives none.
  std::unique_ptr<CWnd> m_hiddenOwner;
  std::vector<CVirtualTip*> m_tips;  // in the order added; not owned
  int m_nCurrentTip = -1;
};
