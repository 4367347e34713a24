// Shell calls of the window-layer stand-in: the Documents folder
// (SHGetFolderPathW with CSIDL_PERSONAL: $XDG_DOCUMENTS_DIR, else ~/Documents),
// the temporary folder (GetTempPathW: $TMPDIR, else /tmp), deleting or
// recycling (SHFileOperationW, FO_DELETE; the recycle bin is the XDG trash),
// and reading dropped-file lists (DROPFILES, DragQueryFileW).
// Thread: any. Owns nothing.
#pragma once

#include "platform/win/WinTypes.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder (UTF-16, '/' separators, no trailing separator) into a
// buffer of MAX_PATH units. E_FAIL when the folder cannot be told (no
// environment to read, longer than MAX_PATH - 1, or scripted "SHGetFolderPathW");
// E_INVALIDARG for a folder other than CSIDL_PERSONAL or a null buffer.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

// The temporary folder with a trailing '/'. Returns its length without the
// NUL, or the size needed (NUL included) when the buffer is too small, or 0
// on failure (scripted "GetTempPathW").
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

using FILEOP_FLAGS = WORD;
constexpr UINT FO_MOVE = 0x0001;
constexpr UINT FO_COPY = 0x0002;
constexpr UINT FO_DELETE = 0x0003;
constexpr UINT FO_RENAME = 0x0004;
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;

struct SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // paths, each NUL-terminated, the list ended by a second NUL
  LPCWSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
};

// Only FO_DELETE is supported: deletes every listed file or folder for good,
// or with FOF_ALLOWUNDO moves it to the trash. 0 on success, else an error
// code (2 when a path is missing, 0x78 for an unsupported operation). A
// scripted "SHFileOperationW" result is returned without touching the disk.
int SHFileOperationW(SHFILEOPSTRUCTW* operation);

// The head of a dropped-file list (CF_HDROP): the file names follow at
// pFiles, each NUL-terminated, the list ended by an empty name.
struct DROPFILES {
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20, "DROPFILES is 20 bytes");

using HDROP = HANDLE;

// file 0xFFFFFFFF: the number of files. Otherwise copies the file's name
// (cut to capacity - 1 units and terminated) and returns the units copied;
// with a null buffer returns the name's length. 0 for a bad block or index.
UINT DragQueryFileW(HDROP drop, UINT file, LPWSTR buffer, UINT capacity);
// Frees a dropped-file list handed to a window.
void DragFinish(HDROP drop);
