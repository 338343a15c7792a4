// Interface functions whose engine parts (writing, capture, sound devices, pictures) this
// library does not offer: after the common checks they answer 7.
#include "media/api/ApiCommon.h"

using namespace tramino;
using namespace tramino::api;

namespace {

std::int32_t NotOffered(const char* function, void* handle) {
  return WithInstance(function, handle, [](CInstance&) { return TRAMINO_E_NOT_SUPPORTED; });
}

// Functions without a handle that still need a started library.
std::int32_t NotOfferedWhenStarted(const char* function) {
  return Guarded(function, [] {
    std::lock_guard api(ApiLock::Get());
    return InitCount() <= 0 ? TRAMINO_E_NOT_STARTED : TRAMINO_E_NOT_SUPPORTED;
  });
}

}  // namespace

extern "C" {

int32_t Tramino_SetAEffect(void* handle, int32_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetAEffect(void* handle, int32_t*) { return NotOffered(__func__, handle); }

int32_t Tramino_StartCheckSound(CheckSoundCB, void*, void**, int32_t) { return NotOfferedWhenStarted(__func__); }
int32_t Tramino_StopCheckSound(void* obj) {
  return Guarded(__func__, [obj] {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    return obj ? TRAMINO_E_NOT_SUPPORTED : TRAMINO_OK;
  });
}
// The answer is the number of mixer devices set (4 when not started).
int32_t Tramino_SetSoundVolume(int32_t) {
  return Guarded(__func__, [] {
    std::lock_guard api(ApiLock::Get());
    return InitCount() <= 0 ? TRAMINO_E_NOT_STARTED : 0;
  });
}
int32_t Tramino_GetSoundVolume(int32_t*) { return NotOfferedWhenStarted(__func__); }

int32_t Tramino_CreateACaptureObj(::CAudioCapture**) { return NotOfferedWhenStarted(__func__); }
void Tramino_DestroyACaptureObj(::CAudioCapture**) {}
void Tramino_RegACaptureCB(::CAudioCapture*, ACaptureErrorCB, ACaptureDoneCB, void*) {}
int32_t Tramino_RunACapture(::CAudioCapture*, const char*, int32_t, const char*, uint8_t) {
  return NotOfferedWhenStarted(__func__);
}
void Tramino_StopACapture(::CAudioCapture*, uint8_t, int32_t) {}

}  // extern "C"
