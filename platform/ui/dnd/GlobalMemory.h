// Global memory blocks, the Windows way of handing bytes between drag sources, drop targets
// and the clipboard: a handle to a block owned by the layer, locked to reach its bytes and
// freed by whoever owns it last. A handle that was freed, or never was a block, is refused.
// Thread: any (the table is locked; one block is not written from two threads at once).
#pragma once

#include <cstddef>

#include "platform/ui/window/Handles.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of `bytes` bytes (zeroed always: no caller gets another's old bytes); null when
// out of memory.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes, valid until it is freed; null for a bad handle.
void* GlobalLock(HGLOBAL block);
// FALSE once the lock count is back at 0 (as on Windows) or for a bad handle.
BOOL GlobalUnlock(HGLOBAL block);
// Null on success, the handle itself when it is no block.
HGLOBAL GlobalFree(HGLOBAL block);
// 0 for a bad handle.
std::size_t GlobalSize(HGLOBAL block);
