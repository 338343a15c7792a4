#include "library/lists/ThumbNailCache.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/FileUtils.h"
#include "core/MediaFileNames.h"
#include "core/TextConvert.h"
#include "library/MediaTexts.h"
#include "media/Tramino.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/shell/FileTypeIcon.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/Wnd.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinRecords.h"

namespace fs = std::filesystem;

namespace {

// A crash or a second writer never leaves a truncated companion: the bytes go to a name of
// this thread's own and take the real name only when complete.
bool WriteWhole(const fs::path& target, const void* data, size_t size) {
  if (target.empty() || !data || size == 0) return false;
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".part%zx", std::hash<std::thread::id>{}(std::this_thread::get_id()));
  fs::path temporary = target;
  temporary += suffix;
  if (!WriteBinaryFile(temporary, data, size)) {
    fs::remove(temporary, error);
    return false;
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

// The value between "<VideoTime>" and "</VideoTime>"; empty when either is missing.
std::string VideoTimeValue(const std::string& text) {
  static const std::string kOpen = "<VideoTime>";
  static const std::string kClose = "</VideoTime>";
  const size_t start = text.find(kOpen);
  if (start == std::string::npos) return {};
  const size_t end = text.find(kClose, start + kOpen.size());
  if (end == std::string::npos) return {};
  return text.substr(start + kOpen.size(), end - start - kOpen.size());
}

std::string ExtensionOf(const std::string& path) {
  const fs::path p(path);
  return p.has_extension() ? p.extension().string() : std::string();
}

bool IsProgramExtension(const std::string& extension) { return EqualsIgnoringAsciiCase(extension, ".exe"); }

void Fill(ThumbnailLoad& load, ThumbnailPixels* picture, int* width, int* height) {
  if (width) *width = load.sourceWidth;
  if (height) *height = load.sourceHeight;
  if (picture) *picture = std::move(load.pixels);
}

// The engine's picture of one frame, written to `target`.
bool WriteFramePicture(const FrameInfo& frame, void* buffer, int32_t bytes, const fs::path& target) {
  void* picture = nullptr;
  int32_t pictureBytes = 0;
  bool written = false;
  if (Tramino_CvtToPicture(&frame, buffer, bytes, TRAMINO_PICTURE_JPEG, &picture, &pictureBytes, -1, -1) == 0 &&
      picture && pictureBytes > 0) {
    written = WriteWhole(target, picture, static_cast<size_t>(pictureBytes));
  }
  if (picture) Tramino_FreeBuf(&picture);
  return written;
}

HBITMAP BitmapOf(const ThumbnailPixels& pixels, bool bottomUp) {
  if (pixels.IsEmpty()) return nullptr;
  if (!bottomUp) return ::CreateBitmap(pixels.width, pixels.height, 1, 32, pixels.argb.data());
  std::vector<uint32_t> flipped(pixels.argb.size());
  for (int y = 0; y < pixels.height; ++y) {
    std::copy_n(pixels.argb.begin() + static_cast<ptrdiff_t>(y) * pixels.width, pixels.width,
                flipped.begin() + static_cast<ptrdiff_t>(pixels.height - 1 - y) * pixels.width);
  }
  return ::CreateBitmap(pixels.width, pixels.height, 1, 32, flipped.data());
}

}  // namespace

CThumbNailCache::CThumbNailCache() = default;

CThumbNailCache::~CThumbNailCache() {
  std::lock_guard guard(m_lock);
  FreeEngineLocked();
  m_icons.clear();
}

CThumbNailCache& GetThumbNailCache() {
  // Never destroyed: at exit the engine's own statics may be gone before ours, and freeing
  // the instance into them corrupts the heap. The program frees the engine instance while the
  // engine still runs (ReleaseEngine); the process takes the rest.
  static CThumbNailCache* cache = new CThumbNailCache;
  return *cache;
}

void CThumbNailCache::ReleaseEngine() {
  std::lock_guard guard(m_lock);
  FreeEngineLocked();
}

BOOL CThumbNailCache::EnsureEngineLocked() {
  if (!m_engine && Tramino_GetNewInstance(TRAMINO_PLAYER, &m_engine) != 0) m_engine = nullptr;
  return m_engine != nullptr;
}

void CThumbNailCache::FreeEngineLocked() {
  if (m_engine) Tramino_FreeInstance(&m_engine);
  m_engine = nullptr;
}

BOOL CThumbNailCache::GetVideoThumbnail(const std::string& path, int maxSide, ThumbnailPixels* picture,
                                        int* durationMs, int* width, int* height) {
  const fs::path picturePath = GetThumbnailPath(path);
  const fs::path infoPath = GetInfoFilePath(path);
  // No key means the video cannot be read: nothing to cache and nothing to probe.
  if (picturePath.empty() || infoPath.empty()) return FALSE;

  bool loaded = false;
  if (IsRegularFile(picturePath)) {
    const std::string videoTime = GetFileTimeText(path);
    // Strictly older: a picture written in the same millisecond as the video may predate it.
    if (!videoTime.empty() && videoTime < GetFileTimeText(picturePath.string())) {
      ThumbnailLoad load;
      if (LoadThumbnailPixels(picturePath, maxSide, load)) {
        Fill(load, picture, width, height);
        loaded = true;
      }
    }
    if (loaded) {
      if (!durationMs) return TRUE;
      const std::string value = VideoTimeValue(ReadTextFile(infoPath));
      if (!value.empty()) {
        *durationMs = std::atoi(value.c_str());
        return TRUE;
      }
    }
  }

  std::lock_guard guard(m_lock);
  if (!EnsureEngineLocked()) return FALSE;
  CClip* clip = nullptr;
  if (Tramino_AddVFile(m_engine, ToAnsiString(path).c_str(), 3, 50, &clip, 1, 1, 0) != 0 || !clip) return FALSE;
  bool probed = true;
  if (!loaded) {
    FrameInfo frame{};
    void* buffer = nullptr;
    int32_t bytes = 0;
    probed = false;
    if (Tramino_GetVFileFirstFrame(m_engine, clip, &frame, &buffer, &bytes) == 0 && buffer && bytes > 0) {
      DeleteFileForce(picturePath);
      if (WriteFramePicture(frame, buffer, bytes, picturePath)) {
        ThumbnailLoad load;
        if (LoadThumbnailPixels(picturePath, maxSide, load)) {
          Fill(load, picture, width, height);
          loaded = probed = true;
        }
      }
    }
    if (buffer) Tramino_FreeBuf(&buffer);
  }
  // A duration is only worth keeping for a video whose picture could be made: a broken file
  // leaves no companion behind.
  if (probed && durationMs) {
    int32_t ms = 0;
    Tramino_GetCfTimes(m_engine, clip, &ms);
    *durationMs = ms;
    char text[64];
    std::snprintf(text, sizeof text, "<VideoTime>%d</VideoTime>", ms);
    WriteWhole(infoPath, text, std::strlen(text));
  }
  Tramino_DelVClip(m_engine, &clip);
  return loaded ? TRUE : FALSE;
}

BOOL CThumbNailCache::GetVideoInfo(const std::string& path, int* durationMs, int* width, int* height) {
  std::lock_guard guard(m_lock);
  if (!EnsureEngineLocked()) return FALSE;
  CClip* clip = nullptr;
  if (Tramino_AddVFile(m_engine, ToAnsiString(path).c_str(), 3, 50, &clip, 1, 1, 0) != 0 || !clip) return FALSE;
  int32_t ms = 0;
  int32_t w = 0;
  int32_t h = 0;
  Tramino_GetCfTimes(m_engine, clip, &ms);
  Tramino_GetVSize(m_engine, clip, &w, &h);
  if (durationMs) *durationMs = ms;
  if (width) *width = w;
  if (height) *height = h;
  Tramino_DelVClip(m_engine, &clip);
  return TRUE;
}

BOOL CThumbNailCache::GetAudioDuration(const std::string& path, std::string& text, int* durationMs) {
  std::lock_guard guard(m_lock);
  if (!EnsureEngineLocked()) return FALSE;
  CClip* clip = nullptr;
  if (Tramino_AddAFile(m_engine, 0, ToAnsiString(path).c_str(), 3, 50, &clip, 1, 1, 0) != 0 || !clip) return FALSE;
  int32_t ms = 0;
  const bool timed = Tramino_GetCfTimes(m_engine, clip, &ms) == 0;
  if (durationMs) *durationMs = ms;
  text = FormatDuration(ms / 1000);
  Tramino_DelAClip(m_engine, 0, &clip);
  return timed ? TRUE : FALSE;
}

BOOL CThumbNailCache::GetVideoFrameAt(const std::string& path, int maxSide, int timeMs, ThumbnailPixels* picture,
                                      int* width, int* height, const std::string& picturePath) {
  const fs::path target = picturePath.empty() ? GetThumbnailPath(path) : fs::path(picturePath);
  if (target.empty()) return FALSE;
  // The player draws what it plays; a window of its own, never shown, keeps the captured
  // picture off the main window.
  CWnd surface;
  if (!surface.CreateEx(0, nullptr, "frame-capture", WS_POPUP, CRect(0, 0, 16, 16), nullptr, 0)) return FALSE;
  std::lock_guard guard(m_lock);
  if (!EnsureEngineLocked()) return FALSE;
  Tramino_SetVPlayWnd(m_engine, surface.GetSafeHwnd());
  CClip* clip = nullptr;
  BOOL result = FALSE;
  if (Tramino_AddVFile(m_engine, ToAnsiString(path).c_str(), 3, 50, &clip, 1, 0, 0) == 0 && clip) {
    if (Tramino_Run(m_engine, clip, 1, timeMs, 1, 1) == 0) {
      FrameInfo frame{};
      void* buffer = nullptr;
      int32_t bytes = 0;
      if (Tramino_CapturePictureByPTime(m_engine, &frame, &buffer, &bytes, -1) == 0 && buffer && bytes > 0 &&
          WriteFramePicture(frame, buffer, bytes, target)) {
        ThumbnailLoad load;
        if (LoadThumbnailPixels(target, maxSide, load)) {
          Fill(load, picture, width, height);
          result = TRUE;
        }
      }
      if (buffer) Tramino_FreeBuf(&buffer);
    }
    Tramino_DelVClip(m_engine, &clip);
  }
  Tramino_Stop(m_engine, 0);
  // The instance now belongs to the capture's window, which goes away: the next probe makes
  // a fresh one.
  FreeEngineLocked();
  surface.DestroyWindow();
  return result;
}

BOOL CThumbNailCache::GetCachedIcon(const std::string& path, ThumbnailPixels& icon) {
  const std::string extension = ExtensionOf(path);
  if (IsProgramExtension(extension)) return FALSE;
  std::lock_guard guard(m_lock);
  auto it = m_icons.find(extension);
  if (it == m_icons.end()) return FALSE;
  icon = it->second;
  return !icon.IsEmpty();
}

BOOL CThumbNailCache::GetShellIcon(const std::string& path, ThumbnailPixels& icon) {
  if (path.empty()) return FALSE;
  if (GetCachedIcon(path, icon)) return TRUE;
  ThumbnailPixels fetched;
  if (!LoadFileTypeIcon(path, kIconSide, fetched)) return FALSE;
  const std::string extension = ExtensionOf(path);
  if (!IsProgramExtension(extension)) {
    std::lock_guard guard(m_lock);
    m_icons[extension] = fetched;
  }
  icon = std::move(fetched);
  return TRUE;
}

BOOL LoadPictureThumbnail(const std::string& path, int maxSide, ThumbnailPixels* picture, int* width, int* height) {
  ThumbnailLoad load;
  if (!LoadThumbnailPixels(path, maxSide, load)) return FALSE;
  Fill(load, picture, width, height);
  return TRUE;
}

BOOL LoadDocumentThumbnail(const std::string& path, int maxSide, ThumbnailPixels* picture, int* width, int* height) {
  ThumbnailPixels icon;
  if (!GetThumbNailCache().GetShellIcon(path, icon)) return FALSE;
  if (width) *width = icon.width;
  if (height) *height = icon.height;
  if (picture) *picture = std::move(icon);
  (void)maxSide;  // the icon is drawn scaled into the cell like any picture
  return TRUE;
}

BOOL LoadVideoPreview(const std::string& path, ThumbnailPixels* picture) {
  const fs::path cached = GetThumbnailPath(path);
  if (cached.empty() || !IsRegularFile(cached)) return FALSE;
  return LoadPictureThumbnail(cached.string(), -1, picture, nullptr, nullptr);
}

BOOL LoadPicturePreview(const std::string& path, ThumbnailPixels* picture) {
  if (!IsRegularFile(path)) return FALSE;
  return LoadPictureThumbnail(path, -1, picture, nullptr, nullptr);
}

_ZB_IMAGEEX* MakeImageFromPixels(const ThumbnailPixels& pixels) {
  HBITMAP bitmap = BitmapOf(pixels, false);
  if (!bitmap) return nullptr;
  auto image = std::make_unique<ZBImage>();
  const BOOL loaded = image->LoadFromHBITMAP(bitmap);
  ::DeleteObject(bitmap);
  if (!loaded) return nullptr;
  auto record = new _ZB_IMAGEEX;  // owned by the caller, as the thumbnail record's Image
  record->image = image.release();
  record->source = RECT{0, 0, pixels.width, pixels.height};
  return record;
}

HICON MakeIconFromPixels(const ThumbnailPixels& pixels) {
  HBITMAP bitmap = BitmapOf(pixels, false);
  if (!bitmap) return nullptr;
  HICON icon = CreateIconFromBitmap(bitmap);
  ::DeleteObject(bitmap);
  return icon;
}

int RoundEngineSide(int side) {
  if (side <= 0) return side;
  return std::max(16, (side + 8) / 16 * 16);
}

HBITMAP CreateBlankBitmap(int width, int height, int* roundedWidth, int* roundedHeight) {
  const int w = RoundEngineSide(width);
  const int h = RoundEngineSide(height);
  if (roundedWidth) *roundedWidth = w;
  if (roundedHeight) *roundedHeight = h;
  if (w <= 0 || h <= 0) return nullptr;
  ThumbnailPixels black;
  black.width = w;
  black.height = h;
  black.argb.assign(static_cast<size_t>(w) * h, 0xFF000000u);
  return BitmapOf(black, false);
}

HBITMAP CreatePictureBitmap(const std::string& path, int width, int height, int* roundedWidth, int* roundedHeight) {
  const int w = RoundEngineSide(width);
  const int h = RoundEngineSide(height);
  if (roundedWidth) *roundedWidth = w;
  if (roundedHeight) *roundedHeight = h;
  ThumbnailPixels stretched;
  if (!LoadStretchedPixels(path, w, h, stretched)) return nullptr;
  return BitmapOf(stretched, true);
}
