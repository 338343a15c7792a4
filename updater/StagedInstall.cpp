#include "updater/StagedInstall.h"

#include <cerrno>

#include "core/Log.h"
#include "platform/sys/SafeFiles.h"
#include "updater/PackageUnzip.h"

namespace fs = std::filesystem;

namespace {

fs::path Sibling(const fs::path& folder, const char* suffix) {
  fs::path clean = folder;
  if (!clean.has_filename()) clean = clean.parent_path();
  return clean.parent_path() / (clean.filename().string() + suffix);
}

}  // namespace

fs::path StagingFolderOf(const fs::path& programFolder) { return Sibling(programFolder, ".staging"); }
fs::path PreviousFolderOf(const fs::path& programFolder) { return Sibling(programFolder, ".previous"); }

void RemoveLeftoverStaging(const fs::path& programFolder) {
  std::error_code ec;
  fs::remove_all(StagingFolderOf(programFolder), ec);
}

Result<void> InstallPatch(const fs::path& package, const fs::path& programFolder) {
  const fs::path staging = StagingFolderOf(programFolder);
  const fs::path previous = PreviousFolderOf(programFolder);
  fs::path folder = programFolder;
  if (!folder.has_filename()) folder = folder.parent_path();
  if (!platform::sys::CanWriteFolder(folder) || !platform::sys::CanWriteFolder(folder.parent_path()))
    return MakeError(kInstallNoPermission, "no permission to change " + folder.string());
  RemoveLeftoverStaging(folder);
  std::error_code ec;
  fs::copy(folder, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    LogInfo("update: cannot copy %s: %s", folder.c_str(), ec.message().c_str());
    RemoveLeftoverStaging(folder);
    return MakeError(ec.value() == EACCES ? kInstallNoPermission : kInstallCopyFailed, ec.message());
  }
  if (Result<void> unpacked = UnzipPackage(package, staging); !unpacked) {
    RemoveLeftoverStaging(folder);
    return unpacked;
  }
  if (Result<void> synced = platform::sys::SyncFileSystem(staging); !synced) {
    RemoveLeftoverStaging(folder);
    return MakeError(kInstallCopyFailed, synced.error().text);
  }
  if (Result<void> swapped = platform::sys::ExchangePaths(staging, folder); !swapped) {
    LogInfo("update: %s", swapped.error().text.c_str());
    RemoveLeftoverStaging(folder);
    return MakeError(swapped.error().code == static_cast<int>(ERROR_NOT_SUPPORTED) ? kInstallNoSwap : kInstallCopyFailed,
                     swapped.error().text);
  }
  // The staging path now holds the old version.
  fs::remove_all(previous, ec);
  fs::rename(staging, previous, ec);
  if (ec) LogInfo("update: the old version stays at %s: %s", staging.c_str(), ec.message().c_str());
  return {};
}
