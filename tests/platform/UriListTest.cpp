// File lists from other programs (text/uri-list): which lines become paths,
// how escapes decode, why the others are skipped, and that a written list
// reads back as the same paths.
// Thread: ui (the test thread).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/UriList.h"

namespace {

using standin::win::PathsOfUriList;
using standin::win::UriListSkips;

// One list with the paths it must give, then how many of its lines are skipped for each reason, in
// the order of the four counters. In the table a refused line counts under one reason only.
struct UriLineCase {
  const char* list;
  std::vector<std::string> paths;
  size_t notFile, malformed, notAbsolute, tooLong;
};

TEST(UriList, EachLineIsDecodedOrSkippedWithItsReason) {
  // The order of the checks shows in the rows. Escapes are decoded before the path is judged, so
  // %2E%2E is refused as not absolute just like a plain "..". An escape that gives a zero byte, a
  // line feed or invalid UTF-8 makes the line malformed, and so does an unescaped "?". Comments
  // and empty lines count as nothing.
  const std::vector<UriLineCase> cases = {
      {"file:///tmp/kick.wav\r\n", {"/tmp/kick.wav"}, 0, 0, 0, 0},
      {"file:///tmp/a.wav\r\nfile:///tmp/b.wav", {"/tmp/a.wav", "/tmp/b.wav"}, 0, 0, 0, 0},
      {"file:///tmp/a.wav\nfile:///tmp/b.wav\n", {"/tmp/a.wav", "/tmp/b.wav"}, 0, 0, 0, 0},
      {"# a comment\r\n\r\nfile:///x\r\n", {"/x"}, 0, 0, 0, 0},
      {"file:///tmp/Kick%2001.wav", {"/tmp/Kick 01.wav"}, 0, 0, 0, 0},
      {"file:///tmp/%C3%A9t%c3%a9.wav", {"/tmp/\xC3\xA9t\xC3\xA9.wav"}, 0, 0, 0, 0},
      {"file://localhost/tmp/a", {"/tmp/a"}, 0, 0, 0, 0},
      {"FILE://LocalHost/tmp/a", {"/tmp/a"}, 0, 0, 0, 0},
      {"file://studio/tmp/a", {"/tmp/a"}, 0, 0, 0, 0},
      {"file:/tmp/a", {"/tmp/a"}, 0, 0, 0, 0},
      {"file://elsewhere/tmp/a", {}, 1, 0, 0, 0},
      {"http://example.com/a.wav", {}, 1, 0, 0, 0},
      {"/tmp/a.wav", {}, 1, 0, 0, 0},
      {"file:///tmp/a%2", {}, 0, 1, 0, 0},
      {"file:///tmp/a%zz", {}, 0, 1, 0, 0},
      {"file:///tmp/a%00b", {}, 0, 1, 0, 0},
      {"file:///tmp/a%0Ab", {}, 0, 1, 0, 0},
      {"file:///tmp/%FF%FE", {}, 0, 1, 0, 0},
      {"file:///tmp/%C0%AF", {}, 0, 1, 0, 0},
      {"file:///tmp/a?x=1", {}, 0, 1, 0, 0},
      {"file:///tmp/../etc/passwd", {}, 0, 0, 1, 0},
      {"file:///tmp/%2E%2E/etc/passwd", {}, 0, 0, 1, 0},
      {"file:///./a", {}, 0, 0, 1, 0},
      {"file://", {}, 0, 0, 1, 0},
      {"file:relative/a", {}, 0, 0, 1, 0},
  };
  for (const UriLineCase& c : cases) {
    // Fresh counters for each case, so the counts of one list cannot show up in the next.
    UriListSkips skips;
    EXPECT_EQ(PathsOfUriList(c.list, "studio", &skips), c.paths) << c.list;
    EXPECT_EQ(skips.notFile, c.notFile) << c.list;
    EXPECT_EQ(skips.malformed, c.malformed) << c.list;
    EXPECT_EQ(skips.notAbsolute, c.notAbsolute) << c.list;
    EXPECT_EQ(skips.tooLong, c.tooLong) << c.list;
  }
}

TEST(UriList, OverlongPathsAndListsAreCut) {
  UriListSkips skips;
  // The third slash already belongs to the path, so the path is one character longer than
  // kMaxUriPath.
  const std::string longPath = "file:///" + std::string(standin::win::kMaxUriPath, 'a');
  EXPECT_TRUE(PathsOfUriList(longPath, {}, &skips).empty());
  EXPECT_EQ(skips.tooLong, 1u);
  std::string many;
  for (int i = 0; i < 10; ++i) many += "file:///f" + std::to_string(i) + "\r\n";
  // The last argument caps the number of paths: ten lines give three. The skip counters may be
  // null.
  EXPECT_EQ(PathsOfUriList(many, {}, nullptr, 3).size(), 3u);
}

TEST(UriList, WrittenListsReadBackAsTheSamePaths) {
  // The names hold a space, "#", "%", "?" and non-ASCII letters, which the writer must escape for
  // the reader to get them back; a bare "?" would be refused as malformed.
  const std::vector<std::string> paths = {"/tmp/Kick 01.wav", "/home/u/\xC3\xA9t\xC3\xA9 #1%.wav", "/a/b?c"};
  const std::string list = standin::win::UriListOfPaths(paths);
  EXPECT_EQ(list.substr(0, 27), "file:///tmp/Kick%2001.wav\r\n");
  EXPECT_EQ(PathsOfUriList(list), paths);
  // A path that is relative or contains ".." gives an empty URI, and the list writer leaves such a
  // path out instead of writing an empty line.
  EXPECT_EQ(standin::win::UriOfPath("relative"), "");
  EXPECT_EQ(standin::win::UriOfPath("/a/../b"), "");
  EXPECT_EQ(standin::win::UriListOfPaths({"relative", "/ok"}), "file:///ok\r\n");
}

TEST(UriList, OnlyExistingFilesRemain) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/urilistXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/a.wav";
  const int fd = open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::vector<std::string> all = {file, std::string(folder) + "/missing.wav", folder};
  // A folder is dropped unless the second argument is true; a missing path is dropped either way,
  // and the order is kept.
  EXPECT_EQ(standin::win::ExistingPaths(all), std::vector<std::string>{file});
  EXPECT_EQ(standin::win::ExistingPaths(all, true), (std::vector<std::string>{file, folder}));
  // The file goes first, since rmdir removes only an empty folder.
  unlink(file.c_str());
  rmdir(folder);
}

}  // namespace
