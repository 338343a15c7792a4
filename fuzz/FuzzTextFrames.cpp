// The socket frame reader on any byte stream, cut into pieces the way the network may
// deliver it: the first byte picks the piece size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/TextFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  platform::net::FrameReader reader;
  while (!stream.empty() && !reader.Broken()) {
    const std::size_t take = stream.size() < piece ? stream.size() : piece;
    reader.Append(stream.substr(0, take));
    stream.remove_prefix(take);
    while (std::optional<std::string> text = reader.Next()) {
      if (text->size() > platform::net::kMaxFrameBytes) __builtin_trap();
    }
  }
  return 0;
}
