// The preset manager with the Documents folder (and the trash) in a
// temporary folder: the user preset folder, the columns and the factory rows
// per mode, sorting, loading a factory preset, saving (exact document, the
// work preset following the written file, a failed save keeping the old
// file), typed names that would leave the preset folder, the two-press
// delete, folders made and renamed, the bar's Save on a row a search found,
// and no user presets at all without a Documents folder.
// Thread: ui (test main thread); the browser's scan thread runs the scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/PresetDocument.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "tests/presets/BrowserRig.h"

namespace {

using namespace presetstest;
using VELMOR::PresetManager;

// Runs a PresetManager with its Documents and data folders redirected into a temporary tree, and
// checks what it writes, refuses, selects and draws. Tests put preset files in place, call Make to
// construct the manager and finish its first scan, then act on rows, the attribute panel or the
// row buttons. Saving takes the sound from a CaptureState that the test supplies, writes a
// document, and moves both the work preset and the browser's selection to the new file. Scans run
// on another thread, so Settle comes before rows are looked up again.
std::string ReadAll(const fs::path& path) {
  // Binary mode keeps the CR LF at the end of a document as it was written. A file that cannot be
  // opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PresetManagerTest : public BrowserTest {
 protected:
  // The variables are redirected before the manager is made, so what it looks up through them lies
  // in the temporary tree and not in the user's own folders.
  PresetManagerTest() {
    home = tree.Folder("home");
    // getenv returns null for a variable that is not set, and a string must not be built from
    // null, so an empty string takes its place.
    oldDocs = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
    oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DOCUMENTS_DIR", tree.Folder("Documents").c_str(), 1);
    ::setenv("XDG_DATA_HOME", tree.Folder("data").c_str(), 1);
    manager = std::make_unique<PresetManager>();
  }
  // The manager goes first, while the variables still point into the tree and the tree still
  // exists.
  ~PresetManagerTest() override {
    manager.reset();
    ::setenv("XDG_DOCUMENTS_DIR", oldDocs.c_str(), 1);
    ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }

  // Where user presets are expected. Tests that place files before Make spell out the same path
  // below the tree, and the two have to agree.
  fs::path Root() const { return tree.root / "Documents" / "Velmor" / "ThumpkinPresets"; }

  // Files meant for the first list have to exist before this call, since Construct starts the scan
  // that Settle waits for. With false there is no factory provider, so the list holds user files
  // and folders alone.
  void Make(bool factory = true) {
    if (factory) manager->HardcodePresetProvider = [] { return VELMOR::FactoryPresets(); };
    const IRECT r(20.f, 20.f, 620.f, 420.f);
    manager->Construct(&hub, "PresetManager", -1, &r, nullptr, nullptr, true, false);
    Settle();
  }

  // Pumps the idle handler until no request is queued and no scan is running. It gives up after 20
  // seconds with a recorded failure, and the test then carries on with whatever rows there are.
  void Settle() {
    VELMOR::FileBrowser& b = manager->PresetBrowser;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      b.OnIdle();
      bool waiting = false;
      {
        // The queue is shared with the scan thread, so it is read under its mutex. The inner block
        // releases the lock before the wait below.
        std::lock_guard<std::mutex> lock(b.RequestMutex);
        waiting = !b.Requests.empty();
      }
      if (!b.IsBusy() && !waiting) {
        // A scan may finish after the idle call at the top of the loop and before the busy check.
        // This last call delivers its result.
        b.OnIdle();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the scan did not finish";
  }

  void Rescan() {
    manager->PresetBrowser.QueueScanRequest(manager->PresetBrowser.RootFolder, manager->PresetBrowser.CurrentFolder,
                                           "", fs::path());
    Settle();
  }

  // Returns the first row of that name, folder, file or factory preset alike, or null. The row
  // belongs to the browser, so look it up again after a scan.
  FileItem* Row(const std::string& name) {
    for (FileItem* item : manager->PresetBrowser.GetItems())
      if (item->Name == name) return item;
    return nullptr;
  }

  size_t RamRows() {
    size_t n = 0;
    for (FileItem* item : manager->PresetBrowser.GetItems()) n += item->IsRam ? 1 : 0;
    return n;
  }

  // A row to save, as the attribute panel makes one.
  std::unique_ptr<FileItem> SaveRow(const fs::path& path, const std::string& name, const std::string& author,
                                    const std::string& tags) {
    // The row stands outside the browser's list and belongs to the caller, though it points to the
    // browser as a listed row would. When it is made inside the call to SavePresetRow, it lives
    // until that call returns.
    auto row = std::make_unique<FileItem>();
    row->Browser = &manager->PresetBrowser;
    row->SetPath(path);
    row->IsFolder = false;
    row->SetColumnText("Name", name);
    row->SetColumnText("Author", author);
    row->SetColumnText("Tags", tags);
    return row;
  }

  // Declared before the manager and therefore destroyed after it.
  TempTree tree;
  fs::path home;
  std::string oldDocs, oldData;
  std::unique_ptr<PresetManager> manager;
};

TEST_F(PresetManagerTest, TheUserFolderIsMadeAndListedWithSixColumns) {
  Make();
  EXPECT_TRUE(fs::is_directory(Root()));
  EXPECT_EQ(manager->PresetBrowser.RootFolder, Root());
  std::vector<std::string> columns;
  for (const auto& c : manager->PresetBrowser.Columns) columns.push_back(c.Name);
  EXPECT_EQ(columns, (std::vector<std::string>{"Name", "Author", "Tags", "Length", "Note", "Date"}));
  // The filter is in lower case while the files are written with capitals, so extensions have to
  // match without regard to case.
  EXPECT_EQ(manager->PresetBrowser.ExtensionFilter, std::vector<std::string>{".velmorthumpkinpreset"});
  EXPECT_EQ(manager->GetPresetFileName("kick"), "kick.VelmorThumpkinPreset");
}

TEST_F(PresetManagerTest, FactoryRowsFollowTheMode) {
  tree.File("Documents/Velmor/ThumpkinPresets/mine.VelmorThumpkinPreset",
            VELMOR::PresetDocument::Make("<A>1</A>", "me", "t", 1, "d"));
  Make();
  // In mode 0 the list shows user presets, in mode 2 factory presets, and in mode 1 both. The last
  // case returns to mode 1 to show that leaving the factory view brings the user file back.
  struct Case {
    int mode;
    size_t ram;
    bool mine;
  };
  for (const Case& c : {Case{1, 41, true}, Case{0, 0, true}, Case{2, 41, false}, Case{1, 41, true}}) {
    manager->FactoryMode = c.mode;
    manager->ReloadPresets(true);
    Settle();
    EXPECT_EQ(manager->FactoryMode, c.mode) << "a reload keeps the mode";
    EXPECT_EQ(RamRows(), c.ram) << "mode " << c.mode;
    EXPECT_EQ(Row("mine") != nullptr, c.mine) << "mode " << c.mode;
    EXPECT_EQ(manager->PresetBrowser.RamFiles.size(), 41u) << "the list stays whatever is shown";
  }
  manager->FactoryMode = 0;
  // A choice of -1 steps to the next mode and wraps round, 0 to 1 to 2 to 0; a choice of 2 is
  // taken as it is.
  for (int expected : {1, 2, 0}) {
    manager->ChooseFactoryMode(-1);
    EXPECT_EQ(manager->FactoryMode, expected) << "a press between the boxes";
  }
  manager->ChooseFactoryMode(2);
  EXPECT_EQ(manager->FactoryMode, 2);
}

TEST_F(PresetManagerTest, FactoryRowsShowTheirHeaderAndSortByName) {
  Make();
  const FileItem* row = Row("nine-0");
  ASSERT_NE(row, nullptr);
  const auto cell = [&](const char* c) { return row->FindCell(c) ? row->FindCell(c)->Text : std::string("?"); };
  EXPECT_EQ(cell("Name"), "nine-0");
  EXPECT_EQ(cell("Author"), "Velmor");
  EXPECT_EQ(cell("Tags"), "909");
  EXPECT_EQ(cell("Date"), "12-07-2025 17:03:23");
  std::vector<std::string> names;
  for (FileItem* item : manager->PresetBrowser.GetItems()) names.push_back(item->Name);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "808");
  // Gives a name's place in the list. A name that is missing gets the list's length, which is
  // behind every row.
  const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  // Byte order would put "Letter" ahead of "hood", as capitals come before small letters. The
  // expected order ignores case, and a name that begins another comes first.
  EXPECT_LT(at("hood"), at("Letter"));
  EXPECT_LT(at("Letter"), at("linder"));
  EXPECT_LT(at("eight-0"), at("eight-0 distorted"));
}

TEST_F(PresetManagerTest, ColumnsSortByTheirMeaning) {
  // Builds a row with a single named cell and neither file nor browser behind it, which is as much
  // as the comparisons need.
  const auto row = [](const char* column, const char* text) {
    auto item = std::make_unique<FileItem>();
    VELMOR::FileBrowser::Column cell;
    cell.Name = column;
    cell.Text = text;
    item->Cells.push_back(cell);
    return item;
  };
  struct Case {
    bool (*compare)(const FileItem&, const FileItem&);
    const char* column;
    const char* before;
    const char* after;
  };
  // Most pairs come out the other way round when compared as plain text: "2000.00 ms" before
  // "500.00 ms", "01-08-2025" before "02-07-2025", "EDM" before "basic". A date that cannot be
  // read sorts before a real one.
  const Case cases[] = {
      {PresetManager::CompareName, "Name", "hood", "Letter"},
      {PresetManager::CompareName, "Name", "Letter", "linder"},
      {PresetManager::CompareTags, "Tags", "basic", "EDM"},
      {PresetManager::CompareDate, "Date", "02-07-2025 10:00:00", "01-08-2025 10:00:00"},
      {PresetManager::CompareDate, "Date", "none", "01-01-2020 00:00:00"},
      {PresetManager::CompareLength, "Length", "500.00 ms", "2000.00 ms"},
      {PresetManager::CompareNote, "Note", "C1 ", "F#1 "},
  };
  for (const Case& c : cases) {
    const auto a = row(c.column, c.before), b = row(c.column, c.after);
    // Each pair is tested both ways, because a sort needs a strict order: a comparison that is
    // true in both directions would break it.
    EXPECT_TRUE(c.compare(*a, *b)) << c.before << " before " << c.after;
    EXPECT_FALSE(c.compare(*b, *a)) << c.after << " not before " << c.before;
  }
}

TEST_F(PresetManagerTest, LoadingAFactoryRowMakesItTheWorkPreset) {
  Make();
  FileItem* row = Row("classic 808");
  ASSERT_NE(row, nullptr);
  manager->SelectFunc(row);
  const VELMOR::WorkPreset& work = manager->CurrentPreset();
  // A factory preset has no folder, so its path is the bare file name, and IsRam tells it from a
  // file on disk.
  EXPECT_EQ(work.Path, "classic 808.VelmorThumpkinPreset");
  EXPECT_TRUE(work.IsRam);
  EXPECT_FALSE(work.IsAltered);
  EXPECT_EQ(work.GetDisplayName(), "classic 808");
  EXPECT_EQ(work.Author, "Velmor");
  EXPECT_TRUE(manager->LoadRequest);
  EXPECT_TRUE(manager->PlayRequest) << "play on click is on";
  // The text handed over for loading is the plug-in state taken out of the document; the header
  // with author, tags and date stays behind.
  EXPECT_NE(manager->PresetStateText.find("<TH-Devices>"), std::string::npos);
  EXPECT_EQ(manager->PresetStateText.find("<PresetHeader>"), std::string::npos);
  EXPECT_FALSE(manager->SavePresetRow(row, "<A>1</A>")) << "a factory row is never written";
}

TEST_F(PresetManagerTest, ASaveWritesTheDocumentAndTheWorkPresetFollowsIt) {
  Make(false);
  // Stands in for the plug-in's state. The WorkPreset element is there to show that saving removes
  // it, so a file does not carry the path of the preset it was saved from.
  manager->CaptureState = [this] { manager->PresetStateText = "<WorkPreset><Path>x</Path></WorkPreset><A>1</A>"; };
  const fs::path file = Root() / "kick.VelmorThumpkinPreset";
  const auto row = SaveRow(file, "kick", "studio", "techno");
  // The empty state text makes the save ask CaptureState for the current sound.
  ASSERT_TRUE(manager->SavePresetRow(row.get(), ""));
  const std::string bytes = ReadAll(file);
  // The document is compared in two parts because the date between them comes from the clock.
  const std::string head =
      "<VelmorPreset><PresetHeader><PresetVersion>1</PresetVersion><PresetAuthor>studio</PresetAuthor>"
      "<PresetTags>techno</PresetTags><PresetDate>";
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  const std::string tail =
      "</PresetDate></PresetHeader><PresetPlugState><A>1</A></PresetPlugState></VelmorPreset>\r\n";
  // Ensures that something stands between the two parts, and that the subtraction below cannot go
  // under zero.
  ASSERT_GT(bytes.size(), head.size() + tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail) << "no work preset in it, CR LF at its end";
  EXPECT_EQ(manager->CurrentPreset().Path, file.string());
  EXPECT_FALSE(manager->CurrentPreset().IsRam);
  EXPECT_EQ(manager->CurrentPreset().GetDisplayName(), "kick");
  EXPECT_TRUE(manager->LoadRequest);
  // The save queues a scan that names the written file, and the selection appears when its result
  // arrives.
  Settle();
  ASSERT_NE(manager->PresetBrowser.GetSelectedItem(), nullptr) << "the written file is shown selected";
  EXPECT_EQ(manager->PresetBrowser.GetSelectedItem()->Path, file);
}

TEST_F(PresetManagerTest, AFailedSaveKeepsTheOldFileAndTheWorkPreset) {
  Make(false);
  manager->CaptureState = [this] { manager->PresetStateText = "<A>2</A>"; };
  const fs::path file = Root() / "kick.VelmorThumpkinPreset";
  ASSERT_TRUE(manager->SavePresetRow(SaveRow(file, "kick", "a", "t").get(), ""));
  const std::string before = ReadAll(file);
  // A folder where the next preset's file would go.
  const fs::path blocked = Root() / "blocked.VelmorThumpkinPreset";
  // A folder with something in it at the target path makes the write fail on any system, and it
  // cannot be removed by a plain delete either.
  fs::create_directories(blocked / "inside");
  // The first save set this flag, so it is cleared here to show that the failed one leaves it
  // alone.
  manager->LoadRequest = false;
  EXPECT_FALSE(manager->SavePresetRow(SaveRow(blocked, "blocked", "a", "t").get(), ""));
  EXPECT_TRUE(fs::is_directory(blocked / "inside")) << "the folder is never deleted";
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_EQ(manager->CurrentPreset().Path, file.string()) << "the work preset still names the last written file";
  EXPECT_FALSE(manager->LoadRequest);
}

TEST_F(PresetManagerTest, TypedNamesThatLeaveThePresetFolderAreRefused) {
  Make(false);
  // A relative name may lead into a sub-folder. Names that climb out, start at the root, have an
  // empty part or are empty themselves give an empty path, which Save treats as a refusal.
  EXPECT_EQ(manager->GetPresetFilePath("a/b"), Root() / "a" / "b.VelmorThumpkinPreset");
  for (const char* name : {"../x", "/x", "a//b", "..", ""}) EXPECT_TRUE(manager->GetPresetFilePath(name).empty()) << name;
  manager->CaptureState = [this] { manager->PresetStateText = "<A>1</A>"; };
  manager->AttributePanel.SetRowTextByName("Name", "../x");
  EXPECT_FALSE(manager->AttributePanel.Save());
  // This is where "../x" would have ended up, one level above the preset folder.
  EXPECT_FALSE(fs::exists(Root().parent_path() / "x.VelmorThumpkinPreset"));
  manager->AttributePanel.SetRowTextByName("Name", "a/b");
  EXPECT_TRUE(manager->AttributePanel.Save());
  EXPECT_TRUE(fs::exists(Root() / "a" / "b.VelmorThumpkinPreset")) << "a sub-folder a of the current folder";
}

TEST_F(PresetManagerTest, AuthorAndTagsTypedWithAngleBracketsAreReplaced) {
  Make(false);
  manager->AttributePanel.SetRowTextByName("Author", "<me>");
  // The bytes are the UTF-8 form of the single angle quotes U+2039 and U+203A. They look much like
  // the typed characters but cannot be taken for tags in the document's text.
  EXPECT_EQ(manager->AttributePanel.RowText("Author"), "\xE2\x80\xB9me\xE2\x80\xBA");
}

TEST_F(PresetManagerTest, DeletingTakesTwoPressesAndLeavingTheButtonDisarmsIt) {
  const fs::path file = tree.File("Documents/Velmor/ThumpkinPresets/gone.VelmorThumpkinPreset",
                                  VELMOR::PresetDocument::Make("<A>1</A>", "me", "t", 1, "d"));
  Make(false);
  FileItem* row = Row("gone");
  ASSERT_NE(row, nullptr);
  manager->PresetBrowser.SelectItemByPath(file);
  ASSERT_EQ(manager->PresetBrowser.GetSelectedItem(), row);
  manager->DeletePresetPress();
  // The flag is false between the two presses and true once the file has gone, so read it by these
  // values and not by its name.
  EXPECT_FALSE(manager->DeletePresetArmed);
  EXPECT_TRUE(fs::exists(file)) << "the first press only arms";
  manager->DeletePresetPress();
  EXPECT_TRUE(manager->DeletePresetArmed);
  EXPECT_FALSE(fs::exists(file));
  // The bin lies below XDG_DATA_HOME, which the fixture points into the tree.
  EXPECT_TRUE(fs::exists(tree.root / "data" / "Trash" / "files" / "gone.VelmorThumpkinPreset")) << "in the bin";
}

TEST_F(PresetManagerTest, FoldersAreMadeAndRenamedOnlyInsideThePresetFolder) {
  Make(false);
  EXPECT_TRUE(manager->CreateFolder("drums"));
  EXPECT_TRUE(fs::is_directory(Root() / "drums"));
  EXPECT_FALSE(manager->CreateFolder("drums")) << "it exists";
  // A folder name has to be a single part. "a/b" is refused here, although the same text is
  // accepted as a preset name and makes the sub-folder.
  for (const char* bad : {"", "..", "../out", "a/b", "."}) EXPECT_FALSE(manager->CreateFolder(bad)) << bad;
  EXPECT_FALSE(fs::exists(Root().parent_path() / "out"));
  manager->EndNewFolder("New Folder");
  EXPECT_FALSE(fs::exists(Root() / "New Folder")) << "the untouched default makes nothing";
  EXPECT_TRUE(manager->RenameFolder("kicks", Root() / "drums"));
  EXPECT_TRUE(fs::is_directory(Root() / "kicks"));
  EXPECT_FALSE(fs::exists(Root() / "drums"));
  fs::create_directories(Root() / "other");
  // Renaming onto an existing folder is refused, so the contents of two folders cannot be mixed.
  EXPECT_FALSE(manager->RenameFolder("other", Root() / "kicks")) << "the target exists";
  EXPECT_FALSE(manager->RenameFolder("../escaped", Root() / "kicks"));
  EXPECT_FALSE(manager->RenameFolder("newroot", Root())) << "the root keeps its name";
  EXPECT_TRUE(fs::is_directory(Root() / "kicks"));
}

TEST_F(PresetManagerTest, TheBarsSaveWritesARowFoundBySearchIntoItsOwnFolder) {
  const fs::path deep = tree.File("Documents/Velmor/ThumpkinPresets/a/deep.VelmorThumpkinPreset",
                                  VELMOR::PresetDocument::Make("<A>old</A>", "me", "t", 1, "d"));
  Make(false);
  manager->CaptureState = [this] { manager->PresetStateText = "<A>new</A>"; };
  // A search from the root lists the file of the sub-folder.
  manager->PresetBrowser.SearchText = "deep";
  manager->PresetBrowser.QueueScanRequest(Root(), Root(), "deep", fs::path());
  Settle();
  FileItem* row = Row("deep");
  ASSERT_NE(row, nullptr);
  // The bar's Save leaves the row here and the next OnIdle writes it and sets the pointer back to
  // null. The row has to stay valid until then.
  manager->PendingSaveRow = row;
  manager->OnIdle();
  EXPECT_NE(ReadAll(deep).find("<A>new</A>"), std::string::npos) << "written over its own file";
  EXPECT_FALSE(fs::exists(Root() / "deep.VelmorThumpkinPreset")) << "not into the shown folder";
  EXPECT_EQ(manager->CurrentPreset().Path, deep.string());
  EXPECT_EQ(manager->PendingSaveRow, nullptr);
}

// SavePresetRow refuses a factory row, but the bar's Save takes the same row as a name: it writes
// a new file in the shown folder, and the work preset then names that file and is no longer a
// factory one.
TEST_F(PresetManagerTest, TheBarsSaveOnAFactoryRowWritesAUserPresetOfItsName) {
  Make();
  manager->CaptureState = [this] { manager->PresetStateText = "<A>mine</A>"; };
  FileItem* row = Row("nob");
  ASSERT_NE(row, nullptr);
  manager->PendingSaveRow = row;
  manager->OnIdle();
  EXPECT_NE(ReadAll(Root() / "nob.VelmorThumpkinPreset").find("<A>mine</A>"), std::string::npos);
  EXPECT_FALSE(manager->CurrentPreset().IsRam);
}

TEST_F(PresetManagerTest, WithoutADocumentsFolderNothingIsMadeAnywhere) {
  const fs::path cwd = fs::current_path();
  // With no root folder, a relative path would resolve against the working folder. Making that an
  // empty folder lets any stray file show up. The working folder belongs to the whole process, so
  // it is put back at the end.
  fs::current_path(home);
  standin::Faults::Script("DocumentsFolder", 1, -1);
  Make();
  // The lookup works again from here on, yet the checks below still find no root: what Construct
  // found is what counts.
  standin::Faults::Clear("DocumentsFolder");
  EXPECT_TRUE(fs::is_empty(home)) << "no folder beside the host's working folder";
  EXPECT_FALSE(fs::exists(Root()));
  EXPECT_TRUE(manager->PresetBrowser.RootFolder.empty());
  EXPECT_TRUE(manager->GetPresetFilePath("kick").empty());
  EXPECT_FALSE(manager->CreateFolder("x"));
  // With no root there is no file path to build from the name, so the panel's Save fails before
  // anything is written.
  manager->AttributePanel.SetRowTextByName("Name", "kick");
  EXPECT_FALSE(manager->AttributePanel.Save());
  EXPECT_TRUE(fs::is_empty(home));
  EXPECT_EQ(RamRows(), 41u) << "the factory presets are still there";
  fs::current_path(cwd);
}

TEST_F(PresetManagerTest, TheBarShowsTheWorkPresetsName) {
  Make(false);
  VELMOR::WorkPreset& work = manager->CurrentPreset();
  EXPECT_EQ(manager->PresetBar.NameText(), "-");
  // The star marks an altered preset, but needs a name to stand in front of.
  work.IsAltered = true;
  EXPECT_EQ(manager->PresetBar.NameText(), "-") << "no star on no name";
  work.IsRam = true;
  // A factory preset shows its name without any file on disk. For a user preset the file has to
  // exist, so the missing one below falls back to "-", and the bar's Save is no longer offered
  // after the next OnIdle.
  work.Path = "nob.VelmorThumpkinPreset";
  EXPECT_EQ(manager->PresetBar.NameText(), "*nob");
  work.IsRam = false;
  work.Path = (Root() / "deleted.VelmorThumpkinPreset").string();
  EXPECT_EQ(work.GetDisplayName(), "-") << "a file that is gone";
  manager->OnIdle();
  EXPECT_FALSE(manager->PresetBar.SaveAvailable);
}

}  // namespace

