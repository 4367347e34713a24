// Reading and writing text/uri-list file lists (see UriList.h).
// Thread: any.
#include "platform/win/UriList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace standin::win {
namespace {

// Converts between text/uri-list data and local paths, applying the same path tests in both
// directions. PathsOfUriList splits the list into lines and gives the non-blank, non-comment ones
// to ReadLine, which checks scheme and host, decodes the percent-escapes and only then tests the
// result with CleanUtf8 and PlainAbsolute. The verdict either adds the path or raises one counter.
// UriOfPath runs those two tests and the length limit before escaping, so what it writes is a line
// the reader accepts. No state is kept between calls.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII letters only. ReadLine also uses it for the scheme, so "FILE:" matches "file:".
bool SameHost(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF) without C0 or C1 control characters or DEL.
bool CleanUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
      continue;
    }
    int extra = 0;
    uint32_t cp = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they fall
    // through to the refusal.
    if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
    else return false;
    // i + extra is the index of the last continuation byte, so a sequence cut off by the end of
    // the string is refused.
    if (i + size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Tests what the lead byte alone cannot exclude: E0 80 AF decodes to 0x2F, below 0x800, and is
    // overlong; C2 85 decodes to U+0085, a C1 control.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0))
      return false;
    i += size_t(extra) + 1;
  }
  return true;
}

// Absolute, with no empty-looking "." or ".." segment.
bool PlainAbsolute(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

enum class LineVerdict { Path, NotFile, Malformed, NotAbsolute, TooLong };

LineVerdict ReadLine(std::string_view line, std::string_view localHost, std::string& path) {
  constexpr std::string_view kScheme = "file:";
  if (line.size() < kScheme.size() || !SameHost(line.substr(0, kScheme.size()), kScheme)) return LineVerdict::NotFile;
  std::string_view rest = line.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !SameHost(host, "localhost") && (localHost.empty() || !SameHost(host, localHost)))
      return LineVerdict::NotFile;
    if (slash == std::string_view::npos) return LineVerdict::NotAbsolute;
    rest.remove_prefix(slash);
  }
  // A query or fragment has no place in a file list.
  if (rest.find_first_of("?#") != std::string_view::npos) return LineVerdict::Malformed;
  // Only raw characters were tested above; an escaped one belongs to the name, so "/a%23b" becomes
  // "/a#b".
  path.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    if (path.size() > kMaxUriPath) return LineVerdict::TooLong;
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Two digits must follow the sign: "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4" at
    // the end is malformed.
    if (i + 2 >= rest.size()) return LineVerdict::Malformed;
    const int high = HexValue(rest[i + 1]), low = HexValue(rest[i + 2]);
    if (high < 0 || low < 0) return LineVerdict::Malformed;
    path += char(high * 16 + low);
    i += 2;
  }
  if (path.size() > kMaxUriPath) return LineVerdict::TooLong;
  // These tests must see decoded bytes: "/%2E%2E/x" shows no ".." segment until it becomes
  // "/../x", and "%00" becomes a NUL that would cut the path short as a C string.
  if (!CleanUtf8(path)) return LineVerdict::Malformed;
  if (!PlainAbsolute(path)) return LineVerdict::NotAbsolute;
  return LineVerdict::Path;
}

bool Unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::vector<std::string> PathsOfUriList(std::string_view list, std::string_view localHost, UriListSkips* skips,
                                        size_t maxPaths) {
  std::vector<std::string> paths;
  UriListSkips counted;
  std::string path;
  size_t start = 0;
  // Lines left after maxPaths is reached are neither read nor counted as skipped.
  while (start < list.size() && paths.size() < maxPaths) {
    size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines and comments carry no URI.
    if (line.empty() || line[0] == '#') continue;
    switch (ReadLine(line, localHost, path)) {
      case LineVerdict::Path: paths.push_back(path); break;
      case LineVerdict::NotFile: ++counted.notFile; break;
      case LineVerdict::Malformed: ++counted.malformed; break;
      case LineVerdict::NotAbsolute: ++counted.notAbsolute; break;
      case LineVerdict::TooLong: ++counted.tooLong; break;
    }
  }
  if (skips) *skips = counted;
  return paths;
}

std::string UriOfPath(std::string_view path) {
  if (path.size() > kMaxUriPath || !CleanUtf8(path) || !PlainAbsolute(path)) return {};
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char c : path) {
    if (Unreserved(c)) {
      uri += c;
    } else {
      // Unsigned, because a negative char would index kHex below its start; byte 0xC3 becomes
      // "%C3".
      const auto b = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 0xF];
    }
  }
  return uri;
}

std::string UriListOfPaths(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    const std::string uri = UriOfPath(path);
    if (!uri.empty()) list += uri + "\r\n";
  }
  return list;
}

std::vector<std::string> ExistingPaths(const std::vector<std::string>& paths, bool folders) {
  std::vector<std::string> found;
  for (const std::string& path : paths) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts; one whose target is gone is
    // left out.
    if (stat(path.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) || (folders && S_ISDIR(info.st_mode))) found.push_back(path);
  }
  return found;
}

std::string LocalHostName() {
  char name[256] = {};
  // The last byte stays zero, since gethostname may leave a truncated name unterminated.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace standin::win
