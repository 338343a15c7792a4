/*
 * Tramino: the media engine of VelmarWeiKe, reached only through this plain C interface.
 *
 * Every function is named Tramino_ and a verb. Functions that take an instance handle hold
 * the engine's one interface lock for their whole run, so calls from several threads are
 * served one after another. Callbacks arrive on engine threads without that lock (except
 * where a function says it calls back on the caller's thread); a callback must not call the
 * interface for the instance that called it.
 *
 * Numbers that cross this interface are the interface's own (pixel formats, sample formats,
 * result codes); they do not follow the enumerations of the libraries inside the engine.
 */
#ifndef VELMAR_TRAMINO_H
#define VELMAR_TRAMINO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TRAMINO_API __attribute__((visibility("default")))
#else
#define TRAMINO_API
#endif

/* ---------------------------------------------------------------------------------------
 * Result codes. 0 is success; the deeper components add their own codes (listed here so
 * that callers can name them).
 * ------------------------------------------------------------------------------------- */
enum {
  TRAMINO_OK = 0,
  TRAMINO_E_ALLOC = 1,           /* an allocation failed */
  TRAMINO_E_ARGUMENT = 2,        /* bad argument, value out of range, past a clip's cut end */
  TRAMINO_E_HANDLE = 3,          /* unknown handle, or a clip that this instance does not hold */
  TRAMINO_E_NOT_STARTED = 4,     /* library not started, or nothing to work on yet */
  TRAMINO_E_MISSING = 5,         /* a part needed for the call is not set up */
  TRAMINO_E_NOT_SUPPORTED = 7,   /* the instance type or the source cannot do this */
  TRAMINO_E_THREAD = 8,          /* a thread could not be started */
  TRAMINO_E_NO_CHUNK = 9,        /* no sound chunk ready yet */
  TRAMINO_E_DISK_FULL = 10,      /* media writer: the disk is full */
  TRAMINO_E_FILE_OPEN = 11,      /* a file could not be opened */
  TRAMINO_E_WRITE = 12,          /* media writer: other write error */
  TRAMINO_E_WAVE_OUT = 14,       /* sound output device not opened */
  TRAMINO_E_SCREEN_DEPTH = 16,   /* screen colour depth not supported, no screen (on a Wayland
                                    desktop: no working ScreenCast portal) */
  TRAMINO_E_SCREEN_REFUSED = 17, /* a Wayland desktop (or the teacher) refused the screen */
  TRAMINO_E_NO_ENCODER = 18,     /* media writer: no encoder for the container */
  TRAMINO_E_UNRECOGNISED = 19,   /* the source is not of a kind the engine reads */
  TRAMINO_E_ENCODER_OPEN = 20,   /* media writer: the encoder could not be opened */
  TRAMINO_E_ENCODE = 21,         /* media writer: encoding failed */
  TRAMINO_E_VIDEO_DECODE = 22,   /* decoding a picture failed */
  TRAMINO_E_NOISE_SUPPRESS = 24, /* noise suppression not set up */
  TRAMINO_E_DEVICE_READ = 25,    /* reading from a camera failed (unplugged) */
  TRAMINO_E_DEMUX_ALLOC = 80,    /* demuxer not allocated */
  TRAMINO_E_IO_ALLOC = 81,       /* input context not allocated */
  TRAMINO_E_FORMAT = 82,         /* the data is in no format the engine knows */
  TRAMINO_E_DEVICE_INPUT = 95,   /* the camera input is not available */
  TRAMINO_E_OPEN_INPUT = 96,     /* the file or device could not be opened for demuxing */
  TRAMINO_E_STREAM_INFO = 101,   /* no stream information found */
  TRAMINO_E_NO_DECODER = 105,    /* no decoder for the stream's codec */
  TRAMINO_E_DECODER_OPEN = 108   /* the decoder could not be opened */
  /* The audio capture reports its own codes from 99 to 153 through its error callback. */
};

/* Instance types of Tramino_GetNewInstance. */
enum {
  TRAMINO_PLAYER = 1,
  TRAMINO_SCREEN_RECORDER = 2,
  TRAMINO_EXPORTER = 3
};

