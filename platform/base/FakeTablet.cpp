#include "platform/base/FakeTablet.h"

#include <charconv>
#include <cstdlib>

namespace platform {
namespace {

bool ParseHex16(std::string_view text, std::uint16_t* out) {
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  *out = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

std::optional<FakeTabletEntry> ParseFakeTablet(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals + 1 >= text.size()) return std::nullopt;
  const std::string_view id = text.substr(0, equals);
  const std::size_t colon = id.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  FakeTabletEntry entry;
  if (!ParseHex16(id.substr(0, colon), &entry.usbId.vendor) || !ParseHex16(id.substr(colon + 1), &entry.usbId.product)) {
    return std::nullopt;
  }
  entry.script = std::string(text.substr(equals + 1));
  return entry;
}

std::optional<FakeTabletEntry> FakeTabletFromEnvironment() {
  const char* text = std::getenv(kFakeTabletVariable);
  return text && *text ? ParseFakeTablet(text) : std::nullopt;
}

}  // namespace platform
