// The small texts and file facts the media library shows: durations, sizes, dates, the folder
// of a path, and showing a file in the desktop's file manager.
// Thread: any.
#pragma once

#include <cstdint>
#include <string>

// "%02ld:%02ld:%02ld" below 100 hours, "%ld:%02ld:%02ld" from then on.
std::string FormatDuration(long seconds);
// "1023 B", "1.5 KB", "2 MB", "1.25 GB": two decimals with trailing zeros dropped.
std::string FormatFileSize(uint64_t size);
// "512B", "1.5K", "2M", "1.5G": one decimal (two for G) with trailing zeros dropped.
std::string FormatFileSizeShort(int64_t size);
// The size of the file; 0 for an empty path, a missing file or a folder.
int64_t GetFileSize64(const std::string& path);
// The last-write time in local time as "YYYY-MM-DD"; empty when the file is missing.
std::string GetFileDateText(const std::string& path);
// The last-write time in local time as "YYYY-MM-DD hh:mm:ss.mmm"; empty when the file is missing.
std::string GetFileTimeText(const std::string& path);
// The path without its last component ("/a/b/c.mp4" -> "/a/b"; "/a" -> "/").
std::string GetParentFolder(const std::string& path);
// Shows a folder, or the folder of a file with the file selected, in the desktop's file
// manager. Nothing for an empty path.
void ExplorePath(const std::string& path);
