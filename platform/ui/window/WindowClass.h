// Window classes: the class style (double clicks, redraw on resize), cursor and background
// brush that windows created with a class name share. Names compare without case. The
// classes "AfxWnd" (the default), "Button" (with the button's window procedure), "#32770"
// (dialogs) and "tooltips_class32" exist from the start. Any thread.
#pragma once

#include "platform/ui/window/Handles.h"

using ATOM = WORD;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;  // null: the default window procedure
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;  // a brush, or a system colour index + 1
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;  // UTF-8
};

// 0 when the name is empty or already registered.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
// The class name in the result points into the registry and stays valid.
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* out);

BOOL AfxRegisterClass(WNDCLASS* wc);
// Registers (once) an anonymous class with these values and returns its name.
const char* AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

// The default window procedure of the system (what a window class without its own gives).
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Class values read and changed through a window of the class. Changing one changes it for
// every window of that class, live or still to come, as the class is shared. The previous
// value; 0 for a window that is gone or an index not kept.
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCL_STYLE = -26;
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
