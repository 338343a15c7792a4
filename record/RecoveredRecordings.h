// Names for recordings that could not be finished normally (a crash, a failed join): their
// segments move into the video folder under names made from their last-write time, so that the
// teacher finds them in the video list. Shared by the start-up's crash repair and the join.
// Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/base/WinTypes.h"

// "2019-05-15 22：30：05：.mp4": the local date and time with full-width colons, then the
// extension (dot included). `copy` 2 and up tells apart files of the same second:
// "2019-05-15 22：30：05：(2).mp4".
std::string RecoveredFileName(const SYSTEMTIME& localTime, std::string_view extension, int copy = 1);

// Moves the files, in the given order, into the video folder under their recovered names in
// local time; a name taken already gets the next free copy number, and no file is ever
// replaced. A file that cannot be moved stays where it is. The new paths of the moved files.
std::vector<std::filesystem::path> MoveUnderRecoveredNames(const std::filesystem::path& videoFolder,
                                                           const std::vector<std::filesystem::path>& files);