/* Picture formats. 24-bit pictures are blue, green, red per pixel with the bottom row first,
 * as device-independent bitmaps are; planar YUV 4:2:0 pictures that leave the engine's
 * decoders carry their chroma planes in the order V, U. */
enum {
  TRAMINO_PIX_YUV420P = 0,
  TRAMINO_PIX_RGB24 = 2,
  TRAMINO_PIX_BGRA = 30,
  TRAMINO_PIX_RGB555 = 46,
  TRAMINO_FORMAT_SOUND = 337 /* FrameInfo.format of a sound chunk */
};

/* Sample formats of sound chunks (FrameInfo.sampleFormat). */
enum {
  TRAMINO_SAMPLE_U8 = 0,
  TRAMINO_SAMPLE_S16 = 1,
  TRAMINO_SAMPLE_S32 = 2,
  TRAMINO_SAMPLE_FLT = 3,
  TRAMINO_SAMPLE_DBL = 4,
  TRAMINO_SAMPLE_U8P = 5,
  TRAMINO_SAMPLE_S16P = 6,
  TRAMINO_SAMPLE_S32P = 7,
  TRAMINO_SAMPLE_FLTP = 8,
  TRAMINO_SAMPLE_DBLP = 9
};

/* SpeedIndex: the speed of a clip; indices outside 0..6 convert times unchanged. */
enum {
  TRAMINO_SPEED_QUARTER = 0,
  TRAMINO_SPEED_THIRD = 1,
  TRAMINO_SPEED_HALF = 2,
  TRAMINO_SPEED_NORMAL = 3,
  TRAMINO_SPEED_DOUBLE = 4,
  TRAMINO_SPEED_TRIPLE = 5,
  TRAMINO_SPEED_QUADRUPLE = 6
};

/* ContainerType of written files. TRAMINO_CONTAINER_FLV holds FFmpeg's FLV1 and MP3;
 * TRAMINO_CONTAINER_FLV_H264 is the same container with H.264 (libx264) and AAC, which a
 * stream copy can put into MP4. */
enum {
  TRAMINO_CONTAINER_AVI = 0,
  TRAMINO_CONTAINER_MP4 = 1,
  TRAMINO_CONTAINER_FLV = 2,
  TRAMINO_CONTAINER_ASF = 3,
  TRAMINO_CONTAINER_FLV_H264 = 4
};

/* VideoEffect. */
enum { TRAMINO_VEFFECT_NONE = 0, TRAMINO_VEFFECT_SMOOTH = 1, TRAMINO_VEFFECT_SEPIA = 2, TRAMINO_VEFFECT_GLOW = 3 };

/* AudioEffect of the microphone. */
enum { TRAMINO_AEFFECT_NONE = 0, TRAMINO_AEFFECT_DENOISE = 1, TRAMINO_AEFFECT_PITCH_LOW = 2, TRAMINO_AEFFECT_PITCH_HIGH = 3 };

/* PictureKind of Tramino_CvtToPicture. */
enum { TRAMINO_PICTURE_JPEG = 0, TRAMINO_PICTURE_BMP = 1 };

/* ---------------------------------------------------------------------------------------
 * Shared records and handles.
 * ------------------------------------------------------------------------------------- */

/* Window handle of the user-interface layer; opaque, never dereferenced by the engine's
 * callers. */
struct HWND__;
typedef struct HWND__* HWND;
typedef uint32_t COLORREF;

/* One picture or sound chunk: 28 bytes, the last four fields read as picture or as sound
 * facts depending on format. */
typedef struct FrameInfo {
  int32_t format; /* TRAMINO_PIX_* or TRAMINO_FORMAT_SOUND */
  int32_t ptsMs;
  int32_t durationMs;
  union {
    struct {
      int32_t frameNumber;
      int32_t width;
      int32_t height;
      int32_t framePeriodMs;
    };
    struct {
      int32_t sampleFormat; /* TRAMINO_SAMPLE_* */
      int32_t channels;
      int32_t bitsPerSample;
      int32_t sampleRate;
    };
  };
} FrameInfo;

/* Output parameters of the screen recorder and the exporter (Tramino_SetOutVParam).
 * Defaults: rectangle 0, drawCursor 0, recordAudio 1, micDevice -1, micVolume -1, halo
 * colours green, blue and red, outWidth/outHeight/fps/bitRate 0. */