namespace {

TEST_F(PresetManagerTest, APictureOfThePresetPageAndBar) {
  tree.File("Documents/Velmor/ThumpkinPresets/my kick.VelmorThumpkinPreset",
            VELMOR::PresetDocument::Make("<A>1</A>", "me", "deep techno", 1, "01-08-2025 10:00:00"));
  tree.Folder("Documents/Velmor/ThumpkinPresets/drums");
  Make();
  OpenEditor();
  using VELMOR::FileBrowser;
  const std::pair<FileBrowser::ColorSlot, IColor> palette[] = {
      {FileBrowser::kBG, IColor(255, 30, 32, 44)},          {FileBrowser::kFileListBG, IColor(255, 24, 26, 36)},
      {FileBrowser::kSortBarBG, IColor(255, 60, 62, 90)},   {FileBrowser::kSortBarText, IColor(255, 230, 230, 240)},
      {FileBrowser::kFileText, IColor(255, 220, 220, 230)}, {FileBrowser::kSelectedBorder, IColor(255, 255, 127, 0)},
      {FileBrowser::kFolderBG, IColor(255, 50, 52, 70)},    {FileBrowser::kFolderText, IColor(255, 240, 240, 240)},
      {FileBrowser::kChipInk, IColor(255, 120, 200, 255)},  {FileBrowser::kHoverItemBG, IColor(255, 70, 60, 120)}};
  for (const auto& [slot, color] : palette) manager->PresetBrowser.Colors[slot] = VELMOR::VelmorColor(color);
  // The planes are given fixed places by hand; the UpdateBounds calls further down then lay out
  // the browser's and the bar's inner parts from them.
  const auto place = [](VELMOR::Plane& p, const IRECT& r) { p.Layout->SetRect(r, true); };
  place(manager->OwnPlane, IRECT(20.f, 20.f, 780.f, 430.f));
  place(manager->B_AddPreset, IRECT(24.f, 24.f, 64.f, 48.f));
  place(manager->B_NewFolder, IRECT(72.f, 24.f, 152.f, 48.f));
  place(manager->B_FactoryPresets, IRECT(520.f, 24.f, 776.f, 48.f));
  place(manager->PresetBrowser.BrowserPlane, IRECT(20.f, 54.f, 780.f, 430.f));
  manager->PresetBrowser.UpdateBounds();
  manager->Attach(g, 1);
  manager->PresetBar.Construct(manager.get(), &hub, "PresetManager:PresetRemoteControl", -1, nullptr, nullptr,
                               nullptr, true, false);
  manager->PresetBar.Attach(g, -1);
  place(manager->PresetBar.Bar, IRECT(20.f, 450.f, 320.f, 480.f));
  manager->PresetBar.UpdateBounds(false, false);
  manager->SelectFunc(Row("nine-0"));
  // Set after the load, because loading a preset clears the altered mark.
  manager->CurrentPreset().IsAltered = true;
  Settle();
  // The user preset selected and hovered: its row buttons show their icons.
  manager->PresetBrowser.SelectItemByPath(Row("my kick")->Path);
  manager->PresetBrowser.FileTable.Hovered = manager->PresetBrowser.FileTable.FindVar(Row("my kick"));
  Frame(*g);  // the rows take their places
  // Called directly, since the hovered row was set by hand and not by a pointer event. The buttons
  // take their places from the row, which is why a frame is drawn first.
  manager->UpdateRowButtons(g);
  for (const VELMOR::Button* b : {&manager->B_EditPreset, &manager->B_DeletePreset}) {
    EXPECT_FALSE(b->Hidden) << b->Name();
    ASSERT_FALSE(b->States.empty());
    EXPECT_NE(b->States[0].Image, nullptr) << b->Name() << " draws an icon";
    EXPECT_TRUE(b->States[0].Text.empty()) << b->Name() << " and no label";
  }
  Frame(*g);
  Move(manager->PresetBar.PrevButton.Rect().MW(), manager->PresetBar.PrevButton.Rect().MH());
  Frame(*g);
  KeepPicture("preset-page.png");
  EXPECT_EQ(manager->PresetBar.NameText(), "*nine-0");
  EXPECT_GT(manager->PresetBar.NamePlane.Rect().L, manager->PresetBar.Bar.Rect().L)
      << "the hovered arrow pushes the name aside";
}

}  // namespace

