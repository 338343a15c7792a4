// The records every list, card and dialog of the media library shares: the thumbnail a list
// worker makes for one file, the entry of a file list, what a list shows and how it sorts, and
// the messages that carry them. Plain data; a record belongs to one thread at a time (the
// worker that fills it, then the list it is posted to).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/window/Handles.h"
#include "platform/ui/shell/ThumbnailLoader.h"

struct _ZB_IMAGEEX;

// Messages of the file lists. To the list itself:
inline constexpr UINT WM_FILELIST_ENTRY = 0x27B4;      // wParam LOCAL_FILE_INFO* (the list frees it), lParam scan generation
inline constexpr UINT WM_FILELIST_THUMBNAIL = 0x27B8;  // lParam THUMBNAIL_INFO* (the list frees it)
inline constexpr UINT WM_FILELIST_SCANDONE = 0x27BA;   // wParam scan generation
inline constexpr UINT WM_FILELIST_EDITEND = 0x2A8E;
inline constexpr UINT WM_FILELIST_EDITCANCEL = 0x2A8F;
// To the list's parent:
inline constexpr UINT WM_FILELIST_SELCHANGED = 0x1DB6;    // posted, 0, 0
inline constexpr UINT WM_FILELIST_RENAME = 0x27B5;        // reserved for an in-place rename
inline constexpr UINT WM_FILELIST_DROPFILES = 0x27B6;     // sent, wParam DROPFILES*, lParam control id
inline constexpr UINT WM_FILELIST_PASTE = 0x27B7;         // sent, 0, control id
inline constexpr UINT WM_FILELIST_DELETESTATE = 0x2B10;   // sent, wParam 0 before a delete, 1 after it
inline constexpr UINT WM_FILELIST_EDITFILES = 0x81CC;     // posted, lParam new std::vector<std::string>* (receiver frees)

// HCAFILETYPE: the kinds a file list tells apart.
enum HcaFileType : int {
  kHcaUnknown = -1,
  kHcaFolder = 1,
  kHcaVideo = 2,
  kHcaPicture = 3,
  kHcaOther = 5,
  kHcaDocument = 13,
};

// The thumbnail of one file. A worker fills the pixel fields (it may not make window-system
// objects); the list turns them into `Image` and `Icon` on the UI thread when the record
// arrives. From then on the record is the value of the entry's first cell. Whoever holds the
// pointer owns the record: handing it on (posting it, storing it in a cell) hands over the
// ownership, so it is destroyed exactly once, by its destructor.
struct THUMBNAIL_INFO {
  static constexpr uint32_t kAliveTag = 0x554D4246;  // "FBMU"

  THUMBNAIL_INFO() = default;
  ~THUMBNAIL_INFO();
  THUMBNAIL_INFO(const THUMBNAIL_INFO&) = delete;
  THUMBNAIL_INFO& operator=(const THUMBNAIL_INFO&) = delete;

  // Destroys the image and the icon when this record owns them, then clears Image, Icon
  // and Tag. Safe to call more than once.
  void Destroy();
  // Moves the picture and the texts into a new record that the caller owns; this record
  // keeps its path and no longer owns anything.
  std::unique_ptr<THUMBNAIL_INFO> TakeCopy();

  uint32_t Tag = kAliveTag;
  _ZB_IMAGEEX* Image = nullptr;  // UI thread only; owned when OwnsImage is 1
  HICON Icon = nullptr;          // owned when OwnsImage is 1
  int OwnsImage = 0;
  RECT DrawRect{0, 0, 0, 0};  // where the picture was last drawn, client coordinates
  std::string Path;
  std::string DurationText;  // FormatDuration, empty when unknown
  int DurationMs = -1;       // -1 when unknown
  int Width = 0;             // picture size before scaling; 0 when unknown
  int Height = 0;

  // Filled on the worker, wrapped by the list:
  ThumbnailPixels Pixels;      // the picture
  ThumbnailPixels IconPixels;  // the file-type icon, when there is no picture
  // The file could not be read as what its name says (truncated, random bytes, unreadable):
  // the list marks it and shows no duration.
  bool Broken = false;
};

// The cell free routine of a THUMBNAIL_INFO value.
void FreeThumbnailInfo(ULONG_PTR value);

// One entry of a file list; the list item owns it.
struct LOCAL_FILE_INFO {
  std::string path;      // full path of the file or folder
  std::string second;    // kept empty
  std::string name;      // the last path component
  int64_t size = 0;      // bytes, 0 for folders
  std::string time;      // local "%04d-%02d-%02d %02d:%02d:%02d.%03d"; sorts chronologically as text
  int type = kHcaUnknown;
  int resourceRow = -1;  // material-index link row, -1 when none
  int reserved = -1;     // 0 marks a folder reached through a link, which a walk never enters
  int canRename = 1;
  // The file is missing because its folder is (an absent drive or share): kept, not shown as
  // there.
  bool unavailable = false;
};

// The item-data free routine of a LOCAL_FILE_INFO.
void FreeLocalFileInfo(ULONG_PTR value);

// What a list shows and how it sorts.
struct FILE_LIST_FILTER {
  struct SortKey {
    std::string key;  // "NAME", "HCAFILETYPE", "FILESIZE", "CREATETIME", "MODIFYTIME"
    int ascending = 1;
  };

  // Puts the pair into the first free slot; nothing when both are taken.
  void AddSortKey(const std::string& key, int ascending);

  std::string texts[4];
  std::string keyword;        // words separated by spaces; a name must contain one of them
  std::string secondKeyword;  // only tested for being non-empty
  int type = kHcaUnknown;     // HCAFILETYPE to show, -1 for all
  SortKey sortKeys[2];
  int extra1 = -1;
  int extra2 = -1;
};