typedef struct OutVParam {
  int32_t x, y, w, h;
  uint8_t drawCursor;
  uint8_t recordAudio;
  int32_t micDevice;
  int32_t micVolume;
  COLORREF haloColor;
  COLORREF haloColorLeft;
  COLORREF haloColorRight;
  int32_t outWidth;
  int32_t outHeight;
  int32_t fps;
  int32_t bitRate;
} OutVParam;

/* A clip of a player's or exporter's timeline; only ever passed back to the engine. */
typedef struct CClip CClip;
/* An audio capture object (dubbing); only ever passed back to the engine. */
typedef struct CAudioCapture CAudioCapture;

/* Callbacks. */
typedef void (*FIdxCB)(void* handle, CClip* clip, int32_t durationMs, int32_t frameCount, int32_t ready, void* user);
typedef void (*VSizeCB)(void* handle, void* user);
typedef void (*MarkCB)(void* handle, int32_t pixelFormat, uint8_t* pixels, int32_t bytes, int32_t width, int32_t height,
                       int32_t ptsMs, void* user);
typedef int32_t (*TaskJsCB)(void* handle, int32_t result, void* user, int32_t extra);
typedef void (*CheckSoundCB)(void* soundIn, const uint8_t* data, int32_t bytes, void* user);
typedef void (*ACaptureErrorCB)(int32_t code, int32_t flag, void* user);
typedef void (*ACaptureDoneCB)(int32_t durationMs, void* user);

/* ---------------------------------------------------------------------------------------
 * Library and instances.
 * ------------------------------------------------------------------------------------- */
/* Starts and ends are counted; the first start opens the engine log. It also takes over
 * FFmpeg's log, which belongs to the whole process: from then on FFmpeg's warnings and errors
 * go into the engine log (nothing below warnings), for the rest of the process, whatever
 * the ends. */
TRAMINO_API int32_t Tramino_InitLib(void);
TRAMINO_API void Tramino_FiniLib(void);
/* A program that keeps a log of its own takes the engine's lines into it, so that one writer
 * puts every line of the process into one file in one encoding: from this call on each line
 * ("[Tramino]:<level word>-<message>", UTF-8, no line end; levels 1 error, 2 warning, 3 info,
 * 4 debug) goes to cb, on the thread that logs it, and the engine's own file is closed and no
 * longer opened. Null gives the lines back to the engine's file from the next start. Works
 * before Tramino_InitLib; call it there, before the first line. */
typedef void (*LogLineCB)(int32_t level, const char* line);
TRAMINO_API void Tramino_RegLogCB(LogLineCB cb);
TRAMINO_API int32_t Tramino_GetNewInstance(int32_t type, void** outHandle);
TRAMINO_API int32_t Tramino_FreeInstance(void** handle);

/* Callback registration: a later registration replaces the earlier one; null switches off. */
TRAMINO_API int32_t Tramino_RegFIdxCB(void* handle, FIdxCB cb, void* user);
TRAMINO_API int32_t Tramino_RegVSizeCB(void* handle, VSizeCB cb, void* user);
TRAMINO_API int32_t Tramino_RegMarkCB(void* handle, MarkCB cb, void* user);
TRAMINO_API int32_t Tramino_RegTaskJsCB(void* handle, TaskJsCB cb, void* user, int32_t extra);

