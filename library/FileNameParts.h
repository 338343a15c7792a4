// Small text rules of the attribute windows: a typed name trimmed of its blanks, and the last
// component of a path. Any thread.
#pragma once

#include <string>

// The text without the spaces at both ends (other blanks stay: the name check refuses them).
inline std::string TrimSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The part after the last "/".
inline std::string FileNameOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
