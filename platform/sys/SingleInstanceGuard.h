// The mark that one process of a program runs for this user. The first process to claim the
// name holds it until the guard is released or destroyed or the process ends (also by a
// crash); later claims see it held.
//
// Thread: one owner.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/sys/NamedObjectFile.h"

namespace platform::sys {

enum class InstanceClaim { Ours, HeldByAnother };

class SingleInstanceGuard {
 public:
  // Ours: this guard now holds the name (claiming again while it does changes nothing).
  // HeldByAnother: another process, or another guard of this one, holds it; nothing is kept.
  Result<InstanceClaim> TryClaim(std::string_view win32Name);
  bool IsHeld() const { return m_file.has_value(); }
  void Release() { m_file.reset(); }

 private:
  std::optional<NamedObjectFile> m_file;
};

}  // namespace platform::sys
