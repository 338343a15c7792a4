// Update packages and program folders made at test time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace updater_testing {

struct ZipEntry {
  std::string name;
  std::string data;
  unsigned unixMode = 0100644;  // type and permission bits; 0: no Unix attributes
};

// Writes a zip file with these entries (names as given, also unsafe ones).
void MakeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

// Every entry below the folder with its kind, mode, size and content hash, one per line, in
// name order: equal texts mean equal trees.
std::string TreeHash(const std::filesystem::path& folder);

}  // namespace updater_testing
