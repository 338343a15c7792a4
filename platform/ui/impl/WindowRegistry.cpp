#include "platform/ui/impl/WindowRegistry.h"

#include <algorithm>

#include "platform/ui/window/Wnd.h"
#include "platform/ui/window/WinStyles.h"

namespace platform::ui::detail {

WindowRegistry& WindowRegistry::Instance() {
  static WindowRegistry registry;
  return registry;
}

HWND WindowRegistry::Add(CWnd* window) {
  std::lock_guard guard(m_lock);
  // Even values only, a step of 4: a handle never collides with the small special values
  // (HWND_BOTTOM, HWND_TOPMOST) and never comes back once its window is gone.
  const std::uintptr_t id = m_nextId;
  m_nextId += 4;
  m_windows.emplace(id, window);
  return reinterpret_cast<HWND>(id);
}

void WindowRegistry::Remove(HWND hwnd) {
  {
    std::lock_guard guard(m_lock);
    m_windows.erase(HandleValue(hwnd));
  }
  RemoveTopLevel(hwnd);
}

CWnd* WindowRegistry::Find(HWND hwnd) const {
  if (!hwnd) return nullptr;
  std::lock_guard guard(m_lock);
  auto it = m_windows.find(HandleValue(hwnd));
  return it == m_windows.end() ? nullptr : it->second;
}

bool WindowRegistry::Contains(HWND hwnd) const { return Find(hwnd) != nullptr; }

std::size_t WindowRegistry::Count() const {
  std::lock_guard guard(m_lock);
  return m_windows.size();
}

std::vector<HWND> WindowRegistry::All() const {
  std::lock_guard guard(m_lock);
  std::vector<HWND> all;
  all.reserve(m_windows.size());
  for (const auto& entry : m_windows) all.push_back(reinterpret_cast<HWND>(entry.first));
  return all;
}

bool WindowRegistry::IsTopmost(HWND hwnd) const {
  CWnd* window = Find(hwnd);
  return window && (window->GetExStyle() & WS_EX_TOPMOST);
}

void WindowRegistry::AddTopLevel(HWND hwnd) {
  if (std::find(m_topLevels.begin(), m_topLevels.end(), hwnd) == m_topLevels.end()) m_topLevels.push_back(hwnd);
  RaiseTopLevel(hwnd);
}

void WindowRegistry::RemoveTopLevel(HWND hwnd) {
  m_topLevels.erase(std::remove(m_topLevels.begin(), m_topLevels.end(), hwnd), m_topLevels.end());
}

void WindowRegistry::RaiseTopLevel(HWND hwnd) {
  RemoveTopLevel(hwnd);
  if (IsTopmost(hwnd)) {
    m_topLevels.push_back(hwnd);
    return;
  }
  // Below the first topmost window.
  auto it = std::find_if(m_topLevels.begin(), m_topLevels.end(), [this](HWND h) { return IsTopmost(h); });
  m_topLevels.insert(it, hwnd);
}

void WindowRegistry::LowerTopLevel(HWND hwnd) {
  RemoveTopLevel(hwnd);
  if (IsTopmost(hwnd)) {
    auto it = std::find_if(m_topLevels.begin(), m_topLevels.end(), [this](HWND h) { return IsTopmost(h); });
    m_topLevels.insert(it, hwnd);
    return;
  }
  m_topLevels.insert(m_topLevels.begin(), hwnd);
}

void WindowRegistry::PlaceTopLevelBelow(HWND hwnd, HWND above) {
  if (hwnd == above) return;
  RemoveTopLevel(hwnd);
  auto it = std::find(m_topLevels.begin(), m_topLevels.end(), above);
  m_topLevels.insert(it, hwnd);
}

}  // namespace platform::ui::detail
