// Output settings of the instances that write files, and pictures made from frames.
#include <cstring>

#include "media/api/ApiCommon.h"
#include "media/src/Picture.h"

using namespace tramino;
using namespace tramino::api;

extern "C" {

int32_t Tramino_SetOutVParam(void* handle, const OutVParam* params, int32_t quality, uint8_t stretch) {
  return WithInstance(__func__, handle,
                      [&](CInstance& instance) { return instance.SetOutput(params, quality, stretch != 0); });
}

int32_t Tramino_SetOutMediaTypeXxFileName(void* handle, int32_t containerType, const char* path) {
  return WithInstance(__func__, handle,
                      [&](CInstance& instance) { return instance.SetOutputFile(containerType, path); });
}

int32_t Tramino_SetOutAudioInputs(void* handle, uint8_t microphone, uint8_t systemSound) {
  return WithInstance(__func__, handle,
                      [&](CInstance& instance) { return instance.SetAudioInputs(microphone != 0, systemSound != 0); });
}

int32_t Tramino_CloseOutFile(void* handle) {
  return WithInstance(__func__, handle, [](CInstance& instance) { return instance.CloseOutputFile(); });
}

int32_t Tramino_OpenOutFile(void* handle, int32_t containerType, const char* path) {
  return WithInstance(__func__, handle,
                      [&](CInstance& instance) { return instance.OpenOutputFile(containerType, path); });
}

int32_t Tramino_CvtToPicture(const FrameInfo* info, const void* pixels, int32_t bytes, int32_t kind, void** outBuf,
                             int32_t* outBytes, int32_t outWidth, int32_t outHeight) {
  return Guarded(__func__, [&]() -> std::int32_t {
    std::lock_guard api(ApiLock::Get());
    if (InitCount() <= 0) return TRAMINO_E_NOT_STARTED;
    if (!info || !outBuf || !outBytes) return TRAMINO_E_ARGUMENT;
    PictureBuffer picture;
    const int result = CvtToPicture(*info, static_cast<const std::uint8_t*>(pixels), bytes, kind, outWidth, outHeight,
                                    &picture);
    if (result != TRAMINO_OK) return result;
    *outBytes = picture.bytes;
    *outBuf = picture.data.release();  // the caller gives it back to Tramino_FreeBuf
    return TRAMINO_OK;
  });
}

}  // extern "C"
