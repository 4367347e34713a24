// The user interface's shared constants: named colours and the default colours of text
// styles. Thread: any (immutable, compile-time values, available before any code runs).
// Owns nothing. The process-wide resource caches live in graphics/SharedResourceCache.h.
#pragma once

#include "foundation/IColor.h"

namespace ikit::igfx {

constexpr IColor kColorTransparent(0, 0, 0, 0);
constexpr IColor kColorBlack(255, 0, 0, 0);
constexpr IColor kColorWhite(255, 255, 255, 255);
constexpr IColor kColorRed(255, 255, 0, 0);
constexpr IColor kColorGreen(255, 0, 255, 0);
constexpr IColor kColorBlue(255, 0, 0, 255);
constexpr IColor kColorYellow(255, 255, 255, 0);
constexpr IColor kColorOrange(255, 255, 127, 0);
constexpr IColor kColorSpringGreen(255, 0, 255, 128);
constexpr IColor kColorGray(255, 127, 127, 127);
constexpr IColor kColorViolet(255, 148, 0, 211);
constexpr IColor kColorLightGray(255, 240, 240, 240);
constexpr IColor kColorDropShadow(128, 0, 0, 0);

constexpr IColor kDefaultTextColor = kColorBlack;
constexpr IColor kDefaultTextEntryBackgroundColor = kColorWhite;
constexpr IColor kDefaultTextEntryForegroundColor = kColorBlack;

// The rest of the default text style (see IText).
constexpr const char* kDefaultFontName = "Roboto-Regular";
constexpr float kDefaultTextSize = 14.f;

} // namespace ikit::igfx
