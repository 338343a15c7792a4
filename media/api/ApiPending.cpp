// Interface functions whose engine parts (rendering, playback, effects, writing, capture,
// devices, pictures) this library does not offer: after the common checks they answer 7.
#include "media/api/ApiCommon.h"

using namespace tramino;
using namespace tramino::api;

namespace {

std::int32_t NotOffered(const char* function, void* handle) {
  return WithInstance(function, handle, [](CInstance&) { return TRAMINO_E_NOT_SUPPORTED; });
}

// Run, Stop, Pause and the first-frame grab treat an unknown handle like an unsupported type.
std::int32_t NotOfferedAnyHandle(const char* function, void* handle) {
  return WithInstance(
      function, handle, [](CInstance&) { return TRAMINO_E_NOT_SUPPORTED; }, TRAMINO_E_NOT_SUPPORTED);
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

int32_t Tramino_SetVPlayWnd(void* handle, HWND) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVPlayWnd(void* handle, HWND*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVDrawViewUseGdi(void* handle, uint8_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVDrawViewUseGdi(void* handle, uint8_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVEffect(void* handle, int32_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVEffect(void* handle, int32_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVLightness(void* handle, int32_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVLightness(void* handle, int32_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVContrast(void* handle, int32_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVContrast(void* handle, int32_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVSaturation(void* handle, int32_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVSaturation(void* handle, int32_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVMirrorLeftRight(void* handle, uint8_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVMirrorLeftRight(void* handle, uint8_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVMirrorUpDown(void* handle, uint8_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVMirrorUpDown(void* handle, uint8_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVRotateAngle(void* handle, int32_t, COLORREF) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVRotateAngle(void* handle) { return NotOffered(__func__, handle); }
int32_t Tramino_SetVEnableMark(void* handle, uint8_t) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVEnableMark(void* handle, uint8_t*) { return NotOffered(__func__, handle); }

int32_t Tramino_GetVFileFirstFrame(void* handle, ::CClip*, FrameInfo*, void**, int32_t*) {
  return NotOfferedAnyHandle(__func__, handle);
}
int32_t Tramino_Run(void* handle, ::CClip* clip, uint8_t render, int32_t startMs, uint8_t startPaused, int32_t flag) {
  return WithInstance(
      __func__, handle,
      [&](CInstance& instance) { return instance.Run(ToEngine(clip), render != 0, startMs, startPaused != 0, flag); },
      TRAMINO_E_NOT_SUPPORTED);
}
int32_t Tramino_SeekPTimeXxStartPlay(void* handle, int32_t) { return NotOffered(__func__, handle); }
int32_t Tramino_Stop(void* handle, int32_t flag) {
  return WithInstance(
      __func__, handle, [&](CInstance& instance) { return instance.Stop(flag); }, TRAMINO_E_NOT_SUPPORTED);
}
int32_t Tramino_Pause(void* handle, uint8_t pause) {
  return WithInstance(
      __func__, handle, [&](CInstance& instance) { return instance.Pause(pause != 0); }, TRAMINO_E_NOT_SUPPORTED);
}
int32_t Tramino_Refresh(void* handle) { return NotOffered(__func__, handle); }
int32_t Tramino_GetCsTotalTimes(void* handle, int32_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_GetCurPosTime(void* handle, int32_t*) { return NotOffered(__func__, handle); }
int32_t Tramino_GetVSizeByPTime(void* handle, int32_t*, int32_t*, int32_t) { return NotOffered(__func__, handle); }
int32_t Tramino_CapturePictureByPTime(void* handle, FrameInfo*, void**, int32_t*, int32_t) {
  return NotOffered(__func__, handle);
}

int32_t Tramino_SetOutVParam(void* handle, const OutVParam* params, int32_t quality, uint8_t stretch) {
  return WithInstance(__func__, handle, [&](CInstance& instance) {
    return params ? instance.SetOutVParam(*params, quality, stretch != 0) : TRAMINO_E_ARGUMENT;
  });
}
int32_t Tramino_SetOutMediaTypeXxFileName(void* handle, int32_t containerType, const char* path) {
  return WithInstance(__func__, handle, [&](CInstance& instance) {
    return instance.SetOutMediaTypeXxFileName(containerType, path);
  });
}

// No devices are listed: the answer is a count.
int32_t Tramino_GetCameras(char[10][256], char[10][1024]) { return 0; }

int32_t Tramino_CvtToPicture(const FrameInfo*, const void*, int32_t, int32_t, void**, int32_t*, int32_t, int32_t) {
  return NotOfferedWhenStarted(__func__);
}

}  // extern "C"
