// The settings menu of the bottom bar's first button, as the bar calls it. A stand-in until
// the menu itself arrives: the menu's own header replaces this one.
// Thread: the UI thread.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CWnd;

// Opens the menu at `screen` with `owner` receiving its commands.
void ShowSettingsMenu(CWnd* owner, CPoint screen);
// A command of the menu (21001-21998, 21999, 22001-22998, 22999, 24000, 25000, 27000,
// 28000, 31000) reached `owner`; FALSE when the id is none of them.
BOOL OnSettingsMenuCommand(CWnd* owner, UINT id);
