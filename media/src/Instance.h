// CInstance: an engine object created through the interface (player, screen recorder,
// exporter). The interface checks the handle and then calls the operation here; a type that
// does not offer an operation keeps the default answer, 7 (not supported). Thread: the
// interface's callers, one at a time (the interface lock).
#pragma once

#include <cstdint>
#include <functional>

#include "media/Tramino.h"

namespace tramino {

class CClip;

enum class StopFirst { No, Yes };
using ClipOp = std::function<int(CClip& clip)>;

// The picture settings that are one number each (Tramino_SetVxxx / Tramino_GetVxxx).
enum class PictureSetting { UseGdi, Effect, Lightness, Contrast, Saturation, MirrorLeftRight, MirrorUpDown, EnableMark };

class CInstance {
 public:
  virtual ~CInstance() = default;
  virtual int Type() const = 0;
  // The handle callers hold: the address of the object.
  void* Handle() { return static_cast<void*>(this); }

  virtual int RegFIdxCB(::FIdxCB, void*) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int RegVSizeCB(::VSizeCB, void*) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int RegMarkCB(::MarkCB, void*) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int RegTaskJsCB(::TaskJsCB, void*, std::int32_t) { return TRAMINO_E_NOT_SUPPORTED; }

  // Output settings of the instances that write files (screen recorder, exporter).
  virtual int SetOutput(const OutVParam*, std::int32_t /*quality*/, bool /*stretch*/) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int SetOutputFile(std::int32_t /*containerType*/, const char* /*path*/) { return TRAMINO_E_NOT_SUPPORTED; }

  // Clip list. *out receives the new clip.
  virtual int AddVideoClip(const char*, bool /*sync*/, bool /*enableAudio*/, int /*probeArg*/, CClip** /*out*/) {
    return TRAMINO_E_NOT_SUPPORTED;
  }
  virtual int AddAudioClip(int /*trackId*/, const char*, bool, bool, int, CClip**) { return TRAMINO_E_NOT_SUPPORTED; }
  // Stops first; *removed tells whether the clip was in the list (and is now destroyed).
  virtual int DeleteVideoClip(const void*, bool* /*removed*/) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int DeleteAudioClip(int /*trackId*/, const void*, bool* /*removed*/) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int DeleteAllClips() { return TRAMINO_E_NOT_SUPPORTED; }

  // Whether the clip is in the video list or any audio track.
  virtual bool HoldsClip(const void*) { return false; }
  // Runs op on one of this instance's clips (stopping first when asked); a clip that is not
  // this instance's answers foreignCode.
  virtual int WithClip(const void*, StopFirst, int /*foreignCode*/, const ClipOp&) { return TRAMINO_E_NOT_SUPPORTED; }
  // Picture facts of one clip (not looked up) or of the whole video list.
  virtual int GetMediaInfo(CClip*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) {
    return TRAMINO_E_NOT_SUPPORTED;
  }
  // Picture size of a clip of the video list (null: the first).
  virtual int GetVideoSize(const void*, std::int32_t*, std::int32_t*) { return TRAMINO_E_NOT_SUPPORTED; }

  // Picture settings. Lightness, contrast and saturation outside -100..100 are refused with 2.
  virtual int SetPlayWindow(HWND) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int GetPlayWindow(HWND*) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int SetPictureSetting(PictureSetting, std::int32_t) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int GetPictureSetting(PictureSetting, std::int32_t*) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int SetRotateAngle(std::int32_t /*degrees*/, COLORREF /*background*/) { return TRAMINO_E_NOT_SUPPORTED; }
  // The angle last set, as it was given.
  virtual int GetRotateAngle(std::int32_t* /*degrees*/) { return TRAMINO_E_NOT_SUPPORTED; }

  // Playback. clip: null for the whole timeline, else one of this instance's clips.
  virtual int Run(const void* /*clip*/, bool /*render*/, int /*startMs*/, bool /*startPaused*/, int /*flag*/) {
    return TRAMINO_E_NOT_SUPPORTED;
  }
  virtual int Seek(int /*timelineMs*/) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int Stop(int /*flag*/) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int Pause(bool) { return TRAMINO_E_NOT_SUPPORTED; }
  // The screen recorder's next file without closing its sources (Tramino_CloseOutFile,
  // Tramino_OpenOutFile).
  virtual int CloseOutputFile() { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int OpenOutputFile(std::int32_t /*containerType*/, const char* /*path*/) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int Refresh() { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int GetTotal(std::int32_t*) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int GetPosition(std::int32_t*) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int GetSizeAt(int /*timelineMs*/, std::int32_t*, std::int32_t*) { return TRAMINO_E_NOT_SUPPORTED; }
  // Pictures in a new byte array (Tramino_FreeBuf releases it).
  virtual int GrabFirstFrame(const void* /*clip*/, FrameInfo*, void**, std::int32_t*) {
    return TRAMINO_E_NOT_SUPPORTED;
  }
  virtual int CapturePicture(int /*timelineMs*/, FrameInfo*, void**, std::int32_t*) { return TRAMINO_E_NOT_SUPPORTED; }

  // The microphone effect of the screen recorder (AudioEffect).
  virtual int SetAEffect(int /*effect*/) { return TRAMINO_E_NOT_SUPPORTED; }
  virtual int GetAEffect(std::int32_t* /*effect*/) { return TRAMINO_E_NOT_SUPPORTED; }
  // The screen recorder's sound sources.
  virtual int SetAudioInputs(bool /*microphone*/, bool /*systemSound*/) { return TRAMINO_E_NOT_SUPPORTED; }
};

}  // namespace tramino
