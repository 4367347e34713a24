// The browser's saved state: the play switch, the two folders and the
// selected entry with their paths scrambled, and the search text.
// Thread: ui.
#include <stdexcept>

#include "foundation/Base64.h"
#include "foundation/Files.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "presets/FileBrowser.h"
#include "presets/FileBrowserShared.h"

namespace VELMOR {

namespace {

std::string StateXorWithKey(std::string bytes, std::string_view key) {
  if (key.empty()) return bytes;
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
  return bytes;
}

}  // namespace

std::string FileBrowser::ScramblePath(const FsPath& path) const {
  const std::string text = path.string();
  if (text.empty()) return {};
  return EncodeBase64(StateXorWithKey(text, ScrambleKey));
}

FileBrowser::FsPath FileBrowser::UnscramblePath(std::string_view text) const {
  // The lenient decoder gives nothing for a text that is not Base64.
  const std::string bytes = DecodeBase64(text);
  if (bytes.empty()) return {};
  return FsPath(StateXorWithKey(bytes, ScrambleKey));
}

std::string FileBrowser::StateToString() const {
  std::string selected;
  if (const FileItem* item = GetSelectedItem(); item != nullptr && !item->IsFolderRow())
    selected = ScramblePath(item->Path);
  std::string text = Tag("ListenOnClick", BoolToString(GetListenOnClick()));
  text += Tag("RootFolder", ScramblePath(RootFolder));
  text += Tag("CurrentFolder", ScramblePath(CurrentFolder));
  text += Tag("SelectPath", selected);
  text += Tag("Search", SearchText);
  return text;
}

void FileBrowser::StringToState(std::string_view text) {
  const StorageItem root = StorageProcessor::Process(text);
  if (const StorageItem* listen = root.Find("ListenOnClick")) {
    // A value that is not a number leaves the switch as it is.
    const double value = listen->GetFiniteDouble(text, -1.0);
    if (value != -1.0) SetListenOnClick(value != 0.0);
  }
  // A plain path from an older state, else a scrambled one; either must exist.
  auto candidate = [&](std::string_view name) -> FsPath {
    const StorageItem* node = root.Find(name);
    if (node == nullptr) return {};
    const std::string content = node->GetContent(text);
    const FsPath plain = Utf8ToPath(content);
    if (browserfs::ExistsNoThrow(plain)) return plain;
    const FsPath unscrambled = UnscramblePath(content);
    return browserfs::ExistsNoThrow(unscrambled) ? browserfs::Native(unscrambled) : FsPath();
  };
  const FsPath rootCandidate = candidate("RootFolder");
  const FsPath folderCandidate = candidate("CurrentFolder");
  const FsPath selectCandidate = candidate("SelectPath");
  std::string search;
  if (const StorageItem* node = root.Find("Search"))
    search = node->GetContent(text);
  else if (const StorageItem* older = root.Find("FilterFor"))
    search = older->GetContent(text);

  const FsPath rootBefore = RootFolder;
  const FsPath folderBefore = CurrentFolder;
  if (!rootCandidate.empty()) RootFolder = rootCandidate;
  if (!folderCandidate.empty()) CurrentFolder = folderCandidate;
  if (!browserfs::SamePathText(RootFolder, rootBefore) || !browserfs::SamePathText(CurrentFolder, folderBefore)) {
    QueueScanRequest(rootCandidate, folderCandidate, search, selectCandidate);
  } else if (!selectCandidate.empty()) {
    ShowItem(FindItemByPath(selectCandidate));
  }
}

}  // namespace VELMOR
