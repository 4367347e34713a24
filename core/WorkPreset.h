// VELMOR::WorkPreset: the preset the current sound belongs to, as the plug-in
// state text stores it ("WorkPreset": "Path", "IsAltered", "IsRam", "Author",
// "Tags"). Paths keep the native separator in memory; the text always writes
// "\" and reading turns "\" back into the native separator, so a state saved
// on either system names the same file. The plug-in state holds the record
// and the preset manager gives it the browser hooks; the stored path always
// wins over the browser's
// selection, and the browser is only asked to show that preset.
// Thread: ui. Owns its texts and hooks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace VELMOR {

class WorkPreset {
 public:
  // The separator the stored texts use for paths, whatever the system.
  static constexpr char kTextSeparator = '\\';

  void Clear();
  // The preset's name: the stem of Path; "-" when there is none, and for a
  // file preset also when nothing exists at Path any more.
  std::string GetDisplayName() const;
  // The five elements, in order, without an enclosing element.
  std::string ToString() const;
  // Reads a "WorkPreset" content: "IsAltered" false unless the text says
  // otherwise; every element present (content not empty) replaces its field,
  // a boolean that is not a number leaves its field. Never throws. Then the
  // name is redrawn and the browser is asked to show the preset.
  void FromString(std::string_view text);

  // Typed author and tag texts: "<" and ">" would end or open an element of
  // the state text, so they become the single angle quotes.
  static std::string CleanTypedText(std::string_view text);
  // Texts typed into the attribute panel: stored cleaned, so that neither
  // the state text nor a preset document's header can take them apart.
  void SetAuthor(std::string_view text) { Author = CleanTypedText(text); }
  void SetTags(std::string_view text) { Tags = CleanTypedText(text); }
  // Path text of a stored state <-> path in memory.
  static std::string PathToText(std::string_view path);
  static std::string TextToPath(std::string_view text);

  std::string Path;  // UTF-8, native separators; factory presets: name + extension
  bool IsRam = false;
  bool IsAltered = false;
  std::string Author = "Author";
  std::string Tags = "Tags";

  // Hooks of the owner (never empty): the preset name changed; select the
  // preset's row when the browser lists it (path, in-memory preset).
  std::function<void()> OnNameChanged = [] {};
  std::function<void(const std::string&, bool)> ShowPreset = [](const std::string&, bool) {};
};

}  // namespace VELMOR
