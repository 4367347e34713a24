// Message boxes, common dialogs, the folder dialog object, shell execution
// and the connection check, answered from the tests' scripts.
// Thread: ui; the table's lock is never held while a hook or procedure runs.
#include "platform/win/WinDialogs.h"
#include "platform/win/DesktopChooser.h"
#include "platform/win/WinStrings.h"
#include "platform/win/X11Chooser.h"
#include "platform/win/X11ColorDialog.h"
#include "platform/win/X11MessageBox.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinComObject.h"
#include "platform/win/WinUser.h"

namespace {

// Answers modal dialogs and shell calls out of one shared table. Tests queue file, folder and
// colour choices; a dialog call overwrites its record, takes the front of its queue, and the Last
// functions hand back copies of the records. When no choice comes from the queue, the file and
// folder dialogs ask the desktop's chooser and then the layer's own, while message boxes and
// system calls draw scripted values from standin::Faults. Each function takes the lock for short
// blocks only, because hooks, window procedures and choosers may come back into functions that
// lock the same table.
struct DialogTable {
  std::mutex lock;
  std::deque<std::optional<std::u16string>> files, folders;
  std::deque<std::optional<COLORREF>> colors;
  standin::win::DialogRecord messageBox, file, folder, color;
  standin::win::ShellRecord shell;
  std::unordered_map<std::u16string, UINT> registeredMessages;
};
// The table is built on first use, so a script or dialog call made during static initialisation
// still finds it constructed.
DialogTable& Table() {
  static DialogTable table;
  return table;
}

void Log(const std::string& entry) { standin::CallLog::Record("win", entry); }

// Null becomes an empty text, so optional dialog fields can go straight into a record.
std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// The filter is a list of NUL-terminated texts ended by an empty one.
std::u16string FilterText(LPCWSTR filter) {
  // The NULs are kept inside the result: "A", NUL, "*.a", NUL, NUL gives six characters, the last
  // being the NUL after "*.a". The empty text that ends the list is not copied.
  std::u16string out;
  if (!filter) return out;
  // Stepping by the length plus one jumps over the text's own NUL; landing on another NUL means
  // the empty text, and so the end of the list.
  for (const WCHAR* p = filter; *p; p += std::char_traits<char16_t>::length(p) + 1)
    out.append(p, std::char_traits<char16_t>::length(p) + 1);
  return out;
}

// Converts in two passes: the first call, with no buffer, only measures, the second fills a string
// of that size. The explicit length keeps a terminator out of the count, and a size of 0 or less
// gives an empty string.
std::string Utf8(const std::u16string& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The reverse of Utf8, measured and filled the same way; the size counts UTF-16 units, so a
// character outside the basic plane takes two.
std::u16string Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0);
  std::u16string out(size_t(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), n);
  return out;
}

