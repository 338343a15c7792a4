// First-frame pictures and durations of videos, kept on disk beside the user's documents so
// that a list shows a video without opening it again: "<key>.jpg" and "<key>.info" in the
// hidden cache folder, named by the file's key, which changes whenever the video does. Probes
// run through one private media-engine player. Beside it: file-type icons per extension,
// picture loaders, and the still-picture bitmaps the editor hands to the engine.
//
// Thread: any, except where a function says the UI thread. Probes never overlap: the engine
// instance and the icon map are used only under the cache's mutex. Results are pixels; the UI
// thread wraps them (MakeImageFromPixels).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/base/WinTypes.h"
#include "platform/ui/window/Handles.h"
#include "platform/ui/shell/ThumbnailLoader.h"

struct _ZB_IMAGEEX;

class CThumbNailCache {
 public:
  CThumbNailCache();
  ~CThumbNailCache();
  CThumbNailCache(const CThumbNailCache&) = delete;
  CThumbNailCache& operator=(const CThumbNailCache&) = delete;

  // The first frame scaled to maxSide, and the duration in ms. Taken from the cached picture
  // and info file when the picture is strictly newer than the video; otherwise the video is
  // probed and the companions are written again. FALSE when the engine cannot read the video;
  // then nothing is written.
  BOOL GetVideoThumbnail(const std::string& path, int maxSide, ThumbnailPixels* picture, int* durationMs,
                         int* width, int* height);
  // Duration and size straight from the engine; no file is read or written.
  BOOL GetVideoInfo(const std::string& path, int* durationMs, int* width, int* height);
  // The duration of a sound file, and FormatDuration of its whole seconds.
  BOOL GetAudioDuration(const std::string& path, std::string& text, int* durationMs);
  // The picture at `timeMs`, written to picturePath (the cached picture's path when empty) and
  // loaded scaled. Plays into a hidden window of its own. UI thread.
  BOOL GetVideoFrameAt(const std::string& path, int maxSide, int timeMs, ThumbnailPixels* picture, int* width,
                       int* height, const std::string& picturePath);
  // The file-type icon, 48 px. Cached per extension (exactly as written), except for
  // programs (".exe"), each of which has its own.
  BOOL GetShellIcon(const std::string& path, ThumbnailPixels& icon);
  // The cached icon of the path's extension; FALSE when none was fetched yet.
  BOOL GetCachedIcon(const std::string& path, ThumbnailPixels& icon);
  // TRUE when an engine instance exists afterwards. The caller holds the cache's mutex.
  BOOL EnsureEngineLocked();
  // Frees the engine instance (the next probe makes a new one); the program calls it before
  // it shuts the engine down.
  void ReleaseEngine();

  static constexpr int kIconSide = 48;

 private:
  void FreeEngineLocked();

  std::mutex m_lock;
  // Guarded by m_lock:
  void* m_engine = nullptr;
  std::map<std::string, ThumbnailPixels> m_icons;
};

// The process-wide cache, made on first use and kept to the end of the process.
CThumbNailCache& GetThumbNailCache();

// The picture file scaled to maxSide (unscaled for 0 or less). FALSE when it cannot be read.
BOOL LoadPictureThumbnail(const std::string& path, int maxSide, ThumbnailPixels* picture, int* width, int* height);
// The document's type icon made into a picture scaled to maxSide.
BOOL LoadDocumentThumbnail(const std::string& path, int maxSide, ThumbnailPixels* picture, int* width, int* height);
// The cached first frame of a video, unscaled, for the hover preview.
BOOL LoadVideoPreview(const std::string& path, ThumbnailPixels* picture);
// The picture itself, unscaled.
BOOL LoadPicturePreview(const std::string& path, ThumbnailPixels* picture);

// A new image record over the pixels; the caller owns the record and its image. Null for
// empty pixels. UI thread.
_ZB_IMAGEEX* MakeImageFromPixels(const ThumbnailPixels& pixels);
// A new icon over the pixels (their alpha is its mask); null for empty pixels. UI thread.
HICON MakeIconFromPixels(const ThumbnailPixels& pixels);

// The engine takes pictures whose sides are multiples of 16: the nearest one (halves up),
// at least 16; sizes of 0 or less stay.
int RoundEngineSide(int side);
// A black bitmap of the rounded size; the caller owns it.
HBITMAP CreateBlankBitmap(int width, int height, int* roundedWidth, int* roundedHeight);
// The picture stretched to the rounded size, rows stored bottom-up as the engine's frames are;
// null when the picture cannot be read. The caller owns it.
HBITMAP CreatePictureBitmap(const std::string& path, int width, int height, int* roundedWidth, int* roundedHeight);
