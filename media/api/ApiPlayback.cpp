// Playback, the picture settings of players and exporters, and the camera list.
#include <algorithm>
#include <cstring>

#include "media/api/ApiCommon.h"
#include "platform/av/Cameras.h"

using namespace tramino;
using namespace tramino::api;

namespace {

// Run, Stop, Pause and the first-frame grab treat an unknown handle like an unsupported type.
template <typename Body>
std::int32_t WithAnyHandle(const char* function, void* handle, Body&& body) {
  return WithInstance(function, handle, std::forward<Body>(body), TRAMINO_E_NOT_SUPPORTED);
}

std::int32_t SetSetting(const char* function, void* handle, PictureSetting setting, std::int32_t value) {
  return WithInstance(function, handle,
                      [&](CInstance& instance) { return instance.SetPictureSetting(setting, value); });
}

template <typename T>
std::int32_t GetSetting(const char* function, void* handle, PictureSetting setting, T* out) {
  return WithInstance(function, handle, [&](CInstance& instance) -> std::int32_t {
    if (!out) return TRAMINO_E_ARGUMENT;
    std::int32_t value = 0;
    const int result = instance.GetPictureSetting(setting, &value);
    if (result == TRAMINO_OK) *out = static_cast<T>(value);
    return result;
  });
}

void CopyText(char* to, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

}  // namespace

extern "C" {

int32_t Tramino_SetVPlayWnd(void* handle, HWND wnd) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.SetPlayWindow(wnd); });
}
int32_t Tramino_GetVPlayWnd(void* handle, HWND* wnd) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!wnd) return TRAMINO_E_ARGUMENT;
    return instance.GetPlayWindow(wnd);
  });
}
int32_t Tramino_SetVDrawViewUseGdi(void* handle, uint8_t on) { return SetSetting(__func__, handle, PictureSetting::UseGdi, on); }
int32_t Tramino_GetVDrawViewUseGdi(void* handle, uint8_t* on) { return GetSetting(__func__, handle, PictureSetting::UseGdi, on); }
int32_t Tramino_SetVEffect(void* handle, int32_t effect) { return SetSetting(__func__, handle, PictureSetting::Effect, effect); }
int32_t Tramino_GetVEffect(void* handle, int32_t* effect) { return GetSetting(__func__, handle, PictureSetting::Effect, effect); }
int32_t Tramino_SetVLightness(void* handle, int32_t value) { return SetSetting(__func__, handle, PictureSetting::Lightness, value); }
int32_t Tramino_GetVLightness(void* handle, int32_t* value) { return GetSetting(__func__, handle, PictureSetting::Lightness, value); }
int32_t Tramino_SetVContrast(void* handle, int32_t value) { return SetSetting(__func__, handle, PictureSetting::Contrast, value); }
int32_t Tramino_GetVContrast(void* handle, int32_t* value) { return GetSetting(__func__, handle, PictureSetting::Contrast, value); }
int32_t Tramino_SetVSaturation(void* handle, int32_t value) { return SetSetting(__func__, handle, PictureSetting::Saturation, value); }
int32_t Tramino_GetVSaturation(void* handle, int32_t* value) { return GetSetting(__func__, handle, PictureSetting::Saturation, value); }
int32_t Tramino_SetVMirrorLeftRight(void* handle, uint8_t on) { return SetSetting(__func__, handle, PictureSetting::MirrorLeftRight, on); }
int32_t Tramino_GetVMirrorLeftRight(void* handle, uint8_t* on) { return GetSetting(__func__, handle, PictureSetting::MirrorLeftRight, on); }
int32_t Tramino_SetVMirrorUpDown(void* handle, uint8_t on) { return SetSetting(__func__, handle, PictureSetting::MirrorUpDown, on); }
int32_t Tramino_GetVMirrorUpDown(void* handle, uint8_t* on) { return GetSetting(__func__, handle, PictureSetting::MirrorUpDown, on); }
int32_t Tramino_SetVEnableMark(void* handle, uint8_t on) { return SetSetting(__func__, handle, PictureSetting::EnableMark, on); }
int32_t Tramino_GetVEnableMark(void* handle, uint8_t* on) { return GetSetting(__func__, handle, PictureSetting::EnableMark, on); }

