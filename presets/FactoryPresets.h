// The 41 factory presets: whole preset documents built into the program,
// handed out by name in their fixed order. They are never files: the preset
// browser lists them as in-memory rows, and saving one writes a user preset.
// Thread: any (constant data). Owns nothing; every call returns new copies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VELMOR {

// A factory preset: its name (the row's "Name" and the stem of the work
// preset's file name) and the whole document, ending in one line feed.
struct HardcodePreset {
  HardcodePreset(std::string name, std::string text) : Name(std::move(name)), Text(std::move(text)) {}
  std::string Name;
  std::string Text;
};

// The 41 presets in their fixed order, "808" first and "up up" last.
std::vector<HardcodePreset> FactoryPresets();
// The names alone, in the same order.
const std::vector<std::string_view>& FactoryPresetNames();

// The embedded documents in file order (generated at build time).
const std::vector<std::string_view>& FactoryPresetTexts();

}  // namespace VELMOR
