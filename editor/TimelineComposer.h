// Builds an engine instance's timeline from the advanced editor's tracks, for the editor's
// preview. One composer serves the process. Until the advanced editor's tracks exist there is
// nothing to build, and a preview cannot be opened.
// Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"

class TimelineComposer {
 public:
  // The process's composer, made on first use.
  static TimelineComposer& Get();

  // Fills `player` with the current tracks (`mode` 0: preview). FALSE when there is nothing
  // to play.
  BOOL BuildFromTracks(void* player, int mode, BOOL withAudio, int flags);

  int TrackCount() const { return 0; }
};
