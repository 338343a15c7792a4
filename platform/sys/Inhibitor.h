// Keeps the desktop from blanking the screen or the computer from sleeping while it is held.
// Backed by a systemd-inhibit lock that lives in a child process: nothing in the system's
// settings is changed, and the lock goes with this process however it ends (the child sees its
// input close and leaves). Thread: one owner; not safe for concurrent use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/sys/ChildProcess.h"

namespace platform::sys {

enum class InhibitWhat {
  Idle,          // screen saver and screen blanking
  IdleAndSleep,  // also suspend and hibernation
};

class Inhibitor {
 public:
  // tool: the systemd-inhibit program (a path or a name looked up in PATH).
  explicit Inhibitor(std::string tool = "systemd-inhibit");
  ~Inhibitor();
  Inhibitor(const Inhibitor&) = delete;
  Inhibitor& operator=(const Inhibitor&) = delete;

  // Takes the lock; waits until the system has granted it. Nothing happens when it is held
  // already. who and why are shown by the desktop's list of inhibitors. Errors:
  // ERROR_FILE_NOT_FOUND when the tool is not installed, ERROR_NOT_SUPPORTED when it refused
  // (no system bus, say; the text holds its message), WAIT_TIMEOUT when it did not answer.
  Result<void> Acquire(InhibitWhat what, std::string_view who, std::string_view why);
  void Release();
  // False also when the lock was lost (its process was ended from outside).
  bool IsHeld();
  // The process that holds the lock; 0 when none.
  DWORD HolderPid() const { return m_holder ? m_holder->Pid() : 0; }

 private:
  std::string m_tool;
  std::optional<ChildProcess> m_holder;
};

}  // namespace platform::sys
