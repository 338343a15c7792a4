#include "platform/office/DocumentSniffer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string>

#include "platform/base/AsciiCase.h"

namespace platform::office {
namespace {

constexpr std::string_view kZip("PK\x03\x04", 4);
constexpr std::string_view kOle("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool StartsWith(std::string_view bytes, std::string_view head) { return bytes.substr(0, head.size()) == head; }

// Markup after an optional byte-order mark and white space.
bool IsMarkup(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front()))) bytes.remove_prefix(1);
  const std::string lower = AsciiLower(bytes.substr(0, 16));
  return StartsWith(lower, "<?xml") || StartsWith(lower, "<html") || StartsWith(lower, "<!doctype html");
}

bool IsLegacy(std::string_view bytes) {
  return StartsWith(bytes, kOle) || StartsWith(bytes, "{\\rtf") || IsMarkup(bytes);
}

}  // namespace

std::string LowerExtension(const std::filesystem::path& path) { return AsciiLower(path.extension().string()); }

ContentFit SniffBytes(std::string_view extension, std::string_view bytes) {
  if (bytes.empty()) return ContentFit::Unreadable;
  const std::string ext = AsciiLower(extension);
  bool fits = false;
  if (ext == ".docx" || ext == ".xlsx" || ext == ".pptx") {
    fits = StartsWith(bytes, kZip);
  } else if (ext == ".doc" || ext == ".xls" || ext == ".ppt") {
    fits = IsLegacy(bytes);
  } else if (ext == ".wps" || ext == ".et" || ext == ".dps") {
    fits = StartsWith(bytes, kZip) || IsLegacy(bytes);
  } else if (ext == ".pdf") {
    fits = StartsWith(bytes, "%PDF-");
  }
  return fits ? ContentFit::Fits : ContentFit::Refused;
}

ContentFit SniffContent(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ContentFit::Unreadable;
  std::array<char, 64> head{};
  in.read(head.data(), head.size());
  return SniffBytes(path.extension().string(), std::string_view(head.data(), static_cast<std::size_t>(in.gcount())));
}

}  // namespace platform::office
