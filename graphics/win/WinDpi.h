// The scale of a window from its DPI, read through the system's
// GetDpiForWindow when the system has it (looked up by name in user32.dll
// on first use and kept); 1.0 otherwise.
// Thread: any; the first-use lookup is not guarded (a second thread would at
// worst repeat it).
#pragma once

#include "platform/win/WinTypes.h"

namespace ikit::igfx {

// 96 DPI gives exactly 1.0, any other DPI dpi / 96 in single precision; a
// window whose DPI reads 0 gives 1.0.
float WindowDpiScale(HWND window);
// Forgets the looked-up address (tests of systems without the function).
void ForgetDpiFunction();

}  // namespace ikit::igfx
