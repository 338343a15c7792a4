// Named shared memory: one block of bytes that every process of this user that opens the same
// name sees. Backed by a named object (see NamedObjectFile.h): created 0600, refused when
// another user owns the name, fresh (zeroed) when no other process held it, gone when the
// last holder closes it. Thread: one owner; the mapped bytes are shared with other processes
// and threads, and their users agree on how they are guarded.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/base/Result.h"

namespace platform::sys {

class SharedMemory {
 public:
  // Opens or creates the block with `size` bytes and maps all of it for reading and writing.
  static Result<SharedMemory> Open(std::string_view win32Name, std::size_t size);

  SharedMemory(SharedMemory&&) noexcept;
  SharedMemory& operator=(SharedMemory&&) noexcept;
  ~SharedMemory();

  void* Data() const;
  std::size_t Size() const;
  // True when this open made the block (what Windows reports as "did not exist before").
  bool Created() const;

 private:
  struct Impl;
  explicit SharedMemory(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::sys
