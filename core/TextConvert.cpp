/*
 * Converts between UTF-8, wide text and UTF-16LE bytes, and copies where both sides are already
 * UTF-8. The wide conversions rely on the platform functions and add the handling of null
 * pointers. The UTF-16LE writer encodes straight into the output string, appending to what is
 * there.
 */
#include "core/TextConvert.h"

#include <cstring>

#include "platform/base/Utf.h"

std::string WideToAnsi(const wchar_t* text) { return WideToUtf8(text); }

std::string WideToUtf8(const wchar_t* text) { return text ? platform::WideToUtf8(text) : std::string(); }

std::wstring Utf8ToWide(const char* text) { return text ? platform::Utf8ToWide(text) : std::wstring(); }

std::string ToAnsiString(const std::string& text) { return text; }
std::string ToUtf8String(const std::string& text) { return text; }
std::string FromUtf8String(const char* text) { return text ? std::string(text) : std::string(); }
std::string ToAnsiCString(const std::string& text) { return text; }
std::string ToStdString(const std::string& text) { return text; }
std::string ToCString(const std::string& text) { return text; }

char* WideToMultiByteBuffer(char* buffer, const wchar_t* text, std::size_t bufferSize) {
  if (!buffer) return nullptr;
  // Done before the checks that can fail, so each later null return leaves terminated text in a
  // buffer that has room for it.
  if (bufferSize > 0) buffer[0] = '\0';
  if (!text) return nullptr;
  const std::string converted = platform::WideToUtf8(text);
  // The extra byte is the NUL: "abcd" needs a buffer of 5. A size of 0 always fails here.
  if (converted.size() + 1 > bufferSize) return nullptr;
  std::memcpy(buffer, converted.c_str(), converted.size() + 1);
  return buffer;
}

void AppendUtf16LeBytes(std::string& out, std::string_view text) {
  // A project file runs to megabytes of mostly ASCII text: the bytes are written in place into
  // room made once. No UTF-8 byte gives more than two bytes of UTF-16 (a four-byte sequence
  // gives four, a bad byte one replacement character).
  const std::size_t begin = out.size();
  out.resize(begin + text.size() * 2);
  char* to = out.data() + begin;
  auto put = [&to](char32_t unit) {
    to[0] = static_cast<char>(unit & 0xFF);
    to[1] = static_cast<char>((unit >> 8) & 0xFF);
    to += 2;
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      put(byte);
      ++pos;
      continue;
    }
    // DecodeUtf8 moves pos past the bytes it used, so this branch does not advance it.
    char32_t cp = platform::DecodeUtf8(text, pos);
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDC00 + 0x200
      // = 0xDE00.
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  // Cuts the unused room: a two-byte character reserved four bytes and wrote two.
  out.resize(static_cast<std::size_t>(to - out.data()));
}

std::string Utf8ToUtf16LeBytes(std::string_view text) {
  std::string bytes;
  AppendUtf16LeBytes(bytes, text);
  return bytes;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Comparing i + 1 avoids size() - 1, which would wrap on empty input.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil the other
    // half of the unit.
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return platform::Utf16ToUtf8(units);
}
