// Files and folders on std::filesystem and POSIX calls; the folders as the
// desktop names them (platform/common/DesktopFolders).
// Thread: ui and any (see Files.h).
#include "foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/common/DesktopFolders.h"
#include "platform/common/StandIn.h"
#include "platform/common/Utf.h"

namespace fs = std::filesystem;

namespace VELMOR {
namespace {

// Everything that touches the disk first passes its path through Native, so either slash style
// reaches the same file. New files and folders take a name from the steady clock, are created
// exclusively, and move on to the next number when that name is taken, so two callers never share
// one. This limit ends that search instead of letting it spin. Text writers store lines with CR
// LF, while ReplaceFile writes its bytes untouched. Functions either raise a filesystem_error
// through Raise or report failure by an empty path or false.
constexpr int kMaxNameTries = 4096;

// "\" read as "/": Windows-style texts reach the file system here.
Path Native(const Path& path) {
  // A backslash is a legal name character on POSIX, but here it always separates: "a\b.wav"
  // becomes "a/b.wav".
  std::string text = path.string();
  std::replace(text.begin(), text.end(), '\\', '/');
  return Path(text);
}

[[noreturn]] void Raise(const char* operation, const Path& path, std::error_code ec) {
  throw fs::filesystem_error(operation, path, ec);
}

// The second code arises when a parent is a plain file, as in "/a.txt/b": nothing can exist there,
// so it counts as missing and not as a failure.
bool IsMissing(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// The temporary-name number: the steady clock of the platform layer in
// microseconds.
uint64_t SteadyMicroseconds() { return standin::Clock::NowNs() / 1000ull; }

std::string Hex(uint64_t value) {
  // Sixteen digits and the closing zero are the most a 64-bit number needs. 255 gives "ff",
  // without leading zeros.
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

Path TempDirectory() {
  const std::string dir = standin::TempFolder();
  // An unknown temporary folder is raised, never returned as an empty path, since joining a name
  // to an empty path would create files in the working directory.
  if (dir.empty()) Raise("temp_directory_path", {}, std::make_error_code(std::errc::no_such_file_or_directory));
  return Native(Path(dir));
}

// Text written with every line feed stored as CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2 + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  // The closing line end is added even when the text already ends in one: "a\nb" is stored as
  // "a\r\nb\r\n", and an empty text as one line end.
  out.append("\r\n");
  return out;
}

// A real folder (not a link) owned by this user that nobody else may enter.
bool IsPrivateFolder(const Path& folder) {
  struct stat info {};
  // lstat does not follow links, so a link to a private folder fails the S_ISDIR test below. The
  // mask 077 covers all rights of group and others: 0700 passes, 0750 does not.
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  // write may take only part of the bytes, so the loop continues from what is done. A signal that
  // interrupts it before any byte was taken is no failure and is tried again.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

enum class NewFile { Written, Exists, Failed };

// Creates the file exclusively (mode 0644) and writes the bytes; a file that
// could not be written whole is removed again.
NewFile CreateNewFile(const Path& path, const std::string& bytes) {
  // O_EXCL makes the test for an existing name and the creation one step, so no other process can
  // slip in between. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // A taken name is told apart from other failures because callers try the next number only for
  // the former; a missing folder or lacking rights would fail for each number alike.
  if (fd < 0) return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
  const bool written = WriteAll(fd, bytes);
  ::close(fd);
  if (!written) {
    std::error_code ec;
    // Removing by name is right only because the exclusive open proved that this call made the
    // file.
    fs::remove(path, ec);
    return NewFile::Failed;
  }
  return NewFile::Written;
}

// Elements of an absolute, lexically normal path without a trailing empty one.
std::vector<Path> Elements(const Path& path) {
  std::error_code ec;
  // Normalising resolves "." and ".." by text alone, without following links. "/a/./b/" yields
  // "/", "a", "b": the empty element that a trailing slash leaves is dropped, so both spellings of
  // a folder compare equal.
  Path p = fs::absolute(path, ec).lexically_normal();
  std::vector<Path> out;
  for (const auto& e : p)
    if (!e.empty()) out.push_back(e);
  return out;
}

bool IsRootOnly(const Path& p) { return !p.empty() && p == p.root_path(); }

}  // namespace

Path Utf8ToPath(std::string_view text) { return Native(Path(std::string(text))); }

std::string WideToUtf8Text(const std::u16string& wide) { return utf::Utf16ToUtf8(wide); }

std::string WideToUtf8Text(const char16_t* wide) { return wide ? WideToUtf8Text(std::u16string(wide)) : std::string(); }

std::string WideToUtf8Text(const Path& path) { return path.string(); }

std::u16string Utf8ToWideText(std::string_view text) { return utf::Utf8ToUtf16(text); }

Path DocumentsFolder() {
  const std::string dir = standin::DocumentsFolder();
  return dir.empty() ? Path() : Native(Path(dir));
}

Path AppendVelmorFolder(const Path& path) { return path / "Velmor"; }

bool CreateFolders(const Path& path) {
  std::error_code ec;
  const bool created = fs::create_directories(Native(path), ec);
  // A folder that already exists gives false without an error code, so only real failures are
  // raised.
  if (ec) Raise("create_directories", path, ec);
  return created;
}

Path MakeTempFolder() {
  const Path temp = TempDirectory();
  uint64_t number = SteadyMicroseconds();
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt, ++number) {
    const Path candidate = temp / Hex(number);
    std::error_code ec;
    // The result is not looked at here: if the temporary folder cannot be made, creating the
    // candidate inside it fails next and raises that error.
    fs::create_directories(temp, ec);
    if (fs::create_directory(candidate, ec)) return candidate;  // false: the name is taken
    if (ec) Raise("create_directories", candidate, ec);
  }
  Raise("create_directories", temp, std::make_error_code(std::errc::file_exists));
}

void AppendLineToFile(const Path& path, std::string_view text) {
  const Path native = Native(path);
  std::error_code ec;
  if (native.has_parent_path()) fs::create_directories(native.parent_path(), ec);
  // Binary mode keeps the bytes as WithCrLf made them, and append mode puts each write at the
  // current end of the file.
  std::ofstream out(native, std::ios::out | std::ios::app | std::ios::binary);
  if (!out) return;
  out << WithCrLf(text);
  out.flush();
}

Path WriteTempFile(std::string_view text, std::string_view extension) {
  Path temp;
  // TempDirectory throws, but this function promises an empty path on failure, so the exception
  // stops here.
  try {
    temp = TempDirectory();
  } catch (const fs::filesystem_error&) {
    return {};
  }
  std::error_code ec;
  fs::create_directories(temp, ec);
  return WriteTempFileIn(temp, text, extension);
}

Path WriteTempFileIn(const Path& folder, std::string_view text, std::string_view extension) {
  if (folder.empty()) return {};
  const Path native = Native(folder);
  const std::string bytes = WithCrLf(text);
  uint64_t number = SteadyMicroseconds();
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt, ++number) {
    const Path candidate = native / (Hex(number) + std::string(extension));
    // The continue below belongs to the for loop, not to the switch, so a taken name advances both
    // the attempt and the number. Other failures end the search at once.
    switch (CreateNewFile(candidate, bytes)) {
      case NewFile::Written: return candidate;
      case NewFile::Exists: continue;  // never append to a file that exists
      case NewFile::Failed: return {};
    }
  }
  return {};
}

Path MakeFolderIn(const Path& parent) {
  if (parent.empty()) return {};
  const Path native = Native(parent);
  uint64_t number = SteadyMicroseconds();
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt, ++number) {
    const Path candidate = native / Hex(number);
    // mkdir fails with EEXIST for an entry of any kind, a link included, so success means the
    // folder is new and ours.
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    if (errno != EEXIST) return {};
  }
  return {};
}

