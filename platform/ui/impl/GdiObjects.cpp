#include "platform/ui/impl/GdiObjects.h"

#include "platform/ui/gdi/GdiObject.h"

namespace platform::ui::detail {

GdiObject::~GdiObject() {
  // A caller's wrapper outliving its object only forgets the handle.
  if (wrapper && !ownedWrapper) wrapper->m_hObject = nullptr;
}

BitmapObject::~BitmapObject() { GiveBackFine(fine); }

const ResolvedFont& FontObject::Resolved() const {
  std::call_once(m_made, [this] { m_resolved = ResolveFont(logFont); });
  return m_resolved;
}

GdiTable& GdiTable::Instance() {
  static GdiTable table;
  return table;
}

void* GdiTable::Add(std::shared_ptr<GdiObject> object) {
  std::lock_guard guard(m_lock);
  const std::uintptr_t id = m_nextId;
  m_nextId += 4;
  void* handle = reinterpret_cast<void*>(id);
  object->handle = handle;
  m_objects.emplace(id, std::move(object));
  return handle;
}

std::shared_ptr<GdiObject> GdiTable::Find(const void* handle) const {
  if (!handle) return nullptr;
  std::lock_guard guard(m_lock);
  auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == m_objects.end() ? nullptr : it->second;
}

bool GdiTable::Remove(const void* handle) {
  std::shared_ptr<GdiObject> gone;  // released outside the lock
  std::lock_guard guard(m_lock);
  auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == m_objects.end()) return false;
  if (it->second->stock) return true;
  gone = std::move(it->second);
  m_objects.erase(it);
  return true;
}

std::size_t GdiTable::Count() const {
  std::lock_guard guard(m_lock);
  return m_objects.size();
}

}  // namespace platform::ui::detail
