// The browser's icons as SVG templates whose only fill colour is "#fff", and
// ColorizeSvg, which gives a template the colour it is drawn in. The icon
// providers (SpeakerIconSvg, KeySnapIconSvg, ExportIconSvg) fit a plane
// style's SvgSource: each keeps its coloured text in a static string of its
// own, valid until it is called again.
// Thread: ui (the providers' static texts); ColorizeSvg itself any.
#pragma once

#include <string>
#include <string_view>

#include "foundation/IColor.h"
#include "graphics/ISVG.h"

namespace ikit::igfx {
class IGfx;
}  // namespace ikit::igfx

namespace VELMOR {

// The template with every "#fff" replaced by "#rrggbb" of the colour (lower
// case, alpha ignored); the search resumes after each inserted text.
std::string ColorizeSvg(std::string_view svgTemplate, const ikit::igfx::IColor& color);

// Templates (view boxes as the icons are laid out by).
extern const char* const kFolderIconSvg;     // "0 0 820 500"
extern const char* const kChipIconSvg;       // "0 0 140 141"
extern const char* const kNewFolderIconSvg;  // "0 0 3417 2084"
extern const char* const kCloseIconSvg;      // "0 0 1179 1179"
extern const char* const kMagnifierIconSvg;  // "0 0 137 150"
extern const char* const kLoudnessIconSvg;   // "0 0 737 600"
extern const char* const kSpeakerIconSvg;    // "0 0 660 420"
extern const char* const kKeySnapIconSvg;    // "0 0 275 300"
extern const char* const kExportIconSvg;     // "0 0 1134 584"

const char* SpeakerIconSvg(const ikit::igfx::IColor* color);
const char* KeySnapIconSvg(const ikit::igfx::IColor* color);
const char* ExportIconSvg(const ikit::igfx::IColor* color);

// Loads the coloured template through the context (px, 72 dots per inch);
// the graphics context caches SVGs by name, so the name carries the text's hash.
ikit::igfx::ISVG LoadColoredSvg(ikit::igfx::IGfx& g, std::string_view name, std::string_view svgTemplate,
                                const ikit::igfx::IColor& color);

}  // namespace VELMOR
