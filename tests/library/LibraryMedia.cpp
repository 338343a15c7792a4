#include "tests/library/LibraryMedia.h"

#include <cstdlib>
#include <fstream>
#include <random>

namespace testing_support {

namespace {

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

bool MakeTestVideo(const std::filesystem::path& path, int seconds, int width, int height) {
  // The noise keeps even a short clip above the 64 KiB below which a video counts as broken.
  return Run("ffmpeg -nostdin -y -f lavfi -i testsrc=duration=" + std::to_string(seconds) +
             ":size=" + std::to_string(width) + "x" + std::to_string(height) +
             ":rate=10,noise=alls=40:allf=t -pix_fmt yuv420p -c:v libx264 -preset ultrafast -g 10 " + Quoted(path));
}

bool MakeTestPicture(const std::filesystem::path& path, int width, int height, const std::string& top,
                     const std::string& bottom) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (bottom.empty()) {
    return Run("ffmpeg -nostdin -y -f lavfi -i color=" + top + ":s=" + size + " -frames:v 1 " + Quoted(path));
  }
  const std::string half = std::to_string(width) + "x" + std::to_string(height / 2);
  return Run("ffmpeg -nostdin -y -f lavfi -i color=" + top + ":s=" + half + " -f lavfi -i color=" + bottom +
             ":s=" + half + " -filter_complex vstack -frames:v 1 " + Quoted(path));
}

void WriteRandomBytes(const std::filesystem::path& path, std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
