#include "platform/av/codecs/LazyLibrary.h"

#include "platform/base/Diagnostic.h"

namespace platform::av {

bool LazyLibrary::Load() {
  std::call_once(m_once, [this] {
    auto library = sys::DynamicLibrary::Open(m_name, sys::DynamicLibrary::Lifetime::Process);
    if (!library) {
      Diagnose(DiagnosticLevel::Error, "%s", library.error().text.c_str());
      return;
    }
    m_library.emplace(std::move(*library));
  });
  return m_library.has_value();
}

void* LazyLibrary::Find(const char* function) {
  if (!Load()) return nullptr;
  void* address = m_library->Symbol(function);
  if (!address) Diagnose(DiagnosticLevel::Error, "%s has no function %s", m_name, function);
  return address;
}

}  // namespace platform::av