/* ---------------------------------------------------------------------------------------
 * Picture settings.
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_SetVPlayWnd(void* handle, HWND wnd);
TRAMINO_API int32_t Tramino_GetVPlayWnd(void* handle, HWND* wnd);
TRAMINO_API int32_t Tramino_SetVDrawViewUseGdi(void* handle, uint8_t useGdi);
TRAMINO_API int32_t Tramino_GetVDrawViewUseGdi(void* handle, uint8_t* useGdi);
TRAMINO_API int32_t Tramino_SetVEffect(void* handle, int32_t effect);
TRAMINO_API int32_t Tramino_GetVEffect(void* handle, int32_t* effect);
/* Lightness, contrast and saturation take -100..100; other values are refused with 2. */
TRAMINO_API int32_t Tramino_SetVLightness(void* handle, int32_t value);
TRAMINO_API int32_t Tramino_GetVLightness(void* handle, int32_t* value);
TRAMINO_API int32_t Tramino_SetVContrast(void* handle, int32_t value);
TRAMINO_API int32_t Tramino_GetVContrast(void* handle, int32_t* value);
TRAMINO_API int32_t Tramino_SetVSaturation(void* handle, int32_t value);
TRAMINO_API int32_t Tramino_GetVSaturation(void* handle, int32_t* value);
TRAMINO_API int32_t Tramino_SetVMirrorLeftRight(void* handle, uint8_t on);
TRAMINO_API int32_t Tramino_GetVMirrorLeftRight(void* handle, uint8_t* on);
TRAMINO_API int32_t Tramino_SetVMirrorUpDown(void* handle, uint8_t on);
TRAMINO_API int32_t Tramino_GetVMirrorUpDown(void* handle, uint8_t* on);
TRAMINO_API int32_t Tramino_SetVRotateAngle(void* handle, int32_t degrees, COLORREF background);
/* The angle last set with Tramino_SetVRotateAngle, in degrees as it was given (0 at first). */
TRAMINO_API int32_t Tramino_GetVRotateAngle(void* handle, int32_t* degrees);
TRAMINO_API int32_t Tramino_SetVEnableMark(void* handle, uint8_t on);
TRAMINO_API int32_t Tramino_GetVEnableMark(void* handle, uint8_t* on);

/* ---------------------------------------------------------------------------------------
 * Clip list. The two integers after the source text are not read. With sync 1 the source
 * is probed (and a file's key-frame index built) before the call returns, and FIdxCB is
 * called on the caller's thread.
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_AddVFile(void* handle, const char* source, int32_t unused1, int32_t unused2, CClip** outClip,
                                     uint8_t sync, uint8_t enableAudio, int32_t probeArg);
TRAMINO_API int32_t Tramino_AddAFile(void* handle, int32_t trackId, const char* source, int32_t unused1, int32_t unused2,
                                     CClip** outClip, uint8_t sync, uint8_t enableAudio, int32_t probeArg);
TRAMINO_API int32_t Tramino_DelVClip(void* handle, CClip** clip);
TRAMINO_API int32_t Tramino_DelAClip(void* handle, int32_t trackId, CClip** clip);
TRAMINO_API int32_t Tramino_DelAllClip(void* handle);

/* ---------------------------------------------------------------------------------------
 * Clip properties. Times are milliseconds: the cut (start, end) in the source's own time,
 * -1 for "from the beginning" / "to the end"; the timeline start in timeline time.
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_SetInfoXxSpeed(void* handle, CClip* clip, int32_t startMs, int32_t endMs,
                                           int32_t timelineStartMs, int32_t speedIndex);
TRAMINO_API int32_t Tramino_GetInfoXxSpeed(void* handle, CClip* clip, int32_t* startMs, int32_t* endMs,
                                           int32_t* timelineStartMs, int32_t* speedIndex);
TRAMINO_API int32_t Tramino_SetInfo(void* handle, CClip* clip, int32_t startMs, int32_t endMs, int32_t timelineStartMs);
TRAMINO_API int32_t Tramino_GetInfo(void* handle, CClip* clip, int32_t* startMs, int32_t* endMs,
                                    int32_t* timelineStartMs);
TRAMINO_API int32_t Tramino_SetPlaySpeed(void* handle, CClip* clip, int32_t speedIndex);
TRAMINO_API int32_t Tramino_GetPlaySpeed(void* handle, CClip* clip, int32_t* speedIndex);
TRAMINO_API int32_t Tramino_SetVolume(void* handle, CClip* clip, int32_t volume);
TRAMINO_API int32_t Tramino_GetVolume(void* handle, CClip* clip, int32_t* volume);
TRAMINO_API int32_t Tramino_SetParam(void* handle, CClip* clip, int32_t param);
TRAMINO_API int32_t Tramino_GetParam(void* handle, CClip* clip, int32_t* param);
TRAMINO_API int32_t Tramino_SetParamXxVolume(void* handle, CClip* clip, int32_t param, int32_t volume);
TRAMINO_API int32_t Tramino_GetParamXxVolume(void* handle, CClip* clip, int32_t* param, int32_t* volume);
TRAMINO_API int32_t Tramino_SetEnableA(void* handle, CClip* clip, uint8_t on);
TRAMINO_API int32_t Tramino_GetEnableA(void* handle, CClip* clip, uint8_t* on);
TRAMINO_API int32_t Tramino_GetCfTimes(void* handle, CClip* clip, int32_t* ms);
TRAMINO_API int32_t Tramino_GetCMediaInfo(void* handle, CClip* clip, int32_t* width, int32_t* height,
                                          int32_t* framePeriodMs, int32_t* bitRate);
TRAMINO_API int32_t Tramino_GetVSize(void* handle, CClip* clip, int32_t* width, int32_t* height);
/* A sound file's first picture is the cover picture it carries (5 when it has none). */
TRAMINO_API int32_t Tramino_GetVFileFirstFrame(void* handle, CClip* clip, FrameInfo* outInfo, void** outBuf,
                                               int32_t* outBytes);

