// Global memory of the window-layer stand-in: GlobalAlloc, GlobalLock,
// GlobalUnlock, GlobalSize, GlobalFree. Blocks live in a process-wide handle
// table; the clipboard takes ownership of the blocks handed to it.
// Thread: any (the table has its own lock). Owns every block until freed.
#pragma once

#include "platform/win/WinTypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Null when the size is 0 or the call is scripted to fail ("GlobalAlloc").
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's memory; null for an unknown handle or when scripted ("GlobalLock").
LPVOID GlobalLock(HGLOBAL block);
// TRUE while the block stays locked, FALSE when the lock count reached 0.
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null on success; the handle itself when it is unknown.
HGLOBAL GlobalFree(HGLOBAL block);

namespace standin::win {
// Number of global memory blocks not yet freed (tests check for leaks).
size_t LiveGlobalBlocks();
// Whether the handle names a live block.
bool IsGlobalBlock(HGLOBAL block);
}  // namespace standin::win
