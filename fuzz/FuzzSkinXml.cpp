// The skin document reader on any bytes: every encoding it detects, any nesting.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skin/parse/ZBXMLElement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto root = ZBXMLElement::ParseBuffer(bytes)) {
    // Attribute look-ups walk what the reader built.
    for (const auto& child : root->Children()) child->GetAttribute("name");
  }
  return 0;
}
