// The clip list and the clip properties of players and exporters.
#include "media/api/ApiCommon.h"

using namespace tramino;
using namespace tramino::api;

namespace {

// A clip operation on a clip that must belong to the instance.
std::int32_t OnClip(const char* function, void* handle, ::CClip* clip, StopFirst stop, std::int32_t foreignCode,
                    const ClipOp& op) {
  return WithInstance(function, handle,
                      [&](CInstance& instance) { return instance.WithClip(clip, stop, foreignCode, op); });
}

}  // namespace

extern "C" {

int32_t Tramino_AddVFile(void* handle, const char* source, int32_t, int32_t, ::CClip** outClip, uint8_t sync,
                         uint8_t enableAudio, int32_t probeArg) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!outClip) return TRAMINO_E_ARGUMENT;
    tramino::CClip* clip = nullptr;
    const int result = instance.AddVideoClip(source, sync != 0, enableAudio != 0, probeArg, &clip);
    if (result == TRAMINO_OK) *outClip = ToInterface(clip);
    return result;
  });
}

int32_t Tramino_AddAFile(void* handle, int32_t trackId, const char* source, int32_t, int32_t, ::CClip** outClip,
                         uint8_t sync, uint8_t enableAudio, int32_t probeArg) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!outClip) return TRAMINO_E_ARGUMENT;
    tramino::CClip* clip = nullptr;
    const int result = instance.AddAudioClip(trackId, source, sync != 0, enableAudio != 0, probeArg, &clip);
    if (result == TRAMINO_OK) *outClip = ToInterface(clip);
    return result;
  });
}

int32_t Tramino_DelVClip(void* handle, ::CClip** clip) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    bool removed = false;
    const int result = instance.DeleteVideoClip(clip ? *clip : nullptr, &removed);
    if (removed) *clip = nullptr;
    return result;
  });
}

int32_t Tramino_DelAClip(void* handle, int32_t trackId, ::CClip** clip) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    bool removed = false;
    const int result = instance.DeleteAudioClip(trackId, clip ? *clip : nullptr, &removed);
    if (removed) *clip = nullptr;
    return result;
  });
}

int32_t Tramino_DelAllClip(void* handle) {
  return WithInstance(__func__, handle, [](CInstance& instance) { return instance.DeleteAllClips(); });
}

int32_t Tramino_SetInfoXxSpeed(void* handle, ::CClip* clip, int32_t startMs, int32_t endMs, int32_t timelineStartMs,
                               int32_t speedIndex) {
  return OnClip(__func__, handle, clip, StopFirst::Yes, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    return c.SetInfoAndSpeed(startMs, endMs, timelineStartMs, speedIndex);
  });
}

int32_t Tramino_GetInfoXxSpeed(void* handle, ::CClip* clip, int32_t* startMs, int32_t* endMs, int32_t* timelineStartMs,
                               int32_t* speedIndex) {
  if (!startMs || !endMs || !timelineStartMs || !speedIndex) {
    return WithInstance(__func__, handle, [](CInstance&) { return TRAMINO_E_ARGUMENT; });
  }
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    *startMs = c.GetStartMs();
    *endMs = c.GetEndMs();
    *timelineStartMs = c.GetTimelineStartMs();
    *speedIndex = c.GetSpeedIndex();
    return TRAMINO_OK;
  });
}

int32_t Tramino_SetInfo(void* handle, ::CClip* clip, int32_t startMs, int32_t endMs, int32_t timelineStartMs) {
  return OnClip(__func__, handle, clip, StopFirst::Yes, TRAMINO_E_HANDLE,
                [&](tramino::CClip& c) { return c.SetInfo(startMs, endMs, timelineStartMs); });
}

int32_t Tramino_GetInfo(void* handle, ::CClip* clip, int32_t* startMs, int32_t* endMs, int32_t* timelineStartMs) {
  if (!startMs || !endMs || !timelineStartMs) {
    return WithInstance(__func__, handle, [](CInstance&) { return TRAMINO_E_ARGUMENT; });
  }
  return OnClip(__func__, handle, clip, StopFirst::Yes, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    *startMs = c.GetStartMs();
    *endMs = c.GetEndMs();
    *timelineStartMs = c.GetTimelineStartMs();
    return TRAMINO_OK;
  });
}

