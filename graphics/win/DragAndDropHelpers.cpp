// The editor's OLE drag-and-drop objects.
// Thread: ui.
#include "graphics/win/DragAndDropHelpers.h"

#include <cstring>
#include <vector>

#include "graphics/IControl.h"
#include "graphics/win/IGfxWin.h"

namespace ikit::igfx::DragAndDropHelpers {
namespace {

// Carries files and text into and out of the editor through OLE. For a drag out, DataObject builds
// a fresh dropped-file block for each GetData and lists its one format through EnumFORMATETC,
// while DropSource ends the drag by key and button state. For a drag in, DropTarget notes at
// DragEnter what the data offers, answers DragOver from those flags and, at Drop, fetches the data
// and passes file names to the window or text to the control under the pointer. Each object starts
// with one reference, which belongs to its creator.
FORMATETC Format(CLIPFORMAT format) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool IsFileList(const FORMATETC* f)
{
  return f->cfFormat == CF_HDROP && (f->dwAspect & DVASPECT_CONTENT) && (f->tymed & TYMED_HGLOBAL);
}

std::u16string ToWide(const char* text)
{
  // Empty, null and unconvertible text give an empty string, which MakeDropFilesBlock takes as
  // having no path to copy.
  if (!text || !*text) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(size_t(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  // The length -1 makes the conversion count and write the terminator too: "abc" gives n = 4, cut
  // back here to 3 units.
  out.resize(size_t(n - 1));
  return out;
}

// A wide text taken whole from a global block (bounded by its size).
std::string WideBlockToUtf8(HGLOBAL block)
{
  std::string out;
  const auto* p = static_cast<const WCHAR*>(GlobalLock(block));
  if (!p) return out;
  // GlobalSize may exceed what was asked for, so the scan below stops at the first zero unit or at
  // the block's end, whichever comes first. A block without a terminator is therefore not read
  // past its end.
  const size_t units = GlobalSize(block) / sizeof(WCHAR);
  size_t n = 0;
  while (n < units && p[n]) ++n;
  std::u16string wide(p, n);
  GlobalUnlock(block);
  out = WideToUtf8(wide.c_str()).Get();
  return out;
}

std::string AnsiBlock(HGLOBAL block)
{
  std::string out;
  const auto* p = static_cast<const char*>(GlobalLock(block));
  if (!p) return out;
  const size_t size = GlobalSize(block);
  size_t n = 0;
  while (n < size && p[n]) ++n;
  out.assign(p, n);
  GlobalUnlock(block);
  return out;
}

template <class T>
HRESULT Answer(T* self, REFIID iid, void** object, std::initializer_list<const IID*> ids)
{
  if (!object) return E_POINTER;
  for (const IID* id : ids)
    if (iid == *id)
    {
      *object = self;
      // A pointer handed out through QueryInterface carries its own reference, which the receiver
      // gives back with Release.
      self->AddRef();
      return S_OK;
    }
  *object = nullptr;
  return E_NOINTERFACE;
}

} // namespace

HGLOBAL MakeDropFilesBlock(const char* path, bool nonClient, int trailingZeroBytes)
{
  const std::u16string wide = ToWide(path);
  // The path is copied only when its UTF-16 form holds more than its terminator.
  const size_t pathBytes = wide.empty() ? 0 : sizeof(WCHAR) * (wide.size() + 1);
  // For a path of 8 characters in a drag this is 20 + 2 * 9 + 4 = 42 bytes.
  const size_t size = sizeof(DROPFILES) + pathBytes + size_t(trailingZeroBytes);
  // GHND makes the block movable and zero-filled. The trailing bytes are not written below, and
  // they supply the empty name that ends a dropped-file list.
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return nullptr;
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes)
  {
    GlobalFree(block);
    return nullptr;
  }
  DROPFILES head{sizeof(DROPFILES), {0, 0}, nonClient ? TRUE : FALSE, TRUE};
  std::memcpy(bytes, &head, sizeof head);
  if (pathBytes) std::memcpy(bytes + sizeof(DROPFILES), wide.c_str(), pathBytes);
  GlobalUnlock(block);
  return block;
}

// ---- DataObject ----

DataObject::DataObject(const FORMATETC* format, const char* path) : mPath(path ? path : ""), mFormat(format) {}

HRESULT DataObject::QueryInterface(REFIID iid, void** object)
{
  return Answer(this, iid, object, {&IID_IUnknown, &IID_IDataObject});
}

ULONG DataObject::Release()
{
  // The new count is kept in a local because the members are gone once the object has deleted
  // itself.
  const int32_t n = --mRefCount;
  if (n == 0) delete this;
  return ULONG(n < 0 ? 0 : n);
}

HRESULT DataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
  if (!format) return E_INVALIDARG;
  // The format is judged before the medium, so an unsupported format gets its own error even when
  // the medium is null.
  if (!IsFileList(format)) return DV_E_FORMATETC;
  if (!medium) return E_INVALIDARG;
  // Each call allocates a new block. The medium names no release object, so the receiver owns the
  // block and frees it with ReleaseStgMedium.
  HGLOBAL block = MakeDropFilesBlock(mPath.c_str(), false, 4);
  if (!block) return E_OUTOFMEMORY;
  *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
  return S_OK;
}

HRESULT DataObject::QueryGetData(FORMATETC* format)
{
  if (!format) return E_INVALIDARG;
  return IsFileList(format) ? S_OK : DV_E_FORMATETC;
}

HRESULT DataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out)
{
  // COM callers may look at the target device even after a failure code, so it is cleared before
  // returning.
  if (out) out->ptd = nullptr;
  return E_NOTIMPL;
}

