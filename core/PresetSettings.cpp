// The instance's preset settings. Thread: ui (see PresetSettings.h).
#include "core/PresetSettings.h"

#include "core/PlugState.h"

namespace VELMOR {

void PresetSettings::TakeFolders(const GlobalSettings& s) {
  RootFolder = s.PresetsRootFolder;
  CurrentFolder = s.PresetsCurrentFolder;
}

void PresetSettings::TakeSwitches(const GlobalSettings& s) {
  PlayOnClick = s.PlayPresetOnClick;
  FactoryMode = s.FactoryMode;
}

void PresetSettings::WriteInto(GlobalSettings& s) const {
  s.PresetsRootFolder = RootFolder;
  s.PresetsCurrentFolder = CurrentFolder;
  s.PlayPresetOnClick = PlayOnClick;
  s.FactoryMode = FactoryMode;
}

}  // namespace VELMOR
