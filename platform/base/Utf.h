// Conversions between UTF-8 (the text of the whole suite) and UTF-16 (where a file format
// asks for it) or wchar_t (UTF-32 here). Malformed input becomes U+FFFD; nothing is dropped
// silently. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Decodes one code point at text[pos] and advances pos; U+FFFD for a malformed sequence
// (pos then moves past the first byte only).
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);

// The longest prefix of at most maxBytes bytes that does not end inside a character.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace platform
