// Modal dialogs and shell calls of the window-layer stand-in: message boxes,
// the common open/save dialogs, the folder dialog object (IFileDialog), the
// colour dialog, registered messages, ShellExecuteW, the connection check and
// the system folder. Answers are scripted by tests; every call is recorded.
// Thread: ui. Owns the shell items and dialog objects it hands out (COM
// reference counts).
#pragma once

#include <optional>
#include <string>

#include "platform/win/WinMessages.h"
#include "platform/win/WinOle.h"

// Message boxes.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// Answers the scripted result ("MessageBoxW"), else the first button
// (IDOK, or IDYES for the yes/no kinds).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Common file dialogs.
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152, "OPENFILENAMEW is 152 bytes");
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
// The chosen path (scripted with standin::win::ScriptFileChoice) is copied
// into lpstrFile when it fits nMaxFile; no script: cancelled (FALSE).
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);

// Colour dialog.
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
static_assert(sizeof(CHOOSECOLORW) == 72, "CHOOSECOLORW is 72 bytes");
constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_ENABLEHOOK = 0x10;
constexpr DWORD CC_SOLIDCOLOR = 0x80;
constexpr DWORD CC_ANYCOLOR = 0x100;
// Creates the dialog window, calls the hook with WM_INITDIALOG (lParam = the
// structure), then answers the scripted colour (standin::win::ScriptColorChoice)
// in rgbResult; without a script the user picks on a display
// (X11ColorDialog.h), else FALSE (cancelled).
BOOL ChooseColorW(CHOOSECOLORW* dialog);
// The same number for the same name (0xC000 and up).
UINT RegisterWindowMessageW(LPCWSTR name);

// Shell items and the folder dialog object.
struct IShellItem : IUnknown {
  virtual HRESULT BindToHandler(void* bindContext, const GUID& handler, REFIID iid, void** out) = 0;
  virtual HRESULT GetParent(IShellItem** parent) = 0;
  virtual HRESULT GetDisplayName(DWORD kind, LPWSTR* name) = 0;  // name from CoTaskMemAlloc
  virtual HRESULT GetAttributes(DWORD mask, DWORD* attributes) = 0;
  virtual HRESULT Compare(IShellItem* other, DWORD hint, int* order) = 0;
};
constexpr DWORD SIGDN_FILESYSPATH = 0x80058000u;

struct IModalWindow : IUnknown {
  // S_OK when accepted; cancelled: HRESULT_FROM_WIN32(ERROR_CANCELLED).
  virtual HRESULT Show(HWND owner) = 0;
};
struct IFileDialog : IModalWindow {
  virtual HRESULT SetFileTypes(UINT count, const void* types) = 0;
  virtual HRESULT SetFileTypeIndex(UINT index) = 0;
  virtual HRESULT GetFileTypeIndex(UINT* index) = 0;
  virtual HRESULT Advise(void* events, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT SetOptions(DWORD options) = 0;
  virtual HRESULT GetOptions(DWORD* options) = 0;
  virtual HRESULT SetDefaultFolder(IShellItem* item) = 0;
  virtual HRESULT SetFolder(IShellItem* item) = 0;
  virtual HRESULT GetFolder(IShellItem** item) = 0;
  virtual HRESULT GetCurrentSelection(IShellItem** item) = 0;
  virtual HRESULT SetFileName(LPCWSTR name) = 0;
  virtual HRESULT GetFileName(LPWSTR* name) = 0;
  virtual HRESULT SetTitle(LPCWSTR title) = 0;
  virtual HRESULT SetOkButtonLabel(LPCWSTR text) = 0;
  virtual HRESULT SetFileNameLabel(LPCWSTR text) = 0;
  virtual HRESULT GetResult(IShellItem** item) = 0;
};
constexpr DWORD FOS_NOCHANGEDIR = 0x8;
constexpr DWORD FOS_PICKFOLDERS = 0x20;
constexpr DWORD FOS_FORCEFILESYSTEM = 0x40;
constexpr HRESULT HRESULT_ERROR_CANCELLED = static_cast<HRESULT>(0x800704C7u);
inline constexpr CLSID CLSID_FileOpenDialog{0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
inline constexpr IID IID_IFileDialog{0x42F85136, 0xDB7E, 0x439C, {0x85, 0xF1, 0xE4, 0x07, 0x5D, 0x13, 0x5F, 0xC8}};
inline constexpr IID IID_IShellItem{0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;
// Knows one class: CLSID_FileOpenDialog as IFileDialog (the chosen folder is
// scripted with standin::win::ScriptFolderChoice).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
HRESULT SHCreateItemFromParsingName(LPCWSTR path, void* bindContext, REFIID iid, void** out);

// Shell execution: answers a value above 32 on success (scripted "ShellExecuteW").
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int show);
// TRUE unless scripted ("InternetGetConnectedState" 0).
BOOL InternetGetConnectedState(DWORD* flags, DWORD reserved);
// The system folder "C:\Windows\system32" (scripted "GetSystemDirectoryW":
// the length to answer instead). Answers the length without the terminator,
// or the size needed when the buffer is too small.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT capacity);

namespace standin::win {

// Answers of the next dialogs (one each; nullopt = the user cancels).
void ScriptFileChoice(std::optional<std::u16string> path);
void ScriptFolderChoice(std::optional<std::u16string> path);
void ScriptColorChoice(std::optional<COLORREF> color);

struct DialogRecord {
  int shown = 0;
  std::u16string text;     // message box text, file dialog initial file
  std::u16string caption;  // message box caption, dialog title
  std::u16string folder;   // initial folder
  std::u16string filter;   // file filter with its NULs
  std::u16string defaultExtension;
  UINT typeOrFlags = 0;
  HWND owner = nullptr;
  bool save = false;
  COLORREF color = 0;  // colour dialog: the colour sent with "commdlg_SetRGBColor"
  bool colorMessageSeen = false;
};
DialogRecord LastMessageBox();
DialogRecord LastFileDialog();
DialogRecord LastFolderDialog();
DialogRecord LastColorDialog();

struct ShellRecord {
  int calls = 0;
  HWND owner = nullptr;
  std::u16string operation, file, parameters, directory;
  int show = 0;
};
ShellRecord LastShellExecute();

void ResetDialogs();

}  // namespace standin::win
