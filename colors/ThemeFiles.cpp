// Theme files and the colour manager's idle step. "Save" writes the fixed
// theme file at once; "Save As" and "Load" raise requests that the next idle
// step carries out through the editor's modal file dialogs (whose own message
// loop keeps idle ticks coming: each flag is cleared before its dialog opens,
// so a nested tick never opens a second one); "Reset" reloads the current
// theme text. Files are replaced whole (a new file renamed over the old), so
// a failed save leaves the old file as it was and no partial file behind.
// Thread: ui. Owns nothing beyond the manager's requests.
#include <exception>
#include <string>

#include "colors/ColorManager.h"
#include "foundation/Files.h"
#include "foundation/HeapBuffer.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"

namespace VELMOR {

namespace {

constexpr int kThemeDialogOpen = 0;
constexpr int kThemeDialogSave = 1;

bool WriteThemeFile(const std::string& path, const std::string& text) {
  if (ReplaceFile(Utf8ToPath(path), text)) return true;
  Logger::LogWith([&] { return "[ColorManager] theme not saved: " + path; });
  return false;
}

}  // namespace

bool ColorManager::SaveTheme() { return WriteThemeFile(FixedThemePath, ExportTheme()); }

void ColorManager::ResetTheme() {
  if (CurrentThemeText.empty()) return;
  const std::string text = CurrentThemeText;
  ClearBaseColors();
  LoadTheme(text);
}

std::string ColorManager::StartingFolder() {
  std::string folder = ThemeFolder ? ThemeFolder() : std::string();
  if (folder.empty()) return folder;
  try {
    CreateFolders(Utf8ToPath(folder));
  } catch (const std::exception& error) {
    // The dialog then opens where the system chooses.
    Logger::LogWith([&] { return std::string("[ColorManager] no theme folder: ") + error.what(); });
    folder.clear();
  }
  return folder;
}

std::string ColorManager::AskForThemeFile(int action) {
  ikit::igfx::IGfx* g = mHub != nullptr ? mHub->Graphics() : nullptr;
  if (g == nullptr) return {};
  HeapString file("");
  HeapString folder(StartingFolder().c_str());
  g->PromptForFile(file, folder, action, SkinName.c_str());
  return file.Get();
}

void ColorManager::SaveThemeAs() {
  std::string name = AskForThemeFile(kThemeDialogSave);
  if (name.empty()) return;
  const std::string extension = "." + SkinName;
  if (name.size() < extension.size() || name.find(extension) == std::string::npos) name += extension;
  WriteThemeFile(name, ExportTheme());
}

void ColorManager::LoadThemeFile() {
  const std::string name = AskForThemeFile(kThemeDialogOpen);
  if (name.empty()) return;
  const std::string text = ReadFileUntil(Utf8ToPath(name));
  if (text.empty()) return;
  if (!LoadTheme(text)) Logger::LogWith([&] { return "[ColorManager] no theme in " + name; });
}

void ColorManager::OnIdle() {
  ikit::igfx::IGfx* g = mHub != nullptr ? mHub->Graphics() : nullptr;
  if (g == nullptr) return;  // the requests wait for an editor
  if (SaveAsRequest) {
    SaveAsRequest = false;
    SaveThemeAs();
  }
  if (LoadRequest) {
    LoadRequest = false;
    LoadThemeFile();
  }
  if (SelectorCloseRequest) {
    SelectorCloseRequest = false;
    CloseSelector(g);
  }
  if (HideRequest) {
    HideRequest = false;
    HideEditor(g);
  }
  if (RefreshRequest) {
    RefreshRequest = false;
    g->ForEachControlFunc([](ikit::igfx::IControl* control) { control->OnResize(); });
    g->SetAllControlsDirty();
  }
}

}  // namespace VELMOR
