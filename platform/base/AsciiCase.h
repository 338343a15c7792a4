// Letter case folded for ASCII letters only; other bytes (UTF-8 among them) compare exactly,
// as SQLite's NOCASE and the Windows file-name habits do for the names the program uses:
// program names, extensions, skin element names and keywords, resource and class names.
// Any thread.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Where `what` first stands in `text`, or npos; an empty `what` stands at 0.
constexpr std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view what) {
  const auto found = std::search(text.begin(), text.end(), what.begin(), what.end(),
                                 [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
  return found == text.end() && !what.empty() ? std::string_view::npos
                                              : static_cast<std::size_t>(found - text.begin());
}

constexpr bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view what) {
  return FindIgnoringAsciiCase(text, what) != std::string_view::npos;
}
