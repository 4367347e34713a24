// The work-preset record and its text form.
// Thread: ui.
#include "core/WorkPreset.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/PresetDocument.h"
#include "foundation/Files.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

#ifdef _WIN32
// Keeps the record of the current preset and converts it to and from the state text. Paths change
// separators on the way out and back in, so memory holds the native form. Loading fills the fields
// first and calls the owner's hooks last, since both the displayed name and the browser's row
// depend on Path and IsRam.
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

}  // namespace

// Author and Tags keep their texts; only the link to a preset is dropped.
void WorkPreset::Clear() {
  IsAltered = false;
  Path.clear();
  IsRam = false;
  OnNameChanged();
}

std::string WorkPreset::GetDisplayName() const {
  if (Path.empty()) return "-";
  const std::filesystem::path path = Utf8ToPath(Path);
  // An in-memory preset has no file to look for. For the others the error_code overload keeps a
  // failed lookup from throwing, and it then counts as not existing.
  if (!IsRam) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return "-";
  }
  // The stem drops folder and extension: "Kicks/Deep.abc" shows as "Deep".
  const std::string stem = WideToUtf8Text(path.stem());
  return stem.empty() ? "-" : stem;
}

std::string WorkPreset::PathToText(std::string_view path) {
  std::string text(path);
  for (char& c : text)
    if (c == '/') c = kTextSeparator;
  return text;
}

std::string WorkPreset::TextToPath(std::string_view text) {
  std::string path(text);
  for (char& c : path)
    if (c == kTextSeparator) c = kNativeSeparator;
  return path;
}

std::string WorkPreset::CleanTypedText(std::string_view text) { return PresetDocument::CleanTypedText(text); }

std::string WorkPreset::ToString() const {
  return Tag("Path", CleanTypedText(PathToText(Path))) + Tag("IsAltered", BoolToString(IsAltered)) +
         Tag("IsRam", BoolToString(IsRam)) + Tag("Author", CleanTypedText(Author)) + Tag("Tags", CleanTypedText(Tags));
}

void WorkPreset::FromString(std::string_view text) {
  const StorageItem root = StorageProcessor::Process(text);
  // The stored path wins: an entry without one names no preset, whatever
  // the browser shows.
  IsAltered = false;
  Path.clear();
  if (const StorageItem* item = root.Find("Path")) Path = TextToPath(item->GetContent(text));
  const auto readBool = [&](std::string_view key, bool& field) {
    if (const StorageItem* item = root.Find(key)) {
      // NaN is the fallback here because 0 is a valid false; it marks a value that must leave the
      // field alone.
      const double v = item->GetFiniteDouble(text, std::numeric_limits<double>::quiet_NaN());
      if (!std::isnan(v)) field = v != 0.0;
    }
  };
  readBool("IsAltered", IsAltered);
  readBool("IsRam", IsRam);
  if (const StorageItem* item = root.Find("Author")) Author = item->GetContent(text);
  if (const StorageItem* item = root.Find("Tags")) Tags = item->GetContent(text);
  OnNameChanged();
  // Called even with an empty path, so the hook must cope with one.
  ShowPreset(Path, IsRam);
}

}  // namespace VELMOR
