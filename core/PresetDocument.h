// Preset documents and files: the "VelmorPreset" document (a header with
// version, author, tags and date, then the plug-in state without settings),
// its file form (the document and a final line break, every line feed stored
// as CR LF), reading a whole document or only its header, the preset file
// extension and names, and the user preset folder.
//
// Saving never loses the old file: a document goes to a new file beside the
// target that is renamed over it, a folder in its place refuses the save,
// and every failure is reported. Names typed by the user lead only into
// sub-folders of the preset folder ("a/b"); "..", "." and empty segments,
// roots and drive names are refused.
// Thread: any (files are the caller's; the manager calls these on ui).
// Owns nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace VELMOR::PresetDocument {

inline constexpr std::string_view kDefaultProduct = "Thumpkin";
inline constexpr std::string_view kDefaultAuthor = "Author";
inline constexpr std::string_view kDefaultTags = "Tags";

// "Velmor" + product + "Preset" (VelmorThumpkinPreset), without the dot.
std::string Extension(std::string_view product = kDefaultProduct);
// name + "." + Extension.
std::string FileName(std::string_view name, std::string_view product = kDefaultProduct);
// The folder of user presets: Documents/Velmor/<product>Presets; empty when
// the Documents folder is unknown (then nothing is created anywhere).
std::filesystem::path UserFolder(std::string_view product = kDefaultProduct);

// The document: VelmorPreset(PresetHeader(PresetVersion, PresetAuthor,
// PresetTags, PresetDate), PresetPlugState(state)). Author and tags have
// "<" and ">" replaced, so that they cannot take the document apart.
std::string Make(std::string_view state, std::string_view author, std::string_view tags, int version,
                 std::string_view date);
// The bytes of a preset file: the document and a line break, every line
// feed as CR LF.
std::string FileBytes(std::string_view document);

// What a document (or a file's text) holds. Found is false for an empty
// text. A text without "VelmorPreset" is read from its top level; missing or
// empty author and tags read as "Author" and "Tags".
struct Contents {
  bool Found = false;
  std::string State;
  std::string Author{kDefaultAuthor};
  std::string Tags{kDefaultTags};
  std::string Date;
};
Contents Read(std::string_view text);
// The file's text up to its first closing root tag, closed again: enough
// for the header, never the (megabytes of) state behind it.
std::string ReadHeaderText(const std::filesystem::path& path);
// The state text without its "WorkPreset" element (a preset never names
// the preset it came from).
std::string WithoutWorkPreset(std::string_view state);

// Writes the file for a document (FileBytes) in place of whatever file is
// at the path: the bytes go to a new file in the same folder that is renamed
// over the old one, so a failed write keeps the old file whole. Missing
// folders are created. False, and nothing changed, when a folder occupies
// the path or anything fails.
bool WriteFile(const std::filesystem::path& path, std::string_view document);

// The file a typed name stands for: segments separated by "/" (or "\") are
// sub-folders of `folder`, the last one the preset's name. Nothing when the
// name is empty, has an empty, "." or ".." segment, a drive (":"), or would
// end outside `root` (`folder` itself must lie in `root`).
std::optional<std::filesystem::path> TypedNamePath(const std::filesystem::path& root,
                                                   const std::filesystem::path& folder, std::string_view name,
                                                   std::string_view product = kDefaultProduct);
// A folder name as typed: one segment, no separators, not "." or "..".
bool IsValidFolderName(std::string_view name);
// Author and tag texts as typed: "<" and ">" become the single angle quotes.
std::string CleanTypedText(std::string_view text);

}  // namespace VELMOR::PresetDocument
