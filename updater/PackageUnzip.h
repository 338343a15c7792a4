// Unpacking an update package (a zip file) into a folder, refusing the whole package at the
// first entry that could write outside the folder or make anything but plain files and
// folders: absolute names, "..", empty parts, repeated names, links, devices and fifos. "\" in
// a name is read as "/". Files are made only where nothing stands (an existing file is
// replaced by a rename, a link is never followed) with the entry's mode, the executable bit
// kept. Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

// Error codes of UnzipPackage.
enum PackageError {
  kPackageUnreadable = 1,
  kPackageUnsafeEntry = 2,
  kPackageNoSpace = 3,
  kPackageWriteFailed = 4,
};

Result<void> UnzipPackage(const std::filesystem::path& package, const std::filesystem::path& folder);

// The entry's name as a relative path of plain parts ("\" read as "/"), or an error for a name
// that is absolute or holds "..", "." or an empty part. A trailing "/" marks a folder.
Result<std::string> SafeEntryName(std::string_view name);
