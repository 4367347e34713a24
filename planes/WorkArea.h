// The size of the primary screen's work area, which bounds how large the
// editor may be resized.
// Thread: ui. Owns nothing.
#pragma once

namespace VELMOR {

// The work area divided by the screen scale and truncated to whole units. A
// scale of 0 or less is replaced by the screen's DPI / 96 (1 when that is
// not positive). Without a usable answer from the system (no display, a
// failed query, a side of 0 or less) the size of a 1920 x 1080 screen at 96
// DPI is used, so the result is never 0.
void GetWorkAreaSize(int& width, int& height, float scale);

}  // namespace VELMOR
