// File lists exchanged with other programs as "text/uri-list" (the format of
// the X11 clipboard and of drag and drop): reading a list into local paths,
// and writing local paths as a list. Lists come from other programs, so every
// line is checked before it becomes a path; lines that fail are skipped and
// counted, never half-used.
// Thread: any (pure functions; ExistingPaths reads the file system).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace standin::win {

// Why lines of a list were left out.
struct UriListSkips {
  size_t notFile = 0;     // another scheme, or a file URI of another host
  size_t malformed = 0;   // bad percent-escape, NUL or control character, not UTF-8
  size_t notAbsolute = 0; // relative path, "." or ".." segments, empty
  size_t tooLong = 0;     // longer than kMaxUriPath bytes once decoded
};

// The longest path taken from a list, in bytes.
constexpr size_t kMaxUriPath = 4095;

// Local paths of a text/uri-list: lines end in CR LF (a bare LF is taken too),
// lines starting with '#' are comments, blank lines are ignored. A line counts
// when it is "file://" with an empty host, "localhost" or `localHost`
// (compared without regard to case) followed by an absolute path, or
// "file:/path"; percent-escapes are decoded. The decoded path must be valid
// UTF-8 without control characters, absolute, free of "." and ".." segments
// and at most kMaxUriPath bytes long. At most `maxPaths` paths are kept.
std::vector<std::string> PathsOfUriList(std::string_view list, std::string_view localHost = {},
                                        UriListSkips* skips = nullptr, size_t maxPaths = 4096);

// "file://" and the path with every byte outside the unreserved set and '/'
// percent-escaped; empty when the path itself would not pass PathsOfUriList.
std::string UriOfPath(std::string_view path);
// The list of the paths that have a URI, each line ending in CR LF.
std::string UriListOfPaths(const std::vector<std::string>& paths);

// The paths that name an existing regular file (or, with `folders`, a
// folder), in their order.
std::vector<std::string> ExistingPaths(const std::vector<std::string>& paths, bool folders = false);

// This machine's host name (empty when it has none).
std::string LocalHostName();

}  // namespace standin::win
