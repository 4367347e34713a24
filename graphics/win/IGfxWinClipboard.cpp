// IGfxWin's clipboard (text, one file path as a dropped-file list), dragging a
// file out of the editor, and delivering dropped files to the control under
// the drop point.
// Thread: ui; the OLE drag loop runs inside it.
#include <cstring>

#include "graphics/IControl.h"
#include "graphics/win/DragAndDropHelpers.h"
#include "graphics/win/IGfxWin.h"

namespace ikit::igfx {

// Returns true once a text block could be locked, even when the text in it is empty. Otherwise str
// stays empty and the result is false.
bool IGfxWin::GetTextFromClipboard(HeapString& str)
{
  bool result = false;
  str.Set("");
  if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(nullptr))
  {
    HGLOBAL data = GetClipboardData(CF_UNICODETEXT);
    if (const auto* text = data ? static_cast<const WCHAR*>(GlobalLock(data)) : nullptr)
    {
      // Bounded by the block: a text without terminator is not read past its end.
      const size_t units = GlobalSize(data) / sizeof(WCHAR);
      size_t n = 0;
      while (n < units && text[n]) ++n;
      // The copy has a terminator of its own, which WideToUtf8 relies on, and it lets the block be
      // unlocked before the conversion.
      const std::u16string copy(text, n);
      GlobalUnlock(data);
      str = WideToUtf8(copy.c_str());
      result = true;
    }
    CloseClipboard();
  }
  return result;
}

bool IGfxWin::SetTextInClipboard(const char* str)
{
  FindMainWindow();
  if (!OpenClipboard(mMainWnd)) return false;
  EmptyClipboard();
  // Null or empty text counts as success and leaves the clipboard emptied.
  if (!str || !*str)
  {
    CloseClipboard();
    return true;
  }
  // The length -1 makes the count include the terminator: "abc" gives 4 units, so 8 bytes are
  // allocated.
  const int units = MultiByteToWideChar(CP_UTF8, 0, str, -1, nullptr, 0);
  HGLOBAL block = units > 0 ? GlobalAlloc(GMEM_MOVEABLE, SIZE_T(units) * sizeof(WCHAR)) : nullptr;
  if (!block)
  {
    CloseClipboard();
    return false;
  }
  auto* wide = static_cast<WCHAR*>(GlobalLock(block));
  if (!wide)
  {
    GlobalFree(block);
    CloseClipboard();
    return false;
  }
  Utf8ToWideBuffer(str, wide, units);
  GlobalUnlock(block);
  const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  // After a successful SetClipboardData the system owns the block, so it is freed here only on
  // failure.
  if (!set) GlobalFree(block);
  CloseClipboard();
  return set;
}

bool IGfxWin::SetFilePathInClipboard(const char* path)
{
  FindMainWindow();
  if (!OpenClipboard(mMainWnd)) return false;
  EmptyClipboard();
  bool set = false;
  if (HGLOBAL block = DragAndDropHelpers::MakeDropFilesBlock(path, true, 2))
  {
    set = SetClipboardData(CF_HDROP, block) != nullptr;
    if (!set) GlobalFree(block);
  }
  CloseClipboard();
  return set;
}

bool IGfxWin::StartFileDragOut(const char* path)
{
  // An already initialised thread yields S_FALSE, which also counts as success and needs its own
  // OleUninitialize.
  const bool oleReady = SUCCEEDED(OleInitialize(nullptr));
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  auto* data = new DragAndDropHelpers::DataObject(&format, path);
  auto* source = new DragAndDropHelpers::DropSource();
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
  data->Release();
  source->Release();
  if (oleReady) OleUninitialize();
  ReleaseAllCaptures();
  // A cancelled drag ends with a success code too, so true does not mean that the file was dropped
  // anywhere.
  return SUCCEEDED(result);
}

void IGfxWin::DispatchFileDrop(const std::vector<std::string>& names, POINT screenPoint)
{
  POINT p = screenPoint;
  ScreenToClient(mWnd, &p);
  // Client pixels become design units: at a total scale of 3, pixel 300 is looked up at 100.
  const float s = TotalScale();
  IControl* control = FindControlAt(float(p.x) / s, float(p.y) / s, false);
  if (!control) return;
  if (names.size() == 1)
  {
    control->OnDrop(names[0].c_str());
    return;
  }
  // The pointers borrow from names, so they hold only as long as that list does. An empty list
  // also takes this path.
  std::vector<const char*> paths;
  for (const std::string& name : names) paths.push_back(name.c_str());
  control->OnDropList(paths);
}

} // namespace ikit::igfx
