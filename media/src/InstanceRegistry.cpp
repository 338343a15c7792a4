#include "media/src/InstanceRegistry.h"

namespace tramino {

InstanceRegistry& InstanceRegistry::Get() {
  static InstanceRegistry registry;
  return registry;
}

void InstanceRegistry::Add(std::shared_ptr<CInstance> instance) {
  std::lock_guard guard(m_lock);
  const void* handle = instance->Handle();
  m_instances[handle] = std::move(instance);
}

std::shared_ptr<CInstance> InstanceRegistry::Find(const void* handle) const {
  std::lock_guard guard(m_lock);
  const auto it = m_instances.find(handle);
  return it == m_instances.end() ? nullptr : it->second;
}

std::shared_ptr<CInstance> InstanceRegistry::Remove(const void* handle) {
  std::lock_guard guard(m_lock);
  const auto it = m_instances.find(handle);
  if (it == m_instances.end()) return nullptr;
  std::shared_ptr<CInstance> instance = std::move(it->second);
  m_instances.erase(it);
  return instance;
}

std::vector<std::shared_ptr<CInstance>> InstanceRegistry::RemoveAll() {
  std::lock_guard guard(m_lock);
  std::vector<std::shared_ptr<CInstance>> all;
  all.reserve(m_instances.size());
  for (auto& entry : m_instances) all.push_back(std::move(entry.second));
  m_instances.clear();
  return all;
}

bool InstanceRegistry::AnyHoldsClip(const void* clip) const {
  std::vector<std::shared_ptr<CInstance>> all;
  {
    std::lock_guard guard(m_lock);
    for (const auto& entry : m_instances) all.push_back(entry.second);
  }
  for (const auto& instance : all) {
    if (instance->HoldsClip(clip)) return true;
  }
  return false;
}

int& InitCount() {
  static int count = 0;
  return count;
}

}  // namespace tramino
