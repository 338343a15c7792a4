#include "core/ipc/ProcessLock.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/Log.h"
#include "platform/sys/FileLock.h"

struct ProcessLock::State {
  // Serialises this process's threads and lets the holding thread in again; the lock file
  // only sees the outermost Lock and Unlock of a thread.
  std::recursive_mutex threads;
  // Guarded by threads:
  int depth = 0;
  // Set before the state is shared, never changed after; none: this process only.
  std::optional<platform::sys::FileLock> file;
};

namespace {

// Every live lock of a name, so that all objects of that name in the process share it. The
// entries are ProcessLock::State. Never destroyed: locks held by static objects are still
// dropped while the process exits.
std::mutex g_registryLock;
std::map<std::string, std::weak_ptr<void>>& Registry() {
  static auto* registry = new std::map<std::string, std::weak_ptr<void>>;
  return *registry;
}

}  // namespace

ProcessLock::ProcessLock(const char* name) {
  if (!name) {
    m_state = std::make_shared<State>();
    return;
  }
  const std::string fileName = std::string(name) + "_PROCESSLOCK";
  std::lock_guard<std::mutex> registryHold(g_registryLock);
  auto& registry = Registry();
  if (auto found = registry.find(fileName); found != registry.end()) {
    m_state = std::static_pointer_cast<State>(found->second.lock());
    if (m_state) return;
  }
  m_state = std::make_shared<State>();
  Result<platform::sys::FileLock> file = platform::sys::FileLock::OpenNamed(fileName);
  if (file) {
    m_state->file.emplace(std::move(*file));
  } else {
    Log(kLogError, "process lock %s: %s; only this process is serialised", fileName.c_str(), file.error().text.c_str());
  }
  registry[fileName] = m_state;
}

ProcessLock::~ProcessLock() {
  std::lock_guard<std::mutex> registryHold(g_registryLock);
  // Dropping the last owner of a name leaves an expired entry; sweep those so that the map
  // does not grow with names that come and go.
  m_state.reset();
  auto& registry = Registry();
  for (auto it = registry.begin(); it != registry.end();) {
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  }
}

void ProcessLock::Lock() {
  m_state->threads.lock();
  if (m_state->depth++ == 0 && m_state->file) {
    if (Result<void> locked = m_state->file->Lock(); !locked) {
      Log(kLogError, "process lock: %s; going on without the other processes", locked.error().text.c_str());
    }
  }
}

void ProcessLock::Unlock() {
  if (--m_state->depth == 0 && m_state->file) m_state->file->Unlock();
  m_state->threads.unlock();
}

BOOL ProcessLock::IsShared() const { return m_state->file.has_value() ? TRUE : FALSE; }
