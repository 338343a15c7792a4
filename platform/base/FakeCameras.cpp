#include "platform/base/FakeCameras.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

std::optional<std::uint16_t> ParseHex16(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// "0AC8:C498,0AC8:C497"; nothing when any pair is malformed.
std::optional<std::vector<UsbId>> ParseIds(std::string_view text) {
  std::vector<UsbId> ids;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint16_t> vendor = ParseHex16(pair.substr(0, colon));
    const std::optional<std::uint16_t> product = ParseHex16(pair.substr(colon + 1));
    if (!vendor || !product) return std::nullopt;
    ids.push_back(UsbId{*vendor, *product});
    if (comma == std::string_view::npos) return ids;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

std::vector<FakeCameraEntry> ParseFakeCameras(std::string_view text) {
  std::vector<FakeCameraEntry> fakes;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 >= entry.size()) continue;
    std::string_view name = entry.substr(0, equals);
    FakeCameraEntry fake;
    // A name may hold an "@" of its own: only a tail that reads as ids is taken for them.
    if (const std::size_t at = name.rfind('@'); at != std::string_view::npos && at > 0) {
      if (std::optional<std::vector<UsbId>> ids = ParseIds(name.substr(at + 1))) {
        fake.usbIds = std::move(*ids);
        name = name.substr(0, at);
      }
    }
    fake.name = std::string(name);
    fake.source = std::string(entry.substr(equals + 1));
    fakes.push_back(std::move(fake));
  }
  return fakes;
}

std::vector<FakeCameraEntry> FakeCamerasFromEnvironment() {
  const char* value = std::getenv(kFakeCamerasVariable);
  return value ? ParseFakeCameras(value) : std::vector<FakeCameraEntry>();
}

}  // namespace platform
