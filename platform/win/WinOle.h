// COM basics and OLE drag and drop of the window-layer stand-in: GUIDs,
// IUnknown, FORMATETC/STGMEDIUM, IDataObject, IEnumFORMATETC, IDropSource,
// IDropTarget, OleInitialize, RegisterDragDrop, DoDragDrop (the drag loop is
// played by a test script), ReleaseStgMedium, task memory, and the
// window-message side of file drops (DragAcceptFiles, DragQueryPoint).
// Thread: ui. Registered drop targets hold one reference each.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win/WinClipboard.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinTypes.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
bool operator==(const GUID& a, const GUID& b);
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumFORMATETC{0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropSource{0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget{0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

using CLIPFORMAT = WORD;

struct DVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
};
static_assert(sizeof(DVTARGETDEVICE) == 16, "DVTARGETDEVICE is 16 bytes");

struct FORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};
struct STGMEDIUM {
  DWORD tymed;
  HGLOBAL hGlobal;
  IUnknown* pUnkForRelease;
};

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

struct POINTL {
  LONG x;
  LONG y;
};

struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** out) = 0;
};

struct IAdviseSink;
struct IEnumSTATDATA;

struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;
};

struct IDropSource : IUnknown {
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

// S_OK for the first initialisation, S_FALSE while already initialised;
// scripted failures ("OleInitialize") return E_FAIL and count nothing.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
// Runs the drag loop as the test scripted it (standin::win::ScriptDrag):
// asks the source whether to go on, offers the data to the target window,
// and answers DRAGDROP_S_DROP or DRAGDROP_S_CANCEL.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);
void ReleaseStgMedium(STGMEDIUM* medium);
LPVOID CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(LPVOID memory);

// The window accepts WM_DROPFILES.
void DragAcceptFiles(HWND window, BOOL accept);
// The drop point of a dropped-file list; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);

namespace standin::win {

// The drag that the next DoDragDrop plays: key states reported to
// QueryContinueDrag in turn (the loop ends when the source answers anything
// but S_OK), whether escape is pressed, and the window whose registered drop
// target receives the data at `point` (screen pixels; none: nobody takes it).
struct DragScript {
  std::vector<DWORD> keyStates{0x0001 /* MK_LBUTTON */, 0};
  bool escape = false;
  HWND target = nullptr;
  POINTL point{0, 0};
};
void ScriptDrag(const DragScript& script);
// What the last DoDragDrop took out of its data object with GetData for
// CF_HDROP (the raw block), and its result.
struct DragRecord {
  std::vector<BYTE> hdropBlock;
  HRESULT result = S_OK;
  int drags = 0;
};
DragRecord LastDrag();

IDropTarget* RegisteredDropTarget(HWND window);
bool AcceptsDroppedFiles(HWND window);
int OleInitCount();

// Test data object offering HGLOBAL blocks by clipboard format.
IDataObject* MakeTestDataObject(const std::map<CLIPFORMAT, std::vector<BYTE>>& blocks);
// A movable global DROPFILES block listing the paths (wide), for WM_DROPFILES.
HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths, POINT point);
// Runs DragEnter, DragOver and Drop of the window's registered target.
HRESULT DropOnWindow(HWND window, IDataObject* data, POINTL screenPoint, DWORD* effect);

void ResetOle();

}  // namespace standin::win
