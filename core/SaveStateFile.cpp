// SaveStateFile: the folder under Documents and the replacing write of the
// default configuration file.
// Thread: ui. Owns nothing beyond its members; temporary files it makes are
// renamed or removed before it returns.
#include "core/SaveStateFile.h"

#include "foundation/Files.h"
#include "foundation/Logger.h"

namespace VELMOR {

namespace fs = std::filesystem;

bool SaveStateFile::SetPath(const std::string& folderName, const std::string& fileName) {
  FolderName = folderName;
  FileName = fileName;
  Path.clear();
  const fs::path documents = DocumentsFolder();
  if (documents.empty()) {
    Logger::Log("[SaveStateFile] SetPath: no Documents folder; saving is skipped");
    return false;
  }
  const fs::path folder = documents / FolderName;
  try {
    CreateFolders(folder);
  } catch (const std::exception& e) {
    Logger::Log(std::string("[SaveStateFile] SetPath: the folder can't be made (") + e.what() + "); saving is skipped");
    return false;
  }
  Path = folder / FileName;
  return true;
}

bool SaveStateFile::SaveToFile() {
  Text.clear();
  if (SaveFunc) SaveFunc();
  if (Path.empty()) return false;
  if (!ReplaceFile(Path, Text + "\n")) {
    Logger::Log("[SaveStateFile] SaveToFile: the file could not be written; the old one is kept");
    return false;
  }
  return true;
}

}  // namespace VELMOR
