// The browser's icon templates, ColorizeSvg and the icon providers (see the header).
// Thread: ui (the providers' static texts).
#include "presets/BrowserIcons.h"

#include <cstdio>
#include <functional>

#include "graphics/IGfx.h"

namespace VELMOR {

// Keeps single-ink SVG drawings as text and recolours them by plain text substitution before any
// of them is parsed. Both ways out run through ColorizeSvg: LoadColoredSvg passes the coloured
// text to a graphics context and returns the image, while the three provider functions go through
// ColorIntoSite and return the text itself as a C string. Shading inside an icon comes from
// fill-opacity, which the substitution leaves alone, so a two-tone icon stays two-tone in whatever
// colour it is given.
const char* const kFolderIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 820 500"><path d="M20 60 Q20 20 60 20 L300 20 L360 80 L760 80 Q800 80 800 120 L800 140 L20 140 Z" fill="#fff" fill-opacity="0.7"/><path d="M20 160 L800 160 L800 440 Q800 480 760 480 L60 480 Q20 480 20 440 Z" fill="#fff"/></svg>)svg";
const char* const kChipIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 140 141"><rect x="24" y="24" width="92" height="93" rx="10" fill="#fff" fill-opacity="0.55"/><rect x="46" y="47" width="48" height="47" rx="6" fill="#fff"/><rect x="4" y="22" width="18" height="8" fill="#fff"/><rect x="118" y="22" width="18" height="8" fill="#fff"/><rect x="22" y="4" width="8" height="18" fill="#fff"/><rect x="22" y="119" width="8" height="18" fill="#fff"/><rect x="4" y="44" width="18" height="8" fill="#fff"/><rect x="118" y="44" width="18" height="8" fill="#fff"/><rect x="44" y="4" width="8" height="18" fill="#fff"/><rect x="44" y="119" width="8" height="18" fill="#fff"/><rect x="4" y="66" width="18" height="8" fill="#fff"/><rect x="118" y="66" width="18" height="8" fill="#fff"/><rect x="66" y="4" width="8" height="18" fill="#fff"/><rect x="66" y="119" width="8" height="18" fill="#fff"/><rect x="4" y="88" width="18" height="8" fill="#fff"/><rect x="118" y="88" width="18" height="8" fill="#fff"/><rect x="88" y="4" width="8" height="18" fill="#fff"/><rect x="88" y="119" width="8" height="18" fill="#fff"/><rect x="4" y="110" width="18" height="8" fill="#fff"/><rect x="118" y="110" width="18" height="8" fill="#fff"/><rect x="110" y="4" width="8" height="18" fill="#fff"/><rect x="110" y="119" width="8" height="18" fill="#fff"/></svg>)svg";
const char* const kNewFolderIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 3417 2084"><path d="M80 250 Q80 80 250 80 L1250 80 L1500 330 L3167 330 Q3337 330 3337 500 L3337 580 L80 580 Z" fill="#fff" fill-opacity="0.7"/><path d="M80 670 L3337 670 L3337 1834 Q3337 2004 3167 2004 L250 2004 Q80 2004 80 1834 Z" fill="#fff"/></svg>)svg";
const char* const kCloseIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1179 1179"><path d="M200 100 L589 489 L979 100 L1079 200 L690 589 L1079 979 L979 1079 L589 690 L200 1079 L100 979 L489 589 L100 200 Z" fill="#fff"/></svg>)svg";
// The even-odd rule cuts the inner circle (radius 34) out of the outer one (radius 50), which
// leaves a ring 16 units wide. Each arc ends 0.1 beside its start because SVG draws nothing for an
// arc whose end points coincide.
const char* const kMagnifierIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 137 150"><path fill-rule="evenodd" d="M56 6 A50 50 0 1 1 55.9 6 Z M56 22 A34 34 0 1 0 56.1 22 Z" fill="#fff"/><path d="M88 96 L100 84 L134 130 L120 144 Z" fill="#fff"/></svg>)svg";
const char* const kLoudnessIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 737 600"><path d="M40 200 L180 200 L360 40 L360 560 L180 400 L40 400 Z" fill="#fff"/><path d="M430 200 Q500 300 430 400 L460 430 Q550 300 460 170 Z" fill="#fff"/><path d="M520 110 Q650 300 520 490 L555 520 Q705 300 555 80 Z" fill="#fff"/></svg>)svg";
const char* const kSpeakerIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 660 420"><rect x="30" y="140" width="110" height="140" fill="#fff"/><path d="M150 140 L300 30 L300 390 L150 280 Z" fill="#fff"/><path d="M360 150 Q400 210 360 270 L385 290 Q440 210 385 130 Z" fill="#fff"/><path d="M430 100 Q510 210 430 320 L458 342 Q550 210 458 78 Z" fill="#fff"/><path d="M500 50 Q620 210 500 370 L530 394 Q660 210 530 26 Z" fill="#fff"/><rect x="30" y="400" width="270" height="12" fill="#fff" fill-opacity="0.4"/></svg>)svg";
const char* const kKeySnapIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 275 300"><rect x="10" y="10" width="75" height="280" fill="#fff"/><rect x="100" y="10" width="75" height="280" fill="#fff"/><rect x="190" y="10" width="75" height="280" fill="#fff"/><rect x="60" y="10" width="50" height="170" fill="#fff" fill-opacity="0.5"/><rect x="150" y="10" width="50" height="170" fill="#fff" fill-opacity="0.5"/><rect x="10" y="230" width="255" height="14" fill="#fff" fill-opacity="0.8"/></svg>)svg";
const char* const kExportIconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1134 584"><path d="M60 292 L160 192 L160 392 Z" fill="#fff"/><rect x="160" y="262" width="120" height="60" fill="#fff"/><path d="M320 92 L700 92 L700 492 L320 492 Z" fill="#fff" fill-opacity="0.6"/><path d="M760 292 L900 152 L900 432 Z" fill="#fff"/><rect x="880" y="262" width="180" height="60" fill="#fff"/><path d="M1060 232 L1120 292 L1060 352 Z" fill="#fff"/></svg>)svg";

// Works on a copy, so the shared templates never change. The match is on characters, not on SVG
// attributes: a template has to write its fill as the short lower-case form, since "#FFF" would
// keep its own colour and "#ffffff" would turn into something like "#102030fff".
std::string ColorizeSvg(std::string_view svgTemplate, const ikit::igfx::IColor& color) {
  // Exactly the hash sign, six digits and the terminator.
  char ink[8];
  // The masks hold each channel to two digits, so the result fits the buffer; 255, 128, 0 gives
  // "#ff8000". A channel above 255 wraps rather than clamps: 260 prints as "04".
  std::snprintf(ink, sizeof ink, "#%02x%02x%02x", color.R & 0xff, color.G & 0xff, color.B & 0xff);
  std::string text(svgTemplate);
  constexpr std::string_view placeholder = "#fff";
  size_t at = text.find(placeholder);
  while (at != std::string::npos) {
    text.replace(at, placeholder.size(), ink, 7);
    // Stepping over the inserted text is what ends the loop for white: "#ffffff" begins with the
    // placeholder, so a search from the same position would find it again forever.
    at = text.find(placeholder, at + 7);
  }
  return text;
}

namespace {
// A null colour means opaque white. The pointer returned belongs to the caller's string, and
// assigning a new text may free the buffer that an earlier pointer refers to.
const char* ColorIntoSite(std::string& site, const char* svgTemplate, const ikit::igfx::IColor* color) {
  site = ColorizeSvg(svgTemplate, color != nullptr ? *color : ikit::igfx::IColor(255, 255, 255, 255));
  return site.c_str();
}
}  // namespace

const char* SpeakerIconSvg(const ikit::igfx::IColor* color) {
  // The language guards only the construction of this string; the assignment on each call has no
  // lock.
  static std::string site;
  return ColorIntoSite(site, kSpeakerIconSvg, color);
}

const char* KeySnapIconSvg(const ikit::igfx::IColor* color) {
  static std::string site;
  return ColorIntoSite(site, kKeySnapIconSvg, color);
}

const char* ExportIconSvg(const ikit::igfx::IColor* color) {
  static std::string site;
  return ColorIntoSite(site, kExportIconSvg, color);
}

ikit::igfx::ISVG LoadColoredSvg(ikit::igfx::IGfx& g, std::string_view name, std::string_view svgTemplate,
                                const ikit::igfx::IColor& color) {
  const std::string text = ColorizeSvg(svgTemplate, color);
  // The hash is taken after colouring, so one icon in two colours gets two keys, while the same
  // name and colour repeat the same key. std::hash promises equal results only within one run of
  // the program, so the key should not be stored.
  const std::string key = std::string(name) + ":" + std::to_string(std::hash<std::string>()(text));
  // The length is passed without the terminator, and both buffers end with this call.
  return g.LoadSVG(key.c_str(), text.data(), static_cast<int>(text.size()), "px", 72.f);
}

}  // namespace VELMOR
