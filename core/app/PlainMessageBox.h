// A plain, unskinned message box: the caption, one line of text and the buttons of the MB_
// type, ended by a button, Enter (the default button), Esc or the close request (Cancel, or
// OK for a box with OK alone). The program shows it until the skinned message box exists.
// Thread: the UI thread; it runs the program's messages while it waits.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"
#include "platform/ui/Handles.h"

// The id of the button that ended the box; -1 when it could not be created.
int ShowPlainMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
