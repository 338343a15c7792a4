// The MD5 message digest (RFC 1321), used for the cache keys of the suite. The one MD5 of
// the project: the engine hands it on as Tramino_StrTransTo32ByteMd5. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::array<std::uint8_t, 16> Md5(std::string_view bytes);

// 32 upper-case hexadecimal digits, first byte first.
std::string Md5Hex(std::string_view bytes);

}  // namespace platform
