#include "mainwnd/SettingsMenuStub.h"

void ShowSettingsMenu(CWnd*, CPoint) {}

BOOL OnSettingsMenuCommand(CWnd*, UINT) { return FALSE; }
