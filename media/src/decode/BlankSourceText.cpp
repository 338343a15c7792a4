#include "media/src/decode/BlankSourceText.h"

#include <charconv>

namespace tramino {
namespace {

// One decimal integer (optionally signed) at the front of text; moves past it.
std::optional<int> TakeInt(std::string_view& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool TakeColon(std::string_view& text) {
  if (text.empty() || text.front() != ':') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<BlankSourceSpec> ParseBlankSource(std::string_view text) {
  constexpr std::string_view kPrefix = "BlankSource:";
  if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  int fields[4] = {0, 0, 0, 0};
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !TakeColon(text)) break;
    const std::optional<int> value = TakeInt(text);
    if (!value) break;
    fields[i] = *value;
    ++count;
  }
  if (count < 3) return std::nullopt;
  BlankSourceSpec blank;
  blank.durationMs = fields[0];
  blank.width = fields[1];
  blank.height = fields[2];
  blank.pictureId = count >= 4 && fields[3] > 0 ? fields[3] : 0;
  return blank;
}

}  // namespace tramino
