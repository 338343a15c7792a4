// The command channel's mailbox: one record in named shared memory that a sending process
// fills and the receiving process empties. Its layout is shared by every program of the suite
// that speaks the channel and must not change.
//
// Thread: any; the guard serialises the threads of this process on one object. Processes are
// serialised by the channel's record lock (CmdChannel.h), not here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/WinTypes.h"
#include "platform/sys/SharedMemory.h"

inline constexpr std::int32_t kCmdStateFree = 0;
inline constexpr std::int32_t kCmdStateWaiting = 1;
inline constexpr std::size_t kCmdTextField = 4100;
// Text bytes a command may carry, leaving room for the NUL.
inline constexpr std::size_t kCmdMaxTextBytes = 4098;
// Characters a command may carry; longer texts are cut.
inline constexpr std::size_t kCmdMaxTextChars = 2047;

struct CmdMailboxRecord {
  std::int32_t state = kCmdStateFree;  // kCmdStateWaiting while a command waits
  std::int32_t sender = 0;             // process id of the sender
  char text[kCmdTextField] = {};       // UTF-8, NUL-terminated
};
static_assert(sizeof(CmdMailboxRecord) == 4108, "the mailbox layout is shared between processes");
static_assert(offsetof(CmdMailboxRecord, sender) == 4 && offsetof(CmdMailboxRecord, text) == 8);

inline constexpr DWORD kCmdMailboxSize = sizeof(CmdMailboxRecord);

class CmdMailbox {
 public:
  // Maps the mailbox of that name when no view exists yet; a mailbox that nobody held is
  // fresh (zeroed). 0 or the error code.
  DWORD Open(const std::string& mappingName);
  void Close();
  // kCmdMailboxSize once mapped, else 0.
  DWORD ViewLength();

  // Copies the whole record; the bytes copied (0 when not mapped).
  DWORD Read(CmdMailboxRecord& out);
  // Writes the whole record; the bytes written (0 when not mapped).
  DWORD Write(const CmdMailboxRecord& record);
  // The state field alone, for a sender that polls; nothing when not mapped.
  std::optional<std::int32_t> PeekState();
  void Clear();

 private:
  std::mutex m_guard;
  // Guarded by m_guard:
  std::optional<platform::sys::SharedMemory> m_view;
};
