// GDI regions of the window-layer stand-in: rectangle lists in window pixels,
// used for update regions and by paint code that walks them (GetRegionData).
// Thread: any (one process-wide table under its own lock). Owns every region
// until DeleteObject.
#pragma once

#include "platform/win/WinTypes.h"

// Region kinds returned by GetRgnBox, GetUpdateRgn and CombineRgn.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_COPY = 5;

constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
  DWORD dwSize;    // 32
  DWORD iType;     // RDH_RECTANGLES
  DWORD nCount;    // rectangles that follow the header
  DWORD nRgnSize;  // bytes of rectangle data
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];  // nCount RECTs
};
static_assert(sizeof(RGNDATAHEADER) == 32, "RGNDATAHEADER is 32 bytes");

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// dest = a op b (RGN_OR, RGN_AND, RGN_COPY); answers the kind of dest.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int op);
int GetRgnBox(HRGN region, RECT* box);
// Bytes needed when size is 0 or data is null; else the bytes written, or 0
// when `size` is too small.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN region, int x, int y);

namespace standin::win {

// True when `object` is a live region (DeleteObject uses it).
bool IsRegion(void* object);
bool DeleteRegion(void* object);
// The region's rectangles (tests and the paint code).
int RegionRectCount(HRGN region);
// Adds `rect` to `region` (the union); empty rectangles add nothing.
void AddRectToRegion(HRGN region, const RECT& rect);
int LiveRegionCount();

}  // namespace standin::win
