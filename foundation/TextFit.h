// Text shared by panels: the small label style and the prefix search that
// shortens a text with "..." to fit a rectangle.
// Thread: ui (measuring goes through the graphics context). Owns nothing.
#pragma once

#include <string>
#include <string_view>

#include "foundation/IGraphicsConstants.h"
#include "foundation/IText.h"

namespace VELMOR {

// Small labels of about forty panels (and the "logging..." label): Roboto
// 12, light grey, centred, top aligned, default text-entry colours.
inline const ikit::igfx::IText SmallLabelText(12.f, ikit::igfx::IColor(255, 240, 240, 240), "Roboto-Regular",
                                              ikit::igfx::kAlignCenter, ikit::igfx::kVAlignTop, 0.f,
                                              ikit::igfx::kDefaultTextEntryBackgroundColor,
                                              ikit::igfx::kDefaultTextEntryForegroundColor);

// The largest length at most `length` that ends on a UTF-8 code-point
// boundary of the text (never inside a multi-byte character).
inline size_t CodePointBoundary(std::string_view text, size_t length) {
  if (length >= text.size()) return text.size();
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

// Bisection over a prefix length in low..high: keeps in `best` the longest
// prefix whose text with "..." appended, measured by the graphics context in
// `style` (bounds left in `measured`), is strictly narrower than `target`.
// Prefixes end on code-point boundaries: a candidate that would cut a UTF-8
// character is shortened to the character's start.
// `best` is left alone when nothing fits (callers start it at 0). Widths are
// assumed to grow with the prefix; about log2(high - low) candidates are
// measured. Graphics needs MeasureText(style, const char*, Rect&).
template <class Graphics, class Style, class Rect>
void FitTextWithEllipsis(std::string_view text, Graphics& graphics, const Style& style, Rect& measured,
                         const Rect& target, int& best, int low, int high) {
  while (high >= low) {
    const int mid = low + (high - low) / 2;
    const size_t cut = CodePointBoundary(text, mid < 0 ? 0 : static_cast<size_t>(mid));
    std::string candidate(text.substr(0, cut));
    candidate += "...";
    graphics.MeasureText(style, candidate.c_str(), measured);
    if (target.W() > measured.W()) {
      best = static_cast<int>(cut);
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
}

}  // namespace VELMOR
