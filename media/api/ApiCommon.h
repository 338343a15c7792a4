// The frame every exported function shares: no exception crosses the interface, the
// interface lock, the start count and the handle checks (4 not started, 2 null handle,
// 3 unknown handle), then the instance's own operation.
#pragma once

#include <exception>
#include <mutex>
#include <new>

#include "media/Tramino.h"
#include "media/src/ApiLock.h"
#include "media/src/Clip.h"
#include "media/src/EngineLog.h"
#include "media/src/Instance.h"
#include "media/src/InstanceRegistry.h"

namespace tramino::api {

// Runs body and turns an escaping exception into a code (and one log line).
template <typename Body>
std::int32_t Guarded(const char* function, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return TRAMINO_E_ALLOC;
  } catch (const std::exception& e) {
    LogLine(kLogError, "%s failed: %s", function, e.what());
  } catch (...) {
    LogLine(kLogError, "%s failed", function);
  }
  return TRAMINO_E_MISSING;
}

template <typename Body>
void GuardedVoid(const char* function, Body&& body) noexcept {
  Guarded(function, [&] {
    body();
    return TRAMINO_OK;
  });
}

// The common checks, then body(instance) with the interface lock held. unknownCode is what an
// unregistered handle answers (3, or 7 for the functions that treat it as an unsupported type).
template <typename Body>
std::int32_t WithInstance(const char* function, void* handle, Body&& body, std::int32_t unknownCode = TRAMINO_E_HANDLE) {
  return Guarded(function, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!handle) return TRAMINO_E_ARGUMENT;
    // Held for the whole call: a free from another thread while this call waits cannot
    // destroy the object under it.
    const std::shared_ptr<CInstance> instance = InstanceRegistry::Get().Find(handle);
    if (!instance) return unknownCode;
    return body(*instance);
  });
}

// Clip handles are only ever compared with the clips an instance holds before they are used.
inline CClip* ToEngine(::CClip* clip) { return reinterpret_cast<CClip*>(clip); }
inline ::CClip* ToInterface(CClip* clip) { return reinterpret_cast<::CClip*>(clip); }

}  // namespace tramino::api
