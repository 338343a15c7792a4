#include "library/LibraryRecords.h"

#include "platform/ui/gdi/Icon.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinRecords.h"

THUMBNAIL_INFO::~THUMBNAIL_INFO() { Destroy(); }

void THUMBNAIL_INFO::Destroy() {
  if (OwnsImage == 1) {
    if (Image) {
      delete Image->image;
      delete Image;
    }
    if (Icon) DestroyIcon(Icon);
  }
  Image = nullptr;
  Icon = nullptr;
  OwnsImage = 0;
  Tag = 0;
}

std::unique_ptr<THUMBNAIL_INFO> THUMBNAIL_INFO::TakeCopy() {
  auto copy = std::make_unique<THUMBNAIL_INFO>();
  copy->Image = Image;
  copy->Icon = Icon;
  copy->OwnsImage = OwnsImage;
  copy->DrawRect = DrawRect;
  copy->Path = Path;
  copy->DurationText = DurationText;
  copy->DurationMs = DurationMs;
  copy->Width = Width;
  copy->Height = Height;
  copy->Pixels = std::move(Pixels);
  copy->IconPixels = std::move(IconPixels);
  copy->Broken = Broken;
  Pixels = {};
  IconPixels = {};
  Image = nullptr;
  Icon = nullptr;
  OwnsImage = 0;
  return copy;
}

void FreeThumbnailInfo(ULONG_PTR value) { delete reinterpret_cast<THUMBNAIL_INFO*>(value); }

void FreeLocalFileInfo(ULONG_PTR value) { delete reinterpret_cast<LOCAL_FILE_INFO*>(value); }

void FILE_LIST_FILTER::AddSortKey(const std::string& key, int ascending) {
  for (SortKey& slot : sortKeys) {
    if (slot.key.empty()) {
      slot.key = key;
      slot.ascending = ascending;
      return;
    }
  }
}
