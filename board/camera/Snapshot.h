// Snapshots: the frame a picture shows (or one frame of a source it opens for the purpose) as a
// JPEG file, shared by the document camera's picture and the portrait window.
// Thread: the UI thread (errors go to the board's message boxes).
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// What a snapshot is taken from: the engine instance of a picture and where it renders.
struct SnapshotSource {
  void* player = nullptr;       // the picture's engine instance; null when it has none
  bool live = false;            // `player` runs the picture's live source
  HWND renderWindow = nullptr;  // where a player made for the snapshot alone renders
};

// Writes the frame on screen when live, else the first frame of `source` (opened in the
// picture's own instance, or a temporary one freed afterwards), as JPEG. An empty path becomes
// a new "Cap_<stamp>.jpg" in the save folder's "Image" folder, created exclusively, and is
// handed back. A failure shows its error box and returns FALSE; a failed capture or write also
// empties the path.
BOOL CaptureSnapshot(const SnapshotSource& from, const std::string& source, std::string& path);
