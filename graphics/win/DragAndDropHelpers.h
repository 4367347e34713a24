// The OLE objects of the editor's drag and drop: a data object offering one
// file as a dropped-file list, its format enumerator, the drop source of a
// drag out of the editor, and the drop target registered for the window.
// Thread: ui (the drag loop and drop notifications run inside it). Each
// object is reference-counted; the release that reaches 0 deletes it.
#pragma once

#include <atomic>
#include <string>

#include "platform/win/Windows.h"

namespace ikit::igfx {

class IGfxWin;

namespace DragAndDropHelpers {

// The dropped-file list block for one path: header of 20 bytes, the UTF-16
// path with its terminator, then `trailingZeroBytes` zero bytes (2 on the
// clipboard, 4 in a drag). Null when memory cannot be had.
HGLOBAL MakeDropFilesBlock(const char* path, bool nonClient, int trailingZeroBytes);

class DataObject final : public IDataObject
{
public:
  // The format stays owned by the caller and must outlive the object's use.
  DataObject(const FORMATETC* format, const char* path);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ULONG(++mRefCount); }
  ULONG Release() override;
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
  virtual ~DataObject() = default;

private:
  int32_t mRefCount = 1;
  std::string mPath;
  const FORMATETC* mFormat;
};

class EnumFORMATETC final : public IEnumFORMATETC
{
public:
  EnumFORMATETC(const FORMATETC* format, int32_t position = 0) : mFormat(format), mPosition(position) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ULONG(++mRefCount); }
  ULONG Release() override;
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
  // Moves past up to `count` formats; S_FALSE when fewer were left.
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override
  {
    mPosition = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** out) override;
  int32_t Position() const { return mPosition; }
  virtual ~EnumFORMATETC() = default;

private:
  int32_t mRefCount = 1;
  const FORMATETC* mFormat;
  int32_t mPosition;
};

class DropSource final : public IDropSource
{
public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ULONG(++mRefCount); }
  ULONG Release() override;
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT GiveFeedback(DWORD effect) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
  virtual ~DropSource() = default;

private:
  int32_t mRefCount = 1;
};

class DropTarget final : public IDropTarget
{
public:
  DropTarget(HWND window, IGfxWin* owner) : mWindow(window), mOwner(owner) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ULONG(mRefCount.fetch_add(1) + 1); }
  ULONG Release() override;
  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  virtual ~DropTarget() = default;

private:
  std::atomic<int32_t> mRefCount{1};
  HWND mWindow;
  IGfxWin* mOwner;
  bool mAcceptFiles = false;
  bool mAcceptText = false;
  POINTL mLastPoint{0, 0};
};

} // namespace DragAndDropHelpers
} // namespace ikit::igfx