int32_t Tramino_SetVRotateAngle(void* handle, int32_t degrees, COLORREF background) {
  return WithInstance(__func__, handle,
                      [&](CInstance& instance) { return instance.SetRotateAngle(degrees, background); });
}
int32_t Tramino_GetVRotateAngle(void* handle, int32_t* degrees) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!degrees) return TRAMINO_E_ARGUMENT;
    return instance.GetRotateAngle(degrees);
  });
}

int32_t Tramino_GetVFileFirstFrame(void* handle, ::CClip* clip, FrameInfo* outInfo, void** outBuf, int32_t* outBytes) {
  return WithAnyHandle(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!outInfo || !outBuf || !outBytes) return TRAMINO_E_ARGUMENT;
    return instance.GrabFirstFrame(clip, outInfo, outBuf, outBytes);
  });
}

int32_t Tramino_Run(void* handle, ::CClip* clip, uint8_t render, int32_t startMs, uint8_t startPaused, int32_t flag) {
  return WithAnyHandle(__func__, handle, [&](CInstance& instance) {
    return instance.Run(clip, render != 0, startMs, startPaused != 0, flag);
  });
}

int32_t Tramino_SeekPTimeXxStartPlay(void* handle, int32_t timelineMs) {
  return WithInstance(__func__, handle, [&](CInstance& instance) { return instance.Seek(timelineMs); });
}

int32_t Tramino_Stop(void* handle, int32_t flag) {
  return WithAnyHandle(__func__, handle, [&](CInstance& instance) { return instance.Stop(flag); });
}

int32_t Tramino_Pause(void* handle, uint8_t pause) {
  return WithAnyHandle(__func__, handle, [&](CInstance& instance) { return instance.Pause(pause != 0); });
}

int32_t Tramino_Refresh(void* handle) {
  return WithInstance(__func__, handle, [](CInstance& instance) { return instance.Refresh(); });
}

int32_t Tramino_GetCsTotalTimes(void* handle, int32_t* ms) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!ms) return TRAMINO_E_ARGUMENT;
    return instance.GetTotal(ms);
  });
}

int32_t Tramino_GetCurPosTime(void* handle, int32_t* ms) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!ms) return TRAMINO_E_ARGUMENT;
    return instance.GetPosition(ms);
  });
}

int32_t Tramino_GetVSizeByPTime(void* handle, int32_t* width, int32_t* height, int32_t timelineMs) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!width || !height) return TRAMINO_E_ARGUMENT;
    return instance.GetSizeAt(timelineMs, width, height);
  });
}

int32_t Tramino_CapturePictureByPTime(void* handle, FrameInfo* outInfo, void** outBuf, int32_t* outBytes,
                                      int32_t timelineMs) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!outInfo || !outBuf || !outBytes) return TRAMINO_E_ARGUMENT;
    return instance.CapturePicture(timelineMs, outInfo, outBuf, outBytes);
  });
}

// No lock and no start needed: the answer is the number of cameras (at most 10).
int32_t Tramino_GetCameras(char names[10][256], char paths[10][1024]) {
  try {
    const std::vector<platform::av::CameraDevice> cameras = platform::av::ListCameras();
    int32_t count = 0;
    for (const platform::av::CameraDevice& camera : cameras) {
      if (count == 10) break;
      // Callers recognise the document camera by the USB ids in the device path.
      if (paths) CopyText(paths[count], 1024, camera.devicePath.empty() ? camera.path : camera.devicePath);
      if (names) CopyText(names[count], 256, camera.name);
      ++count;
    }
    return count;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
