// GDI regions: disjoint rectangle lists kept in one process-wide table.
// Thread: any; the table's lock is held only inside each call.
#include "platform/win/WinRegions.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/WinGdi.h"

namespace {

// Stores each region as a list of rectangles that never overlap, reached through a handle that is
// the object's address. Handles are looked up in the table before use, so an unknown or deleted
// one gets an error answer and is not followed. Rectangles enter a list through AddRect, which
// keeps them disjoint; the combining, measuring and copying code relies on that. Each public call
// takes the table lock for itself, so one must not call another while holding it.
struct Region {
  std::vector<RECT> rects;  // pairwise disjoint, none empty
};

struct RegionTable {
  std::mutex lock;
  std::unordered_map<HRGN, Region*> regions;
};
RegionTable& Table() {
  static RegionTable table;
  return table;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Pieces of `a` not covered by `b` (at most four).
void Subtract(const RECT& a, const RECT& b, std::vector<RECT>& out) {
  // The pieces cannot overlap: top and bottom take the full width of `a`, left and right only the
  // rows of the overlap. Cutting {4,4,6,6} from {0,0,10,10} leaves {0,0,10,4}, {0,6,10,10},
  // {0,4,4,6} and {6,4,10,6}. If `b` covers `a`, nothing is added.
  RECT i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsEmpty(i)) {
    out.push_back(a);
    return;
  }
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

// Adds only the parts of `rect` not yet covered, by cutting it against each existing rectangle in
// turn. Adding {5,0,15,10} to {0,0,10,10} appends {10,0,15,10}; neighbours are not merged, so the
// list then holds two rectangles.
void AddRect(Region& region, const RECT& rect) {
  if (IsEmpty(rect)) return;
  std::vector<RECT> pieces{rect};
  for (const RECT& existing : region.rects) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) Subtract(p, existing, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  region.rects.insert(region.rects.end(), pieces.begin(), pieces.end());
}

int Kind(const Region& region) {
  if (region.rects.empty()) return NULLREGION;
  return region.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Bounds(const Region& region) {
  if (region.rects.empty()) return {0, 0, 0, 0};
  // Starts from a real rectangle, not from zeros, which would stretch the box of {50,50,60,60} to
  // the origin.
  RECT b = region.rects.front();
  for (const RECT& r : region.rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// The caller must hold the table lock, and keep it for as long as it uses the returned pointer.
Region* Find(HRGN handle) {
  auto it = Table().regions.find(handle);
  return it == Table().regions.end() ? nullptr : it->second;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // DeleteObject learns about regions before the first one exists.
  static std::once_flag registered;
  std::call_once(registered, [] { standin::win::RegisterGdiDeleter(&standin::win::DeleteRegion); });
  if (standin::Faults::Take("CreateRectRgn")) return nullptr;
  auto* region = new Region;
  // An empty rectangle still yields a valid handle to an empty region, which ValidateRect uses as
  // a target for CombineRgn. No lock is needed yet, as no other thread knows the object.
  AddRect(*region, {left, top, right, bottom});
  HRGN handle = reinterpret_cast<HRGN>(region);
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().regions[handle] = region;
  return handle;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int op) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Region* d = Find(dest);
  Region* ra = Find(a);
  // RGN_COPY ignores `b`, so callers may pass null there; reusing `ra` lets the check below pass.
  Region* rb = op == RGN_COPY ? ra : Find(b);
  if (!d || !ra || !rb) return ERROR;
  // Built apart from the inputs, so `dest` may also be `a` or `b`, as when ValidateRect gathers
  // pieces into `kept`. On an error `dest` keeps its old content.
  Region result;
  if (op == RGN_COPY) {
    result = *ra;
  } else if (op == RGN_OR) {
    result = *ra;
    for (const RECT& r : rb->rects) AddRect(result, r);
  } else if (op == RGN_AND) {
    // Intersects every pair; pairs that do not meet give empty or reversed rectangles, which
    // AddRect drops.
    for (const RECT& x : ra->rects)
      for (const RECT& y : rb->rects)
        AddRect(result, {std::max(x.left, y.left), std::max(x.top, y.top), std::min(x.right, y.right),
                         std::min(x.bottom, y.bottom)});
  } else {
    return ERROR;
  }
  *d = std::move(result);
  return Kind(*d);
}

int GetRgnBox(HRGN handle, RECT* box) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Region* region = Find(handle);
  if (!region || !box) return ERROR;
  *box = Bounds(*region);
  return Kind(*region);
}

DWORD GetRegionData(HRGN handle, DWORD size, RGNDATA* data) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Region* region = Find(handle);
  if (!region) return 0;
  const DWORD rectBytes = static_cast<DWORD>(region->rects.size() * sizeof(RECT));
  // Three rectangles need 32 + 3 * 16 = 80 bytes. An empty region still needs the 32-byte header.
  const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + rectBytes;
  if (size == 0 || !data) return needed;
  // Nothing is written when the buffer is too small.
  if (size < needed) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(region->rects.size());
  data->rdh.nRgnSize = rectBytes;
  data->rdh.rcBound = Bounds(*region);
  if (rectBytes) std::memcpy(data->Buffer, region->rects.data(), rectBytes);
  return needed;
}

// Replaces the content but keeps the handle. An empty rectangle empties the region and still
// answers TRUE, which GetUpdateRgn relies on.
BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Region* region = Find(handle);
  if (!region) return FALSE;
  region->rects.clear();
  AddRect(*region, {left, top, right, bottom});
  return TRUE;
}

BOOL PtInRegion(HRGN handle, int x, int y) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Region* region = Find(handle);
  if (!region) return FALSE;
  // Right and bottom edges are outside: {0,0,10,10} holds (9,9) but not (10,10).
  for (const RECT& r : region->rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return TRUE;
  return FALSE;
}

namespace standin::win {

bool IsRegion(void* object) {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Find(static_cast<HRGN>(object)) != nullptr;
}

bool DeleteRegion(void* object) {
  Region* region = nullptr;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().regions.find(static_cast<HRGN>(object));
    if (it == Table().regions.end()) return false;
    region = it->second;
    // Once the entry is gone no call can find the region, and any earlier user has given up the
    // lock, so the object can be freed outside it. A second delete of the same handle finds
    // nothing and answers false.
    Table().regions.erase(it);
  }
  delete region;
  return true;
}

int RegionRectCount(HRGN handle) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Region* region = Find(handle);
  return region ? static_cast<int>(region->rects.size()) : 0;
}

// Changes the region in place, so the handle held in PaintState stays the same; an unknown handle
// is ignored.
void AddRectToRegion(HRGN handle, const RECT& rect) {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (Region* region = Find(handle)) AddRect(*region, rect);
}

int LiveRegionCount() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return static_cast<int>(Table().regions.size());
}

}  // namespace standin::win
