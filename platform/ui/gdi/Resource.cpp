#include "platform/ui/gdi/Resource.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>

#include "platform/base/AsciiCase.h"

namespace {

struct Entry {
  const void* data = nullptr;
  std::size_t size = 0;
};

// Numbers as "#n", strings in lower case: how Windows tells resource names apart.
std::string Key(const char* name) {
  if (!name) return std::string();
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  std::string key(name);
  if (!key.empty() && key[0] == '#') return key;
  return AsciiLower(key);
}

class Registry {
 public:
  static Registry& Instance() {
    static Registry registry;
    return registry;
  }

  void Add(const char* type, const char* name, const void* data, std::size_t size) {
    std::lock_guard guard(m_lock);
    m_entries[{Key(type), Key(name)}] = Entry{data, size};
  }

  void AddCopy(const char* type, const char* name, std::string bytes) {
    std::lock_guard guard(m_lock);
    m_owned.push_back(std::move(bytes));
    m_entries[{Key(type), Key(name)}] = Entry{m_owned.back().data(), m_owned.back().size()};
  }

  const Entry* Find(const char* type, const char* name) {
    std::lock_guard guard(m_lock);
    auto it = m_entries.find({Key(type), Key(name)});
    return it == m_entries.end() ? nullptr : &it->second;
  }

 private:
  std::mutex m_lock;
  // Guarded by m_lock; map nodes and deque elements stay put, so handles stay valid.
  std::map<std::pair<std::string, std::string>, Entry> m_entries;
  std::deque<std::string> m_owned;
};

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

HRSRC FindResource(HMODULE, const char* name, const char* type) {
  const Entry* entry = Registry::Instance().Find(type, name);
  return reinterpret_cast<HRSRC>(const_cast<Entry*>(entry));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const Entry*>(resource)->data : nullptr;
}

const void* LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(reinterpret_cast<const Entry*>(resource)->size) : 0;
}

namespace platform::ui {

void RegisterResource(const char* type, const char* name, const void* data, std::size_t size) {
  Registry::Instance().Add(type, name, data, size);
}

void RegisterResourceCopy(const char* type, const char* name, std::string bytes) {
  Registry::Instance().AddCopy(type, name, std::move(bytes));
}

}  // namespace platform::ui