// The desktop's chooser while an editor is on a display (the layer's own
// where the desktop has none): the chosen path, "" when cancelled, nullopt
// when nothing is on screen.
std::optional<std::u16string> DesktopChoice(const OPENFILENAMEW& dialog, bool save) {
  // The choosers take UTF-8, so each UTF-16 field of the dialog is converted on the way in and the
  // chosen path on the way out.
  standin::win::ChooserRequest request;
  request.kind = save ? standin::win::ChooserRequest::Save : standin::win::ChooserRequest::Open;
  request.title = Utf8(Text(dialog.lpstrTitle));
  request.folder = Utf8(Text(dialog.lpstrInitialDir));
  request.fileName = Utf8(dialog.lpstrFile ? Text(dialog.lpstrFile) : u"");
  if (dialog.lpstrFilter) {
    // The first filter's pattern ("*.wav;*.aif") after its description.
    const WCHAR* pattern = dialog.lpstrFilter + std::char_traits<char16_t>::length(dialog.lpstrFilter) + 1;
    // Text stops at the next NUL, so only the first filter's pattern list is read and later
    // filters are left out.
    const std::string all = Utf8(Text(pattern));
    // For "*.wav;*.aif" the first round finds the semicolon at 5 and takes "*.wav"; the second
    // starts at 6, finds none, ends at 11 and takes "*.aif"; start becomes 12 and the loop stops.
    for (size_t start = 0; start < all.size();) {
      size_t end = all.find(';', start);
      if (end == std::string::npos) end = all.size();
      // An empty piece, as between two adjacent semicolons, is skipped.
      if (end > start) request.patterns.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  // An empty string from the first chooser is a cancel and counts as an answer, so the second
  // chooser is asked only after nullopt. Otherwise a user who cancelled would see another dialog.
  std::optional<std::string> chosen = standin::win::RunDesktopChooser(request, dialog.hwndOwner);
  if (!chosen) chosen = standin::win::RunScreenChooser(request, dialog.hwndOwner);  // the layer's own
  if (!chosen) return std::nullopt;
  return Wide(*chosen);
}

// Shared body of the open and save dialogs: record the call, take a scripted answer, else ask on
// screen, then copy the path out. The caller's buffer is written only on success.
BOOL FileDialog(OPENFILENAMEW* dialog, bool save) {
  if (!dialog || dialog->lStructSize != sizeof(OPENFILENAMEW)) return FALSE;
  std::optional<std::u16string> choice;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto& r = Table().file;
    // The whole record is replaced and only the count carries over. The values are positional, so
    // they must follow the field order of DialogRecord.
    r = {r.shown + 1, dialog->lpstrFile ? Text(dialog->lpstrFile) : u"", Text(dialog->lpstrTitle),
         Text(dialog->lpstrInitialDir), FilterText(dialog->lpstrFilter), Text(dialog->lpstrDefExt), dialog->Flags,
         dialog->hwndOwner, save, 0, false};
    // The answer is popped under the same lock as the record, so one queued answer serves one
    // dialog.
    if (!Table().files.empty()) {
      choice = Table().files.front();
      Table().files.pop_front();
    }
  }
  Log(save ? "GetSaveFileNameW" : "GetOpenFileNameW");
  // Runs with the lock released, since a chooser waits for the user. An empty path is a cancel and
  // leaves choice unset.
  if (!choice)
    if (std::optional<std::u16string> desktop = DesktopChoice(*dialog, save); desktop && !desktop->empty())
      choice = std::move(desktop);
  // The extra one is the terminator: with nMaxFile 260 a path of 259 characters fits and one of
  // 260 returns FALSE with the buffer unchanged.
  if (!choice || !dialog->lpstrFile || choice->size() + 1 > dialog->nMaxFile) return FALSE;
  std::memcpy(dialog->lpstrFile, choice->c_str(), sizeof(char16_t) * (choice->size() + 1));
  return TRUE;
}

// The colour dialog window: records what the hook sends it.
UINT SetRgbMessage() { return RegisterWindowMessageW(u"commdlg_SetRGBColor"); }

LRESULT ColorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The number is looked up before the guard is taken: RegisterWindowMessageW locks the same
  // non-recursive mutex, so the other order would deadlock.
  if (message == SetRgbMessage()) {
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().color.color = static_cast<COLORREF>(lParam);
    // Needed beside the colour because 0 is a valid colour (black) and could not be told from
    // "nothing sent".
    Table().color.colorMessageSeen = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A file system path wrapped as a COM object. It starts with one reference, owned by whoever
// created it.
class ShellItem final : public standin::win::ComObject<IShellItem, IID_IShellItem> {
 public:
  explicit ShellItem(std::u16string path) : mPath(std::move(path)) {}
  virtual ~ShellItem() = default;
  HRESULT BindToHandler(void*, const GUID&, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetParent(IShellItem** parent) override {
    if (parent) *parent = nullptr;
    return E_NOTIMPL;
  }
  // The caller gets its own copy, terminator included, and must free it with CoTaskMemFree. Kinds
  // other than the file system path are refused.
  HRESULT GetDisplayName(DWORD kind, LPWSTR* name) override {
    if (!name) return E_POINTER;
    if (kind != SIGDN_FILESYSPATH) return E_INVALIDARG;
    auto* text = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof(char16_t) * (mPath.size() + 1)));
    std::memcpy(text, mPath.c_str(), sizeof(char16_t) * (mPath.size() + 1));
    *name = text;
    return S_OK;
  }
  HRESULT GetAttributes(DWORD, DWORD* attributes) override {
    if (attributes) *attributes = 0;
    return S_OK;
  }
  HRESULT Compare(IShellItem*, DWORD, int* order) override {
    if (order) *order = 0;
    return E_NOTIMPL;
  }
  const std::u16string& Path() const { return mPath; }

 private:
  std::u16string mPath;
};

// Collects title, folder and options until Show uses them, then holds the chosen item for
// GetResult.
class FolderDialog final : public standin::win::ComObject<IFileDialog, IID_IFileDialog> {
 public:
  // Drops only the dialog's own reference; an item already handed out by GetResult lives on with
  // its caller.
  virtual ~FolderDialog() {
    if (mResult) mResult->Release();
  }
  // Follows the same order as FileDialog: record and pop under the lock, then ask the choosers
  // without it.
  HRESULT Show(HWND owner) override {
    std::optional<std::u16string> choice;
    {
      std::lock_guard<std::mutex> guard(Table().lock);
      auto& r = Table().folder;
      r = {r.shown + 1, u"", mTitle, mFolder, u"", u"", mOptions, owner, false, 0, false};
      if (!Table().folders.empty()) {
        choice = Table().folders.front();
        Table().folders.pop_front();
      }
    }
    Log("IFileDialog::Show");
    if (!choice) {
      standin::win::ChooserRequest request;
      request.kind = standin::win::ChooserRequest::Folder;
      request.title = Utf8(mTitle);
      request.folder = Utf8(mFolder);
      std::optional<std::string> desktop = standin::win::RunDesktopChooser(request, owner);
      if (!desktop) desktop = standin::win::RunScreenChooser(request, owner);  // the layer's own
      if (desktop && !desktop->empty()) choice = Wide(*desktop);
    }
    // A cancel returns before mResult is touched, so the item of an earlier accepted Show stays
    // available.
    if (!choice) return HRESULT_ERROR_CANCELLED;
    if (mResult) mResult->Release();
    // The new item's initial count of 1 is the reference mResult holds, so no AddRef is needed.
    mResult = new ShellItem(*choice);
    return S_OK;
  }
  // File types, names and labels are accepted without being stored, so a caller's usual setup
  // sequence succeeds.
  HRESULT SetFileTypes(UINT, const void*) override { return S_OK; }
  HRESULT SetFileTypeIndex(UINT) override { return S_OK; }
  HRESULT GetFileTypeIndex(UINT* index) override {
    if (index) *index = 1;
    return S_OK;
  }
  HRESULT Advise(void*, DWORD* cookie) override {
    if (cookie) *cookie = 0;
    return E_NOTIMPL;
  }
  HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT SetOptions(DWORD options) override {
    mOptions = options;
    return S_OK;
  }
  HRESULT GetOptions(DWORD* options) override {
    if (!options) return E_POINTER;
    *options = mOptions;
    return S_OK;
  }
  // Both setters write mFolder, so whichever is called last decides the starting folder.
  HRESULT SetDefaultFolder(IShellItem* item) override { return SetFolder(item); }
  HRESULT SetFolder(IShellItem* item) override {
    if (!item) return E_INVALIDARG;
    mFolder = static_cast<ShellItem*>(item)->Path();
    return S_OK;
  }
  HRESULT GetFolder(IShellItem** item) override {
    if (item) *item = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetCurrentSelection(IShellItem** item) override {
    if (item) *item = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetFileName(LPCWSTR) override { return S_OK; }
  HRESULT GetFileName(LPWSTR* name) override {
    if (name) *name = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetTitle(LPCWSTR title) override {
    mTitle = Text(title);
    return S_OK;
  }
  HRESULT SetOkButtonLabel(LPCWSTR) override { return S_OK; }
  HRESULT SetFileNameLabel(LPCWSTR) override { return S_OK; }
  // Before an accepted Show this gives null and E_FAIL. Afterwards the caller gets a reference of
  // its own and must release it.
  HRESULT GetResult(IShellItem** item) override {
    if (!item) return E_POINTER;
    *item = mResult;
    if (!mResult) return E_FAIL;
    mResult->AddRef();
    return S_OK;
  }

 private:
  DWORD mOptions = 0;
  std::u16string mTitle, mFolder;
  // Owned: holds one reference while not null.
  ShellItem* mResult = nullptr;
};

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto& r = Table().messageBox;
    r = {r.shown + 1, Text(text), Text(caption), u"", u"", u"", type, owner, false, 0, false};
  }
  Log("MessageBoxW type " + std::to_string(type));
  // Taken after recording, so a scripted answer still leaves a record and a log entry, and no box
  // appears on screen.
  if (auto scripted = standin::Faults::Take("MessageBoxW")) return static_cast<int>(*scripted);
  // On a display the user answers.
  if (const std::optional<int> answer = standin::win::RunScreenMessageBox(owner, Text(text), Text(caption), type))
    return *answer;
  // The low four bits select the buttons and higher bits are ignored: type 0x24 gives 4, MB_YESNO,
  // and so IDYES.
  const UINT kind = type & 0xF;
  return (kind == MB_YESNO || kind == MB_YESNOCANCEL) ? IDYES : IDOK;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog) { return FileDialog(dialog, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog) { return FileDialog(dialog, true); }

// Creates a real window so the hook can send to it and retitle it, destroys it, and only then
// settles the colour from the script or the screen.
BOOL ChooseColorW(CHOOSECOLORW* dialog) {
  if (!dialog || dialog->lStructSize != sizeof(CHOOSECOLORW)) return FALSE;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto& r = Table().color;
    // This also clears colorMessageSeen, so the later test sees only a message sent during this
    // call.
    r = {r.shown + 1, u"", u"", u"", u"", u"", dialog->Flags, dialog->hwndOwner, false, 0, false};
  }
  Log("ChooseColorW");
  static constinit standin::ModuleOnce registered;
  registered.Run([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ColorDialogProc;
    wc.lpszClassName = u"#32770";
    RegisterClassW(&wc);
  });
  HWND window = CreateWindowExW(0, u"#32770", u"Color", WS_POPUP, 0, 0, 420, 330, nullptr, nullptr, nullptr, nullptr);
  // The hook runs without the lock because a colour it sends arrives in ColorDialogProc, which
  // takes that lock.
  if ((dialog->Flags & CC_ENABLEHOOK) && dialog->lpfnHook && window)
    dialog->lpfnHook(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(dialog));
  std::u16string caption;
  if (window) {
    WCHAR title[256];
    // Read after the hook, so a caption the hook has set is the one recorded and shown on screen.
    GetWindowTextW(window, title, 256);
    caption = title;
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().color.caption = title;
  }
  if (window) DestroyWindow(window);
  std::optional<COLORREF> choice;
  // Tells a queued nullopt, which means cancel, from an empty queue; only the latter lets the user
  // pick on screen.
  bool scripted = false;
  COLORREF start = dialog->rgbResult;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    if (!Table().colors.empty()) {
      choice = Table().colors.front();
      Table().colors.pop_front();
      scripted = true;
    }
    // Without CC_RGBINIT the colour sent by the hook replaces rgbResult as the starting colour;
    // with the flag, rgbResult stands.
    if (!(dialog->Flags & CC_RGBINIT) && Table().color.colorMessageSeen) start = Table().color.color;
  }
  // On a display the user picks.
  if (!scripted)
    if (const std::optional<bool> picked = standin::win::RunScreenColorDialog(dialog->hwndOwner, caption, start);
        picked && *picked)
      choice = start;
  // On cancel rgbResult keeps the caller's value.
  if (!choice) return FALSE;
  dialog->rgbResult = *choice;
  return TRUE;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> guard(Table().lock);
  // The size is read before the insertion, so the first name gets 0xC000 and the second 0xC001. A
  // known name keeps its number, as emplace does not overwrite.
  auto [it, inserted] =
      Table().registeredMessages.emplace(name, 0xC000u + static_cast<UINT>(Table().registeredMessages.size()));
  return it->second;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return static_cast<HRESULT>(0x80040110u);  // CLASS_E_NOAGGREGATION
  if (!(clsid == CLSID_FileOpenDialog)) return static_cast<HRESULT>(0x80040154u);  // REGDB_E_CLASSNOTREG
  // Any scripted value means out of memory. It is taken after the class check, so a call for an
  // unknown class does not use it up.
  if (standin::Faults::Take("CoCreateInstance")) return E_OUTOFMEMORY;
  auto* dialog = new FolderDialog;
  const HRESULT result = dialog->QueryInterface(iid, out);
  // The object starts at 1, a successful QueryInterface makes it 2, and this Release leaves the
  // caller's 1. If the interface is unknown, the count goes from 1 to 0 and the object is deleted.
  dialog->Release();
  return result;
}

HRESULT SHCreateItemFromParsingName(LPCWSTR path, void*, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!path || !*path) return E_INVALIDARG;
  auto* item = new ShellItem(path);
  const HRESULT result = item->QueryInterface(iid, out);
  // Same counting as in CoCreateInstance: the caller keeps the only reference, or the item is
  // deleted on failure.
  item->Release();
  return result;
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int show) {
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto& r = Table().shell;
    r = {r.calls + 1, owner, Text(operation), Text(file), Text(parameters), Text(directory), show};
  }
  Log("ShellExecuteW");
  // Nothing is launched; the default 42 lies above 32, the limit for success.
  const int64_t result = standin::Faults::Take("ShellExecuteW").value_or(42);
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(result));
}

BOOL InternetGetConnectedState(DWORD* flags, DWORD) {
  if (flags) *flags = 0;
  if (auto scripted = standin::Faults::Take("InternetGetConnectedState")) return static_cast<BOOL>(*scripted);
  return TRUE;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT capacity) {
  std::u16string folder = u"C:\\Windows\\system32";
  // A scripted length builds a path of that many "x" to exercise callers' buffer handling;
  // negative values count as 0.
  if (auto scripted = standin::Faults::Take("GetSystemDirectoryW"))
    folder = std::u16string(static_cast<size_t>(std::max<int64_t>(0, *scripted)), u'x');
  // The default path has 19 characters: a capacity of 19 or less, or a null buffer, answers 20 and
  // writes nothing, while 20 or more answers 19.
  if (!buffer || capacity < folder.size() + 1) return static_cast<UINT>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), sizeof(char16_t) * (folder.size() + 1));
  return static_cast<UINT>(folder.size());
}

namespace standin::win {

// Choices are used in the order they were queued.
void ScriptFileChoice(std::optional<std::u16string> path) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().files.push_back(std::move(path));
}

void ScriptFolderChoice(std::optional<std::u16string> path) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().folders.push_back(std::move(path));
}

void ScriptColorChoice(std::optional<COLORREF> color) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().colors.push_back(color);
}

// Returns a copy made under the lock, so later dialogs do not change what the caller holds.
DialogRecord LastMessageBox() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().messageBox;
}
DialogRecord LastFileDialog() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().file;
}
DialogRecord LastFolderDialog() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().folder;
}
DialogRecord LastColorDialog() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().color;
}
ShellRecord LastShellExecute() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().shell;
}

// Registered message numbers are deliberately not cleared here: code may have stored them, and a
// name must keep its number for the life of the process.
void ResetDialogs() {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().files.clear();
  Table().folders.clear();
  Table().colors.clear();
  Table().messageBox = {};
  Table().file = {};
  Table().folder = {};
  Table().color = {};
  Table().shell = {};
}

}  // namespace standin::win
