#include "tests/skin/ShippedSkin.h"

#include "platform/ui/gdi/Resource.h"

namespace testing_support {

namespace {

std::string_view ResourceBytes(const char* type, int number) {
  HINSTANCE module = AfxGetInstanceHandle();
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(number), type);
  if (!resource) return {};
  return std::string_view(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                          SizeofResource(module, resource));
}

}  // namespace

std::string ShippedDocument(int number) { return std::string(ResourceBytes("xml", number)); }

SIZE ShippedSheetSize(int number) {
  // A PNG file holds its width and height big-endian at bytes 16 and 20.
  const std::string_view png = ResourceBytes("png", number);
  if (png.size() < 24) return SIZE{};
  auto at = [&](std::size_t i) {
    return static_cast<LONG>((static_cast<unsigned char>(png[i]) << 24) | (static_cast<unsigned char>(png[i + 1]) << 16) |
                             (static_cast<unsigned char>(png[i + 2]) << 8) | static_cast<unsigned char>(png[i + 3]));
  };
  return SIZE{at(16), at(20)};
}

}  // namespace testing_support
