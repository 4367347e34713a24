// Wave tables and single waves through the clipboard, as files that other
// instances (and other programs) can pick up.
// Thread: ui (see WaveTable.h).
#include "foundation/Files.h"
#include "foundation/StringUtils.h"
#include "render/WaveTable.h"

namespace VELMOR {
namespace {

// The clipboard file when it exists with the extension (any letter case)
// and its head, up to the first "Pos", holds the marker.
bool ClipboardFileHolds(std::string_view extension, std::string_view marker) {
  const Path file = ClipboardFile();
  if (file.empty() || !IsFileOrFolder(file) || !HasExtension(file, extension)) return false;
  return Contains(ReadFileUntil(file, "Pos", false), marker);
}

}  // namespace

bool WaveTable::CopyToClipboard() const {
  // A new file every time, created exclusively in a folder that only this
  // user may enter, so nobody can swap or pre-plant what another instance
  // pastes.
  return !CopyTextAsPrivateClipboardFile(TableToString(), kWaveTableFileExtension).empty();
}

bool WaveTable::CopyWaveToClipboard(const Wave& wave) {
  return !CopyTextAsPrivateClipboardFile(wave.WaveToString(true), kWaveFileExtension).empty();
}

bool WaveTable::ClipboardHasTable() { return ClipboardFileHolds(kWaveTableFileExtension, "WaveTableStorage"); }

bool WaveTable::ClipboardHasWave() { return ClipboardFileHolds(kWaveFileExtension, "VelmorWave"); }

bool WaveTable::PasteFromClipboard() {
  if (!ClipboardHasTable()) return false;
  const std::string text = ReadFileUntil(ClipboardFile());
  const StorageItem root = StorageProcessor::Process(text);
  return StringToTable(root, text);
}

}  // namespace VELMOR
