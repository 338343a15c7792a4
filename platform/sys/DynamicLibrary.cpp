/*
 * Wraps one dlopen handle. Open is where a handle is obtained, a move hands it on and leaves null
 * behind, and the destructor and move assignment close a handle that is still owned.
 */
#include "platform/sys/DynamicLibrary.h"

#include <dlfcn.h>

#include <cerrno>

#include <utility>

namespace platform::sys {

Result<DynamicLibrary> DynamicLibrary::Open(const std::string& name, Lifetime lifetime) {
  // With RTLD_NODELETE the later dlclose still runs but does not unmap the library, so pointers
  // into it stay valid.
  const int flags = RTLD_NOW | RTLD_LOCAL | (lifetime == Lifetime::Process ? RTLD_NODELETE : 0);
  void* handle = dlopen(name.c_str(), flags);
  if (!handle) {
    const char* why = dlerror();
    return MakeError(ENOENT, "dlopen " + name + ": " + (why ? why : "unknown error"));
  }
  return DynamicLibrary(handle);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    if (m_handle) dlclose(m_handle);
    m_handle = std::exchange(other.m_handle, nullptr);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() {
  if (m_handle) dlclose(m_handle);
}

void* DynamicLibrary::Symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

}  // namespace platform::sys
