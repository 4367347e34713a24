// Text fitted to rectangles: the size at which a text fills a rectangle, text
// measurement, and DrawTextInRect, the toolkit's most used text drawing (one
// line or several, size limits relative to the cap height, "..." truncation
// at a character boundary, an offscreen layer per call).
// Thread: ui (measuring and drawing go through the graphics context). Owns
// nothing; layers it begins are released before it returns.
#pragma once

#include <limits>
#include <string>

#include "graphics/IGraphicsTypes.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

// The framework's default text style: "Roboto-Regular" 14, centred both ways.
ikit::igfx::IText DefaultTextStyle();

// The rectangle the text occupies (decoded and normalised first); empty when
// nothing is measured.
ikit::igfx::IRECT MeasureText(ikit::igfx::IGfx& g, const std::string& text, const ikit::igfx::IText& style);
// Measures into `result` with the style's size raised to 1 when below.
void MeasureTextWithStyle(ikit::igfx::IGfx& g, ikit::igfx::IText style, const std::string& text,
                          ikit::igfx::IRECT& result);
// The style (the default one without) at the largest size at which the text
// fits both the width and the height of r, times the factor.
ikit::igfx::IText FitTextToRect(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const std::string& text,
                                const ikit::igfx::IText* style, float factor);

// The cap size: the size at which "A" fills r (its height, unless that
// makes it too wide), times the factor; the one-line size limits of
// DrawTextInRect are multiples of it.
float CapSize(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, ikit::igfx::IText style, float factor);

// Draws the text into r with the style's alignment and colour at the size
// that fits r times `sizeFactor`. One line (empty separator): the size is
// kept between the cap size (of "A" filling r's height) times minFactor and
// times maxFactor (the lowest and highest doubles disable the limits); with
// `truncated` given it tells whether the text had to be shortened to fit,
// and then the longest prefix with "..." narrower than r is drawn. Several
// lines: the text is split at the separator into equal slices of r sharing
// the size of the hardest line, stacked from the top when `stackLines`. The
// size is finally kept within 1 .. 500. Nothing is drawn into a rectangle
// under 1 unit wide or high, or off the drawing area (unless it is exactly
// the whole area).
void DrawTextInRect(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const std::string& text,
                    const ikit::igfx::IText& style, const ikit::igfx::IBlend* blend = nullptr, float sizeFactor = 1.f,
                    bool stackLines = false, const std::string& separator = "",
                    double minFactor = std::numeric_limits<double>::lowest(),
                    double maxFactor = std::numeric_limits<double>::max(), bool clip = false,
                    const void* unused = nullptr, bool* truncated = nullptr);

}  // namespace VELMOR