/* ---------------------------------------------------------------------------------------
 * Playback.
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_Run(void* handle, CClip* clip, uint8_t render, int32_t startMs, uint8_t startPaused,
                                int32_t flag);
TRAMINO_API int32_t Tramino_SeekPTimeXxStartPlay(void* handle, int32_t timelineMs);
TRAMINO_API int32_t Tramino_Stop(void* handle, int32_t flag);
TRAMINO_API int32_t Tramino_Pause(void* handle, uint8_t pause);
TRAMINO_API int32_t Tramino_Refresh(void* handle);
TRAMINO_API int32_t Tramino_GetCsTotalTimes(void* handle, int32_t* ms);
TRAMINO_API int32_t Tramino_GetCurPosTime(void* handle, int32_t* ms);
TRAMINO_API int32_t Tramino_GetVSizeByPTime(void* handle, int32_t* width, int32_t* height, int32_t timelineMs);
TRAMINO_API int32_t Tramino_CapturePictureByPTime(void* handle, FrameInfo* outInfo, void** outBuf, int32_t* outBytes,
                                                  int32_t timelineMs);

/* ---------------------------------------------------------------------------------------
 * Output (screen recorder and exporter).
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_SetOutVParam(void* handle, const OutVParam* params, int32_t quality, uint8_t stretch);
TRAMINO_API int32_t Tramino_SetOutMediaTypeXxFileName(void* handle, int32_t containerType, const char* path);
TRAMINO_API int32_t Tramino_SetAEffect(void* handle, int32_t effect);
TRAMINO_API int32_t Tramino_GetAEffect(void* handle, int32_t* effect);
/* The screen recorder's sound sources: the microphone (OutVParam.micDevice) and what the
 * computer plays (the default output's monitor), mixed when both are on. The sound stream
 * exists when either is on and OutVParam.recordAudio is set. Defaults: 1, 0. Takes effect at
 * the next Tramino_Run. */
TRAMINO_API int32_t Tramino_SetOutAudioInputs(void* handle, uint8_t microphone, uint8_t systemSound);
/* The screen recorder's recording in several files (the segments of a paused recording): the
 * screen and the sound sources stay open between files, so that the next file records from
 * the moment it is asked for rather than once the sources have started again.
 * Tramino_CloseOutFile pauses (when not paused) and finishes the file with everything grabbed
 * and heard before that moment; 0, or the code of a failure that ended the file early or of
 * finishing it; 4 when no file is being written. Tramino_OpenOutFile then records into the
 * next file (container as Tramino_SetOutMediaTypeXxFileName) with the output parameters as
 * they stand (Tramino_SetOutVParam may move the rectangle in between), from the moment its
 * writer is open, when the call returns, which is the file's time 0 (the encoders take a moment
 * to open, seconds on a busy machine); 4 when no file was closed before; a failure releases the
 * screen and the sources. Between files, resuming answers 4; Tramino_Stop ends it all. */
TRAMINO_API int32_t Tramino_CloseOutFile(void* handle);
TRAMINO_API int32_t Tramino_OpenOutFile(void* handle, int32_t containerType, const char* path);

