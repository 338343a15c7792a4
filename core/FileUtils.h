// The file and folder helpers that the whole main program shares. Callers rely on their exact
// answers (which failures count as success, which paths are accepted), so each states them.
// None writes to the log: failure shows only in the result. Any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/base/WinTypes.h"

// The main program's data folder in the user's Documents folder: settings, logs and, by
// default, recordings.
inline constexpr std::string_view kDataFolderName = "VelmarWeiKe";

enum class FolderCreation { No, IfMissing };

// The user's Documents folder joined with name (the folder itself for an empty name), created
// with its parents when asked and missing. Empty when there is no Documents folder.
std::filesystem::path GetDocumentsFolder(std::string_view name = {}, FolderCreation create = FolderCreation::No);
// GetDocumentsFolder(kDataFolderName, create).
std::filesystem::path GetDataFolder(FolderCreation create = FolderCreation::No);

// True when the folder exists afterwards; creates missing parents. A file in its place, or a
// relative path, gives false.
bool CreateFolder(const std::filesystem::path& folder);

// Deletes the folder and everything below it, read-only entries included. Symbolic links are
// deleted as links, never followed. The first entry that cannot be deleted stops the work and
// gives false (what was deleted before it stays deleted). False for a missing path, a file and
// a link to a folder.
bool DeleteFolderTree(const std::filesystem::path& folder);

// True when the file is gone afterwards (also when it was never there); a read-only file is
// deleted all the same. False for an empty path and for a folder.
bool DeleteFileForce(const std::filesystem::path& file);

// True when the path exists and is not a folder.
bool IsRegularFile(const std::filesystem::path& path);

// The file's size in bytes (all 64 bits, despite the name callers know it by); 0 when it
// does not exist or is a folder.
ULONGLONG GetFileSize32(const std::filesystem::path& path);

// Creates or truncates the file and writes the whole buffer. False for an empty path, no data
// or size 0, and when anything could not be written. Long paths need nothing special.
bool WriteBinaryFile(const std::filesystem::path& path, const void* data, std::size_t size);
