// Files and folders with the facts and result codes that Windows gives its callers: hidden
// and read-only attributes, last-write times, folder creation codes, free space. Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

namespace platform::sys {

enum class EntryKind { File, Folder, Link };

// What Windows calls a file's attributes, size and last-write time. A file is hidden when its
// name starts with a dot and read-only when nobody may write it.
struct FileFacts {
  EntryKind kind = EntryKind::File;  // File: anything that is neither folder nor symbolic link
  bool hidden = false;
  bool readOnly = false;
  // A plain file: not a FIFO, device or socket, which block or stream when read.
  bool regular = false;
  std::uint64_t size = 0;  // 0 for folders
  std::chrono::system_clock::time_point lastWrite;
};

// Whether a symbolic link is looked through or described itself.
enum class Links { Follow, DontFollow };

// Nothing when the path does not exist (or a link it follows is dangling).
std::optional<FileFacts> GetFileFacts(const std::filesystem::path& path, Links links = Links::Follow);

// True for a name that starts with a dot, other than "." and "..". A trailing separator
// is ignored.
bool IsHiddenName(const std::filesystem::path& path);

// Creates the folder and any missing parents. ERROR_SUCCESS when created, ERROR_ALREADY_EXISTS
// when the folder was there, ERROR_FILE_EXISTS when something that is not a folder holds the
// path, ERROR_BAD_PATHNAME for an empty or relative path, or the code of the failure.
DWORD CreateFolderWithParents(const std::filesystem::path& path);

// Lifts what stands in the way of deleting an entry: files become writable by their owner,
// folders writable, readable and enterable (their entries can then be listed and deleted).
// Links are left alone: changing one would change what it points to.
bool SetNormalAttributes(const std::filesystem::path& path);

// Bytes available to this user on the volume holding the path; a path that does not exist
// yet is measured at its nearest existing parent.
Result<std::uint64_t> FreeDiskSpace(const std::filesystem::path& path);

// Renames `from` to `to` only when `to` does not exist, in one step: a file that appears at
// `to` meanwhile is never replaced. ERROR_ALREADY_EXISTS when `to` exists.
Result<void> RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts `bytes` in place of the file's content in one step: a reader, a crash or a full disk
// meanwhile finds the old content whole or the new content whole, never a mixture. The file
// keeps its permission bits; a new one is made readable and writable by its owner only.
Result<void> ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Whether this process can create files in the folder (tried with a file it removes again).
bool IsWritableFolder(const std::filesystem::path& folder);

// The first executable file of that name in the folders of PATH; nothing when none is.
std::optional<std::filesystem::path> FindInPath(const std::string& program);

}  // namespace platform::sys
