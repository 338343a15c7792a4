// The whiteboard's pattern menu: a small pop-up list of the ruled papers above the pop-up's
// background item. It closes when it loses the focus and, checked every 3 s, once the cursor
// has left it. Thread: the UI thread.
#pragma once

#include "skin/controls/ZBToolBar.h"

class CBaiBanParaTip;
class ZBSkinLoader;

class CBKMenuBar : public ZBToolBar {
 public:
  static constexpr UINT_PTR kCloseTimer = 123;
  static constexpr UINT kCloseCheckMs = 3000;
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 185;

  CBKMenuBar(CBaiBanParaTip* owner, ZBSkinLoader* skin);

  // A topmost pop-up owned by the whiteboard's pop-up, at (x, y) in screen coordinates.
  BOOL CreateMenu(int x, int y);

  CBaiBanParaTip* m_pOwner;
  UINT_PTR m_closeTimer = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnTimer(UINT_PTR id) override;
};
