// Code-page conversions of the window-layer stand-in: MultiByteToWideChar and
// WideCharToMultiByte for the UTF-8 code page, as the system calls them at every
// wide-text boundary. Thread: any (no shared state). Owns nothing.
#pragma once

#include "platform/win/WinTypes.h"

// Flags of the conversions.
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008u;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080u;
constexpr UINT CP_ACP = 0;

// Error codes of the conversions (besides ERROR_INVALID_PARAMETER, 87).
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// UTF-8 (CP_UTF8; CP_ACP is treated as UTF-8 too) to UTF-16.
// byteCount < 0: the input is NUL-terminated and the NUL is converted too.
// wideCapacity 0: returns the number of UTF-16 units needed, writes nothing.
// Ill-formed input becomes U+FFFD per maximal subpart, or fails (returns 0)
// with MB_ERR_INVALID_CHARS. A too small buffer fails with 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int byteCount, LPWSTR wide,
                        int wideCapacity);

// UTF-16 to UTF-8. wideCount < 0: NUL-terminated, NUL included. byteCapacity 0:
// returns the bytes needed. Unpaired surrogates become U+FFFD, or fail with
// WC_ERR_INVALID_CHARS. defaultChar and usedDefaultChar must be null for UTF-8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR text,
                        int byteCapacity, LPCSTR defaultChar, BOOL* usedDefaultChar);

// The error of the calling thread's last failed conversion (0 after a
// successful one); failures also set GetLastError().
DWORD WinStringsLastError();
