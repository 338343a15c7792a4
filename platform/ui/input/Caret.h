// The caret: one blinking text cursor for the whole program, owned by one window (the one
// with the focus, by custom). Created hidden; ShowCaret and HideCaret nest. It is drawn over
// the window's picture (inverting what lies under it), never into the window's surface, so
// painting need not hide it. The input method places its candidate window under the caret
// and shows the text being composed there, underlined.
// Thread: the UI thread only.
#pragma once

#include "platform/ui/gdi/GdiTypes.h"
#include "platform/ui/window/Handles.h"

// A solid caret of the given size (a bitmap is not drawn; its size is not used). Replaces
// the caret another window owned.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Client coordinates of the owner.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
// FALSE when the window does not own the caret (a null window means the owner).
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
UINT GetCaretBlinkTime();
