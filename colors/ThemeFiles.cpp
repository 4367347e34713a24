// Theme files and the colour manager's idle step. "Save" writes the fixed
// theme file at once (a drive-letter path lands in the theme folder); "Save
// As" and "Load" raise requests that the next idle step carries out through
// the editor's modal file dialogs (whose own message loop keeps idle ticks
// coming: each flag is cleared before its dialog opens, so a nested tick
// never opens a second one); a save that wrote nothing is reported by a
// message box from the idle step, never from inside a mouse handler; "Reset"
// reloads the current theme text. Files are replaced whole (a new file
// renamed over the old), so a failed save leaves the old file as it was and
// no partial file behind.
// Thread: ui. Owns nothing beyond the manager's requests.
#include <cctype>
#include <exception>
#include <string>
#include <utility>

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
constexpr int kMessageBoxOk = 0;

// "X:/rest" or "X:\rest": a path on a Windows drive letter.
bool OnDriveLetter(const std::string& path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '/' || path[2] == '\\');
}

}  // namespace

bool ColorManager::WriteThemeFile(const std::string& path) {
  if (!path.empty() && ReplaceFile(Utf8ToPath(path), ExportTheme())) return true;
  Logger::LogWith([&] { return "[ColorManager] theme not saved: " + path; });
  SaveFailedMessage = path.empty() ? "The colour theme was not saved: there is no folder for themes."
                                   : "The colour theme was not saved to \"" + path + "\".";
  return false;
}

std::string ColorManager::FixedThemeFile() {
  if (!OnDriveLetter(FixedThemePath)) return FixedThemePath;
  const std::string folder = StartingFolder();
  if (folder.empty()) return {};
  return WideToUtf8Text(Utf8ToPath(folder) / Utf8ToPath(FixedThemePath.substr(3)));
}

bool ColorManager::SaveTheme() { return WriteThemeFile(FixedThemeFile()); }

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
  WriteThemeFile(name);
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
  if (!SaveFailedMessage.empty()) {
    // Taken first: the box runs the window layer's queue, and with it idle
    // ticks, until the user answers.
    const std::string message = std::exchange(SaveFailedMessage, std::string());
    g->ShowMessageBox(message.c_str(), "Thumpkin", kMessageBoxOk);
  }
}

}  // namespace VELMOR
