// Conversions between the program's text and the other forms text takes at its edges.
//
// The program's text is UTF-8 in std::string, and UTF-8 is also what the C runtime, the media
// engine, SQLite and file names take, so the "ANSI" and UTF-8 forms below are the same text
// and their conversions copy it. Only wide text (wchar_t) is really converted, and always
// through UTF-8, so no character is lost on the way. Null pointers give empty text.
//
// Thread: any.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string WideToAnsi(const wchar_t* text);
std::string WideToUtf8(const wchar_t* text);
std::wstring Utf8ToWide(const char* text);

// For file names handed to the C runtime and the media engine.
std::string ToAnsiString(const std::string& text);
// For SQL text.
std::string ToUtf8String(const std::string& text);
std::string FromUtf8String(const char* text);
std::string ToAnsiCString(const std::string& text);
std::string ToStdString(const std::string& text);
std::string ToCString(const std::string& text);

// Writes the NUL-terminated UTF-8 form of `text` into `buffer` (`bufferSize` bytes) and
// returns `buffer`. Text that does not fit whole is not cut: the result is then null and the
// buffer holds the empty text, as it does for a null text.
char* WideToMultiByteBuffer(char* buffer, const wchar_t* text, std::size_t bufferSize);

// UTF-16LE bytes (no byte-order mark) of UTF-8 text, for the files whose format is UTF-16,
// and back; a last odd byte is ignored.
std::string Utf8ToUtf16LeBytes(std::string_view text);
// The same bytes, added to the end of `out`.
void AppendUtf16LeBytes(std::string& out, std::string_view text);
std::string Utf16LeBytesToUtf8(std::string_view bytes);
