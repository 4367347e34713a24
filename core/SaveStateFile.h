// VELMOR::SaveStateFile: a state holder with a file under the user's
// Documents folder: the default configuration "Velmor/Thumpkin.Velmor",
// written by "save as default config"; new instances and "load default
// config" apply it (VelmorThumpkin::LoadDefaultConfig).
// Thread: ui (SetPath runs during the main object's construction). Owns its
// texts, its callbacks and its path; the file is replaced, never appended to.
#pragma once

#include <filesystem>
#include <string>

#include "core/SaveState.h"

namespace VELMOR {

class SaveStateFile : public SaveState {
 public:
  // Stores the names, creates the folder FolderName in the Documents folder
  // with any missing parents, and sets Path to FileName inside it (the file
  // itself is not made). When the Documents folder is unknown or the folder
  // can't be made, this is logged and Path stays empty; nothing is thrown.
  // Returns whether Path is set.
  bool SetPath(const std::string& folderName, const std::string& fileName);

  // "Save as default config": empties Text, runs SaveFunc, and when Path is
  // set writes Text and "\n" to a new file beside Path and renames it over
  // Path, so a failed write leaves the old file whole. False when Path is
  // empty or the file could not be written (logged).
  bool SaveToFile();

  std::filesystem::path Path;
  std::string FileName;
  std::string FolderName;
};

}  // namespace VELMOR
