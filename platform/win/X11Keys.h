// Key codes of the X11 display: which Win32 virtual key an X keysym stands
// for, so that keys typed into the editor's X11 window reach the layer's
// windows as WM_KEYDOWN / WM_KEYUP with the codes Windows would send.
// Thread: any (a pure table lookup).
#pragma once

#include <cstdint>

namespace standin::win {

// The virtual-key code of the keysym (its unshifted symbol, e.g. 'a' or
// Return), 0 for keysyms without one. Letters give 'A'..'Z', digits '0'..'9',
// US punctuation the VK_OEM_* keys.
int VirtualKeyOfKeysym(uint32_t keysym);

}  // namespace standin::win
