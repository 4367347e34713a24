// Files of the Win32 stand-in as far as the font and resource loaders read
// them: opening a file for reading, its size, a read-only mapping and view,
// closing the handles, and the shell's file-exists test.
// Thread: any; one mutex guards the handle table.
#pragma once

#include "platform/win/WinTypes.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x04;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Only reading an existing file is supported; anything else fails with
// INVALID_HANDLE_VALUE. `security` and `templateFile` are ignored.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, void* security, DWORD creation, DWORD flags,
                   HANDLE templateFile);
// Low 32 bits of the size; the high part goes to *high when given.
DWORD GetFileSize(HANDLE file, DWORD* high);
// A read-only mapping of the whole file (sizes 0); null on failure.
HANDLE CreateFileMappingW(HANDLE file, void* security, DWORD protect, DWORD maxHigh, DWORD maxLow, LPCWSTR name);
// The mapping's bytes from offset 0; `bytes` 0 maps all. Null on failure.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID view);
BOOL CloseHandle(HANDLE handle);
BOOL PathFileExistsW(LPCWSTR path);

namespace standin::win {

// Closes handles of other kinds (events, threads): returns true when it owned the handle.
using HandleCloser = bool (*)(HANDLE handle);
void RegisterHandleCloser(HandleCloser closer);
int OpenFileHandleCount();

}  // namespace standin::win
