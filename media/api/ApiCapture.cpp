// Microphones, the level check, the microphone volume, the screen recorder's audio effect and
// the audio capture to a file (dubbing).
#include <algorithm>
#include <cstring>
#include <set>

#include "media/api/ApiCommon.h"
#include "media/src/capture/AudioCapture.h"
#include "media/src/capture/SoundIn.h"
#include "platform/av/Microphones.h"

using namespace tramino;
using namespace tramino::api;

namespace {

// The level-check and audio-capture objects handed out and not yet destroyed. A pointer that
// is not among them is ignored rather than followed. Under the interface lock.
std::set<const void*>& LiveObjects() {
  static std::set<const void*> objects;
  return objects;
}

bool IsLive(const void* object) { return object && LiveObjects().count(object) != 0; }

tramino::CAudioCapture* ToEngine(::CAudioCapture* capture) { return reinterpret_cast<tramino::CAudioCapture*>(capture); }

// A name cut to fit a slot of that size at a character boundary.
void CopyName(const std::string& name, char* slot, std::size_t size) {
  std::size_t length = std::min(name.size(), size - 1);
  while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  std::memcpy(slot, name.data(), length);
  slot[length] = '\0';
}

}  // namespace

extern "C" {

int32_t Tramino_SetAEffect(void* handle, int32_t effect) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.SetAEffect(effect); });
}

int32_t Tramino_GetAEffect(void* handle, int32_t* effect) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.GetAEffect(effect); });
}

int32_t Tramino_GetAudioDevs(char names[][256], int32_t capacity) {
  return Guarded(__func__, [&]() -> std::int32_t {
    if (!names || capacity <= 0) return 0;
    auto microphones = platform::av::ListMicrophones();
    if (!microphones) return 0;
    const auto count = std::min(microphones->size(), static_cast<std::size_t>(capacity));
    for (std::size_t i = 0; i < count; ++i) CopyName((*microphones)[i].description, names[i], 256);
    return static_cast<std::int32_t>(count);
  });
}

int32_t Tramino_StartCheckSound(CheckSoundCB cb, void* user, void** outObj, int32_t deviceId) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!outObj) return TRAMINO_E_ARGUMENT;
    auto soundIn = std::make_unique<CSoundIn>();
    int channels = 0, rate = 0, format = 0;
    if (deviceId < -1 || !CSoundIn::GetWaveFmt(deviceId, &channels, &rate, &format)) return TRAMINO_E_NOT_SUPPORTED;
    soundIn->SetCheckSoundCallback(cb, user);
    if (const int code = soundIn->StartMic(deviceId, channels, rate, format, -1); code != TRAMINO_OK) return code;
    *outObj = soundIn.get();
    LiveObjects().insert(soundIn.release());
    return TRAMINO_OK;
  });
}

int32_t Tramino_StopCheckSound(void* obj) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!obj) return TRAMINO_OK;
    if (!IsLive(obj)) return TRAMINO_E_HANDLE;
    LiveObjects().erase(obj);
    delete static_cast<CSoundIn*>(obj);  // handed out by Tramino_StartCheckSound
    return TRAMINO_OK;
  });
}

int32_t Tramino_SetSoundVolume(int32_t percent) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    return CSoundIn::SetMicVolume(percent);
  });
}

int32_t Tramino_GetSoundVolume(int32_t* percent) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!percent) return TRAMINO_E_ARGUMENT;
    return CSoundIn::GetVolume(percent);
  });
}

int32_t Tramino_CreateACaptureObj(::CAudioCapture** out) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!out) return TRAMINO_E_ARGUMENT;
    auto* capture = new tramino::CAudioCapture();
    LiveObjects().insert(capture);
    *out = reinterpret_cast<::CAudioCapture*>(capture);
    return TRAMINO_OK;
  });
}

void Tramino_DestroyACaptureObj(::CAudioCapture** obj) {
  GuardedVoid(__func__, [&] {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0 || !obj || !IsLive(*obj)) return;
    LiveObjects().erase(*obj);
    delete ToEngine(*obj);  // made by Tramino_CreateACaptureObj
    *obj = nullptr;
  });
}

void Tramino_RegACaptureCB(::CAudioCapture* obj, ACaptureErrorCB onError, ACaptureDoneCB onDone, void* user) {
  GuardedVoid(__func__, [&] {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0 || !IsLive(obj)) return;
    ToEngine(obj)->RegisterCallbacks(onError, onDone, user);
  });
}

int32_t Tramino_RunACapture(::CAudioCapture* obj, const char* inputName, int32_t maxMs, const char* outFile,
                            uint8_t denoise) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0 || !obj) return TRAMINO_E_NOT_STARTED;
    if (!IsLive(obj)) return TRAMINO_E_HANDLE;
    return ToEngine(obj)->Run(inputName, maxMs, outFile, denoise != 0);
  });
}

void Tramino_StopACapture(::CAudioCapture* obj, uint8_t cut, int32_t ms) {
  GuardedVoid(__func__, [&] {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0 || !IsLive(obj)) return;
    ToEngine(obj)->Stop(cut != 0, ms);
  });
}

}  // extern "C"
