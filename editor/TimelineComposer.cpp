#include "editor/TimelineComposer.h"

TimelineComposer& TimelineComposer::Get() {
  static TimelineComposer s_composer;
  return s_composer;
}

BOOL TimelineComposer::BuildFromTracks(void* player, int mode, BOOL withAudio, int flags) {
  (void)mode;
  (void)withAudio;
  (void)flags;
  return player && TrackCount() > 0 ? TRUE : FALSE;
}
