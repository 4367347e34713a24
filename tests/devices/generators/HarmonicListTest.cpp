// The harmonic list: its default, its "Hrmo" text read and written, and the
// ".vlmharmo" file passed through the clipboard (an in-memory one: the render
// line has no window layer), where malformed or foreign content changes nothing.
#include "devices/generators/HarmonicList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/Files.h"
#include "platform/common/StandIn.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/TempFolderScope.h"

namespace fs = std::filesystem;

namespace {

using VELMOR::Harmonic;
using VELMOR::HarmonicList;

// Each element is amplitude|cents. The cents are those of partials 1 to 8, 1200 * log2(k): the
// third is 1901.955, printed with sixteen decimals so that it reads back as the same double. Only
// the fundamental has an amplitude.
const char* const kDefaultText =
    "<Hrmo>1|0</Hrmo><Hrmo>0|1200</Hrmo><Hrmo>0|1901.9549999999999272</Hrmo><Hrmo>0|2400</Hrmo>"
    "<Hrmo>0|2786.3139999999998508</Hrmo><Hrmo>0|3101.9549999999999272</Hrmo>"
    "<Hrmo>0|3368.8260000000000218</Hrmo><Hrmo>0|3600</Hrmo>";

std::vector<Harmonic> Read(std::string_view text) {
  HarmonicList list;
  // If the parser left the list alone, this entry would come back, so a row that expects the
  // default also proves that unusable text replaces what was there.
  list.Entries() = {{0.123, 4.5}};  // anything but the default
  list.StringToHarmonics(text);
  return list.Entries();
}

TEST(HarmonicListTest, TheDefaultListWritesEightElements) {
  HarmonicList list;
  EXPECT_EQ(list.Entries(), HarmonicList::DefaultHarmonics());
  ASSERT_EQ(list.Entries().size(), 8u);
  EXPECT_EQ(list.HarmonicsToString(), kDefaultText);
  EXPECT_EQ(Read(kDefaultText), HarmonicList::DefaultHarmonics());
}

// The first two numbers of an element are its amplitude and cents, whatever stands between them. A
// minus sign belongs to the number after it, so "1-50" reads as 1 and -50. When no top-level
// element yields a number, the whole list becomes the default.
TEST(HarmonicListTest, ReadsHrmoElementsAtTheTopLevel) {
  struct Row {
    const char* name;
    const char* text;
    std::vector<Harmonic> expected;
  } rows[] = {
      {"other names are ignored", "<Hrmo>0.5|700</Hrmo><Other>1|2</Other>", {{0.5, 700}}},
      {"further numbers are ignored", "<Hrmo>0.25;1200;99</Hrmo>", {{0.25, 1200}}},
      {"any separator", "<Hrmo>0.5 x 300</Hrmo><Hrmo>1-50</Hrmo>", {{0.5, 300}, {1, -50}}},
      {"values are not clamped", "<Hrmo>-2|13000</Hrmo>", {{-2, 13000}}},
      {"a missing cents value reads as 0", "<Hrmo>0.75</Hrmo><Hrmo>0.5|1200</Hrmo>", {{0.75, 0}, {0.5, 1200}}},
      {"an element without numbers is skipped", "<Hrmo>none</Hrmo><Hrmo>1|700</Hrmo>", {{1, 700}}},
      {"names are case-sensitive", "<hrmo>1|700</hrmo><HRMO>1|5</HRMO><Hrmo>0.5|3</Hrmo>", {{0.5, 3}}},
      {"nested elements are ignored", "<Group><Hrmo>0.5|700</Hrmo></Group>", HarmonicList::DefaultHarmonics()},
      {"an empty text gives the default", "", HarmonicList::DefaultHarmonics()},
      {"only numbers give the default", "1 2 3 4", HarmonicList::DefaultHarmonics()},
      {"an unclosed element gives the default", "<Hrmo>0.5|700", HarmonicList::DefaultHarmonics()},
      {"stray brackets give the default", "<<<>>></Hrmo></</", HarmonicList::DefaultHarmonics()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Read(row.text), row.expected);
  }
}

TEST(HarmonicListTest, TextRoundTrips) {
  struct Row {
    const char* name;
    Harmonic harmonic;
    // Values are written in fixed notation with up to sixteen decimals and no trailing zeros. That
    // is why 701.955 shows the digits of its nearest double, and why 0.4e-16, below half of the
    // last decimal, comes out as 0.
    const char* text;
  } rows[] = {
      {"whole values", {1, 1200}, "<Hrmo>1|1200</Hrmo>"},
      {"fractions", {0.375, 701.955}, "<Hrmo>0.375|701.9550000000000409</Hrmo>"},
      {"negative", {-0.5, -100}, "<Hrmo>-0.5|-100</Hrmo>"},
      {"tiny amplitude is written as 0", {0.4e-16, 5}, "<Hrmo>0|5</Hrmo>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HarmonicList::HarmonicToString(row.harmonic), row.text);
  }
  HarmonicList list;
  // These values survive sixteen decimals unchanged, so the lists can be compared with plain
  // equality. An amplitude as small as the one in the last row above would not.
  list.Entries() = {{0.1, 0}, {0.2, 1901.955}, {0.7777777, 11999.5}, {1, 3}};
  EXPECT_EQ(Read(list.HarmonicsToString()), list.Entries());
  // An entry with amplitude 0 is kept along with its cents; silent entries are part of the list.
  EXPECT_EQ(Read("<Hrmo>0|5</Hrmo>"), (std::vector<Harmonic>{{0, 5}}));
}

TEST(HarmonicListTest, ReplacingWithNothingGivesTheDefault) {
  HarmonicList list;
  list.Replace({{0.5, 7}});
  EXPECT_EQ(list.Entries(), (std::vector<Harmonic>{{0.5, 7}}));
  // An empty list is never stored here: replacing with nothing restores the eight default entries.
  list.Replace({});
  EXPECT_EQ(list.Entries(), HarmonicList::DefaultHarmonics());
}

class HarmonicsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Built here and held in an optional, so that TearDown can destroy the folder before
    // standin::ResetAll runs. The clipboard member goes later, with the fixture itself.
    scope.emplace("devices/harmonics");
    mDir = scope->mDir;
  }
  void TearDown() override {
    scope.reset();
    standin::ResetAll();
  }
  static std::string Contents(const fs::path& p) { return testsupport::TempFolderScope::Contents(p); }
  fs::path Write(const std::string& name, const std::string& bytes) { return scope->Write(name, bytes); }

