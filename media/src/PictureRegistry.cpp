#include "media/src/PictureRegistry.h"

namespace tramino {

PictureRegistry& PictureRegistry::Get() {
  static PictureRegistry registry;
  return registry;
}

int PictureRegistry::Add(RegisteredPicture picture) {
  auto shared = std::make_shared<const RegisteredPicture>(std::move(picture));
  std::lock_guard guard(m_lock);
  const int id = m_nextId++;
  m_pictures.emplace(id, std::move(shared));
  return id;
}

bool PictureRegistry::Remove(int id) {
  std::lock_guard guard(m_lock);
  return m_pictures.erase(id) > 0;
}

std::shared_ptr<const RegisteredPicture> PictureRegistry::Find(int id) const {
  std::lock_guard guard(m_lock);
  const auto it = m_pictures.find(id);
  return it == m_pictures.end() ? nullptr : it->second;
}

void PictureRegistry::Clear() {
  std::lock_guard guard(m_lock);
  m_pictures.clear();
}

}  // namespace tramino