HRESULT DataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out)
{
  if (!out) return E_POINTER;
  if (direction == DATADIR_GET)
  {
    *out = new EnumFORMATETC(mFormat);
    return S_OK;
  }
  *out = nullptr;
  return E_NOTIMPL;
}

// ---- EnumFORMATETC ----

HRESULT EnumFORMATETC::QueryInterface(REFIID iid, void** object)
{
  return Answer(this, iid, object, {&IID_IEnumFORMATETC});
}

ULONG EnumFORMATETC::Release()
{
  const int32_t n = --mRefCount;
  if (n == 0) delete this;
  return ULONG(n < 0 ? 0 : n);
}

HRESULT EnumFORMATETC::Next(ULONG count, FORMATETC* formats, ULONG* fetched)
{
  // Without a place to report the number fetched, a caller may ask for just one format.
  if (!fetched && count != 1) return S_FALSE;
  if (mPosition != 0 || count == 0 || !formats)
  {
    if (fetched) *fetched = 0;
    return S_FALSE;
  }
  formats[0] = *mFormat;
  if (mFormat->ptd)
  {
    // The target device gets its own task-memory block, which the caller frees. Sharing the
    // pointer would let that free hit the source format's memory.
    formats[0].ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(sizeof(DVTARGETDEVICE)));
    if (formats[0].ptd) std::memcpy(formats[0].ptd, mFormat->ptd, sizeof(DVTARGETDEVICE));
  }
  mPosition = 1;
  if (fetched) *fetched = 1;
  return S_OK;
}

// The sum is taken in 64 bits so that a huge count cannot wrap. From position 0, a skip of 1 moves
// to 1 and succeeds; a second skip of 1 stays at 1 and returns S_FALSE.
HRESULT EnumFORMATETC::Skip(ULONG count)
{
  // One format: skipping fails only past it.
  if (int64_t(mPosition) + int64_t(count) > 1)
  {
    mPosition = 1;
    return S_FALSE;
  }
  mPosition += int32_t(count);
  return S_OK;
}

HRESULT EnumFORMATETC::Clone(IEnumFORMATETC** out)
{
  // The copy starts at the same position as this enumerator and borrows the same format pointer,
  // so that format must outlive both.
  if (!out) return E_POINTER;
  *out = new EnumFORMATETC(mFormat, mPosition);
  return S_OK;
}

// ---- DropSource ----

HRESULT DropSource::QueryInterface(REFIID iid, void** object)
{
  return Answer(this, iid, object, {&IID_IDropSource});
}

ULONG DropSource::Release()
{
  const int32_t n = --mRefCount;
  if (n == 0) delete this;
  return ULONG(n < 0 ? 0 : n);
}

