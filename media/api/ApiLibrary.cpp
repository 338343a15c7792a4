// Library start and end, instances, callback registration and the utilities.
#include <cstring>
#include <optional>

#include "media/api/ApiCommon.h"
#include "media/src/PictureRegistry.h"
#include "media/src/TimeBase.h"
#include "media/src/capture/ScrnCapture.h"
#include "media/src/play/Player.h"
#include "media/src/write/Exporter.h"
#include "platform/base/Md5.h"

using namespace tramino;
using namespace tramino::api;

extern "C" {

int32_t Tramino_InitLib(void) {
  return Guarded(__func__, [] {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() == 0) {
      OpenLog();
      RouteFfmpegLog();
      // The device formats are registered when a camera is first opened (DeviceFormats.h).
    }
    ++InitCount();
    return TRAMINO_OK;
  });
}

void Tramino_FiniLib(void) {
  GuardedVoid(__func__, [] {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return;
    if (--InitCount() > 0) return;
    // Destroying an instance stops its threads; the waits set the interface lock aside.
    std::vector<std::shared_ptr<CInstance>> all = InstanceRegistry::Get().RemoveAll();
    all.clear();
    if (InitCount() > 0) return;  // started again while the instances went
    PictureRegistry::Get().Clear();
    CloseLog();
  });
}

void Tramino_RegLogCB(LogLineCB cb) {
  GuardedVoid(__func__, [cb] { SetLogSink(cb); });
}

int32_t Tramino_GetNewInstance(int32_t type, void** outHandle) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!outHandle) return TRAMINO_E_ARGUMENT;
    *outHandle = nullptr;
    std::shared_ptr<CInstance> instance;
    switch (type) {
      case TRAMINO_PLAYER: instance = std::make_shared<CPlayer>(); break;
      case TRAMINO_SCREEN_RECORDER: instance = std::make_shared<CScrnCapture>(); break;
      case TRAMINO_EXPORTER: instance = std::make_shared<CExporter>(); break;
      default: return TRAMINO_E_NOT_SUPPORTED;
    }
    void* handle = instance->Handle();
    InstanceRegistry::Get().Add(std::move(instance));
    *outHandle = handle;
    return TRAMINO_OK;
  });
}

int32_t Tramino_FreeInstance(void** handle) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0 || !handle || !*handle) return TRAMINO_E_NOT_STARTED;
    std::shared_ptr<CInstance> instance = InstanceRegistry::Get().Remove(*handle);
    if (!instance) return TRAMINO_E_HANDLE;
    instance.reset();
    *handle = nullptr;
    return TRAMINO_OK;
  });
}

int32_t Tramino_RegFIdxCB(void* handle, FIdxCB cb, void* user) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.RegFIdxCB(cb, user); });
}

int32_t Tramino_RegVSizeCB(void* handle, VSizeCB cb, void* user) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.RegVSizeCB(cb, user); });
}

int32_t Tramino_RegMarkCB(void* handle, MarkCB cb, void* user) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.RegMarkCB(cb, user); });
}

int32_t Tramino_RegTaskJsCB(void* handle, TaskJsCB cb, void* user, int32_t extra) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.RegTaskJsCB(cb, user, extra); });
}

int32_t Tramino_GetFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* framePeriodMs,
                            int32_t* bitRate, int32_t* durationMs) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!width || !height || !framePeriodMs || !bitRate || !durationMs) return 0;
    // A private exporter: nobody else can reach it, so nothing needs registering.
    CExporter exporter;
    tramino::CClip* clip = nullptr;
    if (exporter.AddVideoClip(path, true, true, 0, &clip) != TRAMINO_OK) return 0;
    if (exporter.GetMediaInfo(clip, width, height, framePeriodMs, bitRate) != TRAMINO_OK) return 0;
    *durationMs = 0;
    return exporter.WithClip(clip, StopFirst::No, TRAMINO_E_HANDLE,
                             [&](tramino::CClip& c) { return c.SourceDuration(durationMs); }) == TRAMINO_OK
               ? 1
               : 0;
  });
}

void Tramino_StrTransTo32ByteMd5(const char* text, char* out) {
  if (!text || !out) return;
  const std::string digest = platform::Md5Hex(text);
  std::memcpy(out + std::strlen(out), digest.c_str(), digest.size() + 1);
}

void Tramino_CcTime2FfTime(int32_t speedIndex, int32_t* ms) {
  if (ms) *ms = CcToFf(speedIndex, *ms);
}

void Tramino_FfTime2CcTime(int32_t speedIndex, int32_t* ms) {
  if (ms) *ms = FfToCc(speedIndex, *ms);
}

void Tramino_CcTime2FfTimeX(int32_t speedIndex, int64_t* ms) {
  if (ms) *ms = CcToFf64(speedIndex, *ms);
}

void Tramino_FfTime2CcTimeX(int32_t speedIndex, int64_t* ms) {
  if (ms) *ms = FfToCc64(speedIndex, *ms);
}

void Tramino_FreeBuf(void** buf) {
  GuardedVoid(__func__, [&] {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0 || !buf || !*buf) return;
    delete[] static_cast<std::uint8_t*>(*buf);  // every buffer the engine hands out is an array of bytes
    *buf = nullptr;
  });
}

int32_t Tramino_RegBlankPicture(int32_t pixelFormat, int32_t width, int32_t height, const void* pixels, int32_t bytes,
                                int32_t* outId) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!outId) return TRAMINO_E_ARGUMENT;
    std::optional<RegisteredPicture> picture =
        MakeRegisteredPicture(pixelFormat, width, height, static_cast<const std::uint8_t*>(pixels), bytes);
    if (!picture) return TRAMINO_E_ARGUMENT;
    *outId = PictureRegistry::Get().Add(std::move(*picture));
    return TRAMINO_OK;
  });
}

int32_t Tramino_UnregBlankPicture(int32_t pictureId) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    return PictureRegistry::Get().Remove(pictureId) ? TRAMINO_OK : TRAMINO_E_HANDLE;
  });
}

}  // extern "C"
