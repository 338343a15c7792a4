// Recovery of the recordings a crash left behind: the segments still in the recorder's work
// folder ("Video/temp" of the save folder) move into the video folder under names made from
// their last-write time, so that the teacher finds them in the video list.
// Thread: the application thread, during start-up.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Tick.h"
#include "platform/base/WinTypes.h"
#include "record/RecoveredRecordings.h"

// Moves every video file (not hidden, not a folder, a video-list extension) of the work folder
// into the video folder under its recovered name in local time; a name taken already, in the
// folder or by another file of this run, gets the next free copy number. A file that cannot
// be moved stays where it is. FALSE when the work folder cannot be listed (nothing moves).
BOOL RepairUnsavedRecordingsIn(const std::filesystem::path& videoFolder, const std::filesystem::path& workFolder);

// The same for the folders of the save folder ("SAVE_PATH").
BOOL RepairUnsavedRecordings();