namespace {

TEST_F(PresetManagerTest, AStoredPathWithBackslashesNamesItsFileAndIsShownAgain) {
  const fs::path file = tree.File("Documents/Velmor/ThumpkinPresets/a/b/kick.VelmorThumpkinPreset",
                                  VELMOR::PresetDocument::Make("<A>1</A>", "me", "t", 1, "d"));
  Make(false);
  // The text form uses backslashes on every system, so a saved state can be read on another one.
  // FromString turns them back into the separator in use here.
  const std::string stored = VELMOR::WorkPreset::PathToText(file.string());
  EXPECT_EQ(stored.find('/'), std::string::npos) << "the text keeps one separator on every system";
  manager->CurrentPreset().FromString("<Path>" + stored + "</Path><IsAltered>0</IsAltered><IsRam>0</IsRam>");
  EXPECT_EQ(manager->CurrentPreset().Path, file.string());
  EXPECT_EQ(manager->CurrentPreset().GetDisplayName(), "kick");
  // Reading the text also sends the browser to the file's folder, a/b, two levels below the root
  // where it started.
  Settle();
  ASSERT_NE(manager->PresetBrowser.GetSelectedItem(), nullptr) << "the browser shows the preset's folder";
  EXPECT_EQ(manager->PresetBrowser.GetSelectedItem()->Path, file);
  EXPECT_EQ(manager->PresetBrowser.CurrentFolder, file.parent_path());
}

}  // namespace

