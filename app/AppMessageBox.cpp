#include "app/AppMessageBox.h"

#include <cstdio>
#include <vector>

#include "skin/SkinText.h"

std::string MessageBoxCaption(const std::string& title) { return title + kAppVersionText; }

std::string FormatMessageBoxText(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return std::string(skin::TruncateToUtf16Units(std::string_view(text.data(), length), kMessageBoxMaxUnits));
}
