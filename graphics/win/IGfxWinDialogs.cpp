// IGfxWin's modal dialogs and shell hand-offs: message boxes (owned by the
// host's main window), the file, folder and colour dialogs, opening a link
// in the browser and revealing a path in Explorer.
// Thread: ui; every dialog blocks it until the user answers. The custom
// colours are process-wide and touched only on this thread.
#include <cctype>
#include <cstring>
#include <string>

#include "graphics/win/IGfxWin.h"

namespace ikit::igfx {
namespace {

// Static because ChooseColorW writes the user's custom colours back here, so they are still there
// when the dialog opens again.
COLORREF gCustomColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

// One unit per UTF-8 byte plus the terminator is always enough room: a two-byte character becomes
// one UTF-16 unit and a four-byte one becomes two.
std::vector<WCHAR> Wide(const char* text)
{
  std::vector<WCHAR> wide(std::strlen(text ? text : "") + 1, 0);
  Utf8ToWideBuffer(text, wide.data(), int(wide.size()));
  return wide;
}

// A class name beyond 127 units is cut. FindMainWindow stores its name through this same function,
// so a cut name still compares equal in the search.
HeapString ReadWindowClassName(HWND window)
{
  WCHAR name[128] = {};
  GetClassNameW(window, name, 128);
  return WideToUtf8(name);
}

struct MainWindowSearch
{
  DWORD processId;
  const char* className;
  HWND found;
};

// Returning FALSE ends the enumeration, so the first window of the process with that class name
// wins. If none matches, found stays null.
BOOL FindMainWindowProc(HWND window, LPARAM param)
{
  auto* search = reinterpret_cast<MainWindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->processId && std::strcmp(ReadWindowClassName(window).Get(), search->className) == 0)
  {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Runs inside the colour dialog. On WM_INITDIALOG lParam is the CHOOSECOLORW that PromptForColor
// filled, and its lCustData carries the title text. Returning 0 leaves the message to the dialog's
// own handling.
UINT_PTR ColorHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg != WM_INITDIALOG) return 0;
  const auto* cc = reinterpret_cast<const CHOOSECOLORW*>(lParam);
  const auto* prompt = reinterpret_cast<const WCHAR*>(cc->lCustData);
  if (prompt && *prompt)
  {
    SetWindowTextW(dialog, prompt);
    SendMessageW(dialog, RegisterWindowMessageW(u"commdlg_SetRGBColor"), 0, LPARAM(cc->rgbResult));
  }
  return 0;
}

// Only web links may be handed to the shell: anything else would run
// programs or open local files.
bool IsWebLink(const char* url)
{
  if (!url) return false;
  std::string lower;
  for (const char* p = url; *p && lower.size() < 8; ++p) lower += char(std::tolower(static_cast<unsigned char>(*p)));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

} // namespace

// Fills mMainWnd once and keeps it. With a parent window it climbs to the top of the parent chain
// and remembers that window's class name. Without one it searches this process for a window of the
// remembered class. With neither, mMainWnd stays null.
void IGfxWin::FindMainWindow()
{
  if (mMainWnd) return;
  if (mParentWnd)
  {
    HWND top = mParentWnd;
    while (HWND parent = GetParent(top)) top = parent;
    mMainWnd = top;
    mMainWndClassName = ReadWindowClassName(top);
  }
  else if (mMainWndClassName.GetLength() > 0)
  {
    mPID = GetCurrentProcessId();
    MainWindowSearch search{mPID, mMainWndClassName.Get(), nullptr};
    EnumWindows(&FindMainWindowProc, reinterpret_cast<LPARAM>(&search));
    mMainWnd = search.found;
  }
}

int IGfxWin::ShowMessageBox(const char* str, const char* caption, int type)
{
  ReleaseAllCaptures();
  FindMainWindow();
  const std::vector<WCHAR> text = Wide(str), title = Wide(caption);
  return MessageBoxW(mMainWnd, text.data(), title.data(), UINT(type));
}

// On acceptance fileName receives the full path and path its folder. On cancel or failure fileName
// is emptied and path keeps its value. The extensions in ext are separated by spaces.
void IGfxWin::PromptForFile(HeapString& fileName, HeapString& path, int action, const char* ext)
{
  if (!mWnd)
  {
    fileName.Set("");
    return;
  }

  WCHAR file[260] = {};
  Utf8ToWideBuffer(fileName.Get(), file, 260);
  const std::vector<WCHAR> folder = Wide(path.Get());

  // Filter "*.a;*.b" as description and pattern, with the double terminator.
  WCHAR filter[256] = {};
  WCHAR defaultExt[256] = {};
  const std::string extensions = ext ? ext : "";
  bool hasFilter = false;
  if (!extensions.empty())
  {
    // "wav aif" becomes "*.wav;*.aif". Empty pieces from doubled or trailing spaces are skipped.
    std::string pattern;
    size_t start = 0;
    while (start <= extensions.size())
    {
      const size_t end = extensions.find(' ', start);
      const std::string one = extensions.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!one.empty()) pattern += (pattern.empty() ? "*." : ";*.") + one;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    const std::string first = extensions.substr(0, extensions.find(' '));
    std::vector<WCHAR> wide = Wide(pattern.c_str());
    const size_t n = wide.size() - 1;
    // Pattern, its copy and three terminators must fit; a longer list gets no filter.
    if (n > 0 && 2 * n + 3 <= 256)
    {
      std::memcpy(filter, wide.data(), n * sizeof(WCHAR));
      // The unit left at index n stays zero and ends the description. For "*.wav;*.aif" n is 11,
      // so the copy fills 12 to 22, and the zeros after it end both the pattern and the list.
      std::memcpy(filter + n + 1, wide.data(), n * sizeof(WCHAR));
      hasFilter = true;
    }
    // The dialog appends the first extension when the user types a name without one.
    Utf8ToWideBuffer(first.c_str(), defaultExt, 256);
  }

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = mWnd;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 259;
  ofn.lpstrInitialDir = folder.data();
  ofn.lpstrFilter = hasFilter ? filter : nullptr;
  ofn.lpstrDefExt = defaultExt[0] ? defaultExt : nullptr;

  bool accepted;
  if (action == 1)
  {
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    accepted = GetSaveFileNameW(&ofn) != FALSE;
  }
  else
  {
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    accepted = GetOpenFileNameW(&ofn) != FALSE;
  }

  if (accepted)
  {
    const HeapString chosen = WideToUtf8(file);
    fileName.Set(chosen.Get());
    // The drive and folder part, ending with its separator.
    const std::string full = chosen.Get();
    const size_t cut = full.find_last_of("\\/");
    // For "C:\a\b.wav" the cut is at 4, so path becomes "C:\a\".
    if (cut != std::string::npos) path.Set(full.substr(0, cut + 1).c_str());
  }
  else
  {
    fileName.Set("");
  }
  ReleaseAllCaptures();
}

void IGfxWin::PromptForDirectory(HeapString& dir)
{
  std::string start = dir.Get();
  // Emptied up front, so a cancelled or failed dialog leaves dir empty. The old value lives on in
  // start.
  dir.Set("");
  const bool oleReady = SUCCEEDED(OleInitialize(nullptr));
  IFileDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL, IID_IFileDialog,
                                 reinterpret_cast<void**>(&dialog))))
  {
    DWORD options = 0;
    dialog->GetOptions(&options);
    // Adding to the existing options keeps the dialog's defaults. FOS_FORCEFILESYSTEM limits the
    // choice to items that have a file system path, which GetDisplayName asks for below.
    dialog->SetOptions(options | FOS_NOCHANGEDIR | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(u"Choose a Directory");
    if (!start.empty())
    {
      while (!start.empty() && (start.back() == '\\' || start.back() == '/')) start.pop_back();
      const std::vector<WCHAR> folder = Wide(start.c_str());
      IShellItem* item = nullptr;
      // A start folder that cannot be resolved is skipped, and the dialog opens at its own default
      // location.
      if (SUCCEEDED(SHCreateItemFromParsingName(folder.data(), nullptr, IID_IShellItem,
                                                reinterpret_cast<void**>(&item))))
      {
        dialog->SetFolder(item);
        item->Release();
      }
    }
    if (dialog->Show(mWnd) == S_OK)
    {
      IShellItem* result = nullptr;
      if (SUCCEEDED(dialog->GetResult(&result)) && result)
      {
        LPWSTR name = nullptr;
        if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name)
        {
          HeapString chosen = WideToUtf8(name);
          const int n = chosen.GetLength();
          // The result ends with a backslash, and a drive root that already has one gets no
          // second.
          if (n == 0 || chosen.Get()[n - 1] != '\\') chosen.Append("\\");
          dir.Set(chosen.Get());
          // GetDisplayName hands the string to the caller, who must free it with the COM
          // allocator.
          CoTaskMemFree(name);
        }
        result->Release();
      }
    }
    dialog->Release();
  }
  ReleaseAllCaptures();
  // Comes after the dialog's release, because COM objects must be gone before the library is shut
  // down.
  if (oleReady) OleUninitialize();
}

