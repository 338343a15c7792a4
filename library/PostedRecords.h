// Heap records that worker threads post to a window, whose handler takes them over. A message
// that never runs (the window went first: the queue drops it) would lose its record, so the
// keeper knows every record on its way and frees those still out when the window goes.
// Thread: Post from any thread; Take and FreeAll on the window's thread.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_set>

#include "platform/ui/window/Wnd.h"

template <class Record>
class PostedRecords {
 public:
  PostedRecords() = default;
  PostedRecords(const PostedRecords&) = delete;
  PostedRecords& operator=(const PostedRecords&) = delete;
  ~PostedRecords() { FreeAll(); }

  // Posts the message with the record as its wParam or lParam and `other` as the other
  // parameter; false, the record freed, when it cannot be posted.
  enum class As { WParam, LParam };
  bool Post(HWND window, UINT message, std::unique_ptr<Record> record, As as, LONG_PTR other) {
    Record* posted = record.get();
    {
      std::lock_guard guard(m_lock);
      m_out.insert(posted);
    }
    record.release();
    const WPARAM wParam = as == As::WParam ? reinterpret_cast<WPARAM>(posted) : static_cast<WPARAM>(other);
    const LPARAM lParam = as == As::LParam ? reinterpret_cast<LPARAM>(posted) : static_cast<LPARAM>(other);
    if (window && ::PostMessage(window, message, wParam, lParam)) return true;
    Take(posted);  // frees it
    return false;
  }

  // The handler's share: the record, no longer counted as on its way. Records that did not
  // come through Post (a direct send) are taken over as well.
  std::unique_ptr<Record> Take(Record* record) {
    std::lock_guard guard(m_lock);
    m_out.erase(record);
    return std::unique_ptr<Record>(record);
  }

  // Frees every record whose message has not run; their messages must never run afterwards.
  void FreeAll() {
    std::lock_guard guard(m_lock);
    for (Record* record : m_out) delete record;
    m_out.clear();
  }

 private:
  std::mutex m_lock;
  std::unordered_set<Record*> m_out;  // guarded by m_lock
};
