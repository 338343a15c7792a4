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
  if (bufferSize > 0) buffer[0] = '\0';
  if (!text) return nullptr;
  const std::string converted = platform::WideToUtf8(text);
  if (converted.size() + 1 > bufferSize) return nullptr;
  std::memcpy(buffer, converted.c_str(), converted.size() + 1);
  return buffer;
}

std::string Utf8ToUtf16LeBytes(std::string_view text) {
  std::string bytes;
  for (char16_t unit : platform::Utf8ToUtf16(text)) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return platform::Utf16ToUtf8(units);
}