/* ---------------------------------------------------------------------------------------
 * Devices and sound. The device functions answer a count and work before Tramino_InitLib.
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_GetCameras(char names[10][256], char paths[10][1024]);
/* Fills at most capacity slots of 256 bytes (each name cut to fit, always zero-terminated) and
 * answers how many it filled. */
TRAMINO_API int32_t Tramino_GetAudioDevs(char names[][256], int32_t capacity);
TRAMINO_API int32_t Tramino_StartCheckSound(CheckSoundCB cb, void* user, void** outObj, int32_t deviceId);
TRAMINO_API int32_t Tramino_StopCheckSound(void* obj);
TRAMINO_API int32_t Tramino_SetSoundVolume(int32_t percent);
TRAMINO_API int32_t Tramino_GetSoundVolume(int32_t* percent);

/* ---------------------------------------------------------------------------------------
 * Pictures. Buffers handed out by the engine are released with Tramino_FreeBuf.
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_CvtToPicture(const FrameInfo* info, const void* pixels, int32_t bytes, int32_t kind,
                                         void** outBuf, int32_t* outBytes, int32_t outWidth, int32_t outHeight);
TRAMINO_API void Tramino_FreeBuf(void** buf);

/* Still pictures of "BlankSource:" texts. A picture is registered once (the engine keeps a
 * copy) and named in the source text by the id answered here:
 *   "BlankSource:<durationMs>:<width>:<height>:<pictureId>"
 * with the id in decimal; without an id (or with 0) the blank picture is dark grey. The
 * pixels are RGB24, BGRA or RGB555 rows, bottom row first, either packed or each padded to a
 * multiple of 4 bytes as a device-independent bitmap keeps them: bytes is height times the
 * row length of one of the two (for RGB24, width * 3 or (width * 3 + 3) & ~3). */
TRAMINO_API int32_t Tramino_RegBlankPicture(int32_t pixelFormat, int32_t width, int32_t height, const void* pixels,
                                            int32_t bytes, int32_t* outId);
TRAMINO_API int32_t Tramino_UnregBlankPicture(int32_t pictureId);

/* ---------------------------------------------------------------------------------------
 * Audio capture to a file (dubbing).
 * ------------------------------------------------------------------------------------- */
TRAMINO_API int32_t Tramino_CreateACaptureObj(CAudioCapture** out);
TRAMINO_API void Tramino_DestroyACaptureObj(CAudioCapture** obj);
TRAMINO_API void Tramino_RegACaptureCB(CAudioCapture* obj, ACaptureErrorCB onError, ACaptureDoneCB onDone, void* user);
TRAMINO_API int32_t Tramino_RunACapture(CAudioCapture* obj, const char* inputName, int32_t maxMs, const char* outFile,
                                        uint8_t denoise);
TRAMINO_API void Tramino_StopACapture(CAudioCapture* obj, uint8_t cut, int32_t ms);

/* ---------------------------------------------------------------------------------------
 * Utilities. All but Tramino_GetFileInfo work before Tramino_InitLib and take no lock.
 * ------------------------------------------------------------------------------------- */
/* 1 success, 0 failure, 4 library not started. */
TRAMINO_API int32_t Tramino_GetFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* framePeriodMs,
                                        int32_t* bitRate, int32_t* durationMs);
/* Appends the MD5 digest of text as 32 upper-case hex digits and a zero to out, which must
 * hold its current string plus 33 bytes. */
TRAMINO_API void Tramino_StrTransTo32ByteMd5(const char* text, char* out);
/* Converts a time in place between timeline time (Cc) and source time (Ff) of a clip of
 * that speed. */
TRAMINO_API void Tramino_CcTime2FfTime(int32_t speedIndex, int32_t* ms);
TRAMINO_API void Tramino_FfTime2CcTime(int32_t speedIndex, int32_t* ms);
TRAMINO_API void Tramino_CcTime2FfTimeX(int32_t speedIndex, int64_t* ms);
TRAMINO_API void Tramino_FfTime2CcTimeX(int32_t speedIndex, int64_t* ms);

#ifdef __cplusplus
}
#endif

#endif /* VELMAR_TRAMINO_H */
