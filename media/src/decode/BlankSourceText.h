// The text form of a blank source: "BlankSource:<durationMs>:<width>:<height>" optionally
// followed by ":<pictureId>" and ":<extra>". A picture travels as the id under which the
// editor registered it with the engine; the text never carries an address.
#pragma once

#include <optional>
#include <string_view>

namespace tramino {

struct BlankSourceSpec {
  int durationMs = 0;
  int width = 0;
  int height = 0;
  int pictureId = 0;  // 0: no picture, the blank is dark grey
};

// Nothing unless the prefix and at least the three numbers are there.
std::optional<BlankSourceSpec> ParseBlankSource(std::string_view text);

}  // namespace tramino
