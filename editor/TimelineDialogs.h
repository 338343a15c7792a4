// Connects the track list to the windows it opens: the subtitle dialog for adding and
// changing a subtitle, and the clip-volume pop-up above a track's volume button. The editor
// page calls it once with the track list's hooks and the track list itself, which owns the
// dialog and the pop-up; the pop-up's reports (WM_TIP_VOLUME) go to the track list's parent.
// Thread: the UI thread.
#pragma once

#include "editor/timeline/LayerListWnd.h"

void InstallTimelineDialogs(TimelineHooks& hooks, CWnd* owner);