Path WriteNewFile(const Path& path, std::string_view text) {
  const Path native = Native(path);
  // The caller chose the name, so there is no search for another: an existing file simply gives
  // the empty path.
  return CreateNewFile(native, WithCrLf(text)) == NewFile::Written ? native : Path();
}

bool ReplaceFile(const Path& path, std::string_view bytes) {
  if (path.empty()) return false;
  const Path target = Native(path);
  uint64_t number = SteadyMicroseconds();
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt, ++number) {
    // The new file lies beside the target because rename replaces in one step only within one file
    // system. "state.xml" gets a neighbour such as "state.xml.5f3a.tmp".
    Path temp = target;
    temp += "." + Hex(number) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // never write into a file that exists
      return false;
    }
    // The bytes must be on disk before the rename; otherwise a power cut could leave the target's
    // name on a file without its contents.
    const bool written = WriteAll(fd, std::string(bytes)) && ::fsync(fd) == 0;
    // Closed on its own line so that the descriptor is released even when writing failed. An error
    // reported only on closing also prevents the rename.
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written && closed) {
      fs::rename(temp, target, ec);
      if (!ec) return true;
    }
    // Reached when writing, closing or renaming failed: the target is still the old file and only
    // the temporary one goes.
    fs::remove(temp, ec);
    return false;
  }
  return false;
}