int32_t Tramino_SetPlaySpeed(void* handle, ::CClip* clip, int32_t speedIndex) {
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_HANDLE,
                [&](tramino::CClip& c) { return c.SetSpeedIndex(speedIndex); });
}

int32_t Tramino_GetPlaySpeed(void* handle, ::CClip* clip, int32_t* speedIndex) {
  if (!speedIndex) return WithInstance(__func__, handle, [](CInstance&) { return TRAMINO_E_ARGUMENT; });
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    *speedIndex = c.GetSpeedIndex();
    return TRAMINO_OK;
  });
}

int32_t Tramino_SetVolume(void* handle, ::CClip* clip, int32_t volume) {
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    c.SetVolume(volume);
    return TRAMINO_OK;
  });
}

int32_t Tramino_GetVolume(void* handle, ::CClip* clip, int32_t* volume) {
  if (!volume) return WithInstance(__func__, handle, [](CInstance&) { return TRAMINO_E_ARGUMENT; });
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    *volume = c.GetVolume();
    return TRAMINO_OK;
  });
}

int32_t Tramino_SetParam(void* handle, ::CClip* clip, int32_t param) {
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_ARGUMENT, [&](tramino::CClip& c) {
    c.SetParam(param);
    return TRAMINO_OK;
  });
}

int32_t Tramino_GetParam(void* handle, ::CClip* clip, int32_t* param) {
  if (!param) return WithInstance(__func__, handle, [](CInstance&) { return TRAMINO_E_ARGUMENT; });
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_ARGUMENT, [&](tramino::CClip& c) {
    *param = c.GetParam();
    return TRAMINO_OK;
  });
}

int32_t Tramino_SetParamXxVolume(void* handle, ::CClip* clip, int32_t param, int32_t volume) {
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_ARGUMENT, [&](tramino::CClip& c) {
    c.SetParam(param);
    c.SetVolume(volume);
    return TRAMINO_OK;
  });
}

int32_t Tramino_GetParamXxVolume(void* handle, ::CClip* clip, int32_t* param, int32_t* volume) {
  if (!param || !volume) return WithInstance(__func__, handle, [](CInstance&) { return TRAMINO_E_ARGUMENT; });
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_ARGUMENT, [&](tramino::CClip& c) {
    *param = c.GetParam();
    *volume = c.GetVolume();
    return TRAMINO_OK;
  });
}

int32_t Tramino_SetEnableA(void* handle, ::CClip* clip, uint8_t on) {
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    c.SetEnableAudio(on != 0);
    return TRAMINO_OK;
  });
}

int32_t Tramino_GetEnableA(void* handle, ::CClip* clip, uint8_t* on) {
  if (!on) return WithInstance(__func__, handle, [](CInstance&) { return TRAMINO_E_ARGUMENT; });
  return OnClip(__func__, handle, clip, StopFirst::No, TRAMINO_E_HANDLE, [&](tramino::CClip& c) {
    *on = c.GetEnableAudio() ? 1 : 0;
    return TRAMINO_OK;
  });
}

int32_t Tramino_GetCfTimes(void* handle, ::CClip* clip, int32_t* ms) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!ms) return TRAMINO_E_ARGUMENT;
    *ms = 0;
    return instance.WithClip(clip, StopFirst::No, TRAMINO_E_HANDLE,
                             [&](tramino::CClip& c) { return c.SourceDuration(ms); });
  });
}

int32_t Tramino_GetCMediaInfo(void* handle, ::CClip* clip, int32_t* width, int32_t* height, int32_t* framePeriodMs,
                              int32_t* bitRate) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!width || !height || !framePeriodMs || !bitRate) return TRAMINO_E_ARGUMENT;
    // A given clip may be another instance's, but it must be a live clip: a stale pointer is
    // refused rather than read.
    if (clip && !InstanceRegistry::Get().AnyHoldsClip(clip)) return TRAMINO_E_HANDLE;
    return instance.GetMediaInfo(ToEngine(clip), width, height, framePeriodMs, bitRate);
  });
}

int32_t Tramino_GetVSize(void* handle, ::CClip* clip, int32_t* width, int32_t* height) {
  return WithInstance(__func__, handle, [&](CInstance& instance) -> std::int32_t {
    if (!width || !height) return TRAMINO_E_ARGUMENT;
    return instance.GetVideoSize(clip, width, height);
  });
}

}  // extern "C"
