// Reading small text files of the system (/proc entries, configuration files) inside the
// platform layer. Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::sys {

// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Calls onLine for each line of text, without its line feed.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    onLine(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace platform::sys
