// A private folder of one fuzzing process for the readers that take a path, removed with
// everything in it when the process ends. Several fuzzers and replays run at once, so the name
// is random.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

class FuzzFolder {
 public:
  explicit FuzzFolder(std::string_view stem) {
    std::random_device random;
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    for (;;) {
      m_path = parent / ("velmar-fuzz-" + std::string(stem) + "-" + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(m_path, ec)) break;
    }
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  // Writes the bytes as the file `name` of the folder, replacing it; its path.
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = m_path / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace fuzz
