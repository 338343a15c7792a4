// Maps window handles to live window objects. Handles are increasing numbers that are never
// reused, so a handle kept past its window's end is refused instead of naming another
// window. Only platform/ui includes this header.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/WinTypes.h"

class CWnd;

namespace platform::ui::detail {

// Thread: Contains from any thread; the rest on the UI thread (Find from another thread only
// answers whether the window was alive at that moment).
class WindowRegistry {
 public:
  static WindowRegistry& Instance();

  HWND Add(CWnd* window);
  void Remove(HWND hwnd);
  CWnd* Find(HWND hwnd) const;
  bool Contains(HWND hwnd) const;
  std::size_t Count() const;
  std::vector<HWND> All() const;

  // Stacking order of top-level windows, bottom first. UI thread.
  const std::vector<HWND>& TopLevels() const { return m_topLevels; }
  void AddTopLevel(HWND hwnd);
  void RemoveTopLevel(HWND hwnd);
  // Moves the window to the top of its band (topmost windows stay above the others) or to
  // the bottom.
  void RaiseTopLevel(HWND hwnd);
  void LowerTopLevel(HWND hwnd);
  void PlaceTopLevelBelow(HWND hwnd, HWND above);

 private:
  WindowRegistry() = default;
  bool IsTopmost(HWND hwnd) const;

  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::unordered_map<std::uintptr_t, CWnd*> m_windows;
  std::uintptr_t m_nextId = 0x10000;

  std::vector<HWND> m_topLevels;  // UI thread only
};

inline std::uintptr_t HandleValue(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

}  // namespace platform::ui::detail
