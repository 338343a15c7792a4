#include "skin/SkinText.h"

#include <climits>

#include "platform/base/Utf.h"

namespace skin {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

bool IsCSpace(char c) { return IsBlank(c) || c == '\v' || c == '\f'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Reads the digits of one base at pos; false when there is none.
bool ReadDigits(std::string_view text, std::size_t& pos, int base, long long& magnitude) {
  const std::size_t start = pos;
  while (pos < text.size() && DigitValue(text[pos]) < base) {
    magnitude = magnitude * base + DigitValue(text[pos]);
    if (magnitude > static_cast<long long>(INT_MAX) + 1) magnitude = static_cast<long long>(INT_MAX) + 1;
    ++pos;
  }
  return pos > start;
}

int Saturate(bool negative, long long magnitude) {
  const long long v = negative ? -magnitude : magnitude;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Moves p past leading white space and a sign; true for a minus.
bool SkipSpaceAndSign(std::string_view text, std::size_t& p) {
  while (p < text.size() && IsCSpace(text[p])) ++p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) return text[p++] == '-';
  return false;
}

}  // namespace

bool ScanInt(std::string_view text, std::size_t& pos, int& value) {
  std::size_t p = pos;
  const bool negative = SkipSpaceAndSign(text, p);
  long long magnitude = 0;
  if (p < text.size() && text[p] == '0') {
    // "0x" needs a hex digit after it to count as hexadecimal; "0x" alone reads as 0.
    if (p + 2 < text.size() && (text[p + 1] == 'x' || text[p + 1] == 'X') && DigitValue(text[p + 2]) < 16) {
      p += 2;
      ReadDigits(text, p, 16, magnitude);
    } else {
      ++p;
      ReadDigits(text, p, 8, magnitude);
    }
  } else if (!ReadDigits(text, p, 10, magnitude)) {
    return false;
  }
  value = Saturate(negative, magnitude);
  pos = p;
  return true;
}

int ScanIntList(std::string_view text, int* values, int count) {
  std::size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != ',') return i;
      ++pos;
    }
    if (!ScanInt(text, pos, values[i])) return i;
  }
  return count;
}

int ToInt(std::string_view text) {
  std::size_t p = 0;
  const bool negative = SkipSpaceAndSign(text, p);
  long long magnitude = 0;
  ReadDigits(text, p, 10, magnitude);
  return Saturate(negative, magnitude);
}

std::string_view TruncateToUtf16Units(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const char32_t c = platform::DecodeUtf8(text, next);
    const std::size_t width = c >= 0x10000 ? 2 : 1;
    if (units + width > maxUnits) break;
    units += width;
    pos = next;
  }
  return text.substr(0, pos);
}

}  // namespace skin
