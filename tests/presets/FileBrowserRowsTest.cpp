// Rows without a screen: cells and columns, copies, the file-system view of a
// row, in-memory text, the row order and the colouring of icon templates.
#include "presets/BrowserIcons.h"
#include "tests/presets/BrowserRig.h"

namespace presetstest {
namespace {

using ::testing::ElementsAre;

// Exercises rows and the browser's rules for cells, sorting and colours directly, without building
// planes or starting a scan. The fixture's browser has the columns Name and Author, and the rows
// made by Row() point back to it, which is how a row finds the columns its cells must follow.
// Tests set fields by hand, call one operation and compare the cells or the order. The final test
// needs no fixture and checks the colouring of icon templates.
class RowsTest : public ::testing::Test {
 protected:
  RowsTest() {
    browser.AddColumn("Name", 1.f, nullptr);
    browser.AddColumn("Author", 0.5f, nullptr);
  }
  // Fills the fields directly instead of calling SetPath, so no file has to exist. Cells start
  // empty, and the back pointer is a plain pointer to the fixture's browser, which outlives the
  // rows local to a test.
  std::shared_ptr<FileItem> Row(const std::string& name, bool folder = false, bool ram = false) {
    auto row = std::make_shared<FileItem>();
    row->Browser = &browser;
    row->Name = name;
    row->IsFolder = folder;
    row->IsRam = ram;
    return row;
  }
  // Joins column and text so that one comparison covers names, texts and order; a cell without
  // text appears as "Name=".
  static std::vector<std::string> CellNames(const FileItem& row) {
    std::vector<std::string> names;
    for (const auto& cell : row.Cells) names.push_back(cell.Name + "=" + cell.Text);
    return names;
  }
  FileBrowser browser;
};

// The first text for a column wins, and "Nobody" adds nothing because no such column exists.
// Synchronising puts the cells in column order, so an empty Name cell lands ahead of Author, whose
// width 0.5 comes from the column.
TEST_F(RowsTest, ColumnTextForAColumnThatExistsIsAppendedOnce) {
  auto row = Row("kick");
  row->SetColumnText("Author", "first");
  row->SetColumnText("Author", "second");
  row->SetColumnText("Nobody", "x");
  row->SyncCells();
  EXPECT_THAT(CellNames(*row), ElementsAre("Name=", "Author=first"));
  EXPECT_FLOAT_EQ(row->Cells[1].Width, 0.5f);
}

TEST_F(RowsTest, CellsThatMatchTheColumnsOrABrowserWithoutColumnsStayUntouched) {
  auto row = Row("kick");
  // No column is 9 wide, so a rebuild would be visible as width 1 or 0.5.
  row->Cells = {{"Name", "n", 9.f, nullptr, true}, {"Author", "a", 9.f, nullptr, true}};
  row->SyncCells();
  EXPECT_FLOAT_EQ(row->Cells[0].Width, 9.f);  // not rebuilt
  EXPECT_TRUE(row->Cells[1].Clipped);
  FileBrowser bare;
  auto loose = std::make_shared<FileItem>();
  loose->Browser = &bare;
  loose->Cells = {{"Odd", "x", 1.f, nullptr, false}};
  loose->SyncCells();
  EXPECT_THAT(CellNames(*loose), ElementsAre("Odd=x"));
}

TEST_F(RowsTest, CopiesOfInMemoryRowsAreNeverFolders) {
  auto memory = Row("Preset", true, true);
  FileItem copy;
  copy.CopyFrom(*memory);
  EXPECT_FALSE(copy.IsFolder);
  EXPECT_TRUE(copy.IsRam);
  auto folder = Row("d", true, false);
  // The same target is filled again, so the IsFolder value left false by the first copy must be
  // overwritten.
  copy.CopyFrom(*folder);
  EXPECT_TRUE(copy.IsFolderRow());
}

TEST_F(RowsTest, APathTheFileSystemCannotDescribeGivesAFileRowWithoutThrowing) {
  TempTree tree;
  const fs::path loop = tree.root / "loop";
  // Resolving a link that points at itself ends in an error, which the throwing std::filesystem
  // queries report as an exception.
  fs::create_symlink(loop, loop);
  FileItem row;
  EXPECT_NO_THROW(row.SetPath(loop));
  EXPECT_FALSE(row.IsFolder);
  EXPECT_EQ(row.Name, "loop");
  row.SetPath(tree.Folder("sub.dir"));
  EXPECT_TRUE(row.IsFolder);
  EXPECT_EQ(row.Name, "sub");  // the stem
}

TEST_F(RowsTest, InMemoryTextIsFoundByTheRowsName) {
  // The entry is stored without an extension, and the row's Name is the stem of the file name
  // given, so "Kick" meets "Kick". The lookup uses the Name of the moment: after the change to
  // "Snare" nothing is found.
  browser.RamFiles = {std::make_shared<FileBrowser::RAMFile>(FileBrowser::RAMFile{"Kick", "doc"})};
  FileItem row;
  row.Browser = &browser;
  row.SetRamFile("Kick.VelmorThumpkinPreset");
  EXPECT_EQ(row.Name, "Kick");
  EXPECT_EQ(row.Path, fs::path("Kick.VelmorThumpkinPreset"));
  ASSERT_NE(row.FindRamText(), nullptr);
  EXPECT_EQ(*row.FindRamText(), "doc");
  row.Name = "Snare";
  EXPECT_EQ(row.FindRamText(), nullptr);
}

// Row order: (a, b, sort column, ascending) -> a before b.
TEST_F(RowsTest, RowsSortFolderRowsFirstThenByTheColumnOrTheName) {
  // The comparator uses FindCell's pointer unchecked, so the browser must not call it for a row
  // that lacks the cell. The last case covers this: Row("a") has no Author, names decide, and "b"
  // does not come before "a".
  browser.Columns[1].Compare = [](const FileItem& a, const FileItem& b) {
    return a.FindCell("Author")->Text < b.FindCell("Author")->Text;
  };
  auto withAuthor = [this](const std::string& name, const std::string& author) {
    auto row = Row(name);
    row->SetColumnText("Author", author);
    return row;
  };
  struct Case {
    const char* name;
    std::shared_ptr<FileItem> a, b;
    const char* column;
    bool ascending;
    bool before;
  };
  // Descending order reverses names and columns but not the folder rule: "abc" before "b" turns
  // false, while folder "z" still comes before file "a".
  const std::vector<Case> cases = {
      {"a folder before a file", Row("z", true), Row("a"), "Name", true, true},
      {"a folder before a file, descending", Row("z", true), Row("a"), "Name", false, true},
      {"an in-memory row named like a folder is a file", Row("a", true, true), Row("b"), "Name", true, true},
      {"names by bytes", Row("abc"), Row("abd"), "Name", true, true},
      {"a prefix first", Row("ab"), Row("abc"), "Name", true, true},
      {"upper case before lower case", Row("Zed"), Row("alpha"), "Name", true, true},
      {"descending by name", Row("abc"), Row("b"), "Name", false, false},
      {"by the column's comparator", withAuthor("z", "Ann"), withAuthor("a", "Bob"), "Author", true, true},
      {"descending by the column", withAuthor("z", "Ann"), withAuthor("a", "Bob"), "Author", false, false},
      {"a row without the cell falls back to names", withAuthor("b", "Ann"), Row("a"), "Author", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser.SortColumn = c.column;
    browser.SortAscending = c.ascending;
    EXPECT_EQ(browser.CompareRows(c.a, c.b), c.before);
  }
}

TEST_F(RowsTest, AFailingItemInfoReaderStillSynchronisesTheCells) {
  // Throws after writing one cell: the exception must stay inside FillItemCells, the text already
  // written is kept, and the missing Name cell is still added.
  browser.ItemInfoFunc = [](FileItem& row) {
    row.SetColumnText("Author", "half");
    throw std::runtime_error("unreadable");
  };
  auto row = Row("kick");
  EXPECT_NO_THROW(browser.FillItemCells(*row));
  EXPECT_THAT(CellNames(*row), ElementsAre("Name=", "Author=half"));
}

TEST_F(RowsTest, TheSampleBrowsersColoursReachTheSlotsThatDrawWithThem) {
  std::vector<VELMOR::VelmorColor> keys;
  // Each key carries its own index as its red value, so the red read from a slot tells which key
  // it is linked to.
  for (int i = 0; i < 22; ++i) keys.emplace_back(IColor(255, i, 100, 200));
  std::vector<VELMOR::VelmorColor*> pointers;
  // Pointers are taken only once keys is full, because a growing vector moves its elements.
  for (auto& key : keys) pointers.push_back(&key);
  browser.LinkSampleBrowserColors(pointers);
  struct Case {
    FileBrowser::ColorSlot slot;
    int key;
  };
  for (const Case& c : std::vector<Case>{{FileBrowser::kBG, 0},
                                         {FileBrowser::kSearchEntryBG, 5},
                                         {FileBrowser::kFileText, 7},
                                         {FileBrowser::kSpeakerBG, 11},
                                         {FileBrowser::kNextBorder, 12},
                                         {FileBrowser::kCurrentFolderText, 15},
                                         {FileBrowser::kCurrentFolderBG, 16},
                                         {FileBrowser::kSelectedBorder, 18},
                                         {FileBrowser::kRootButtonText, 21}}) {
    EXPECT_EQ(browser.Colors[c.slot].GetColor().R, c.key) << c.slot;
  }
  // The icon colours are never linked and stay white.
  EXPECT_EQ(browser.Colors[FileBrowser::kChipInk].GetColor(), IColor(255, 255, 255, 255));
}

TEST(BrowserIcons, ColorizeSvgReplacesEveryPlaceholderAndIgnoresAlpha) {
  // Red 255, green 0, blue 16 become ff0010; the alpha of 7 leaves no trace.
  EXPECT_EQ(VELMOR::ColorizeSvg("a#fffb#fff#fff", IColor(7, 255, 0, 16)), "a#ff0010b#ff0010#ff0010");
  // Only the first four characters are the placeholder, so the last three stay. Searching the
  // inserted text again would never end for white, which itself begins with #fff.
  EXPECT_EQ(VELMOR::ColorizeSvg("#ffffff", IColor(255, 1, 2, 3)), "#010203fff");  // resumes after the insert
  for (const char* icon : {VELMOR::kFolderIconSvg, VELMOR::kChipIconSvg, VELMOR::kSpeakerIconSvg}) {
    const std::string coloured = VELMOR::ColorizeSvg(icon, IColor(255, 1, 2, 3));
    EXPECT_EQ(coloured.find("#fff\""), std::string::npos);
    EXPECT_NE(coloured.find("#010203"), std::string::npos);
  }
  const std::string chip(VELMOR::kChipIconSvg);
  size_t fills = 0;
  // Searching on from at + 1 keeps find from returning the same place again.
  for (size_t at = chip.find("#fff"); at != std::string::npos; at = chip.find("#fff", at + 1)) ++fills;
  EXPECT_EQ(fills, 22u);
}

}  // namespace
}  // namespace presetstest
