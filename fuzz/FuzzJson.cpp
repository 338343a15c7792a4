// JSON reading as the program's files are read: the text as UTF-8 and as UTF-16LE bytes
// after a byte-order mark.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/JsonFile.h"
#include "core/TextConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Json::Value value;
  if (ParseJsonText(bytes, value)) JsonToText(value);
  ParseJsonText(Utf16LeBytesToUtf8(bytes), value);
  return 0;
}
