// The picture of a file's type, as the desktop's file manager shows it: the MIME type from the
// shared MIME database (by content for an existing file, by name otherwise), then its icon
// from the desktop's icon theme, Adwaita or hicolor, whichever has it first. Returned as
// pixels, so a worker thread may ask.
// Thread: any.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/shell/ThumbnailLoader.h"

// The MIME type name, "application/octet-stream" when nothing is known.
std::string GetFileMimeType(const std::filesystem::path& file);
// True for files that would run a program when opened: executables, scripts and desktop
// entries, told by their MIME type (from the content of an existing file).
bool IsProgramFile(const std::filesystem::path& file);
// True when the file's MIME type (from the content of an existing file) is one of `types` or
// a kind of one of them.
bool IsFileOfMimeType(const std::filesystem::path& file, const std::vector<std::string>& types);
// The type's icon at `size` pixels square. False when no theme has one; the caller then draws
// its own.
bool LoadFileTypeIcon(const std::filesystem::path& file, int size, ThumbnailPixels& out);
