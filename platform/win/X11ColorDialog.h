// The colour dialog on an X11 display (ChooseColorW while an editor is on
// screen and no answer is scripted): a dialog window (X11Dialog.h) with a
// saturation/value square at the current hue, a hue bar, the new colour
// next to the old one, fields for red, green and blue (0–255), hue
// (0–359), saturation and value (0–100) and the hex code, OK and Cancel.
// Pressing or dragging in the square or the bar picks; a click in a field
// or Tab (Shift+Tab back) focuses it with its text selected, typing edits
// it (a valid value applies at once), Up/Down step it by one; Enter
// answers OK, Escape cancels.
// Thread: ui (the dialog's caller).
#pragma once

#include <optional>
#include <string>

#include "platform/win/WinTypes.h"

namespace standin::win {

// Hue in degrees [0, 360), saturation and value in [0, 1] of an RGB colour
// (channels 0–255) and back, each channel rounded.
struct HsvColor {
  double h = 0, s = 0, v = 0;
};
HsvColor HsvOfRgb(int r, int g, int b);
void RgbOfHsv(const HsvColor& hsv, int& r, int& g, int& b);

// Runs the dialog starting at `color` (0x00BBGGRR) while `owner` (or any
// editor) is on a display: true with the chosen colour in `color`, false
// when cancelled; nullopt when nothing is on screen.
std::optional<bool> RunScreenColorDialog(HWND owner, const std::u16string& title, COLORREF& color);

}  // namespace standin::win
