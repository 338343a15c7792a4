#include "platform/sys/NamedMutex.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/sys/NamedObjectFile.h"

namespace platform::sys {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(2);

}  // namespace

struct NamedMutex::Impl {
  explicit Impl(NamedObjectFile file) : file(std::move(file)) {}
  NamedObjectFile file;
  // The file lock belongs to this open, which all threads of the process share through this
  // object, so the threads exclude each other here first.
  std::timed_mutex threads;
};

Result<NamedMutex> NamedMutex::Open(std::string_view win32Name) {
  Result<NamedObjectFile> file = NamedObjectFile::Open(win32Name, 0);
  if (!file) return Unexpected{file.error()};
  return NamedMutex(std::make_unique<Impl>(std::move(*file)));
}

NamedMutex::NamedMutex(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
NamedMutex::NamedMutex(NamedMutex&&) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&&) noexcept = default;
NamedMutex::~NamedMutex() = default;

void NamedMutex::Lock() {
  m_impl->threads.lock();
  while (!LockByte(m_impl->file.Fd(), NamedObjectFile::kUserLockByte, LockKind::Exclusive, LockWait::Yes)) {
    // Only a broken descriptor fails here; retrying slowly beats returning unlocked.
    std::this_thread::sleep_for(kPollStep);
  }
}

bool NamedMutex::TryLock(DWORD timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!m_impl->threads.try_lock_until(deadline)) return false;
  for (;;) {
    if (LockByte(m_impl->file.Fd(), NamedObjectFile::kUserLockByte, LockKind::Exclusive, LockWait::No)) return true;
    if (Clock::now() >= deadline) {
      m_impl->threads.unlock();
      return false;
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

void NamedMutex::Unlock() {
  LockByte(m_impl->file.Fd(), NamedObjectFile::kUserLockByte, LockKind::Unlock, LockWait::No);
  m_impl->threads.unlock();
}

}  // namespace platform::sys
