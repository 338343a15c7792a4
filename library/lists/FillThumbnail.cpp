#include "library/lists/FillThumbnail.h"

#include "core/FileUtils.h"
#include "core/MediaFileNames.h"
#include "core/PlainFile.h"
#include "library/MediaTexts.h"
#include "library/lists/ThumbNailCache.h"

void FillThumbnail(const std::string& path, THUMBNAIL_INFO& info) {
  // The path is used as it stands: names differing only in letter case are different files.
  if (path.empty()) return;
  CThumbNailCache& cache = GetThumbNailCache();
  if (!IsPlainFile(path)) {
    cache.GetCachedIcon(path, info.IconPixels);
    return;
  }
  bool made = false;
  if (IsVideoFile(path)) {
    int durationMs = 0;
    made = cache.GetVideoThumbnail(path, kListThumbnailSide, &info.Pixels, &durationMs, &info.Width, &info.Height);
    if (made) {
      info.DurationMs = durationMs;
      info.DurationText = FormatDuration(durationMs / 1000);
    }
    info.Broken = !made;
  } else if (IsPictureFile(path)) {
    made = LoadPictureThumbnail(path, kListThumbnailSide, &info.Pixels, &info.Width, &info.Height);
    info.Broken = !made;
  } else if (IsDocumentFile(path)) {
    made = LoadDocumentThumbnail(path, kListThumbnailSide, &info.Pixels, &info.Width, &info.Height);
  }
  if (made) {
    info.OwnsImage = 1;
    return;
  }
  if (cache.GetShellIcon(path, info.IconPixels)) info.OwnsImage = 1;
}