Path PrivateTempFolder() {
  static std::mutex lock;
  static Path folder;
  // The lock covers the test and the creation, so threads that arrive together get one folder and
  // not one each.
  std::lock_guard<std::mutex> guard(lock);
  Path temp;
  try {
    temp = TempDirectory();
  } catch (const fs::filesystem_error&) {
    return {};
  }
  // The lexically normal parent: a temporary folder given with a trailing
  // separator is the same folder.
  if (!folder.empty() && folder.parent_path() == (temp / "").parent_path() && IsPrivateFolder(folder)) return folder;
  // Forgotten before the search, so that a failure below leaves no stale folder for the next call.
  folder.clear();
  std::error_code ec;
  fs::create_directories(temp, ec);
  uint64_t number = SteadyMicroseconds();
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt, ++number) {
    // Built from the same parent form as the comparison above, or the next call would not
    // recognise its own folder.
    const Path candidate = (temp / "").parent_path() / ("Velmor-" + Hex(number));
    if (::mkdir(candidate.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;  // somebody else's name: never reuse it
      return {};
    }
    // The test is the one used for reuse, so a folder that the next call would reject is never
    // handed out.
    if (!IsPrivateFolder(candidate)) return {};
    folder = candidate;
    return folder;
  }
  return {};
}

std::vector<Path> ExtractExistingPaths(std::string_view text) {
  std::vector<Path> found;
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto isSlash = [](char c) { return c == '\\' || c == '/'; };
  auto ends = [](char c) {
    return c == '<' || c == '>' || c == '|' || c == '"' || c == '*' || c == '?' || c == '\0' || c == '\t' ||
           c == '\n' || c == '\r';
  };
  size_t pos = 0;
  while (pos < text.size()) {
    // The length is tested first, which keeps the two look-ahead reads inside the text.
    const bool drive = text.size() - pos >= 3 && isLetter(text[pos]) && text[pos + 1] == ':' && isSlash(text[pos + 2]);
    const bool rooted = text[pos] == '/';
    if (!drive && !rooted) {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < text.size() && !ends(text[end])) ++end;
    size_t last = end;
    while (last > pos && text[last - 1] == ' ') --last;
    // Blanks inside stay, since folder names may hold them; only those at the end go. "see
    // /tmp/a.wav <b>" yields "/tmp/a.wav".
    const Path candidate = Utf8ToPath(text.substr(pos, last - pos));
    std::error_code ec;
    const bool exists = fs::exists(candidate, ec);
    // A name too long for the file system is words, not a path: no error.
    if (ec && !IsMissing(ec) && ec != std::errc::filename_too_long) Raise("exists", candidate, ec);
    if (exists) found.push_back(candidate);
    // Skips the whole run, found or not, so that the slashes inside one path do not start further
    // candidates.
    pos = end;
  }
  return found;
}

std::string PathText(const Path& path) {
  const Path native = Native(path);
  // The root already ends in its separator and is answered before one could be added.
  if (IsRootOnly(native)) return native.root_path().string();
  std::string text = native.string();
  std::error_code ec;
  if (!text.empty() && text.back() != '/' && fs::is_directory(native, ec)) text.push_back('/');
  return text;
}

std::string FolderText(const Path& path) {
  const Path native = Native(path);
  const std::string whole = native.string();
  if (IsRootOnly(native)) return native.root_path().string();
  std::error_code ec;
  std::string label;
  if (fs::is_directory(native, ec)) {
    Path trimmed = native;
    // A path with a trailing slash has no file name: "/a/b/" is first cut to "/a/b", whose last
    // element "b" is the label.
    if (!trimmed.has_filename()) trimmed = trimmed.parent_path();
    label = trimmed.filename().string();
  } else {
    label = whole;
  }
  return label.empty() ? whole : label;
}

