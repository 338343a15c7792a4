// CF_HDROP data: a list of files in one global memory block laid out byte for byte as on
// Windows (a 20-byte DROPFILES header, then each path in UTF-16LE with its terminating zero,
// then one more zero), and DragQueryFile to read it. Paths come and go as UTF-8.
// Thread: any.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/ui/window/Handles.h"

struct DROPFILES {
  DWORD pFiles = sizeof(DROPFILES);  // where the first path starts, from the block's start
  POINT pt{0, 0};
  BOOL fNC = FALSE;
  BOOL fWide = TRUE;  // the paths are UTF-16
};
static_assert(sizeof(DROPFILES) == 20);

using HDROP = HGLOBAL;

// A new block (the caller owns it: GlobalFree) holding the paths; null when out of memory.
HGLOBAL MakeDropFiles(const std::vector<std::filesystem::path>& files);
// The paths of a block; empty for a bad handle or a block that is not such a list. Reads
// only inside the block, also for a block whose header or list is cut short.
std::vector<std::filesystem::path> ReadDropFiles(HGLOBAL block);

// With index 0xFFFFFFFF: the number of files. Otherwise the length in bytes of that file's
// UTF-8 path, copied into the buffer (cut on a character boundary to fit `size` bytes with
// its terminator) when there is one; 0 for no such file.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop data belongs to the target once it is handled; frees the block.
void DragFinish(HDROP drop);

// Lets the window take files dropped from the desktop (the toolkit's "text/uri-list" drops):
// each drop of files is sent as WM_DROPFILES with an HDROP that the window frees with
// DragFinish. FALSE stops it. Thread: the UI thread.
void DragAcceptFiles(HWND hwnd, BOOL accept);
