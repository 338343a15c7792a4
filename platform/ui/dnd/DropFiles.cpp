// DROPFILES blocks: writing and reading the Windows layout.
#include "platform/ui/dnd/DropFiles.h"

#include <cstring>
#include <string>

#include "platform/base/Utf.h"
#include "platform/ui/dnd/GlobalMemory.h"

HGLOBAL MakeDropFiles(const std::vector<std::filesystem::path>& files) {
  std::vector<std::u16string> wide;
  std::size_t units = 1;  // the closing zero of the list
  for (const auto& file : files) {
    wide.push_back(platform::Utf8ToUtf16(file.string()));
    units += wide.back().size() + 1;
  }
  const HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + units * 2);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  if (!bytes) return nullptr;
  const DROPFILES header;
  std::memcpy(bytes, &header, sizeof header);
  unsigned char* out = bytes + sizeof header;
  for (const std::u16string& path : wide) {
    for (char16_t unit : path) {
      *out++ = static_cast<unsigned char>(unit & 0xFF);
      *out++ = static_cast<unsigned char>(unit >> 8);
    }
    out += 2;  // the path's zero; the block came zeroed
  }
  GlobalUnlock(block);
  return block;
}

std::vector<std::filesystem::path> ReadDropFiles(HGLOBAL block) {
  std::vector<std::filesystem::path> files;
  const std::size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  if (!bytes) return files;
  DROPFILES header;
  if (size >= sizeof header) {
    std::memcpy(&header, bytes, sizeof header);
    std::size_t at = header.pFiles;
    while (at < size) {
      std::u16string path;
      if (header.fWide) {
        for (; at + 1 < size; at += 2) {
          const char16_t unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
          if (unit == 0) break;
          path.push_back(unit);
        }
        at += 2;
      } else {
        // Narrow lists are UTF-8 here.
        std::string narrow;
        for (; at < size && bytes[at]; ++at) narrow.push_back(static_cast<char>(bytes[at]));
        ++at;
        path = platform::Utf8ToUtf16(narrow);
      }
      if (path.empty()) break;  // the list's closing zero
      files.emplace_back(platform::Utf16ToUtf8(path));
    }
  }
  GlobalUnlock(block);
  return files;
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  const std::vector<std::filesystem::path> files = ReadDropFiles(drop);
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(files.size());
  if (index >= files.size()) return 0;
  const std::string path = files[index].string();
  if (!buffer || size == 0) return static_cast<UINT>(path.size());
  const std::string_view fitted = platform::Utf8Prefix(path, size - 1);
  std::memcpy(buffer, fitted.data(), fitted.size());
  buffer[fitted.size()] = '\0';
  return static_cast<UINT>(fitted.size());
}

void DragFinish(HDROP drop) { GlobalFree(drop); }