  std::optional<testsupport::TempFolderScope> scope;
  testsupport::FakeClipboard clipboard;
  fs::path mDir;
};

TEST_F(HarmonicsFileTest, CopyThenPasteGivesAnIdenticalList) {
  HarmonicList source;
  source.Entries() = {{1, 0}, {0.5, 1200}, {0.25, 1901.955}, {0.125, -300.5}};
  // Checked before the copy, so that the true result after it can only come from the copy.
  EXPECT_FALSE(HarmonicList::ClipboardHasHarmonics());
  ASSERT_TRUE(source.CopyToClipboard());
  EXPECT_TRUE(HarmonicList::ClipboardHasHarmonics());

  const fs::path file = VELMOR::ClipboardFile();
  EXPECT_EQ(file.extension(), ".vlmharmo");
  // The file wraps the list's text in one Harmonics element and ends with CR LF. Pasting needs
  // that outer element; bare Hrmo elements are refused, as the paste rows below show.
  EXPECT_EQ(Contents(file), "<Harmonics>" + source.HarmonicsToString() + "</Harmonics>\r\n");
  // Made in a folder of our own that nobody else may enter.
  struct stat info {};
  // lstat does not follow a symbolic link, so a link standing in the folder's place would fail the
  // directory check.
  ASSERT_EQ(::lstat(file.parent_path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask 077 covers the group's and others' permission bits; all of them must be off.
  EXPECT_EQ(info.st_mode & 077, 0u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(file.parent_path().parent_path(), mDir / "tmp");

  // The target starts as the default list, which differs from the source, so equality shows that
  // the paste replaced it.
  HarmonicList target;
  ASSERT_TRUE(target.PasteFromClipboard());
  EXPECT_EQ(target.Entries(), source.Entries());
}

TEST_F(HarmonicsFileTest, EveryCopyIsANewFile) {
  HarmonicList list;
  ASSERT_TRUE(list.CopyToClipboard());
  const fs::path first = VELMOR::ClipboardFile();
  // Somebody else's file with the next name is left alone.
  char name[40];
  // File names are a microsecond count in hexadecimal, and this builds the one after the current
  // count. With the clock at 5000000 ns the count is 5000, and 5001 gives "1389.vlmharmo".
  std::snprintf(name, sizeof name, "%llx.vlmharmo", static_cast<unsigned long long>(standin::Clock::NowNs() / 1000 + 1));
  const fs::path taken = first.parent_path() / name;
  std::ofstream(taken, std::ios::binary) << "theirs";
  // The second copy gets other contents, so that writing over the first file would show in the
  // last check.
  list.Entries() = {{0.5, 5}};
  ASSERT_TRUE(list.CopyToClipboard());
  const fs::path second = VELMOR::ClipboardFile();
  EXPECT_NE(second, first);
  EXPECT_NE(second, taken);
  EXPECT_EQ(Contents(taken), "theirs");
  EXPECT_EQ(Contents(first), "<Harmonics>" + HarmonicList().HarmonicsToString() + "</Harmonics>\r\n");
}

TEST_F(HarmonicsFileTest, PasteWithoutAHarmonicsFileChangesNothing) {
  const std::string good = "<Harmonics><Hrmo>0.5|700</Hrmo></Harmonics>";
  struct Row {
    const char* name;
    std::string file;
    std::string contents;
    // The extension must match exactly, letter case included, and Harmonics must be a non-empty
    // element at the top level. Its content may lack Hrmo elements: "old" still counts as a paste,
    // while an empty element does not.
    bool pasted;
  } rows[] = {
      {"a harmonics file", "a.vlmharmo", good, true},
      {"a wave-table file", "a.vlmwt", good, false},
      {"the extension in other letters", "a.VLMHARMO", good, false},
      {"an audio file", "a.wav", good, false},
      {"no Harmonics element", "b.vlmharmo", "<Hrmo>0.5|700</Hrmo>", false},
      {"an empty Harmonics element", "c.vlmharmo", "<Harmonics></Harmonics>", false},
      {"a nested Harmonics element", "d.vlmharmo", "<Outer>" + good + "</Outer>", false},
      {"binary noise", "e.vlmharmo", std::string("\0\xff<\x01>", 5), false},
      {"a file that is gone", "missing.vlmharmo", "", false},
      {"Harmonics without Hrmo gives the default", "f.vlmharmo", "<Harmonics>old</Harmonics>", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::path path = mDir / row.file;
    // The missing file's path goes to the clipboard without the file being written, so the paste
    // meets a name with nothing behind it.
    if (row.file != "missing.vlmharmo") path = Write(row.file, row.contents);
    VELMOR::SetClipboardFile(path);
    HarmonicList list;
    list.Entries() = {{0.9, 9}};
    EXPECT_EQ(list.PasteFromClipboard(), row.pasted);
    if (!row.pasted) {
      // Unlike StringToHarmonics, which falls back to the default, a refused paste must leave the
      // user's entries as they were.
      EXPECT_EQ(list.Entries(), (std::vector<Harmonic>{{0.9, 9}}));
    }
  }
  VELMOR::SetClipboardFile(Write("g.vlmharmo", good));
  HarmonicList list;
  ASSERT_TRUE(list.PasteFromClipboard());
  EXPECT_EQ(list.Entries(), (std::vector<Harmonic>{{0.5, 700}}));
}

}  // namespace

namespace {

// Without Hrmo elements the content is a count followed by amplitudes, which are laid over the
// default list in order; the cents stay the default ones. In "8, 1, 0.5" the 8 is dropped, entry 0
// gets 1 and entry 1 gets 0.5.
TEST(HarmonicListTest, AnOscillatorsElementReadsOlderBareNumbers) {
  using VELMOR::Harmonic;
  using VELMOR::HarmonicList;
  const std::vector<Harmonic> defaults = HarmonicList::DefaultHarmonics();
  std::vector<Harmonic> twoSet = defaults;
  twoSet[0].amplitude = 1.0;
  twoSet[1].amplitude = 0.5;
  std::vector<Harmonic> allSet = defaults;
  // Amplitudes 1 to 8 match the second row: its leading 9 is skipped as the count, and the 9 and
  // 10 at its end find no entry left.
  for (size_t i = 0; i < allSet.size(); ++i) allSet[i].amplitude = static_cast<double>(i + 1);
  struct Row {
    const char* name;
    const char* content;
    std::vector<Harmonic> expected;
  } rows[] = {
      {"the count is skipped", "8, 1, 0.5", twoSet},
      {"further numbers are ignored", "9 1 2 3 4 5 6 7 8 9 10", allSet},
      {"no numbers give the defaults", "none", defaults},
      {"the count alone gives the defaults", "8", defaults},
      {"Hrmo elements win", "<Hrmo>0.5|700</Hrmo> 3 4 5", {{0.5, 700}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HarmonicList list;
    // As in Read, an entry unlike the default shows whether the list was really replaced.
    list.Entries() = {{0.123, 4.5}};
    list.ReadHarmonicsElement(row.content);
    EXPECT_EQ(list.Entries(), row.expected);
  }
}

}  // namespace
