// A shared library opened by the first lookup of one of its functions, for code whose start
// should not pay for a library until it is needed. Once opened it stays for the rest of the
// process, so that the addresses handed out stay valid.
//
// Thread: any. When several threads look up at once, the library is opened once and every one
// of them waits for that and sees its result.
#pragma once

#include <mutex>
#include <optional>

#include "platform/sys/DynamicLibrary.h"

namespace platform::av {

class LazyLibrary {
 public:
  // The name as the dynamic linker searches it ("libz.so.1"); a literal, kept by pointer.
  // Constant-initialised at namespace scope, so usable from any static initialiser.
  constexpr explicit LazyLibrary(const char* name) : m_name(name) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Opens the library unless that was done; false when it cannot be opened, which is logged
  // the first time only.
  bool Load();

  // The address of an exported function, opening the library first; null when the library or
  // the function is missing (logged).
  void* Find(const char* function);

  const char* Name() const { return m_name; }

 private:
  const char* m_name;
  std::once_flag m_once;
  // Written once, under m_once.
  std::optional<sys::DynamicLibrary> m_library;
};

}  // namespace platform::av
