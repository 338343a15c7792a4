// Opaque handles of the window, drawing and resource vocabulary. A handle is a value that
// names an object of this layer; it is looked up, never dereferenced, and a handle whose
// object is gone is refused by every call that takes it. Any thread may hold one.
#pragma once

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

struct HDC__;
struct HPEN__;
struct HBRUSH__;
struct HFONT__;
struct HBITMAP__;
struct HRGN__;
struct HICON__;
struct HMENU__;
struct HINSTANCE__;
struct HRSRC__;

using HDC = HDC__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HICON = HICON__*;
using HCURSOR = HICON;  // cursors and icons are the same kind of object
using HMENU = HMENU__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HRSRC = HRSRC__*;
using HGLOBAL = const void*;  // a loaded resource: its bytes, valid for the process
// Any drawing object; the typed handles above convert to it.
using HGDIOBJ = void*;

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPSIZE = SIZE*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Special window handles of SetWindowPos and the message functions.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
// As the parent of CreateEx: a message-only window, never shown and without a surface; its
// messages and timers work as any window's. For programs that run without a display.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));
// The desktop (GetDesktopWindow): as the parent of CreateEx it makes an unowned top-level
// window, as the screen's root window parents every top-level window.
inline const HWND HWND_DESKTOP_ROOT = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-4));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0xFFFF));

// Resource names: a number smuggled in a name pointer, as Windows does.
inline const char* MAKEINTRESOURCE(int id) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(const char* name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }
