// OLE initialisation, drop-target registration, the scripted drag loop, task
// memory, storage-medium release and the file-drop message helpers.
// Thread: ui; the tables are locked, never across calls into COM objects.
#include "platform/win/WinOle.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/common/Utf.h"
#include "platform/win/WinComObject.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinUser.h"
#include "platform/win/WinWindowRecord.h"
#include "platform/win/X11DragSource.h"

// Plays the OLE side of drag and drop in memory around one locked table, which holds the
// initialisation count, the drop targets by window, the windows accepting files, a pending drag
// script and the record of the last drag. OleInitialize has to come before RegisterDragDrop, which
// stores a target that DropOnWindow later looks up. ScriptDrag arms a script that the next
// DoDragDrop consumes: it polls the source, copies the file list into the record and passes the
// data to the target window. Without a script, a screen drag is tried first. File lists travel as
// global memory blocks, built by MakeDropFiles and released through ReleaseStgMedium.
bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

namespace {

struct OleTable {
  std::mutex lock;
  int initCount = 0;
  // Each entry owns one reference, given back by RevokeDragDrop, by the destroy observer or by
  // ResetOle, whichever removes the entry.
  std::unordered_map<HWND, IDropTarget*> targets;
  std::set<HWND> acceptFiles;
  standin::win::DragScript script;
  bool scripted = false;
  standin::win::DragRecord last;
};
OleTable& Table() {
  static OleTable table;
  return table;
}

void Log(const std::string& entry) { standin::CallLog::Record("win", entry); }

// A destroyed window loses its registration (its reference is released).
void EnsureObserver() {
  // RegisterDragDrop and DragAcceptFiles both call this each time; the once guard keeps it to a
  // single observer.
  static constinit standin::ModuleOnce once;
  once.Run([] {
    standin::win::AddDestroyObserver([](standin::win::WindowRecord& record) {
      IDropTarget* target = nullptr;
      {
        std::lock_guard<std::mutex> guard(Table().lock);
        Table().acceptFiles.erase(record.handle);
        auto it = Table().targets.find(record.handle);
        if (it != Table().targets.end()) {
          target = it->second;
          Table().targets.erase(it);
        }
      }
      // Released after the lock is dropped, because the last Release can run the target's
      // destructor, and a call from there back into this table would deadlock on the non-recursive
      // mutex.
      if (target) target->Release();
    });
  });
}

// The files of a data object's CF_HDROP list, as UTF-8.
std::vector<std::string> DraggedPaths(IDataObject* data) {
  std::vector<std::string> paths;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) return paths;
  const auto drop = static_cast<HDROP>(medium.hGlobal);
  // Index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < count && i < 1024; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // The length excludes the terminator, so a 5-unit path needs a buffer of 6; the resize below
    // then drops the terminator again. A path whose second query gives another length is skipped.
    std::u16string path(length + 1, u'\0');
    if (DragQueryFileW(drop, i, path.data(), length + 1) != length) continue;
    path.resize(length);
    paths.push_back(utf::Utf16ToUtf8(path));
  }
  ReleaseStgMedium(&medium);
  return paths;
}

// Copies the contents out so that they outlive the block; a block that cannot be locked gives an
// empty vector.
std::vector<BYTE> ReadBlock(HGLOBAL block) {
  std::vector<BYTE> bytes;
  const SIZE_T size = GlobalSize(block);
  if (const void* p = GlobalLock(block)) {
    bytes.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
    GlobalUnlock(block);
  }
  return bytes;
}

class TestDataObject final : public standin::win::ComObject<IDataObject, IID_IDataObject> {
 public:
  explicit TestDataObject(const std::map<CLIPFORMAT, std::vector<BYTE>>& blocks) : mBlocks(blocks) {}
  virtual ~TestDataObject() = default;
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    // Formats match on the clipboard format and the HGLOBAL bit of tymed alone; aspect and index
    // are not looked at. QueryGetData applies the same test.
    auto it = mBlocks.find(format->cfFormat);
    if (it == mBlocks.end() || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    // Each call hands out a new block with a null pUnkForRelease, so the receiver owns it and
    // ReleaseStgMedium frees it without touching mBlocks.
    HGLOBAL block = GlobalAlloc(GHND, it->second.size());
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(GlobalLock(block), it->second.data(), it->second.size());
    GlobalUnlock(block);
    *medium = {TYMED_HGLOBAL, block, nullptr};
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    return mBlocks.count(format->cfFormat) && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::map<CLIPFORMAT, std::vector<BYTE>> mBlocks;
};

}  // namespace

HRESULT OleInitialize(LPVOID) {
  // The scripted failure comes before the count changes, so a failed call needs no OleUninitialize
  // to balance it.
  if (standin::Faults::Take("OleInitialize")) return E_FAIL;
  std::lock_guard<std::mutex> guard(Table().lock);
  Log("OleInitialize");
  // The old count decides the answer: the first call sees 0 and returns S_OK, the second sees 1
  // and returns S_FALSE.
  return Table().initCount++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  std::lock_guard<std::mutex> guard(Table().lock);
  Log("OleUninitialize");
  if (Table().initCount > 0) --Table().initCount;
}

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  EnsureObserver();
  if (standin::Faults::Take("RegisterDragDrop")) return E_OUTOFMEMORY;
  if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  if (!target) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    if (Table().initCount <= 0) return E_OUTOFMEMORY;  // OLE not initialised
    // A second registration is refused and the first target stays in place; the window has to be
    // revoked before it can take another.
    if (Table().targets.count(window)) return DRAGDROP_E_ALREADYREGISTERED;
    Table().targets[window] = target;
  }
  target->AddRef();
  Log("RegisterDragDrop");
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  IDropTarget* target = nullptr;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().targets.find(window);
    if (it == Table().targets.end()) return DRAGDROP_E_NOTREGISTERED;
    target = it->second;
    Table().targets.erase(it);
  }
  Log("RevokeDragDrop");
  target->Release();
  return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  // A scripted fault returns its own value as the result before the script is read, so a pending
  // ScriptDrag remains for the following call.
  if (auto scripted = standin::Faults::Take("DoDragDrop")) return static_cast<HRESULT>(*scripted);
  standin::win::DragScript script;
  bool scripted = false;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    scripted = Table().scripted;
    if (scripted) script = Table().script;
    // A script serves one drag only; the flag is cleared in the same locked section that copies
    // the script, so the loop below runs without the lock.
    Table().scripted = false;
  }
  Log("DoDragDrop");
  *effect = DROPEFFECT_NONE;
  HRESULT result = S_OK;
  // A drag that no test scripted goes to other programs when an editor is on
  // a display.
  if (!scripted)
    if (const std::optional<HRESULT> shown = standin::win::RunScreenDrag(DraggedPaths(data), source, okEffects, effect))
      return *shown;
  // With the default key states the source sees 0x0001, then 0, and 0 again for every later step.
  // Feedback is also given after the answer that ends the loop.
  for (size_t i = 0; result == S_OK; ++i) {
    const DWORD keys = i < script.keyStates.size() ? script.keyStates[i] : 0;
    result = source->QueryContinueDrag(script.escape ? TRUE : FALSE, keys);
    // Only copy is ever offered as feedback: okEffects of 3 (copy and move) gives 1, while 2
    // (move) gives 0.
    source->GiveFeedback(DROPEFFECT_COPY & okEffects);
  }
  standin::win::DragRecord record;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  // The file list is captured before any drop and whatever the source answered, so a cancelled
  // drag records its block too.
  if (data->GetData(&format, &medium) == S_OK) {
    record.hdropBlock = ReadBlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
  if (result == DRAGDROP_S_DROP && script.target) {
    DWORD dropEffect = okEffects;
    standin::win::DropOnWindow(script.target, data, script.point, &dropEffect);
    *effect = dropEffect;
  }
  record.result = result;
  std::lock_guard<std::mutex> guard(Table().lock);
  // The whole record is replaced, so the running count has to be carried over from the old one
  // first. A drag finished by RunScreenDrag returns earlier and is not counted.
  record.drags = Table().last.drags + 1;
  Table().last = std::move(record);
  return result;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  // When pUnkForRelease is set, that object is responsible for the storage, so the block must not
  // be freed here as well. Clearing the medium afterwards makes a second call do nothing.
  if (medium->pUnkForRelease) medium->pUnkForRelease->Release();
  else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) GlobalFree(medium->hGlobal);
  *medium = {TYMED_NULL, nullptr, nullptr};
}

// malloc(0) may return null, which callers would take for a failure, so zero bytes are requested
// as one.
LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
void CoTaskMemFree(LPVOID memory) { std::free(memory); }

void DragAcceptFiles(HWND window, BOOL accept) {
  EnsureObserver();
  std::lock_guard<std::mutex> guard(Table().lock);
  if (accept) Table().acceptFiles.insert(window);
  else Table().acceptFiles.erase(window);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  if (!point) return FALSE;
  const void* p = GlobalLock(drop);
  // The size is checked before the header is copied, since a shorter block would be read past its
  // end. The unlock inside runs only if the lock succeeded, which keeps the two balanced.
  if (!p || GlobalSize(drop) < sizeof(DROPFILES)) {
    if (p) GlobalUnlock(drop);
    *point = {0, 0};
    return FALSE;
  }
  DROPFILES head;
  std::memcpy(&head, p, sizeof head);
  GlobalUnlock(drop);
  *point = head.pt;
  // With fNC set the point lies outside the client area: the result is FALSE, but *point has still
  // been filled in.
  return head.fNC ? FALSE : TRUE;
}

namespace standin::win {

void ScriptDrag(const DragScript& script) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().script = script;
  Table().scripted = true;
}

DragRecord LastDrag() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().last;
}

// The pointer comes without a reference of its own; a caller that uses it across other calls must
// AddRef it, as DropOnWindow does.
IDropTarget* RegisteredDropTarget(HWND window) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().targets.find(window);
  return it == Table().targets.end() ? nullptr : it->second;
}

bool AcceptsDroppedFiles(HWND window) {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().acceptFiles.count(window) != 0;
}

int OleInitCount() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().initCount;
}

IDataObject* MakeTestDataObject(const std::map<CLIPFORMAT, std::vector<BYTE>>& blocks) {
  return new TestDataObject(blocks);
}

HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths, POINT point) {
  std::vector<BYTE> bytes(sizeof(DROPFILES));
  // The header gives its own size as the offset of the list and marks the names as wide, so the
  // paths must follow it directly.
  DROPFILES head{sizeof(DROPFILES), point, FALSE, TRUE};
  std::memcpy(bytes.data(), &head, sizeof head);
  for (const std::u16string& path : paths) {
    const BYTE* p = reinterpret_cast<const BYTE*>(path.c_str());
    // Each path is copied with its terminator. For "a" and "bc" that is (2 + 3) * 2 = 10 bytes,
    // and the closing zero makes 12 after the header.
    bytes.insert(bytes.end(), p, p + sizeof(char16_t) * (path.size() + 1));
  }
  // Two zero bytes form the one empty wide string that ends the list; with no paths they are the
  // whole list.
  bytes.push_back(0);
  bytes.push_back(0);
  HGLOBAL block = GlobalAlloc(GHND, bytes.size());
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

HRESULT DropOnWindow(HWND window, IDataObject* data, POINTL screenPoint, DWORD* effect) {
  IDropTarget* target = RegisteredDropTarget(window);
  if (!target) return DRAGDROP_E_NOTREGISTERED;
  // The extra reference keeps the target alive if it revokes its own registration during one of
  // the calls below.
  target->AddRef();
  DWORD e = effect ? *effect : DROPEFFECT_COPY;
  const DWORD keys = 0x0001;
  target->DragEnter(data, keys, screenPoint, &e);
  // The effect is set back to the caller's value before each call, so no step sees the answer of
  // the previous one; only what Drop leaves is reported.
  e = effect ? *effect : DROPEFFECT_COPY;
  target->DragOver(keys, screenPoint, &e);
  e = effect ? *effect : DROPEFFECT_COPY;
  // The key state is 0 here, where the earlier calls had 0x0001, because a drop happens when the
  // button is let go.
  const HRESULT result = target->Drop(data, 0, screenPoint, &e);
  if (effect) *effect = e;
  target->Release();
  return result;
}

void ResetOle() {
  std::vector<IDropTarget*> targets;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    for (auto& [w, t] : Table().targets) targets.push_back(t);
    Table().targets.clear();
    Table().acceptFiles.clear();
    Table().initCount = 0;
    // Clearing the flag is enough to cancel a pending script, since DoDragDrop reads the stored
    // script only while the flag is set.
    Table().scripted = false;
    Table().last = {};
  }
  // The targets were moved to a local list so that these calls run without the lock, as in the
  // destroy observer.
  for (IDropTarget* t : targets) t->Release();
}

}  // namespace standin::win
