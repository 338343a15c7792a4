// Channel names for one test: the program name and the lock names are unique per test, so
// tests running side by side never share a mailbox or wait on each other's locks.
#pragma once

#include <string>

#include "core/ipc/CmdChannel.h"

namespace testing_support {

inline CmdChannelNames TestChannelNames(const std::string& program, const std::string& lockTag) {
  CmdChannelNames names = CmdChannelNames::ForProgram(program);
  names.recordLock = "Global\\" + lockTag + "_RECORD";
  names.senderLock = "Global\\" + lockTag + "_SENDER";
  return names;
}

}  // namespace testing_support
