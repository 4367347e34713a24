// The browser's scans over temporary folders: listing, the extension filter,
// search words, request bursts, request normalisation, what a scan reads
// while the user-interface thread changes the browser, entries the file
// system cannot describe, in-memory entries, selection steps and destruction
// during a walk.
#include <algorithm>
#include <atomic>
#include <condition_variable>

#include "tests/presets/BrowserRig.h"

namespace presetstest {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Runs scans over real temporary folders and checks the rows they give. A request is normalised
// and queued, an idle step starts the scan on its own thread, the finished records wait in
// ResultItems with ResultReady set, and a later idle step shows them. Simple tests leave these
// steps to ShowFolder or Settle. Tests about timing call OnIdle themselves and hold the scan
// inside the item-info function, so that the order of events is fixed. Columns, filter and
// callbacks have to be set before the scan that should use them starts.
class ScanTest : public BrowserTest {
 protected:
  ScanTest() {
    Build();
    browser->ExtensionFilter = {".wav"};
  }
  TempTree tree;
};

// The filter ignores case, so "LOUD.WAV" passes ".wav" while "notes.txt" is dropped; folders are
// listed without regard to the filter. Row names are stems.
TEST_F(ScanTest, AFolderListsItsFoldersAndTheFilteredFilesFolderRowsFirst) {
  tree.File("kick.wav");
  tree.File("LOUD.WAV");
  tree.File("notes.txt");
  tree.Folder("sub");
  ShowFolder(tree.root);
  EXPECT_THAT(Names(), ElementsAre("sub", "LOUD", "kick"));  // byte order: upper case first
  EXPECT_TRUE(browser->GetItems().front()->IsFolderRow());
  // Compares the folders themselves rather than the spelling of their paths.
  EXPECT_TRUE(fs::equivalent(browser->CurrentFolder, tree.root));
  EXPECT_FLOAT_EQ(browser->Progress.load(), 1.f);
}

// An empty filter lets no file through; it does not mean that every file is accepted.
TEST_F(ScanTest, WithoutAnExtensionFilterOnlyFoldersAreListed) {
  browser->ExtensionFilter.clear();
  tree.File("kick.wav");
  tree.Folder("a");
  ShowFolder(tree.root);
  EXPECT_THAT(Names(), ElementsAre("a"));
}

// One matching word is enough, in any case and anywhere in a text: "Big Kick" matches the first
// word, "TR-808 low" the second, the folder "kicks" contains "kick", and "plain" is found only
// through its Tags cell. "ki" fails because the whole search word must occur in the text.
TEST_F(ScanTest, SearchWordsMatchNamesAndCellsAnywhereBelowTheFolder) {
  browser->AddColumn("Name", 1.f, nullptr);
  browser->AddColumn("Tags", 1.f, nullptr);
  browser->ItemInfoFunc = [](FileItem& row) {
    row.SetColumnText("Name", row.Name);
    if (row.Name == "plain") row.SetColumnText("Tags", "Deep KICK");
  };
  tree.File("a/Big Kick.wav");
  tree.File("a/b/TR-808 low.wav");
  tree.File("a/b/plain.wav");
  tree.File("a/b/other.wav");
  tree.File("a/ki.wav");  // only the start of a word
  tree.Folder("kicks");
  ShowFolder(tree.root, "Kick 808");
  EXPECT_THAT(Names(), UnorderedElementsAre("kicks", "Big Kick", "TR-808 low", "plain"));
  EXPECT_TRUE(browser->SearchMode);
}

// Any non-empty search text switches to search mode, even if it holds no words. With no word to
// fail, folders and files from every level are kept.
TEST_F(ScanTest, ASearchOfBlanksWalksTheWholeTreeAndListsEverything) {
  tree.File("a/one.wav");
  tree.File("a/b/two.wav");
  ShowFolder(tree.root, "   ");
  EXPECT_THAT(Names(), UnorderedElementsAre("a", "b", "one", "two"));
  EXPECT_TRUE(browser->SearchMode);
}

TEST_F(ScanTest, TenRequestsWithinOneTickStartOneScanForTheLast) {
  for (int i = 0; i < 10; ++i) tree.File("f" + std::to_string(i) + "/x" + std::to_string(i) + ".wav");
  int scans = 0;
  // The factory is called once for each scan started, so its count is the number of scans. An
  // empty function is a valid result and means there are no cells to read.
  browser->MakeScanItemInfo = [&scans] {
    ++scans;
    return FileBrowser::ItemInfoFunction();
  };
  for (int i = 0; i < 10; ++i) {
    const fs::path folder = tree.root / ("f" + std::to_string(i));
    browser->QueueScanRequest(folder, folder, {}, {});
  }
  // The first idle tick comes only now, with all ten requests queued; the nine older ones are
  // dropped and only folder f9 is listed.
  Settle();
  EXPECT_EQ(scans, 1);
  EXPECT_THAT(Names(), ElementsAre("x9"));
}

TEST_F(ScanTest, ARequestQueuedDuringAScanStartsAfterItsResultWasShown) {
  tree.File("a/one.wav");
  tree.File("b/two.wav");
  // The first scan (a search: the scan thread asks for each found row's
  // cells) waits at its row until the second request is queued; unheld, it
  // could end, and be shown, within the idle step that starts it.
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  // The returned function runs on the scan thread and refers to locals of this test, so the gate
  // must be opened and the scan finished before the test returns.
  browser->MakeScanItemInfo = [&] {
    return FileBrowser::ItemInfoFunction([&](FileItem&) {
      std::unique_lock<std::mutex> lock(gate);
      opened.wait(lock, [&] { return open; });
    });
  };
  browser->QueueScanRequest(tree.root / "a", tree.root / "a", "one", {});
  browser->OnIdle();  // starts the first scan
  ASSERT_TRUE(browser->IsBusy());
  browser->QueueScanRequest(tree.root / "b", tree.root / "b", {}, {});
  {
    // The flag changes under the mutex the waiting thread checks it with; otherwise the
    // notification could fall between its check and its wait and be lost.
    std::lock_guard<std::mutex> lock(gate);
    open = true;
  }
  opened.notify_all();
  while (!browser->ResultReady.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  browser->OnIdle();  // shows the first result; the second waits
  EXPECT_THAT(Names(), ElementsAre("one"));
  // Showing a result and starting the next scan are separate idle steps: after this one the
  // browser is free although a request is still queued.
  EXPECT_FALSE(browser->IsBusy());
  EXPECT_TRUE(RequestsWaiting());
  Settle();
  EXPECT_THAT(Names(), ElementsAre("two"));
}

// Request normalisation: root and current folder before, the four values
// passed, and the root and folder the request is queued with.
TEST_F(ScanTest, RequestsAreNormalisedBeforeTheyAreQueued) {
  const fs::path root = tree.Folder("root");
  const fs::path sub = tree.Folder("root/sub");
  const fs::path outside = tree.Folder("outside/deep");
  const fs::path file = tree.File("root/sub/kick.wav");
  const fs::path missing = tree.root / "gone";
  const fs::path documents = VELMOR::DocumentsFolder();
  // The paths r, f and p go to QueueScanRequest as root, folder and entry to select; the want
  // fields are what the queued request must hold.
  struct Row {
    const char* name;
    fs::path rootBefore, currentBefore;
    fs::path r, f, p;
    fs::path wantRoot, wantFolder, wantSelect;
  };
  // For example, "outside/deep" is not below "root", so its parent "outside" becomes the new root.
  // An entry to select takes the folder that contains it: "root/sub/kick.wav" leads to "root/sub".
  // No idle step runs in this test, so none of these requests is scanned.
  const std::vector<Row> rows = {
      {"all empty: the current folder below the root", root, sub, {}, {}, {}, root, sub, {}},
      {"all empty, the current folder outside", root, outside, {}, {}, {}, root, root, {}},
      {"all empty, no root: Documents", missing, missing, {}, {}, {}, documents, documents, {}},
      {"a folder outside the root: its parent becomes the root",
       root,
       root,
       {},
       outside,
       {},
       outside.parent_path(),
       outside,
       {}},
      {"a folder below the root keeps the root", root, root, {}, sub, {}, root, sub, {}},
      {"a missing folder falls back to the root", root, sub, {}, missing, {}, root, root, {}},
      {"a root alone lists the root", root, sub, outside, {}, {}, outside, outside, {}},
      {"an entry to select moves to its folder", root, root, {}, {}, file, root, sub, file},
      {"an entry in a missing folder is dropped", root, sub, {}, {}, missing / "x.wav", root, root, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The members are set directly because SetRootFolder would not accept the missing folders some
    // rows start from.
    browser->RootFolder = row.rootBefore;
    browser->CurrentFolder = row.currentBefore;
    {
      // Leaves exactly one request to inspect per row, and the inner block gives up the lock
      // before QueueScanRequest works on the same queue.
      std::lock_guard<std::mutex> lock(browser->RequestMutex);
      browser->Requests.clear();
    }
    browser->QueueScanRequest(row.r, row.f, "typed", row.p);
    std::lock_guard<std::mutex> lock(browser->RequestMutex);
    ASSERT_EQ(browser->Requests.size(), 1u);
    const FileBrowser::ScanRequest& q = browser->Requests.back();
    EXPECT_EQ(q.RootFolder, row.wantRoot);
    EXPECT_EQ(q.Folder, row.wantFolder);
    EXPECT_EQ(q.SelectPath, row.wantSelect);
    // The typed search survives unless an entry is really going to be selected, since a search
    // could hide that entry. Only the row with "kick.wav" has both p and wantSelect, so only there
    // is the text cleared.
    EXPECT_EQ(q.Search, row.p.empty() || row.wantSelect.empty() ? "typed" : "");
  }
  std::lock_guard<std::mutex> lock(browser->RequestMutex);
  browser->Requests.clear();
}

TEST_F(ScanTest, AnEntryToSelectIsSelectedOnceShownWithoutTheCallback) {
  const fs::path file = tree.File("sub/kick.wav");
  tree.File("sub/snare.wav");
  browser->RootFolder = tree.root;
  int calls = 0;
  // Set before the scan so that a call made while the rows are shown would be counted; selecting
  // the requested entry must not act like a choice by the user.
  browser->FileTable.SelectCallback = [&calls](const VELMOR::VarTable::RowPtr&) { ++calls; };
  browser->QueueScanRequest({}, {}, {}, file);
  Settle();
  ASSERT_NE(browser->GetSelectedItem(), nullptr);
  EXPECT_EQ(browser->GetSelectedItem()->Name, "kick");
  EXPECT_EQ(calls, 0);
}

// A link that points at itself cannot be described by the file system (a
// loop); listing and walking leave it out and keep every other entry.
TEST_F(ScanTest, EntriesTheFileSystemCannotDescribeAreLeftOut) {
  tree.File("a/kick.wav");
  // This link's name passes the extension filter, so only the failed look at the file system can
  // keep it out; the next link has no extension and could only have been listed as a folder.
  fs::create_symlink(tree.root / "a" / "loop.wav", tree.root / "a" / "loop.wav");
  fs::create_symlink(tree.root / "a" / "loop", tree.root / "a" / "loop");
  ShowFolder(tree.root / "a");
  EXPECT_THAT(Names(), ElementsAre("kick"));
  // Searching for "loop" makes both links match by name, so a walk that skipped the check would
  // return them.
  ShowFolder(tree.root, "kick loop");
  EXPECT_THAT(Names(), ElementsAre("kick"));
}

// The item-info function, the columns, the in-memory files and the filter a
// scan reads are those of the moment it started, whatever the
// user-interface thread changes while it runs.
TEST_F(ScanTest, AScanReadsTheBrowserAsItWasWhenItStarted) {
  tree.File("kick one.wav");
  tree.File("kick two.wav");
  browser->AddColumn("Name", 1.f, nullptr);
  browser->AddColumn("Pitch", 0.5f, nullptr);
  browser->IncludeRamFiles = true;
  browser->RamFiles = {std::make_shared<FileBrowser::RAMFile>(FileBrowser::RAMFile{"Kick Factory", "doc"})};
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> waiting{0};
  double pitch = 440.0;  // state of the owner that its reader uses
  // The factory runs as the scan starts and copies pitch into the returned function, so the scan
  // thread never reads the variable that the test changes later.
  browser->MakeScanItemInfo = [&] {
    const double pitchNow = pitch;
    return FileBrowser::ItemInfoFunction([&, pitchNow](FileItem& row) {
      // Counted before the wait, which tells the test's thread that the scan is running and about
      // to stop at the gate.
      ++waiting;
      std::unique_lock<std::mutex> lock(gate);
      opened.wait(lock, [&] { return open; });
      row.SetColumnText("Pitch", std::to_string(static_cast<int>(pitchNow)));
    });
  };
  browser->SearchText = "kick";
  browser->QueueScanRequest(tree.root, tree.root, "kick", {});
  browser->OnIdle();
  ASSERT_TRUE(browser->IsBusy());
  while (waiting.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The user-interface thread changes everything the scan reads.
  pitch = 415.0;
  // Each change would show if the scan read live values: without the in-memory files "Kick
  // Factory" is lost, the ".aif" filter drops both kicks, and without the Pitch column
  // SetColumnText adds no cell.
  browser->RamFiles.clear();
  browser->ExtensionFilter = {".aif"};
  browser->Columns.clear();
  browser->AddColumn("Other", 1.f, nullptr);
  browser->IncludeRamFiles = false;
  {
    std::lock_guard<std::mutex> lock(gate);
    open = true;
  }
  opened.notify_all();
  while (!browser->ResultReady.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<std::string> names;
  std::vector<std::string> pitches;
  {
    // Looks at the records before an idle step turns them into rows, because the browser's columns
    // are no longer those the scan worked with.
    std::lock_guard<std::mutex> lock(browser->RequestMutex);
    for (const FileItem& record : browser->ResultItems) {
      names.push_back(record.Name);
      if (const auto* cell = record.FindCell("Pitch")) pitches.push_back(cell->Text);
    }
  }
  EXPECT_THAT(names, UnorderedElementsAre("kick one", "kick two", "Kick Factory"));
  // Two values for three names: the in-memory record has no Pitch cell. 440 is the pitch copied at
  // the start, not the later 415.
  EXPECT_THAT(pitches, ElementsAre("440", "440"));
  Settle();
}

TEST_F(ScanTest, InMemoryEntriesComeAloneWhenDiskFilesAreLeftOut) {
  tree.File("kick.wav");
  browser->IncludeRamFiles = true;
  browser->IncludeDiskFiles = false;
  // The third entry shares its name with a real folder created below and must still come out as an
  // in-memory file row.
  for (const char* name : {"Zed.VelmorThumpkinPreset", "Alpha.VelmorThumpkinPreset", "Folder"})
    browser->RamFiles.push_back(std::make_shared<FileBrowser::RAMFile>(FileBrowser::RAMFile{name, "text"}));
  tree.Folder("Folder");
  ShowFolder(tree.root);
  EXPECT_THAT(Names(), ElementsAre("Alpha", "Folder", "Zed"));
  for (FileItem* item : browser->GetItems()) EXPECT_TRUE(item->IsRam && !item->IsFolderRow());
  // With disk files left out the folder table is neither drawn nor open to the mouse, yet its rows
  // are still filled.
  EXPECT_FALSE(browser->FolderTable.Plane.DrawEnabled);
  EXPECT_TRUE(browser->FolderTable.Plane.IgnoreMouse);
  ASSERT_NE(browser->FolderTable.GetVars(), nullptr);
  EXPECT_EQ(browser->FolderTable.GetVars()->size(), 1u);  // the chain still follows the request
  // In-memory text is found by the row's name, which is the entry's stem.
  EXPECT_EQ(browser->GetItems().front()->FindRamText(), nullptr);
  ASSERT_NE(browser->GetItems()[1]->FindRamText(), nullptr);
  EXPECT_EQ(*browser->GetItems()[1]->FindRamText(), "text");
}

// StepSelection over rows: folder rows are passed over, the ends wrap.
TEST_F(ScanTest, SelectionStepsSkipFolderRowsAndWrapAround) {
  tree.Folder("d1");
  tree.Folder("d2");
  tree.File("a.wav");
  tree.File("b.wav");
  ShowFolder(tree.root);
  ASSERT_THAT(Names(), ElementsAre("d1", "d2", "a", "b"));
  std::vector<std::string> loaded;
  browser->FileTable.SelectCallback = [&loaded](const VELMOR::VarTable::RowPtr& row) {
    loaded.push_back(FileItem::From(row->Plane.get())->Name);
  };
  // With nothing selected, the first step forward lands on "a", the first file row. From "b" the
  // next one wraps past both folders to "a", and stepping back from "a" wraps to "b".
  const std::vector<std::pair<bool, const char*>> steps = {{true, "a"},  {true, "b"},  {true, "a"},
                                                           {false, "b"}, {false, "a"}, {false, "b"}};
  for (const auto& [forward, want] : steps) {
    browser->StepSelection(forward);
    ASSERT_NE(browser->GetSelectedItem(), nullptr);
    EXPECT_EQ(browser->GetSelectedItem()->Name, want);
  }
  EXPECT_EQ(loaded.size(), steps.size());  // one callback per step
}

// With no file row to land on, the search for the next row has to end after one round instead of
// circling forever.
TEST_F(ScanTest, SelectionStepsInATableOfFoldersOnlyDoNothing) {
  tree.Folder("d1");
  tree.Folder("d2");
  ShowFolder(tree.root);
  browser->StepSelection(true);
  EXPECT_EQ(browser->GetSelectedItem(), nullptr);
}

TEST_F(ScanTest, DestroyingTheBrowserDuringADeepWalkReturns) {
  for (int i = 0; i < 40; ++i) tree.File("d" + std::to_string(i % 7) + "/e" + std::to_string(i) + "/k.wav");
  // Written by the scan thread and polled here. It is a local captured by reference, so the scan
  // must have ended by the time the browser's destructor returns.
  std::atomic<bool> entered{false};
  browser->MakeScanItemInfo = [&entered] {
    return FileBrowser::ItemInfoFunction([&entered](FileItem&) {
      entered = true;
      // The pause stretches the walk, so that the browser is destroyed while entries are still
      // left to visit.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  };
  browser->QueueScanRequest(tree.root, tree.root, "k", {});
  browser->OnIdle();
  while (!entered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto before = std::chrono::steady_clock::now();
  browser.reset();
  // A destructor that waits forever never reaches this line; the limit catches one that returns
  // but first finishes a long piece of work.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// A missing folder leaves a root that exists unchanged. Documents is used only when the present
// root is gone too, which the direct assignment below brings about.
TEST_F(ScanTest, FolderSettersKeepAnExistingFolderAndFallBackToDocuments) {
  browser->SetRootFolder(tree.root);
  EXPECT_EQ(browser->RootFolder, tree.root);
  browser->SetRootFolder(tree.root / "missing");
  EXPECT_EQ(browser->RootFolder, tree.root);
  browser->RootFolder = tree.root / "missing";
  browser->SetRootFolder(tree.root / "also missing");
  EXPECT_EQ(browser->RootFolder, VELMOR::DocumentsFolder());
}

}  // namespace
}  // namespace presetstest
