#include "core/FileUtils.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "platform/sys/FileSystem.h"
#include "platform/sys/Folders.h"

namespace fs = std::filesystem;
using platform::sys::EntryKind;
using platform::sys::GetFileFacts;
using platform::sys::Links;

namespace {

// "temp/" names what "temp" names, except that the system follows a link when it sees the
// separator; without it, a link is seen as the link it is.
fs::path WithoutTrailingSeparator(const fs::path& path) {
  return !path.has_filename() && path.has_relative_path() ? path.parent_path() : path;
}

}  // namespace

fs::path GetDocumentsFolder(std::string_view name, FolderCreation create) {
  fs::path folder = platform::sys::DocumentsFolder();
  if (folder.empty()) return {};
  // The name is appended as text would be: a leading separator does not make it a root.
  if (!name.empty()) folder /= fs::path(name).relative_path();
  std::error_code ec;
  if (create == FolderCreation::IfMissing && !fs::is_directory(folder, ec)) platform::sys::CreateFolderWithParents(folder);
  return folder;
}

fs::path GetDataFolder(FolderCreation create) { return GetDocumentsFolder(kDataFolderName, create); }

bool CreateFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  const DWORD code = platform::sys::CreateFolderWithParents(folder);
  if (code != ERROR_SUCCESS && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return false;
  // "Exists" counts only when it is a folder that exists, not a file of that name.
  return fs::is_directory(folder, ec);
}

bool DeleteFolderTree(const fs::path& path) {
  if (path.empty()) return false;
  const fs::path folder = WithoutTrailingSeparator(path);
  const auto facts = GetFileFacts(folder, Links::DontFollow);
  if (!facts || facts->kind != EntryKind::Folder) return false;
  // The folder's own permissions decide whether its entries can be listed and deleted.
  platform::sys::SetNormalAttributes(folder);

  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) return false;

  for (const fs::path& entry : entries) {
    const auto entryFacts = GetFileFacts(entry, Links::DontFollow);
    if (!entryFacts) continue;  // gone meanwhile
    if (entryFacts->kind == EntryKind::Folder) {
      if (!DeleteFolderTree(entry)) return false;
    } else {
      platform::sys::SetNormalAttributes(entry);
      fs::remove(entry, ec);
      if (ec) return false;
    }
  }
  return fs::remove(folder, ec) && !ec;
}

bool DeleteFileForce(const fs::path& path) {
  if (path.empty()) return false;
  const fs::path file = WithoutTrailingSeparator(path);
  const auto facts = GetFileFacts(file, Links::DontFollow);
  if (!facts) return true;
  if (facts->kind == EntryKind::Folder) return false;
  platform::sys::SetNormalAttributes(file);
  std::error_code ec;
  fs::remove(file, ec);
  return !ec;
}

bool IsRegularFile(const fs::path& path) {
  const auto facts = GetFileFacts(path);
  return facts && facts->kind != EntryKind::Folder;
}

ULONGLONG GetFileSize32(const fs::path& path) {
  const auto facts = GetFileFacts(path);
  return facts ? facts->size : 0;
}

bool WriteBinaryFile(const fs::path& path, const void* data, std::size_t size) {
  if (path.empty() || data == nullptr || size == 0) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();  // a full disk may only show when the last block is written
  return !out.fail();
}
