// The registry of live interface handles and the library's start count. Handles stay alive
// while an interface call uses them (shared ownership), so a free from another thread
// during a call's wait cannot pull the object away under it. Any thread; the registry lock is
// taken inside the interface lock, never the other way round.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "media/src/Instance.h"

namespace tramino {

class InstanceRegistry {
 public:
  static InstanceRegistry& Get();

  void Add(std::shared_ptr<CInstance> instance);
  std::shared_ptr<CInstance> Find(const void* handle) const;
  std::shared_ptr<CInstance> Remove(const void* handle);
  std::vector<std::shared_ptr<CInstance>> RemoveAll();
  // Whether any live instance holds this clip.
  bool AnyHoldsClip(const void* clip) const;

 private:
  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::map<const void*, std::shared_ptr<CInstance>> m_instances;
};

// The count of library starts not yet balanced by an end. Under the interface lock.
int& InitCount();

}  // namespace tramino
