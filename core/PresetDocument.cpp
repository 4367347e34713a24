// Preset documents, file bytes, typed names and the safe write.
// Thread: any.
#include "core/PresetDocument.h"

#include <system_error>
#include <vector>

#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"

namespace VELMOR::PresetDocument {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRootClose = "</VelmorPreset>";

// The path made plain (no "." or ".." left) for comparing folders.
fs::path Plain(const fs::path& path) {
  // weakly_canonical also takes a path whose last parts do not exist yet, such as a preset about
  // to be saved, and follows links in the part that does. If it fails, the path as given is only
  // tidied lexically.
  std::error_code ec;
  fs::path p = fs::weakly_canonical(path, ec);
  if (ec) p = path;
  return p.lexically_normal();
}

// Compares whole path components, not characters, so "/a/bc" does not lie in "/a/b". A folder
// counts as lying in itself.
bool LiesIn(const fs::path& path, const fs::path& folder) {
  const fs::path p = Plain(path), f = Plain(folder);
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // the trailing separator of a folder
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

// A missing child gives an empty string, and so does a Find that returns the item itself, so a
// parent's content is never taken for the child's.
std::string ChildContent(const StorageItem& item, std::string_view text, std::string_view name) {
  const StorageItem* child = item.Find(name);
  if (child == nullptr || child == &item) return {};
  return child->GetContent(text);
}

}  // namespace

// Has no leading dot, which FileName adds: product "X" gives "VelmorXPreset".
std::string Extension(std::string_view product) { return "Velmor" + std::string(product) + "Preset"; }

std::string FileName(std::string_view name, std::string_view product) {
  return std::string(name) + "." + Extension(product);
}

fs::path UserFolder(std::string_view product) {
  const fs::path documents = DocumentsFolder();
  // An empty path means there is no documents folder; TypedNamePath refuses it as a root.
  if (documents.empty()) return {};
  return AppendVelmorFolder(documents) / (std::string(product) + "Presets");
}

// Typed angle brackets would read as tags inside the document, so look-alike quotes replace them:
// "a<b>" is stored as "a‹b›". Read does not turn them back.
std::string CleanTypedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<')
      out += "\xE2\x80\xB9";  // U+2039
    else if (c == '>')
      out += "\xE2\x80\xBA";  // U+203A
    else
      out += c;
  }
  return out;
}

std::string Make(std::string_view state, std::string_view author, std::string_view tags, int version,
                 std::string_view date) {
  const std::string header = Tag("PresetVersion", ToStringFixed<int>(version)) +
                             Tag("PresetAuthor", CleanTypedText(author)) + Tag("PresetTags", CleanTypedText(tags)) +
                             Tag("PresetDate", CleanTypedText(date));
  // The state goes in uncleaned because it is tag text itself; only the header fields pass through
  // CleanTypedText.
  return Tag("VelmorPreset", Tag("PresetHeader", header) + Tag("PresetPlugState", std::string(state)));
}

std::string FileBytes(std::string_view document) {
  std::string bytes;
  bytes.reserve(document.size() + 2);
  for (char c : document) {
    // Line ends become CR LF, so the document should hold bare line feeds: "a\nb" is written as
    // "a\r\nb\r\n".
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  bytes += "\r\n";
  return bytes;
}

Contents Read(std::string_view text) {
  Contents out;
  if (text.empty()) return out;
  // Found only says that the text was not empty; State may still be empty.
  out.Found = true;
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* document = root.Find("VelmorPreset");
  // Without a filled root element, the header and state are looked up directly under the parsed
  // root.
  if (document == nullptr || document->GetContent(text).empty()) document = &root;
  out.State = ChildContent(*document, text, "PresetPlugState");
  const StorageItem* header = document->Find("PresetHeader");
  if (header != nullptr && header != document) {
    // An empty author or tags element leaves the default of Contents in place, while Date is
    // simply overwritten.
    if (std::string v = ChildContent(*header, text, "PresetAuthor"); !v.empty()) out.Author = std::move(v);
    if (std::string v = ChildContent(*header, text, "PresetTags"); !v.empty()) out.Tags = std::move(v);
    out.Date = ChildContent(*header, text, "PresetDate");
  }
  return out;
}

std::string ReadHeaderText(const fs::path& path) {
  return ReadFileUntil(path, kRootClose, false) + std::string(kRootClose);
}

std::string WithoutWorkPreset(std::string_view state) {
  const StorageItem root = StorageProcessor::Process(state);
  const StorageItem* work = root.Find("WorkPreset");
  if (work == nullptr || work == &root || work->GetContent(state).empty() || work->start < 0) return std::string(state);
  const size_t from = static_cast<size_t>(work->start);
  // The end index is inclusive: an element from 10 to 29 loses 20 bytes and the text resumes at
  // 30. The cap keeps substr within the text.
  const size_t to = std::min(static_cast<size_t>(work->end) + 1, state.size());
  return std::string(state.substr(0, from)) + std::string(state.substr(to));
}

bool WriteFile(const fs::path& path, std::string_view document) {
  if (path.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    Logger::Log("[PresetDocument] WriteFile: a folder is in the file's place; nothing written");
    return false;
  }
  try {
    // A bare file name has no parent folder to make.
    if (path.has_parent_path()) CreateFolders(path.parent_path());
  } catch (const std::exception& e) {
    Logger::Log(std::string("[PresetDocument] WriteFile: the folder can't be made: ") + e.what());
    return false;
  }
  if (!ReplaceFile(path, FileBytes(document))) {
    Logger::Log("[PresetDocument] WriteFile: the file could not be written; the old one is kept");
    return false;
  }
  return true;
}

bool IsValidFolderName(std::string_view name) {
  // The empty name is refused too, so doubled, leading or trailing separators in a typed name fail
  // in TypedNamePath.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

// Typed separators make subfolders: "Bass/Deep" for product "X" gives Bass/Deep.VelmorXPreset
// under the folder. Nothing is created on disk here.
std::optional<fs::path> TypedNamePath(const fs::path& root, const fs::path& folder, std::string_view name,
                                      std::string_view product) {
  if (root.empty() || folder.empty() || name.empty()) return std::nullopt;
  std::vector<std::string> segments;
  std::string segment;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      segments.push_back(segment);
      segment.clear();
    } else {
      segment += c;
    }
  }
  segments.push_back(segment);
  for (const std::string& s : segments)
    if (!IsValidFolderName(s)) return std::nullopt;
  if (!LiesIn(folder, root)) return std::nullopt;
  fs::path result = folder;
  for (size_t i = 0; i + 1 < segments.size(); ++i) result /= Utf8ToPath(segments[i]);
  result /= Utf8ToPath(FileName(segments.back(), product));
  // Checked again on the full path because a typed subfolder may be an existing link that leads
  // out of the root, which the segment checks cannot see.
  if (!LiesIn(result, root)) return std::nullopt;
  return result;
}

}  // namespace VELMOR::PresetDocument