namespace {

TEST_F(PresetManagerTest, RowButtonsFitTheHoveredRow) {
  const fs::path mine = tree.File("Documents/Velmor/ThumpkinPresets/mine.VelmorThumpkinPreset",
                                  VELMOR::PresetDocument::Make("<A>1</A>", "me", "t", 1, "d"));
  tree.Folder("Documents/Velmor/ThumpkinPresets/drums");
  Make();
  OpenEditor();
  manager->OwnPlane.Layout->SetRect(IRECT(20.f, 20.f, 780.f, 430.f), true);
  manager->PresetBrowser.BrowserPlane.Layout->SetRect(IRECT(20.f, 54.f, 780.f, 430.f), true);
  manager->PresetBrowser.UpdateBounds();
  manager->Attach(g, 1);
  Frame(*g);
  // Sets the hovered row by hand and updates the buttons at once, so no pointer position is
  // needed. The name has to be in the list.
  const auto hover = [&](const std::string& name) {
    FileItem* row = Row(name);
    EXPECT_NE(row, nullptr) << name;
    manager->PresetBrowser.FileTable.Hovered = manager->PresetBrowser.FileTable.FindVar(row);
    manager->UpdateRowButtons(g);
    return row;
  };
  struct Shown {
    bool panel, edit, del, rename, delFolder;
  };
  // Reads the buttons' present state into a copy; it has to be called again after each hover.
  const auto shown = [&] {
    return Shown{!manager->P_EditPanel.Hidden, !manager->B_EditPreset.Hidden, !manager->B_DeletePreset.Hidden,
                 !manager->B_RenameFolder.Hidden, !manager->B_DeleteFolder.Hidden};
  };
  // A preset needs to be both hovered and selected before its buttons appear, whereas a folder,
  // further down, needs hovering alone.
  hover("mine");
  EXPECT_FALSE(shown().panel) << "not selected: no buttons";
  manager->PresetBrowser.SelectItemByPath(mine);
  hover("mine");
  Shown s = shown();
  EXPECT_TRUE(s.panel && s.edit && s.del && !s.rename && !s.delFolder);
  manager->PresetBrowser.SelectItemByPath(Row("nob")->Path);
  hover("nob");
  s = shown();
  EXPECT_TRUE(s.edit && !s.del) << "a factory preset cannot be deleted";
  hover("drums");
  s = shown();
  EXPECT_TRUE(s.panel && s.rename && s.delFolder && !s.edit && !s.del) << "any hovered folder";
  manager->AttributePanel.IsOpen = true;
  hover("drums");
  EXPECT_FALSE(shown().panel) << "none while the attribute panel is open";
}

}  // namespace

