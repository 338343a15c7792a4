// What the media library's panes ask of the rest of the program beyond what the file lists ask
// (FileListHost: skin, texts, boxes): error boxes and the main window's part in opening the
// simple-edit page. The application implements it and registers it; tests register a stand-in.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

class CVideoEditWnd;

class LibraryHost {
 public:
  virtual ~LibraryHost() = default;

  // The program's error box.
  virtual void ShowError(const std::string& text) = 0;

  // Simple editing, in the order the left pane asks:
  // ends a custom capture-region adjustment (bAsk FALSE: without a question);
  virtual void ConfirmCustomRegion(BOOL bAsk) = 0;
  // the portrait window is still starting its camera;
  virtual bool IsPortraitCameraStarting() = 0;
  // hides the capture-region frame, pauses the whiteboard videos, notes the moment and shows
  // the editing pages; their window, null when it could not be made;
  virtual CVideoEditWnd* ShowEditingPages() = 0;
  // the main view is no longer in front;
  virtual void SetMainViewActive(BOOL active) = 0;
  // the portrait window, when open, is hidden.
  virtual void HidePortraitWindow() = 0;

  // Leaving simple editing: the main window takes the editing pages' place again.
  virtual void LeaveEditingPages() {}
  // The left pane's recorded-video list walks its folder again (files were deleted).
  virtual void RescanVideoList() {}
};

// The registered host; null while none is.
LibraryHost* GetLibraryHost();
void SetLibraryHost(LibraryHost* host);

// The skin text of a key through the file lists' host; empty without a skin.
std::string LibraryText(const std::string& key);
// The skin colour of that name through the file lists' host; `fallback` without it.
COLORREF LibraryColor(const char* name, COLORREF fallback);
// The error box through the registered host; nothing without one.
void LibraryShowError(const std::string& text);
