#include "skin/parse/XmlText.h"

#include "platform/base/AsciiCase.h"
#include "platform/base/Utf.h"
#include "skin/SkinText.h"

namespace skin::xml {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The white space of the C library's wide-character test in a Unicode locale.
bool IsWideSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
         (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// Letters and digits of every script may form names; the punctuation and symbol blocks that
// surround the scripts may not.
bool IsNameChar(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == ':' || c == '_';
  }
  if (IsWideSpace(c)) return false;
  if (c <= 0xBF || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x206F) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if ((c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
      (c >= 0xFF5B && c <= 0xFF65)) {
    return false;
  }
  return c != 0xFEFF && c != kReplacement;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

std::u16string ReadUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
  }
  return units;
}

enum class Guess { NotUtf16, LittleEndian, BigEndian };

// Text of mostly Latin characters in UTF-16 has a zero in one byte of nearly every unit;
// UTF-8 text has none. Markup makes up most of a skin document, so this is a safe tell.
Guess GuessUtf16(std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  if (units < 2) return Guess::NotUtf16;
  std::size_t zeroLow = 0;
  std::size_t zeroHigh = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == 0) ++zeroLow;
    if (bytes[i + 1] == 0) ++zeroHigh;
  }
  if (zeroHigh * 3 >= units && zeroLow * 4 <= zeroHigh) return Guess::LittleEndian;
  if (zeroLow * 3 >= units && zeroHigh * 4 <= zeroLow) return Guess::BigEndian;
  return Guess::NotUtf16;
}

std::string CutAtNul(std::string text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// Appends the text of `name` when the segment at i starts with one of the named references
// ("&" already seen, compared without case); returns its length or 0.
std::size_t MatchNamedReference(std::string_view segment, std::size_t i, std::string& out) {
  struct Named {
    std::string_view name;
    char text;
  };
  static constexpr Named kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", ' '},
  };
  for (const Named& n : kNamed) {
    if (segment.size() - i >= n.name.size() && EqualsIgnoringAsciiCase(segment.substr(i, n.name.size()), n.name)) {
      out.push_back(n.text);
      return n.name.size();
    }
  }
  return 0;
}

}  // namespace

std::string DecodeDocumentBytes(std::string_view bytes) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::string text;
  if (bytes.size() > 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF) {
    text = platform::Utf16ToUtf8(ReadUtf16(bytes.substr(2), true));
  } else if (bytes.size() > 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
    text = platform::Utf16ToUtf8(ReadUtf16(bytes.substr(2), false));
  } else if (bytes.size() > 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
    text = platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes.substr(3)));
  } else if (const Guess guess = GuessUtf16(bytes); guess != Guess::NotUtf16) {
    text = platform::Utf16ToUtf8(ReadUtf16(bytes, guess == Guess::BigEndian));
  } else {
    // Passing through UTF-16 replaces malformed sequences, so the parser sees valid UTF-8.
    text = platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes));
  }
  return CutAtNul(std::move(text));
}

bool MatchToken(std::string_view text, std::size_t& pos, std::string_view token) {
  const std::size_t p = SkipBlanks(text, pos);
  if (p >= text.size() || text.substr(p, token.size()) != token) return false;
  pos = p + token.size();
  return true;
}

bool ReadName(std::string_view text, std::size_t& pos, std::string& name) {
  const std::size_t start = SkipBlanks(text, pos);
  std::size_t end = start;
  while (end < text.size()) {
    std::size_t next = end;
    if (!IsNameChar(platform::DecodeUtf8(text, next))) break;
    end = next;
  }
  if (end == start) return false;
  name.assign(text.substr(start, end - start));
  pos = end;
  return true;
}

std::size_t DecodeText(std::string_view text, std::size_t pos, std::size_t count, std::string& out) {
  const std::string_view segment = text.substr(pos, count);
  std::string result;
  std::size_t i = 0;
  while (i < segment.size()) {
    std::size_t next = i;
    const char32_t c = platform::DecodeUtf8(segment, next);
    if (IsWideSpace(c)) {
      while (i < segment.size()) {
        std::size_t after = i;
        if (!IsWideSpace(platform::DecodeUtf8(segment, after))) break;
        i = after;
      }
      if (!result.empty()) result.push_back(' ');
      continue;
    }
    if (c != '&') {
      result.append(segment.substr(i, next - i));
      i = next;
      continue;
    }
    // A reference. An "&" or "&#" that ends the segment is dropped.
    if (i + 1 >= segment.size()) {
      i = segment.size();
      break;
    }
    if (segment[i + 1] != '#') {
      const std::size_t length = MatchNamedReference(segment, i + 1, result);
      if (length > 0) {
        i += 1 + length;
      } else {
        result.push_back('&');
        ++i;
      }
      continue;
    }
    if (i + 2 >= segment.size()) {
      i = segment.size();
      break;
    }
    if (segment[i + 2] < '0' || segment[i + 2] > '9') break;  // "&#x..." is not read: stop short
    std::size_t d = i + 2;
    unsigned long value = 0;
    while (d < segment.size() && segment[d] >= '0' && segment[d] <= '9') {
      if (value <= 0x10FFFF) value = value * 10 + static_cast<unsigned long>(segment[d] - '0');
      ++d;
    }
    // The whole code point, planes above the first included; what no character can be
    // becomes the replacement character.
    const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    platform::AppendUtf8(result, valid ? static_cast<char32_t>(value) : kReplacement);
    const std::size_t semicolon = segment.find(';', d);
    if (semicolon == std::string_view::npos) {
      i = segment.size();
      break;
    }
    i = semicolon + 1;
  }
  out += result;
  return pos + i;
}

}  // namespace skin::xml
