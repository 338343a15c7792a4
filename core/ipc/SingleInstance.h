// Whether another process of this program already runs for this user. The first process to ask
// keeps the program's instance mark until this object is destroyed or the process ends (a crash
// included); a later process asking sees it held.
//
// Thread: the owner's.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"
#include "platform/sys/SingleInstanceGuard.h"

class CSingleInstance {
 public:
  // The mark of the running executable (CmdChannelNames::instance).
  CSingleInstance();
  explicit CSingleInstance(std::string markName);
  virtual ~CSingleInstance() = default;
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // TRUE when another process holds the mark. FALSE when this process holds it now, and also
  // when the mark cannot be made at all (the program then runs as if it were the first).
  BOOL IsAnotherRunning();

 private:
  std::string m_name;
  platform::sys::SingleInstanceGuard m_guard;
};
