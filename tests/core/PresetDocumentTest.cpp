// Preset documents and files: the exact document and file bytes, reading
// documents of every shape, header-only reads, the safe write (a failed
// save keeps the old file, a folder in the way refuses it), typed names that
// must stay inside the preset folder, and the user preset folder under a
// redirected Documents folder.
// Thread: ui (test main thread).
#include "core/PresetDocument.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/Files.h"
#include "platform/common/StandIn.h"

namespace {

namespace fs = std::filesystem;
namespace doc = VELMOR::PresetDocument;

// The first tests check the preset text functions on strings alone. The later ones go through
// PresetFilesTest, which gives each test an empty folder and points XDG_DOCUMENTS_DIR into it.
// FileText and PutFile move raw bytes with plain streams, so what a test finds on disk does not
// depend on the functions under test. The redirected variable, the scripted faults and the file
// size limit belong to the whole process, so each has to be put back before the next test runs.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes missing parent folders first, since an ofstream creates a file but no folder. A name such
// as place/inside.txt therefore turns place itself into a folder.
void PutFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class PresetFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs of the test program apart, and the test name separates
    // the tests of one run.
    dir = fs::temp_directory_path() / ("thumpkin-presets-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run may still be here. Tests that
    // count directory entries need to start from an empty one.
    fs::remove_all(dir);
    fs::create_directories(dir / "Documents");
    // Copied into a string before setenv, because the pointer getenv returned may not outlive a
    // change of the variable.
    old = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
    ::setenv("XDG_DOCUMENTS_DIR", (dir / "Documents").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("XDG_DOCUMENTS_DIR", old.c_str(), 1);
    // A scripted fault is process-wide and would otherwise reach into the next test.
    standin::Faults::ClearAll();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so cleanup cannot fail a
    // test that passed.
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::string old;
};

TEST(PresetDocumentTest, TheDocumentAndItsFileAreExact) {
  EXPECT_EQ(doc::Extension(), "VelmorThumpkinPreset");
  EXPECT_EQ(doc::FileName("kick"), "kick.VelmorThumpkinPreset");
  EXPECT_EQ(doc::FileName("kick", "Boom"), "kick.VelmorBoomPreset");
  const std::string document = doc::Make("<RootNote>C1 </RootNote>", "studio", "techno", 1, "14-07-2025 14:15:27");
  EXPECT_EQ(document,
            "<VelmorPreset><PresetHeader><PresetVersion>1</PresetVersion><PresetAuthor>studio</PresetAuthor>"
            "<PresetTags>techno</PresetTags><PresetDate>14-07-2025 14:15:27</PresetDate></PresetHeader>"
            "<PresetPlugState><RootNote>C1 </RootNote></PresetPlugState></VelmorPreset>");
  EXPECT_EQ(doc::FileBytes(document), document + "\r\n");
  // The final line gets its CR LF too, although the input does not end in a line feed.
  EXPECT_EQ(doc::FileBytes("a\nb"), "a\r\nb\r\n") << "every line feed is stored as CR LF";
}

// Brackets in author and tags come back as the single angle quotes U+2039 and U+203A, three UTF-8
// bytes each. The tags text here imitates the opening of the state element, which would mislead
// the search for the real state if it were stored as typed.
TEST(PresetDocumentTest, AngleBracketsInAuthorAndTagsCannotOpenElements) {
  const std::string document = doc::Make("<X>1</X>", "a<b>", "<PresetPlugState>x", 1, "d");
  const doc::Contents read = doc::Read(document);
  EXPECT_EQ(read.State, "<X>1</X>");
  // The literal is split because a hex escape takes as many hex digits as follow, so the letter b
  // would be read as part of the byte B9.
  EXPECT_EQ(read.Author,
            "a\xE2\x80\xB9"
            "b\xE2\x80\xBA");
  EXPECT_EQ(read.Tags, "\xE2\x80\xB9PresetPlugState\xE2\x80\xBAx");
}

TEST(PresetDocumentTest, DocumentsOfEveryShapeRead) {
  struct Case {
    const char* what;
    std::string text;
    bool found;
    std::string state, author, tags;
  };
  // Found is false only for the empty text here: garbage counts as found, with an empty state, so
  // a caller must check State as well. A missing or an empty author or tags element both read as
  // the placeholder words Author and Tags.
  const Case cases[] = {
      {"whole", doc::Make("<A>1</A>", "me", "deep", 1, "d") + "\r\n", true, "<A>1</A>", "me", "deep"},
      {"empty header values", doc::Make("<A>1</A>", "", "", 1, "d"), true, "<A>1</A>", "Author", "Tags"},
      {"no header", "<VelmorPreset><PresetPlugState><A>2</A></PresetPlugState></VelmorPreset>", true, "<A>2</A>",
       "Author", "Tags"},
      {"no root element", "<PresetPlugState><A>3</A></PresetPlugState>", true, "<A>3</A>", "Author", "Tags"},
      {"no state", "<VelmorPreset><PresetHeader><PresetAuthor>x</PresetAuthor></PresetHeader></VelmorPreset>", true, "",
       "x", "Tags"},
      {"empty", "", false, "", "Author", "Tags"},
      {"garbage", "not a document <<<", true, "", "Author", "Tags"},
  };
  for (const Case& c : cases) {
    const doc::Contents read = doc::Read(c.text);
    EXPECT_EQ(read.Found, c.found) << c.what;
    EXPECT_EQ(read.State, c.state) << c.what;
    EXPECT_EQ(read.Author, c.author) << c.what;
    EXPECT_EQ(read.Tags, c.tags) << c.what;
  }
}

TEST(PresetDocumentTest, APresetStateNamesNoWorkPreset) {
  // The whole element goes, nested Path included, while its sibling stays untouched.
  EXPECT_EQ(doc::WithoutWorkPreset("<WorkPreset><Path>x</Path></WorkPreset><RootNote>C1</RootNote>"),
            "<RootNote>C1</RootNote>");
  EXPECT_EQ(doc::WithoutWorkPreset("<RootNote>C1</RootNote>"), "<RootNote>C1</RootNote>");
}

TEST_F(PresetFilesTest, TheHeaderTextEndsAtTheFirstClosingRootTag) {
  const fs::path file = dir / "a.VelmorThumpkinPreset";
  const std::string document = doc::Make("<A>1</A>", "me", "t", 1, "d");
  // The stored file is the document, CR LF, then a second root element. The expected text stops
  // before the CR LF, so it equals the document as Make built it.
  PutFile(file, doc::FileBytes(document) + "<VelmorPreset>second</VelmorPreset>");
  EXPECT_EQ(doc::ReadHeaderText(file), document);
  PutFile(file, "<VelmorPreset><PresetHeader>");
  // Only the root's closing tag is added; PresetHeader stays open in the returned text.
  EXPECT_EQ(doc::ReadHeaderText(file), "<VelmorPreset><PresetHeader></VelmorPreset>") << "closed when cut";
}

TEST_F(PresetFilesTest, ASaveReplacesTheFileWholeAndMakesItsFolders) {
  const fs::path file = dir / "Documents" / "a" / "b" / "kick.VelmorThumpkinPreset";
  ASSERT_TRUE(doc::WriteFile(file, "<VelmorPreset>long old document</VelmorPreset>"));
  // The second document is shorter on purpose: writing over the old bytes without cutting the file
  // would leave the old tail behind.
  ASSERT_TRUE(doc::WriteFile(file, "<VelmorPreset>new</VelmorPreset>"));
  EXPECT_EQ(FileText(file), "<VelmorPreset>new</VelmorPreset>\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left beside it";
}

TEST_F(PresetFilesTest, AFailedSaveKeepsTheOldFile) {
  const fs::path file = dir / "kick.VelmorThumpkinPreset";
  PutFile(file, "old");
  // Files may grow to 64 bytes only: the new document cannot be written.
  std::signal(SIGXFSZ, SIG_IGN);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write call fails with an error instead, and WriteFile can report it.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the saved value can be restored
  // without extra rights.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after the limit is back, because the limit also covers any file
  // the test's own output goes to.
  const bool written = doc::WriteFile(file, std::string(4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_EQ(FileText(file), "old");
  // A count of two also shows that the failed save left no partial file beside the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "Documents and the file";
}

TEST_F(PresetFilesTest, AFolderInTheFilesPlaceRefusesTheSave) {
  const fs::path place = dir / "kick.VelmorThumpkinPreset";
  // PutFile makes the parent folders, so the preset's own name becomes a folder with a file in it.
  PutFile(place / "inside.txt", "keep");
  EXPECT_FALSE(doc::WriteFile(place, "<VelmorPreset></VelmorPreset>"));
  EXPECT_EQ(FileText(place / "inside.txt"), "keep");
  PutFile(dir / "file", "x");
  EXPECT_FALSE(doc::WriteFile(dir / "file" / "kick.VelmorThumpkinPreset", "d")) << "a file where a folder must be";
}

TEST_F(PresetFilesTest, TypedNamesStayInsideThePresetFolder) {
  const fs::path root = dir / "Documents" / "Velmor" / "ThumpkinPresets";
  fs::create_directories(root / "sub");
  struct Case {
    std::string name;
    fs::path folder;
    std::optional<fs::path> result;
  };
  // Both slashes separate folders, and the name is taken relative to the given folder: a\b typed
  // in root/sub gives root/sub/a/b plus the extension. The extension is appended, so the .1 in x
  // y.1 survives. Refused are empty, dot and dot-dot parts, absolute paths and colons; the last
  // two cases refuse a good name because the folder lies outside the root.
  const Case cases[] = {
      {"kick", root, root / "kick.VelmorThumpkinPreset"},
      {"a/b", root, root / "a" / "b.VelmorThumpkinPreset"},
      {"a\\b", root / "sub", root / "sub" / "a" / "b.VelmorThumpkinPreset"},
      {"x y.1", root, root / "x y.1.VelmorThumpkinPreset"},
      {"../x", root, std::nullopt},
      {"a/../../x", root, std::nullopt},
      {"..", root, std::nullopt},
      {"/etc/x", root, std::nullopt},
      {"a//b", root, std::nullopt},
      {"a/", root, std::nullopt},
      {"./x", root, std::nullopt},
      {"C:x", root, std::nullopt},
      {"", root, std::nullopt},
      {"kick", dir, std::nullopt},
      {"kick", root / ".." / "..", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = doc::TypedNamePath(root, c.folder, c.name);
    EXPECT_EQ(got.has_value(), c.result.has_value()) << c.name << " in " << c.folder;
    // Both must hold a value before they are dereferenced; a mismatch was already reported by the
    // check above.
    if (got && c.result) {
      EXPECT_EQ(*got, *c.result) << c.name;
    }
  }
  EXPECT_TRUE(doc::IsValidFolderName("drums"));
  // A folder name is a single path part, so separators that a typed preset name may contain are
  // refused here.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:"}) EXPECT_FALSE(doc::IsValidFolderName(bad)) << bad;
}

TEST_F(PresetFilesTest, TheUserFolderIsUnderDocumentsAndNoneWithoutDocuments) {
  EXPECT_EQ(doc::UserFolder(), dir / "Documents" / "Velmor" / "ThumpkinPresets");
  EXPECT_FALSE(fs::exists(doc::UserFolder())) << "naming the folder makes nothing";
  // With the Documents lookup made to fail, the result is an empty path, not a path relative to
  // the working folder. TearDown clears the script.
  standin::Faults::Script("DocumentsFolder", 1);
  EXPECT_TRUE(doc::UserFolder().empty());
}

}  // namespace
