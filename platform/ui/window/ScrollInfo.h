// The scroll bars of a window (WS_HSCROLL, WS_VSCROLL): their range, page and position, and
// the notifications they send. A position stays within [nMin, nMax - max(nPage - 1, 0)].
// A bar that has nothing to scroll hides (or, with SIF_DISABLENOSCROLL, shows disabled);
// one that gets something to scroll shows. Pressing an arrow or the track sends
// WM_HSCROLL/WM_VSCROLL (SB_LINE..., SB_PAGE...) at once and again while it is held; dragging
// the thumb sends SB_THUMBTRACK with the position under the mouse (nTrackPos in full, the
// message's high word cut to 16 bits), then SB_THUMBPOSITION; every press ends with
// SB_ENDSCROLL. The window moves its own position (SetScrollPos) when it is told.
// Thread: the UI thread only.
#pragma once

#include "platform/ui/window/Handles.h"

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
// 28 bytes, as callers fill cbSize.
static_assert(sizeof(SCROLLINFO) == 28);
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LEFT = 0x0001;
constexpr UINT ESB_DISABLE_UP = 0x0001;
constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
constexpr UINT ESB_DISABLE_DOWN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

// The position after the change.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
// FALSE for a window without that bar (neither its style nor values set for it).
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
// The position before the change.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
// ESB_ flags: which arrows take no presses (and show greyed).
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
