// The borderless frame that shows a thumbnail large while the pointer rests on it. Hides
// itself within 200 ms of its list being hidden, and on any click into it.
// Thread: the UI thread.
#pragma once

#include <memory>

#include "platform/ui/window/Wnd.h"

struct _ZB_IMAGEEX;

class CListCtrlFileTip : public CWnd {
 public:
  CListCtrlFileTip();
  ~CListCtrlFileTip() override;

  // Takes the image over (the previous one is deleted), moves the frame to the screen
  // rectangle and shows it. Created on first use, owned by the list's window.
  void Show(const RECT& screen, _ZB_IMAGEEX* image, CWnd* owner);
  void Hide();
  const _ZB_IMAGEEX* Image() const { return m_image; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  static constexpr UINT_PTR kOwnerCheckTimer = 101;

 private:
  void DeleteImage();
  void Paint();

  _ZB_IMAGEEX* m_image = nullptr;  // owned
  CWnd* m_owner = nullptr;
  std::unique_ptr<CWnd> m_hiddenOwner;  // when the owner list is no window
};
