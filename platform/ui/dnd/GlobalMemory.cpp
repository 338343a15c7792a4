// Global memory blocks: a locked table of owned byte vectors keyed by handle.
#include "platform/ui/dnd/GlobalMemory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

class BlockTable {
 public:
  static BlockTable& Instance() {
    static BlockTable* table = new BlockTable;  // blocks may be freed during exit
    return *table;
  }
  HGLOBAL Add(std::size_t bytes) {
    auto block = std::make_unique<Block>();
    try {
      // One byte more, so that an empty block still has an address to lock.
      block->bytes.assign(bytes + 1, 0);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    block->bytes.pop_back();
    std::lock_guard guard(m_lock);
    // Handles are numbers that are never reused, so a stale copy is refused.
    const auto key = m_next;
    m_next += 4;
    m_blocks.emplace(key, std::move(block));
    return reinterpret_cast<HGLOBAL>(key);
  }
  template <typename Fn>
  auto With(HGLOBAL handle, Fn fn) -> decltype(fn(static_cast<Block*>(nullptr))) {
    std::lock_guard guard(m_lock);
    auto found = m_blocks.find(reinterpret_cast<std::uintptr_t>(handle));
    return fn(found == m_blocks.end() ? nullptr : found->second.get());
  }
  bool Remove(HGLOBAL handle) {
    std::lock_guard guard(m_lock);
    return m_blocks.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
  }

 private:
  std::mutex m_lock;
  // Guarded by m_lock:
  std::unordered_map<std::uintptr_t, std::unique_ptr<Block>> m_blocks;
  std::uintptr_t m_next = 0x7A000000;
};

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) { return BlockTable::Instance().Add(bytes); }

void* GlobalLock(HGLOBAL handle) {
  return BlockTable::Instance().With(handle, [](Block* b) -> void* {
    if (!b) return nullptr;
    ++b->locks;
    return b->bytes.data();
  });
}

BOOL GlobalUnlock(HGLOBAL handle) {
  return BlockTable::Instance().With(handle, [](Block* b) -> BOOL {
    if (!b || b->locks == 0) return FALSE;
    return --b->locks > 0 ? TRUE : FALSE;
  });
}

HGLOBAL GlobalFree(HGLOBAL handle) { return BlockTable::Instance().Remove(handle) ? nullptr : handle; }

std::size_t GlobalSize(HGLOBAL handle) {
  return BlockTable::Instance().With(handle, [](Block* b) -> std::size_t { return b ? b->bytes.size() : 0; });
}
