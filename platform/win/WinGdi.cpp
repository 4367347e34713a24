// Device contexts, object selection and deletion of the Win32 stand-in.
// Thread: any; one mutex guards the DC table and the deleter list.
#include "platform/win/WinGdi.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/WinFontsInternal.h"

namespace {

// Hands out device contexts whose handle is the address of a heap record, and keeps a table of the
// live ones so that a handle is looked up before it is dereferenced. Each DC holds its window and
// one selected font, which SelectObject swaps and SelectedFont reads back. Deletion asks the font
// table first, then the registered deleters in order of registration. One non-recursive mutex
// covers the DC table and the deleter list.
struct DcRecord {
  HWND window = nullptr;
  bool memory = false;
  HGDIOBJ font = nullptr;
};

struct GdiState {
  std::mutex lock;
  std::unordered_map<HDC, DcRecord*> dcs;
  std::vector<standin::win::GdiDeleter> deleters;
};

GdiState& State() {
  static GdiState state;
  return state;
}

// Stock objects other than fonts: addresses that are never freed.
int gStockBrush = 0;

HDC NewDc(HWND window, bool memory) {
  auto* rec = new DcRecord{window, memory, standin::win::detail::StockFont(SYSTEM_FONT)};
  HDC dc = reinterpret_cast<HDC>(rec);
  GdiState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.dcs[dc] = rec;
  return dc;
}

// Serves both ReleaseDC and DeleteDC, so either one frees either kind of DC.
bool FreeDc(HDC dc) {
  GdiState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end()) return false;
  delete it->second;
  s.dcs.erase(it);
  return true;
}

}  // namespace

HDC GetDC(HWND window) {
  standin::CallLog::Record("win", "GetDC");
  // Only a scripted 0 makes the call fail; with another scripted value a DC is still made.
  if (auto scripted = standin::Faults::Take("GetDC"); scripted && *scripted == 0) return nullptr;
  return NewDc(window, false);
}

int ReleaseDC(HWND, HDC dc) {
  standin::CallLog::Record("win", "ReleaseDC");
  return FreeDc(dc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC) {
  standin::CallLog::Record("win", "CreateCompatibleDC");
  if (auto scripted = standin::Faults::Take("CreateCompatibleDC"); scripted && *scripted == 0) return nullptr;
  return NewDc(nullptr, true);
}

BOOL DeleteDC(HDC dc) {
  standin::CallLog::Record("win", "DeleteDC");
  return FreeDc(dc) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!object) return nullptr;
  GdiState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end()) return nullptr;
  // The font table is asked while the DC lock is held, so code holding the font table's lock must
  // not call SelectObject or SelectedFont, or two threads could deadlock.
  if (standin::win::detail::IsFontObject(object)) {
    HGDIOBJ previous = it->second->font;
    it->second->font = object;
    return previous;
  }
  // Other kinds are not recorded in the DC. The stock brush serves as the previous object, so null
  // is left to mean failure.
  return &gStockBrush;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  if (standin::win::detail::DeleteFontObject(object)) return TRUE;
  std::vector<standin::win::GdiDeleter> deleters;
  {
    GdiState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Copied so that the deleters run without the lock: a deleter that came back into this code,
    // for example through SelectedFont, would otherwise deadlock.
    deleters = s.deleters;
  }
  for (auto deleter : deleters)
    if (deleter(object)) return TRUE;
  return FALSE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  if (standin::win::detail::IsFontObject(object)) return standin::win::detail::CopyLogFont(object, size, buffer);
  return 0;
}

HGDIOBJ GetStockObject(int which) {
  if (which == SYSTEM_FONT || which == DEFAULT_GUI_FONT) return standin::win::detail::StockFont(which);
  if (which == DC_BRUSH) return &gStockBrush;
  return nullptr;
}

HWND WindowFromDC(HDC dc) {
  GdiState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.dcs.find(dc);
  return it == s.dcs.end() ? nullptr : it->second->window;
}

namespace standin::win {

void RegisterGdiDeleter(GdiDeleter deleter) {
  GdiState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Registering the same function again keeps a single entry.
  for (auto d : s.deleters)
    if (d == deleter) return;
  s.deleters.push_back(deleter);
}

HGDIOBJ SelectedFont(HDC dc) {
  GdiState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.dcs.find(dc);
  return it == s.dcs.end() ? nullptr : it->second->font;
}

int LiveDcCount() {
  GdiState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<int>(s.dcs.size());
}

}  // namespace standin::win
