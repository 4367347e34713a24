// VELMOR::PresetSettings: what the instance keeps of its preset manager's
// settings, which the state's settings record carries ("PresetsRootFolder",
// "PresetsCurrentFolder", "PlayPresetOnClick", "LoadFactoryPresets"). The
// core takes them from a settings record it read and writes them into the
// record whenever the record is refreshed; the preset manager on the editor
// side binds to it: it takes a loaded one and stores its own into it before
// every refresh.
// Thread: ui. Owns nothing.
#pragma once

#include <string>

namespace VELMOR {

struct GlobalSettings;

struct PresetSettings {
  // The folders as the settings record keeps them; the play switch; the
  // factory presets' mode.
  void TakeFolders(const GlobalSettings& s);
  void TakeSwitches(const GlobalSettings& s);
  void WriteInto(GlobalSettings& s) const;

  std::string RootFolder;
  std::string CurrentFolder;
  bool PlayOnClick = true;
  int FactoryMode = 1;  // 0 "Off", 1 "Mixed", 2 "Only"
};

}  // namespace VELMOR
