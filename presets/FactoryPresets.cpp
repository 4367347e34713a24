// The factory presets' names beside their embedded documents.
// Thread: any.
#include "presets/FactoryPresets.h"

#include <algorithm>

namespace VELMOR {

// Pairs names with embedded documents purely by position: name i here belongs to entry i of
// FactoryPresetTexts, so inserting or moving a name without the same change there attaches
// documents to the wrong names.
const std::vector<std::string_view>& FactoryPresetNames() {
  static const std::vector<std::string_view> names = {
      "808",     "acoustic 01", "acoustic 02",       "acoustic 03", "basically",  "bloom chord", "bolder",
      "classic 808", "clutch",  "daft",              "drop clap",   "eight-0 distorted", "eight-0", "energy hop",
      "forget",  "hood",        "Letter",            "linder",      "nine-0",     "nob",         "rap up",
      "ravehard", "razor",      "RedBlue",           "rumb 01",     "rumb 02",    "rumb 03",     "rumb 04",
      "rumb 05", "rumb 06",     "rumb 07",           "shorty",      "snare 01",   "snare 02",    "snare 03",
      "spring",  "telos",       "thumb",             "tulsi",       "tweeter wall", "up up"};
  return names;
}

std::vector<HardcodePreset> FactoryPresets() {
  const std::vector<std::string_view>& names = FactoryPresetNames();
  const std::vector<std::string_view>& texts = FactoryPresetTexts();
  std::vector<HardcodePreset> presets;
  // The shorter list decides, so a mismatch drops the unmatched tail instead of reading past an
  // end: 41 names with 40 texts would give 40 presets, without "up up".
  const size_t n = std::min(names.size(), texts.size());
  presets.reserve(n);
  for (size_t i = 0; i < n; ++i) presets.emplace_back(std::string(names[i]), std::string(texts[i]));
  return presets;
}

}  // namespace VELMOR
