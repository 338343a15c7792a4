// Comparing program names and extensions without regard to the case of ASCII letters; other
// characters compare exactly, as SQLite's NOCASE and the Windows file-name habits do for the
// names the program uses. Any thread.
#pragma once

#include <algorithm>
#include <string_view>

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
