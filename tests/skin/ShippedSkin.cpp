#include "tests/skin/ShippedSkin.h"

#include "tests/support/TestHome.h"

namespace testing_support {

namespace {
const std::filesystem::path kResources = VELMAR_SKIN_RESOURCE_DIR;
}

std::string ShippedDocument(int number) { return ReadFileBytes(kResources / ("skin" + std::to_string(number) + ".xml")); }

SIZE ShippedSheetSize(int number) {
  // A PNG file holds its width and height big-endian at bytes 16 and 20.
  const std::string png = ReadFileBytes(kResources / ("sheet" + std::to_string(number) + ".png"));
  if (png.size() < 24) return SIZE{};
  auto at = [&](std::size_t i) {
    return static_cast<LONG>((static_cast<unsigned char>(png[i]) << 24) | (static_cast<unsigned char>(png[i + 1]) << 16) |
                             (static_cast<unsigned char>(png[i + 2]) << 8) | static_cast<unsigned char>(png[i + 3]));
  };
  return SIZE{at(16), at(20)};
}

}  // namespace testing_support
