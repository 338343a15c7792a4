#include "tests/updater/PackageFixtures.h"

#include <map>

#include <gtest/gtest.h>
#include <zip.h>

#include "tests/support/TestHome.h"
#include "updater/UpdateSignature.h"

namespace fs = std::filesystem;

namespace updater_testing {

void MakeZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& e : entries) {
    zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << e.name;
    if (e.unixMode != 0)
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

std::string TreeHash(const fs::path& folder) {
  std::map<std::string, std::string> lines;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    const fs::file_status st = fs::symlink_status(p);
    std::string line = std::to_string(static_cast<int>(st.type())) + " " +
                       std::to_string(static_cast<unsigned>(st.permissions()));
    if (fs::is_symlink(st)) line += " -> " + fs::read_symlink(p).string();
    else if (fs::is_regular_file(st)) line += " " + Sha256Hex(testing_support::ReadFileBytes(p));
    lines[p.lexically_relative(folder).string()] = line;
  }
  std::string out;
  for (const auto& [name, line] : lines) out += name + " " + line + "\n";
  return out;
}

}  // namespace updater_testing
