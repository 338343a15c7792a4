// Installing a patch all or nothing: the program folder is copied to a sibling staging folder
// (links stay links), the package is unpacked over the copy, everything is flushed, and the
// two folders are swapped in one step. The old version stays beside it as
// "<folder>.previous" until the next update. Interrupted anywhere, the program folder is as it
// was; the staging folder left behind is removed by RemoveLeftoverStaging. Any thread.
#pragma once

#include <filesystem>

#include "platform/base/Result.h"

// Error codes of InstallPatch beyond those of UnzipPackage.
enum InstallError {
  kInstallNoPermission = 10,  // the program folder's parent may not be written
  kInstallNoSwap = 11,        // its file system cannot swap two folders in one step
  kInstallCopyFailed = 12,
};

Result<void> InstallPatch(const std::filesystem::path& package, const std::filesystem::path& programFolder);

void RemoveLeftoverStaging(const std::filesystem::path& programFolder);

std::filesystem::path StagingFolderOf(const std::filesystem::path& programFolder);
std::filesystem::path PreviousFolderOf(const std::filesystem::path& programFolder);
