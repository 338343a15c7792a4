// Synthesised mouse buttons, as the X server's test extension presses them: the click lands
// wherever the pointer is, in whatever window is there. Any thread.
#pragma once

#include "platform/base/WinTypes.h"

constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;

// Only the button flags are acted on; without an X display nothing happens.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);
