/*
 * Copies whole records into and out of a shared memory view, holding the object's guard for each
 * access; without a view, reads and writes return 0 and Clear does nothing.
 */
#include "core/ipc/CmdMailbox.h"

#include <atomic>
#include <cstring>

DWORD CmdMailbox::Open(const std::string& mappingName) {
  std::lock_guard guard(m_guard);
  // An open view is kept whatever name is passed; switching to another mailbox takes a Close
  // first.
  if (m_view) return ERROR_SUCCESS;
  auto view = platform::sys::SharedMemory::Open(mappingName, kCmdMailboxSize);
  if (!view) return static_cast<DWORD>(view.error().code);
  m_view.emplace(std::move(*view));
  return ERROR_SUCCESS;
}

void CmdMailbox::Close() {
  std::lock_guard guard(m_guard);
  m_view.reset();
}

DWORD CmdMailbox::ViewLength() {
  std::lock_guard guard(m_guard);
  return m_view ? kCmdMailboxSize : 0;
}

DWORD CmdMailbox::Read(CmdMailboxRecord& out) {
  std::lock_guard guard(m_guard);
  if (!m_view) return 0;
  std::memcpy(&out, m_view->Data(), kCmdMailboxSize);
  return kCmdMailboxSize;
}

DWORD CmdMailbox::Write(const CmdMailboxRecord& record) {
  std::lock_guard guard(m_guard);
  if (!m_view) return 0;
  std::memcpy(m_view->Data(), &record, kCmdMailboxSize);
  return kCmdMailboxSize;
}

std::optional<std::int32_t> CmdMailbox::PeekState() {
  std::lock_guard guard(m_guard);
  if (!m_view) return std::nullopt;
  // Another process may write the record meanwhile; the state word is read whole.
  return std::atomic_ref<std::int32_t>(static_cast<CmdMailboxRecord*>(m_view->Data())->state).load();
}

void CmdMailbox::Clear() {
  std::lock_guard guard(m_guard);
  // All zeros means the state kCmdStateFree, so clearing the record is also what lets the next
  // sender write.
  if (m_view) std::memset(m_view->Data(), 0, kCmdMailboxSize);
}
