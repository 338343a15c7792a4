// The named character references an XML text of the updater may use. Any thread.
#pragma once

#include <optional>
#include <string_view>

// The code point of a reference name (without "&" and ";"): the exact spelling first, then
// the name without regard to ASCII case.
std::optional<char32_t> LookUpEntity(std::string_view name);
