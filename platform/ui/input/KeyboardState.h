// The state of keys and mouse buttons by virtual-key code. GetKeyState gives the state as of
// the input the UI thread has handled (high bit: down; low bit: toggled, for Caps Lock, Num
// Lock and Scroll Lock). GetAsyncKeyState gives the latest state the layer has seen from the
// window system; any thread.
#pragma once

#include "platform/base/WinTypes.h"

using SHORT = short;

SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
