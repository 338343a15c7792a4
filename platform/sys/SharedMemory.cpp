/*
 * Maps a named object file into memory and keeps the file and its mapping together in one Impl.
 * Open sizes the file before mapping it, and destroying the Impl unmaps the bytes before the file
 * is closed.
 */
#include "platform/sys/SharedMemory.h"

#include <sys/mman.h>

#include <cerrno>

#include "platform/sys/NamedObjectFile.h"
#include "platform/sys/Win32Error.h"

namespace platform::sys {

struct SharedMemory::Impl {
  explicit Impl(NamedObjectFile file) : file(std::move(file)) {}
  ~Impl() {
    // Null means mmap failed in Open, which leaves only the file to close.
    if (data != nullptr) munmap(data, size);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  NamedObjectFile file;
  void* data = nullptr;
  std::size_t size = 0;
};

Result<SharedMemory> SharedMemory::Open(std::string_view win32Name, std::size_t size) {
  if (size == 0) return MakeError(static_cast<int>(ERROR_INVALID_PARAMETER), "shared memory: size 0");
  Result<NamedObjectFile> file = NamedObjectFile::Open(win32Name, size);
  if (!file) return Unexpected{file.error()};
  auto impl = std::make_unique<Impl>(std::move(*file));
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, impl->file.Fd(), 0);
  if (data == MAP_FAILED) return ErrnoError(errno, "mmap", impl->file.Name());
  impl->data = data;
  // The size asked for, not the file's: opening an 8192-byte object with 4096 maps and reports
  // 4096.
  impl->size = size;
  return SharedMemory(std::move(impl));
}

SharedMemory::SharedMemory(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
SharedMemory::SharedMemory(SharedMemory&&) noexcept = default;
SharedMemory& SharedMemory::operator=(SharedMemory&&) noexcept = default;
SharedMemory::~SharedMemory() = default;

// A moved-from object has no Impl, so these accessors answer null, 0 and false.
void* SharedMemory::Data() const { return m_impl ? m_impl->data : nullptr; }
std::size_t SharedMemory::Size() const { return m_impl ? m_impl->size : 0; }
bool SharedMemory::Created() const { return m_impl && m_impl->file.Created(); }

}  // namespace platform::sys
