// Icons: from resources (RT_GROUP_ICON: an .ico file, the size nearest the one asked for)
// or files, drawn with DrawIconEx. Icons and cursors are the same kind of object. Any
// thread (drawing into a window DC on the UI thread).
#pragma once

#include "platform/ui/window/Handles.h"

using HANDLE = void*;

// The system's icons: LoadIcon(nullptr, IDI_...) and LoadImage without an instance give
// shared pictures that DestroyIcon leaves alone.
inline const char* const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const char* const IDI_HAND = MAKEINTRESOURCE(32513);
inline const char* const IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const char* const IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const char* const IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const char* const IDI_WINLOGO = MAKEINTRESOURCE(32517);
inline const char* const IDI_ERROR = IDI_HAND;
inline const char* const IDI_WARNING = IDI_EXCLAMATION;
inline const char* const IDI_INFORMATION = IDI_ASTERISK;

HICON LoadIcon(HINSTANCE instance, const char* name);
// IMAGE_ICON, IMAGE_CURSOR or IMAGE_BITMAP; with LR_LOADFROMFILE the name is a UTF-8 path.
// cx and cy 0 take the image's own size (or the system size with LR_DEFAULTSIZE).
HANDLE LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
// Draws the icon scaled to cx x cy (0: its own size), blended by its alpha.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;   // none: the colour bitmap's alpha is the mask
  HBITMAP hbmColor = nullptr;  // a copy the caller deletes
};
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// An icon made from a 32-bit bitmap (its alpha is the icon's transparency).
HICON CreateIconFromBitmap(HBITMAP bitmap, int hotspotX = 0, int hotspotY = 0, bool cursor = false);
