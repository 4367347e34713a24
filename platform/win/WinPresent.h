// A picture presented with the rectangles that changed since the window's
// last picture of the same size (the swapchain's present regions).
// Thread: any (as PresentWindowPixels).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace standin::win {

// Only the rectangles are read and sent (their bounding box is the damage);
// without rectangles, or at a new size, the whole picture is compared.
void PresentWindowPixels(HWND window, int width, int height, const uint32_t* pixels, size_t rowBytes,
                         const RECT* changed, int count);

}  // namespace standin::win
