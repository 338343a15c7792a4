// CFrameWnd: a top-level frame window as the class library's frames are created (class name,
// title, style, rectangle, owner), for the suite's caption-less pop-ups. Unlike the class
// library's frame it never deletes itself when its window goes: every frame here is a member
// of the window that shows it, so one owner frees it. Thread: the UI thread.
#pragma once

#include "platform/ui/window/Wnd.h"

class CFrameWnd : public CWnd {
 public:
  static const CRect rectDefault;  // the window system's choice of place and size

  // A null class name takes the frame class (CS_DBLCLKS). `parent` becomes the frame's owner;
  // the menu and the context are accepted for the class library's signature and ignored (no
  // frame here has a menu bar or views).
  BOOL Create(const char* className, const char* windowName, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
              DWORD exStyle = 0, void* context = nullptr);

  // The class every frame without its own class is made with.
  static const char* FrameClass();
};
