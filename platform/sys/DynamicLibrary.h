// A shared library loaded while the program runs, for code that a start should not pay for
// until it is needed. Any thread; one owner.
#pragma once

#include <string>

#include "platform/base/Result.h"

namespace platform::sys {

class DynamicLibrary {
 public:
  // Process: the library stays loaded after the object goes (it registered things elsewhere
  // that point into it).
  enum class Lifetime { Object, Process };

  // Loads the library by its file name ("libz.so.1", searched as the dynamic linker searches)
  // or path, resolving all its symbols now.
  static Result<DynamicLibrary> Open(const std::string& name, Lifetime lifetime = Lifetime::Object);

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary();

  // The address of an exported symbol; null when the library has none of that name.
  void* Symbol(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : m_handle(handle) {}
  void* m_handle = nullptr;
};

}  // namespace platform::sys