namespace {

TEST_F(PresetManagerTest, TheAttributePanelNamesSavesAndRenames) {
  const fs::path mine = tree.File("Documents/Velmor/ThumpkinPresets/mine.VelmorThumpkinPreset",
                                  VELMOR::PresetDocument::Make("<A>1</A>", "me", "t", 1, "d"));
  Make();
  OpenEditor();
  manager->CaptureState = [this] { manager->PresetStateText = "<A>2</A>"; };
  VELMOR::PresetPanel& panel = manager->AttributePanel;
  // Reads the label anew on each call, as it changes with the name typed.
  const auto label = [&] { return panel.SaveButton.States[0].Text; };

  // A new preset from the current sound: the work preset's texts.
  manager->CurrentPreset().Author = "studio";
  // Adding starts from the work preset and not from a row: the author is taken over, and the name
  // is "-" because no preset has been loaded yet.
  manager->AddPreset();
  EXPECT_TRUE(panel.IsOpen);
  EXPECT_FALSE(panel.EditsRow);
  EXPECT_EQ(panel.RowText("Name"), "-");
  EXPECT_EQ(panel.RowText("Author"), "studio");
  EXPECT_EQ(label(), "New");
  panel.SetRowTextByName("Name", "mine");
  // SetRowTextByName is followed by this call so that the label and the enabled state match the
  // new name: "Update" when a file of that name is in the folder, otherwise "New".
  panel.UpdateSaveButton();
  EXPECT_EQ(label(), "Update") << "a preset of that name exists in the folder";
  panel.SetRowTextByName("Name", "");
  panel.UpdateSaveButton();
  EXPECT_FALSE(panel.SaveButton.Enabled) << "no name, no save";
  // Save checks the name itself and does not rely on the disabled button. On refusal the panel
  // stays open with its texts.
  EXPECT_FALSE(panel.Save());
  EXPECT_TRUE(panel.IsOpen);

  // Editing a factory preset adds a user preset and keeps the factory one.
  manager->PresetBrowser.SelectItemByPath(Row("nob")->Path);
  manager->EditPreset();
  EXPECT_TRUE(panel.EditsRow);
  EXPECT_EQ(panel.Mode, 2);
  // Only user files count for the label, so a factory preset of the same name still gives "New".
  EXPECT_EQ(label(), "New");
  EXPECT_EQ(panel.RowText("Name"), "nob");
  ASSERT_TRUE(panel.Save());
  EXPECT_FALSE(panel.IsOpen);
  EXPECT_TRUE(fs::exists(Root() / "nob.VelmorThumpkinPreset"));
  // The save changed the folder, so the list has to be scanned again before a row can be selected
  // in it.
  Settle();

  // Editing a user preset under a new name replaces its file.
  manager->PresetBrowser.SelectItemByPath(mine);
  manager->EditPreset();
  EXPECT_EQ(label(), "Update");
  panel.SetRowTextByName("Name", "renamed");
  // The new file is written first and the old one goes to the bin afterwards, so a failed write
  // would not cost the preset.
  ASSERT_TRUE(panel.Save());
  EXPECT_TRUE(fs::exists(Root() / "renamed.VelmorThumpkinPreset"));
  EXPECT_FALSE(fs::exists(mine)) << "the old file went to the bin once the new one was written";
  EXPECT_TRUE(fs::exists(tree.root / "data" / "Trash" / "files" / "mine.VelmorThumpkinPreset"));
}

}  // namespace
