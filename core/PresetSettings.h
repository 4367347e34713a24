// VELMOR::PresetSettings: what the instance keeps of its preset manager's
// settings, which the state's settings record carries ("PresetsRootFolder",
// "PresetsCurrentFolder", "PlayPresetOnClick", "LoadFactoryPresets"). The
// core makes the user preset folder and starts with it as both folders,
// takes the folders of a settings record it read by the folder rule (a
// folder that does not exist leaves the one kept) and writes them into the
// record whenever the record is refreshed; the preset manager on the editor
// side binds to it: it takes the folders the rule gave and stores its own
// into it before every refresh.
// Thread: ui. Owns nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/PresetDocument.h"

namespace VELMOR {

struct GlobalSettings;

struct PresetSettings {
  // The user preset folder of `product` (Documents/Velmor/<product>Presets)
  // made on disk: its path; an empty path, nothing made, when there is no
  // Documents folder; nothing when it cannot be made (both logged).
  static std::optional<std::filesystem::path> MakeUserFolder(
      std::string_view product = PresetDocument::kDefaultProduct);
  // The user preset folder made and taken as both folders (in native form);
  // without a Documents folder both are cleared; a folder that cannot be
  // made leaves them. False unless the folder is there.
  bool SetUpUserFolder();
  // The folders of a settings record read, each by the folder rule
  // (ExistingPathOr: the read one when it exists, else the one kept when it
  // exists, else the Documents folder); the play switch; the factory
  // presets' mode.
  void TakeFolders(const GlobalSettings& s);
  void TakeSwitches(const GlobalSettings& s);
  void WriteInto(GlobalSettings& s) const;

  std::string RootFolder;
  std::string CurrentFolder;
  bool PlayOnClick = true;
  int FactoryMode = 1;  // 0 "Off", 1 "Mixed", 2 "Only"
};

}  // namespace VELMOR