HRESULT DropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
  // Escape is tested first, so it cancels even when the left button is released at the same
  // moment. While S_OK is returned the drag goes on.
  if (escapePressed) return DRAGDROP_S_CANCEL;
  if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
  return S_OK;
}

// ---- DropTarget ----

HRESULT DropTarget::QueryInterface(REFIID iid, void** object)
{
  return Answer(this, iid, object, {&IID_IUnknown, &IID_IDropTarget});
}

ULONG DropTarget::Release()
{
  int32_t n = mRefCount.fetch_sub(1) - 1;
  if (n == 0) delete this;
  return ULONG(n < 0 ? 0 : n);
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
  FORMATETC files = Format(CF_HDROP), unicode = Format(CF_UNICODETEXT), ansi = Format(CF_TEXT);
  // DragOver receives no data object, so what is found here is kept in the two flags for it and
  // for Drop. They hold until DragLeave or the next DragEnter.
  mAcceptFiles = data && data->QueryGetData(&files) == S_OK;
  mAcceptText = data && (data->QueryGetData(&unicode) == S_OK || data->QueryGetData(&ansi) == S_OK);
  if (effect) *effect = (mAcceptFiles || mAcceptText) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  mLastPoint = point;
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
  if (effect) *effect = (mAcceptFiles || mAcceptText) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  mLastPoint = point;
  return S_OK;
}

HRESULT DropTarget::DragLeave()
{
  mAcceptFiles = mAcceptText = false;
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
  // The effect starts as none so that every early return tells the source nothing was taken; it
  // becomes copy just before a successful return.
  if (effect) *effect = DROPEFFECT_NONE;
  if ((!mAcceptFiles && !mAcceptText) || !data || !mOwner) return DRAGDROP_S_CANCEL;
  const POINT screen{point.x, point.y};

  // Files win over text when both are offered. If the file list yields no names, the drop goes on
  // to text, provided that was offered too.
  if (mAcceptFiles)
  {
    FORMATETC files = Format(CF_HDROP);
    STGMEDIUM medium{};
    if (data->GetData(&files, &medium) != S_OK) return DRAGDROP_S_CANCEL;
    std::vector<std::string> names;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
    {
      HDROP drop = medium.hGlobal;
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < n; ++i)
      {
        // Each name is asked for its length and taken whole.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (!length) continue;
        // The reported length leaves out the terminator, so one more unit is reserved for it and
        // then cut off again.
        std::u16string name(size_t(length) + 1, u'\0');
        DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(length);
        names.emplace_back(WideToUtf8(name.c_str()).Get());
      }
    }
    // The names are copies by now, so the medium can be freed before the window's handler runs.
    ReleaseStgMedium(&medium);
    if (!names.empty())
    {
      mOwner->DispatchFileDrop(names, screen);
      if (effect) *effect = DROPEFFECT_COPY;
      return S_OK;
    }
  }

  if (!mAcceptText) return DRAGDROP_S_CANCEL;
  std::string text;
  FORMATETC unicode = Format(CF_UNICODETEXT), ansi = Format(CF_TEXT);
  STGMEDIUM medium{};
  // Unicode is asked for first because the ANSI form can lose characters outside its code page.
  if (data->GetData(&unicode, &medium) == S_OK)
  {
    text = WideBlockToUtf8(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
  else if (data->GetData(&ansi, &medium) == S_OK)
  {
    text = AnsiBlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
  else
  {
    return DRAGDROP_S_CANCEL;
  }
  if (text.empty()) return DRAGDROP_S_CANCEL;

  POINT client = screen;
  ScreenToClient(mWindow, &client);
  // Client pixels are divided by both scales to reach control units: at draw scale 1.5 and screen
  // scale 2, pixel 300 is position 100.
  const float s = mOwner->GetDrawScale() * mOwner->GetScreenScale();
  if (IControl* control = mOwner->FindControlAt(float(client.x) / s, float(client.y) / s, false))
    control->OnDrop(text.c_str());
  if (effect) *effect = DROPEFFECT_COPY;
  return S_OK;
}

} // namespace ikit::igfx::DragAndDropHelpers
