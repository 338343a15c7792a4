// The worker-side thumbnail of one listed file: the first frame and duration of a video, the
// picture itself, a document's type icon, or the type icon of anything else. A file that
// should have a picture but cannot be read is marked broken and shows its type icon.
// Thread: any (the list's thumbnail worker); fills pixels only.
#pragma once

#include <string>

#include "library/LibraryRecords.h"

// Side of the pictures the lists draw.
inline constexpr int kListThumbnailSide = 128;

void FillThumbnail(const std::string& path, THUMBNAIL_INFO& info);
