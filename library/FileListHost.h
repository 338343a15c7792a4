// What the file lists ask of the program around them: skin texts and images, whether a
// recording runs, message boxes, the main window's shortcuts, and the material index's link
// rows. The program installs its host at start; until then (and in tests without one) the
// lists see no skin, no recording, and every box answers IDNO.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

class ZBSkinLoader;

class FileListHost {
 public:
  virtual ~FileListHost() = default;

  virtual ZBSkinLoader* GetSkin() = 0;
  // Empty when there is no text for the key.
  virtual std::string GetSkinText(const std::string& key) = 0;
  virtual bool IsRecordingOrPaused() = 0;
  // A skinned message box over the main window; the button pressed (IDOK, IDYES, ...).
  virtual int ShowMessageBox(const std::string& text, UINT type) = 0;
  // Set while a modal window of a list is open, so that the main window's keys stay quiet.
  virtual void SetMainShortcutsSuspended(bool suspended) = 0;
  // Deletes the material-index link row (and with deleteFiles the records behind it).
  virtual void DeleteMaterialRecord(int resourceRow, BOOL deleteFiles) = 0;
};

// Not owned; null goes back to the quiet default.
void SetFileListHost(FileListHost* host);
FileListHost& GetFileListHost();