bool IGfxWin::PromptForColor(IColor& color, const char* str)
{
  ReleaseAllCaptures();
  if (!mWnd) return false;
  const std::vector<WCHAR> prompt = Wide(str);
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(CHOOSECOLORW);
  cc.hwndOwner = mWnd;
  cc.rgbResult = RGB(color.R, color.G, color.B);
  cc.lpCustColors = gCustomColors;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_SOLIDCOLOR | CC_ANYCOLOR;
  // ColorHook reads this text while the dialog runs, so prompt must outlive the ChooseColorW call.
  cc.lCustData = reinterpret_cast<LPARAM>(prompt.data());
  cc.lpfnHook = &ColorHook;
  // On cancel the colour is left untouched.
  if (!ChooseColorW(&cc)) return false;
  // A COLORREF keeps red in the lowest byte: 0x0080FF gives R 255, G 128 and B 0.
  color.R = int(cc.rgbResult & 0xFF);
  color.G = int((cc.rgbResult >> 8) & 0xFF);
  color.B = int((cc.rgbResult >> 16) & 0xFF);
  return true;
}

// Returns true only when the shell accepted the link. A declined confirmation or a link that is
// not http or https returns false without the failure message, which is kept for a missing
// connection or a failed launch.
bool IGfxWin::OpenURL(const char* url, const char* msgWindowTitle, const char* confirmMsg, const char* errMsgOnFailure)
{
  const std::vector<WCHAR> title = Wide(msgWindowTitle);
  if (confirmMsg)
  {
    const std::vector<WCHAR> message = Wide(confirmMsg);
    if (MessageBoxW(mWnd, message.data(), title.data(), MB_YESNO) != IDYES) return false;
  }
  if (!IsWebLink(url)) return false;
  DWORD flags = 0;
  if (InternetGetConnectedState(&flags, 0))
  {
    const std::vector<WCHAR> link = Wide(url);
    const intptr_t result =
      reinterpret_cast<intptr_t>(ShellExecuteW(mWnd, u"open", link.data(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    if (result > 32) return true;
  }
  if (errMsgOnFailure)
  {
    const std::vector<WCHAR> message = Wide(errMsgOnFailure);
    MessageBoxW(mWnd, message.data(), title.data(), MB_OK);
  }
  return false;
}

bool IGfxWin::RevealPathInShell(const char* path)
{
  if (!path || !*path) return false;
  std::vector<WCHAR> system(4096, 0);
  const UINT length = GetSystemDirectoryW(system.data(), 4096);
  // Zero means that the call failed. The system folder then serves as Explorer's working
  // directory.
  if (length == 0 || length > 258) return false;
  const HeapString folder = WideToUtf8(system.data());
  const std::string workFolder = std::string(folder.Get()) + "\\";
  const std::string parameters = std::string("/select,\"") + path + "\\\"";
  const std::vector<WCHAR> wideParameters = Wide(parameters.c_str()), wideFolder = Wide(workFolder.c_str());
  const intptr_t result = reinterpret_cast<intptr_t>(
    ShellExecuteW(nullptr, u"open", u"explorer.exe", wideParameters.data(), wideFolder.data(), SW_SHOWNORMAL));
  return result > 32;
}

} // namespace ikit::igfx
