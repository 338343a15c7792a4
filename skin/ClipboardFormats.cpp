#include "skin/ClipboardFormats.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace skin {

UINT RegisterClipboardFormatName(std::string_view name) {
  static std::mutex lock;
  static std::map<std::string, UINT, std::less<>> byName;
  static std::map<UINT, std::string> byId;
  std::lock_guard guard(lock);
  if (const auto found = byName.find(name); found != byName.end()) return found->second;
  // FNV-1a over the name picks the id; another name that happened to take it first moves
  // this one to the next free id.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  UINT id = 0xC000 + hash % 0x4000;
  while (byId.count(id)) id = 0xC000 + (id - 0xC000 + 1) % 0x4000;
  byName.emplace(std::string(name), id);
  byId.emplace(id, std::string(name));
  return id;
}

}  // namespace skin

namespace {
// Registered by static initialisation, before the application object runs.
const UINT s_listDragFormat = skin::RegisterClipboardFormatName(kListDragFormatName);
}  // namespace

UINT GetListDragClipboardFormat() { return s_listDragFormat; }
