#include "updater/PackageUnzip.h"

#include <memory>
#include <set>
#include <vector>

#include <zip.h>

#include "core/Log.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/SafeFiles.h"

namespace fs = std::filesystem;

namespace {

// Unix file types in the high half of a zip entry's external attributes.
constexpr unsigned kTypeMask = 0170000;
constexpr unsigned kTypeFile = 0100000;
constexpr unsigned kTypeFolder = 0040000;

struct ZipClose {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct Entry {
  zip_uint64_t index = 0;
  std::string name;  // relative, "/"-separated, without a trailing "/"
  bool folder = false;
  unsigned mode = 0644;
  zip_uint64_t size = 0;
};

Unexpected Refuse(int code, const std::string& text) {
  LogInfo("update package refused: %s", text.c_str());
  return MakeError(code, text);
}

// No part of the way from folder to the entry may be a link: writing there would land
// somewhere else.
bool PathHasLink(const fs::path& folder, const std::string& relative) {
  fs::path at = folder;
  for (const fs::path& part : fs::path(relative)) {
    at /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(at, ec))) return true;
  }
  return false;
}

Result<void> WriteEntry(zip_t* zip, const Entry& e, const fs::path& target) {
  std::unique_ptr<zip_file_t, ZipFileClose> in(zip_fopen_index(zip, e.index, 0));
  if (!in) return Refuse(kPackageUnreadable, "cannot read " + e.name);
  // Written beside the target under a fresh name, then renamed over it: a link standing at
  // the target is replaced, never followed.
  fs::path temp = target;
  temp += ".velmar-new";
  std::error_code ec;
  fs::remove(temp, ec);
  Result<platform::sys::NewFile> out = platform::sys::NewFile::Create(temp, e.mode);
  if (!out) return Refuse(kPackageWriteFailed, out.error().text);
  char block[65536];
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(in.get(), block, sizeof block);
    if (n < 0) return Refuse(kPackageUnreadable, "cannot read " + e.name);
    if (n == 0) break;
    total += static_cast<zip_uint64_t>(n);
    if (Result<void> w = out->Write(block, static_cast<std::size_t>(n)); !w) return Refuse(kPackageWriteFailed, w.error().text);
  }
  if (total != e.size) return Refuse(kPackageUnreadable, e.name + " is not complete");
  if (Result<void> f = out->Finish(); !f) return Refuse(kPackageWriteFailed, f.error().text);
  fs::rename(temp, target, ec);
  if (ec) return Refuse(kPackageWriteFailed, "cannot place " + e.name + ": " + ec.message());
  return {};
}

}  // namespace

Result<std::string> SafeEntryName(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || path.front() == '/' || (path.size() > 1 && path[1] == ':'))
    return MakeError(kPackageUnsafeEntry, "absolute name: " + path);
  bool folder = path.back() == '/';
  if (folder) path.pop_back();
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    const std::string_view part = std::string_view(path).substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
      return MakeError(kPackageUnsafeEntry, "unsafe name: " + path);
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return folder ? path + "/" : path;
}

Result<void> UnzipPackage(const fs::path& package, const fs::path& folder) {
  int error = 0;
  std::unique_ptr<zip_t, ZipClose> zip(zip_open(package.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) return Refuse(kPackageUnreadable, "not a zip package: " + package.string());
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  std::vector<Entry> entries;
  std::set<std::string> names;
  zip_uint64_t total = 0;
  // Every entry is judged before anything is written: one refusal refuses the package.
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return Refuse(kPackageUnreadable, "unreadable entry");
    Result<std::string> name = SafeEntryName(st.name);
    if (!name) return Refuse(kPackageUnsafeEntry, name.error().text);
    Entry e;
    e.index = static_cast<zip_uint64_t>(i);
    e.folder = name->back() == '/';
    e.name = e.folder ? name->substr(0, name->size() - 1) : *name;
    e.size = st.size;
    e.mode = e.folder ? 0755 : 0644;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip.get(), e.index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
      const unsigned mode = attributes >> 16;
      const unsigned type = mode & kTypeMask;
      if (type != 0 && type != kTypeFile && type != kTypeFolder) return Refuse(kPackageUnsafeEntry, "not a plain file: " + e.name);
      if (type == kTypeFolder) e.folder = true;
      if ((mode & 0777) != 0) e.mode = mode & 0777;  // never set-id bits
      if (e.folder) e.mode |= 0700;
    }
    // No link on the way to an entry (a folder entry may not be one either; a file's own name
    // may: the rename replaces it). Packages make no links, so what stands now is what counts.
    const std::size_t slash = e.name.rfind('/');
    const std::string parents = e.folder ? e.name : e.name.substr(0, slash == std::string::npos ? 0 : slash);
    if (PathHasLink(folder, parents)) return Refuse(kPackageUnsafeEntry, "link in the way of " + e.name);
    if (!names.insert(e.name).second) return Refuse(kPackageUnsafeEntry, "repeated name: " + e.name);
    total += e.size;
    entries.push_back(std::move(e));
  }
  const Result<std::uint64_t> free = platform::sys::FreeDiskSpace(folder);
  if (free && *free < total) return Refuse(kPackageNoSpace, "not enough space for " + std::to_string(total) + " bytes");
  for (const Entry& e : entries) {
    const fs::path target = folder / e.name;
    std::error_code ec;
    if (e.folder) {
      fs::create_directories(target, ec);
      if (ec) return Refuse(kPackageWriteFailed, "cannot make " + e.name + ": " + ec.message());
      fs::permissions(target, static_cast<fs::perms>(e.mode), ec);
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (fs::is_directory(fs::symlink_status(target, ec))) return Refuse(kPackageUnsafeEntry, "a folder stands at " + e.name);
    if (Result<void> w = WriteEntry(zip.get(), e, target); !w) return w;
  }
  return {};
}
