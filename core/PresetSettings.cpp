// The instance's preset settings. Thread: ui (see PresetSettings.h).
#include "core/PresetSettings.h"

#include <exception>

#include "core/PlugState.h"
#include "core/PresetDocument.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"

namespace VELMOR {

std::optional<std::filesystem::path> PresetSettings::MakeUserFolder(std::string_view product) {
  const std::filesystem::path folder = PresetDocument::UserFolder(product);
  if (folder.empty()) {
    // Without a Documents folder there are no user presets: nothing is made
    // anywhere (least of all beside the host's working folder).
    Logger::Log("[Presets] no Documents folder: user presets are unavailable");
    // An empty path and nullopt mean different things to SetUpUserFolder: the empty path makes it
    // clear both folders, while nullopt leaves them as they were.
    return folder;
  }
  try {
    CreateFolders(folder);
  } catch (const std::exception& e) {
    Logger::Log(std::string("[Presets] the user preset folder cannot be made: ") + e.what());
    return std::nullopt;
  }
  return folder;
}

bool PresetSettings::SetUpUserFolder() {
  const std::optional<std::filesystem::path> folder = MakeUserFolder();
  if (!folder) return false;
  if (folder->empty()) {
    RootFolder.clear();
    CurrentFolder.clear();
    return false;
  }
  // The folder just made goes in as the first choice, so it replaces the kept root; the kept one
  // is only the fallback.
  RootFolder = WideToUtf8Text(ExistingPathOr(*folder, Utf8ToPath(RootFolder)));
  CurrentFolder = WideToUtf8Text(ExistingPathOr(*folder, Utf8ToPath(CurrentFolder)));
  return true;
}

void PresetSettings::TakeFolders(const GlobalSettings& s) {
  // Root and current folder are judged separately, so a record with one missing folder still
  // delivers the other. The kept value goes in as the fallback and must therefore be read before
  // it is assigned.
  RootFolder = WideToUtf8Text(ExistingPathOr(Utf8ToPath(s.PresetsRootFolder), Utf8ToPath(RootFolder)));
  CurrentFolder = WideToUtf8Text(ExistingPathOr(Utf8ToPath(s.PresetsCurrentFolder), Utf8ToPath(CurrentFolder)));
}

void PresetSettings::TakeSwitches(const GlobalSettings& s) {
  PlayOnClick = s.PlayPresetOnClick;
  FactoryMode = s.FactoryMode;
}

// Only these four fields are written; the rest of the record stays as the caller filled it.
void PresetSettings::WriteInto(GlobalSettings& s) const {
  s.PresetsRootFolder = RootFolder;
  s.PresetsCurrentFolder = CurrentFolder;
  s.PlayPresetOnClick = PlayOnClick;
  s.FactoryMode = FactoryMode;
}

}  // namespace VELMOR