bool IsFileOrFolder(const Path& path) {
  const Path native = Native(path);
  if (native.empty()) return false;
  std::error_code ec;
  // status follows links, so a link counts as what it points to. A broken link or any error gives
  // false, as do devices and sockets.
  const fs::file_status status = fs::status(native, ec);
  return fs::is_directory(status) || fs::is_regular_file(status);
}

Path NativePath(const Path& path) { return Native(path); }

Path ExistingPathOr(const Path& wanted, const Path& kept) {
  if (IsFileOrFolder(wanted)) return Native(wanted);
  return IsFileOrFolder(kept) ? kept : DocumentsFolder();
}

bool HasExtension(const Path& path, std::string_view extension) {
  const std::string ext = Native(path).extension().string();
  // Equal lengths let one index serve both texts below.
  if (ext.size() != extension.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(ext[i])) != std::tolower(static_cast<unsigned char>(extension[i])))
      return false;
  return true;
}

bool IsInFolder(const Path& path, const Path& folder, bool anyDepth) {
  const Path nativeFolder = Native(folder);
  std::error_code ec;
  if (nativeFolder.empty() || !fs::is_directory(nativeFolder, ec)) return false;
  const std::vector<Path> p = Elements(Native(path));
  const std::vector<Path> f = Elements(nativeFolder);
  // Whole elements are compared, so "/a/bc" is not inside "/a/b". At any depth the folder counts
  // as inside itself; otherwise exactly one more element is required. The size test comes first
  // because equal reads as many elements of p as f has.
  if (anyDepth) return f.size() <= p.size() && std::equal(f.begin(), f.end(), p.begin());
  return p.size() == f.size() + 1 && std::equal(f.begin(), f.end(), p.begin());
}

bool IsSamePath(const Path& first, const Path& second) {
  const Path a = Native(first), b = Native(second);
  auto status = [](const Path& p) {
    std::error_code ec;
    const fs::file_status s = fs::status(p, ec);
    if (ec && !IsMissing(ec)) Raise("status", p, ec);
    return s;
  };
  const fs::file_status sa = status(a), sb = status(b);
  // Without a folder on either side the texts decide, so two spellings of one file differ. Folders
  // are compared by canonical path, which resolves links and trailing slashes.
  if (!fs::is_directory(sa) && !fs::is_directory(sb)) return a == b;
  if (!fs::exists(sa) || !fs::exists(sb)) return false;
  std::error_code ec;
  const Path ca = fs::canonical(a, ec);
  if (ec) Raise("canonical", a, ec);
  const Path cb = fs::canonical(b, ec);
  if (ec) Raise("canonical", b, ec);
  return ca == cb;
}

std::string ReadFileUntil(const Path& path, std::string_view marker, bool keepMarker) {
  std::ifstream in(Native(path), std::ios::in | std::ios::binary);
  if (!in) return {};
  constexpr size_t kBlock = 65536;
  std::string result;
  std::string block(kBlock, '\0');
  if (marker.empty()) {
    while (in) {
      in.read(block.data(), kBlock);
      result.append(block.data(), static_cast<size_t>(in.gcount()));
    }
    return result;
  }
  const size_t m = marker.size();
  std::string joined;
  // A marker can straddle two blocks. With "ABCD" the last three bytes are held back: if a block
  // ends in "AB" and the next starts with "CD", the joined text still contains it.
  std::string tail;  // at most m - 1 bytes not yet emitted
  while (in) {
    in.read(block.data(), kBlock);
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    joined.assign(tail);
    joined.append(block.data(), got);
    const size_t c = joined.find(marker);
    if (c != std::string::npos) {
      result.append(joined, 0, keepMarker ? c + m : c);
      return result;
    }
    // One byte less than the marker can never hold a whole one, so nothing is found twice, and all
    // bytes before it are final.
    const size_t keep = std::min(m - 1, joined.size());
    result.append(joined, 0, joined.size() - keep);
    tail.assign(joined, joined.size() - keep, keep);
  }
  // The file ended without the marker, so the held-back bytes belong to the result too.
  result.append(tail);
  return result;
}

const std::vector<std::string>& AudioFileExtensions() {
  static const std::vector<std::string> extensions = {".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac"};
  return extensions;
}

bool IsAudioFileName(const Path& path) {
  std::string ext = path.extension().string();
  // Lowered by hand for ASCII only, so the locale has no say in which files count as audio.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  const std::vector<std::string>& known = AudioFileExtensions();
  return std::find(known.begin(), known.end(), ext) != known.end();
}

}  // namespace VELMOR
