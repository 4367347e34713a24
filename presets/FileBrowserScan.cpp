// The browser's scan engine: request normalisation, the worker that lists a
// folder or walks a tree, the idle hand-over to the tables, the moving of the
// file selection and the folder setters.
// Thread: ui, except RunScan and the static steps it calls (the scan thread),
// which read only their request and its snapshot.
#include <algorithm>
#include <cctype>
#include <system_error>

#include "foundation/Files.h"
#include "presets/FileBrowser.h"
#include "presets/FileBrowserShared.h"

namespace VELMOR {

namespace fs = std::filesystem;
using FI = FileBrowser::FileItem;
using FF = FileBrowser::FileFolder;

namespace {

// Changes A to Z alone and ignores the locale, so bytes outside ASCII, such as those of UTF-8
// text, pass through unaltered. Both sides of a comparison have to go through the same folding.
std::string ScanLowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void ScanAddProgress(std::atomic<float>& progress, float step) {
  float now = progress.load();
  // A failed exchange reloads now with the current value, so the retry adds step to what is really
  // stored and no update made in between is lost.
  while (!progress.compare_exchange_weak(now, now + step)) {
  }
}

FI* ScanItemOf(const VarTable::RowPtr& row) { return row ? FI::From(row->Plane.get()) : nullptr; }

}  // namespace

// ---- requests ---------------------------------------------------------------

void FileBrowser::QueueScanRequest(FsPath root, FsPath folder, std::string search, FsPath select) {
  using browserfs::ExistsNoThrow;
  // Both flags are taken before the selection branch below overwrites root and folder; they tell
  // what the caller passed, not what was derived.
  const bool rootPassed = !root.empty();
  const bool folderPassed = !folder.empty();
  bool toStep4 = false;
  // A usable selection path outranks the other arguments: its parent becomes the folder to list
  // and the search is dropped. An unusable one falls back to RootFolder and goes on through the
  // checks for passed folders.
  if (!select.empty()) {
    const FsPath parent = browserfs::ParentOf(select);
    if (ExistsNoThrow(parent) && IsInFolder(select, parent, false)) {
      search.clear();
      folder = parent;
      root = IsInFolder(folder, RootFolder, true) ? RootFolder : folder;
    } else {
      root = folder = RootFolder;
      select.clear();
    }
    toStep4 = !select.empty();
  }
  if (!toStep4) {
    bool skipStep3 = false;
    if (folderPassed) {
      if (!ExistsNoThrow(folder)) {
        root = folder = RootFolder;
      } else if (browserfs::SamePathText(folder, root)) {
        root = folder;
      } else {
        const FsPath parent = browserfs::ParentOf(folder);
        // The passed root is replaced here. With RootFolder /p, folder /p/a/b gives root /p;
        // folder /q/x, which lies outside, gives root /q, or /q/x itself if /q does not exist.
        root = IsInFolder(folder, RootFolder, true) ? RootFolder : (ExistsNoThrow(parent) ? parent : folder);
        // The root was derived from the folder, so the next step must not run: it would set the
        // folder back to the root.
        skipStep3 = true;
      }
    }
    if (!skipStep3 && rootPassed) {
      if (ExistsNoThrow(root))
        folder = root;
      else
        root = folder = RootFolder;
    }
  }
  if (root.empty()) root = ExistsNoThrow(RootFolder) ? RootFolder : DocumentsFolder();
  if (folder.empty()) {
    // With no folder given, the browser stays where it is as long as CurrentFolder still exists
    // inside the chosen root; otherwise it lists the root itself.
    folder = ExistsNoThrow(CurrentFolder) && IsInFolder(CurrentFolder, root, true) ? CurrentFolder : root;
  }
  // Clicks on the folder table are shut off from here until TakeOverResult sets the flag again
  // according to the search mode.
  FolderTable.Plane.SetIgnoreMouse(true);
  std::lock_guard<std::mutex> lock(RequestMutex);
  // The snapshot stays null while the request waits; StartPendingScan fills it, so the scan sees
  // the settings of its start and not those of the moment it was queued.
  Requests.push_back(ScanRequest{std::move(root), std::move(folder), std::move(search), std::move(select), nullptr});
}

void FileBrowser::StartPendingScan() {
  // Busy stays set until TakeOverResult has finished, so requests made during a scan gather in the
  // queue.
  if (Busy.load()) return;
  ScanRequest request;
  {
    std::lock_guard<std::mutex> lock(RequestMutex);
    if (Requests.empty()) return;
    // Just the newest request counts. If three are waiting, the third is run and the first two are
    // dropped.
    request = Requests.back();
    Requests.clear();
  }
  // Without any folder (no Documents folder either) only in-memory entries
  // can be listed.
  if (request.Folder.empty() && !IncludeRamFiles) return;
  Busy = true;
  SortBar.AlwaysRedraw = true;
  Progress = 0.f;
  FileTable.ClearSelection();
  FolderTable.ClearSelection();
  // Everything the worker reads of the browser, as it stands now.
  auto snapshot = std::make_shared<ScanSnapshot>();
  // CollectEntries lowers the extension of each file before it looks it up, so the filter has to
  // be lowered too: an entry ".WAV" is stored as ".wav". The dot belongs to the entry.
  for (const std::string& extension : ExtensionFilter) snapshot->ExtensionFilter.push_back(ScanLowerAscii(extension));
  snapshot->RamFiles = RamFiles;
  snapshot->Columns = Columns;
  snapshot->IncludeRamFiles = IncludeRamFiles;
  snapshot->IncludeDiskFiles = IncludeDiskFiles;
  // Without MakeScanItemInfo a search calls ItemInfoFunc on the scan thread, and TakeOverResult
  // calls it again on the ui thread, so it must be fit for both.
  snapshot->ItemInfo = MakeScanItemInfo ? MakeScanItemInfo() : ItemInfoFunc;
  request.Snapshot = std::move(snapshot);
  StartWorker(std::move(request));
}

void FileBrowser::StartWorker(ScanRequest request) {
  // A worker that has run to its end is still joinable, and assigning a new thread over a joinable
  // one terminates the program. The join is therefore needed even when nothing is left to stop.
  if (Worker.joinable()) {
    StopRequested = true;
    Worker.join();
  }
  // Cleared after the join and before the new thread exists, so that a stop meant for the old
  // worker cannot end the new one.
  StopRequested = false;
  SortBar.AlwaysRedraw = true;
  Progress = 0.f;
  // The closure owns the request, but it reaches the browser through this; the destructor has to
  // join before the members go away.
  Worker = std::thread([this, request = std::move(request)] { RunScan(request); });
}

FileBrowser::~FileBrowser() {
  if (Worker.joinable()) {
    StopRequested = true;
    Worker.join();
  }
  Busy = false;
  StopRequested = false;
}

// ---- the worker ---------------------------------------------------------------

bool FileBrowser::StopPoint() {
  if (!StopRequested.load()) return false;
  // Reading a stop also uses it up: a second call would return false. A caller that gets true must
  // leave at once.
  StopRequested = false;
  return true;
}

// Splits at white space and lowers ASCII letters, as MatchesSearch expects. " Kick  808" gives
// "kick" and "808"; blanks alone give an empty list.
std::vector<std::string> FileBrowser::SplitSearchWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // isspace is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast.
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no specified content; clear makes it empty for the next word.
      word.clear();
    } else {
      word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The bool of each pair is true for a folder. Folders are listed whatever the filter says, and an
// empty stop function means the listing cannot be interrupted.
std::vector<std::pair<fs::path, bool>> FileBrowser::CollectEntries(const FsPath& folder, bool walkTree,
                                                                   const std::vector<std::string>& filter,
                                                                   const std::function<bool()>& stop) {
  std::vector<std::pair<fs::path, bool>> found;
  // An entry whose type cannot be read (a link loop, no permission) is left out.
  auto consider = [&](const fs::path& path) {
    std::error_code ec;
    // status follows links, so a link to a folder is listed as a folder. The tree walk does not
    // descend into it, because the iterator is not told to follow folder links.
    const fs::file_status status = fs::status(path, ec);
    if (ec) return;
    if (fs::is_directory(status)) {
      found.emplace_back(path, true);
    } else if (fs::is_regular_file(status)) {
      const std::string extension = ScanLowerAscii(path.extension().string());
      // An empty filter matches no extension, so it leaves folders alone in the list.
      if (std::find(filter.begin(), filter.end(), extension) != filter.end()) found.emplace_back(path, false);
    }
  };
  const fs::path start = browserfs::Native(folder);
  std::error_code ec;
  if (!walkTree) {
    fs::directory_iterator it(start, ec);
    if (ec) return found;
    // increment with an error code is used because the plain ++ would throw on a read error and
    // lose the entries already found.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec || (stop && stop())) break;
      consider(it->path());
    }
    return found;
  }
  // Folders that cannot be opened are passed over; any other error ends the
  // walk with what was read.
  fs::recursive_directory_iterator it(start, fs::directory_options::skip_permission_denied, ec);
  if (ec) return found;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec || (stop && stop())) break;
    consider(it->path());
  }
  return found;
}

// Climbs from the folder up to the root, then reverses the list, so the outermost folder comes
// first. Root /m and folder /m/a/b collect /m/a/b, /m/a and /m, which are returned as /m, /m/a,
// /m/a/b.
std::vector<FF> FileBrowser::BuildFolderChain(const FsPath& root, const FsPath& folder) {
  std::error_code ec;
  // Both ends are made canonical so that links and dots do not keep the text comparison in the
  // loop from meeting the root. A path that cannot be resolved is used in its native form.
  fs::path a = fs::canonical(browserfs::Native(folder), ec);
  if (ec) a = browserfs::Native(folder);
  fs::path b = fs::canonical(browserfs::Native(root), ec);
  if (ec) b = browserfs::Native(root);
  std::vector<fs::path> chain;
  while (!browserfs::SamePathText(a, b)) {
    chain.push_back(a);
    const fs::path parent = a.parent_path();
    // The parent of a file system root is that root itself; without this test the loop would not
    // end for a folder outside the given root.
    if (parent.empty() || parent == a) break;
    a = parent;
  }
  // The root is added in the spelling of the request, not in its canonical form.
  chain.push_back(root);
  std::reverse(chain.begin(), chain.end());
  std::vector<FF> records(chain.size());
  for (size_t i = 0; i < chain.size(); ++i) {
    records[i].Path = chain[i];
    records[i].Name = FolderText(chain[i]);
  }
  return records;
}

// One matching word is enough, in the name or in any cell, and it may stand inside a longer word.
// The words must already be lower case, since just the text is lowered here.
bool FileBrowser::MatchesSearch(const std::vector<std::string>& words, const FI& record) {
  if (words.empty()) return true;
  auto contains = [&words](const std::string& text) {
    const std::string lower = ScanLowerAscii(text);
    for (const std::string& word : words)
      if (lower.find(word) != std::string::npos) return true;
    return false;
  };
  if (contains(record.Name)) return true;
  for (const Column& cell : record.Cells)
    if (contains(cell.Text)) return true;
  return false;
}

// Lists the entries, turns them into records, filters them and publishes the result under the
// mutex. A stop returns before that, so ResultReady is not set and the partial lists are
// discarded.
void FileBrowser::RunScan(const ScanRequest& request) {
  // Declared outside the try block so that an exception leaves what was gathered so far for
  // publishing.
  std::vector<FI> items;
  std::vector<FF> folders;
  try {
    const ScanSnapshot& snapshot = *request.Snapshot;
    const std::vector<std::string> words = SplitSearchWords(request.Search);
    if (StopPoint()) return;
    if (!request.Folder.empty()) folders = BuildFolderChain(request.RootFolder, request.Folder);
    if (StopPoint()) return;
    std::vector<std::pair<fs::path, bool>> entries;
    if (snapshot.IncludeDiskFiles && !request.Folder.empty()) {
      // A search walks the whole tree below the folder; without one a single level is read. The
      // stop function just looks at the flag and leaves it set, so the StopPoint after the listing
      // still sees it and ends the scan.
      entries = CollectEntries(request.Folder, !request.Search.empty(), snapshot.ExtensionFilter,
                               [this] { return StopRequested.load(); });
    }
    if (StopPoint()) return;
    // Each entry adds an equal share whether it matches or not: with 4 entries, 0.25 each.
    const float step = entries.empty() ? 0.f : 1.f / static_cast<float>(entries.size());
    for (const auto& entry : entries) {
      if (StopPoint()) return;
      FI record;
      record.Snapshot = request.Snapshot;
      record.SetPath(entry.first);
      // Cells matter to the scan just for matching. Without search words the reader is not called
      // here, and TakeOverResult fills the cells of the rows.
      if (!words.empty() && snapshot.ItemInfo) {
        try {
          snapshot.ItemInfo(record);
        } catch (...) {
          // An owner's reader that fails leaves the record's cells as they are.
        }
        record.SyncCells();
      }
      if (MatchesSearch(words, record)) items.push_back(record);
      ScanAddProgress(Progress, step);
    }
    if (StopPoint()) return;
    if (snapshot.IncludeRamFiles) {
      const size_t n = snapshot.RamFiles.size();
      // RAM files share what the disk entries left over. With no disk entries and 4 files each
      // adds 0.25; null files add nothing, and the final assignment to 1 makes up the difference.
      const float share = n == 0 ? 0.f : (1.f - Progress.load()) / static_cast<float>(n);
      for (const std::shared_ptr<RAMFile>& file : snapshot.RamFiles) {
        if (StopPoint()) return;
        if (!file) continue;
        FI record;
        record.Snapshot = request.Snapshot;
        record.SetRamFile(fs::path(file->Name));
        if (MatchesSearch(words, record)) items.push_back(record);
        ScanAddProgress(Progress, share);
      }
    }
  } catch (...) {
    // Out of memory or the like: the entries read so far are shown, and the
    // browser does not wait for a result that never comes.
  }
  Progress = 1.f;
  // The records share ownership of the snapshot; letting go here keeps its copied lists from
  // living on with the results.
  for (FI& item : items) item.Snapshot.reset();
  std::lock_guard<std::mutex> lock(RequestMutex);
  ResultItems = std::move(items);
  ResultFolders = std::move(folders);
  TakenRequest = request;
  TakenRequest.Snapshot.reset();
  // Set last, after the lists and the request are in place, because OnIdle takes this flag as the
  // sign that they can be collected.
  ResultReady = true;
}

// ---- the idle step ----------------------------------------------------------------

void FileBrowser::OnIdle() {
  // Set at the end of TakeOverResult, so this layout pass runs on the idle step after the one that
  // filled the table.
  if (RelayoutFolders) {
    RelayoutFolders = false;
    FolderTable.UpdateVarRects();
    FolderTable.Bridge.ResetView(true, true);
    FolderTable.ScrollToSelected();
    FolderTable.Plane.Redraw();
    if (GetSelectedItem() != nullptr) FileTable.ScrollToSelected();
  }
  StartPendingScan();
  if (ResortPending) {
    ResortPending = false;
    if (VarTable::Rows* rows = FileTable.GetVars()) {
      // The stable sort keeps rows that compare as equal in their earlier order.
      std::stable_sort(rows->begin(), rows->end(), [this](const VarTable::RowPtr& a, const VarTable::RowPtr& b) {
        auto ia = a ? FI::From(a->Plane) : nullptr;
        auto ib = b ? FI::From(b->Plane) : nullptr;
        return CompareRows(ia, ib);
      });
    }
    FileTable.UpdateVarRects();
    FileTable.Bridge.ResetView(true, false);
    FileTable.Plane.Redraw();
    FileTable.ScrollToSelected();
    FolderTable.ScrollToSelected();
  }
  // Comes after StartPendingScan, which does nothing while Busy is set; a waiting request thus
  // starts on a later idle step, once this result has been taken.
  if (ResultReady.load()) TakeOverResult();
  FileTable.Refresh();
  FolderTable.Refresh();
}

void FileBrowser::TakeOverResult() {
  std::vector<FI> items;
  std::vector<FF> folders;
  ScanRequest taken;
  {
    std::lock_guard<std::mutex> lock(RequestMutex);
    items.swap(ResultItems);
    folders.swap(ResultFolders);
    // The results are moved out and the lock is released before any table work, so callbacks
    // further down may call QueueScanRequest, which locks the same mutex.
    taken = std::move(TakenRequest);
    TakenRequest = ScanRequest();
  }
  // The folders change here and not when the request is queued. Until then new requests are
  // resolved against the old ones, and a folder set during the scan is overwritten.
  RootFolder = taken.RootFolder;
  CurrentFolder = taken.Folder;
  const float unit = SizeUnitFunc();
  RebuildSizeUnit = unit > 0.f ? unit : 1.f;
  FileTable.Clear();
  FileTable.UnitLength = unit;
  for (const FI& record : items) {
    // The records of the worker serve as data; the row that goes into the table is a new object,
    // constructed with the hub here on the ui thread.
    auto row = std::make_shared<FI>();
    row->Construct(Hub, record.Name, this);
    row->CopyFrom(record);
    if (ItemInfoFunc) {
      try {
        ItemInfoFunc(*row);
      } catch (...) {
        // The row keeps the cells it has.
      }
      row->SyncCells();
    }
    FileTable.AddVariable(record.Name, row, -1, nullptr, false);
  }
  ResortPending = true;

  FolderTable.Clear();
  // A third of the table width, but at least 1: a width of 600 gives 200, a width of 2 gives 1.
  FolderUnit = std::max(1.f, FolderTable.Plane.Rect().W() / 3.f);
  FolderTable.UnitLength = FolderUnit;
  std::vector<VarTable::RowPtr> folderRows;
  for (const FF& record : folders) {
    auto row = std::make_shared<FF>();
    row->Hub = Hub;
    row->Construct(Hub, record.Name, -1);
    row->RemoteFunctions();
    row->Browser = this;
    row->DrawStyle = false;
    row->Path = record.Path;
    row->Name = record.Name;
    VarTable::RowPtr var = FolderTable.AddVariable(record.Name, row, -1, nullptr, false);
    row->Row = var;
    folderRows.push_back(var);
  }
  for (const VarTable::RowPtr& var : folderRows) {
    FF* folder = var ? FF::From(var->Plane.get()) : nullptr;
    // Most chain paths are canonical while CurrentFolder keeps the spelling of the request, so the
    // two are not compared as plain text.
    if (folder != nullptr && browserfs::SamePathNoThrow(folder->Path, CurrentFolder)) FolderTable.Select(var, true);
  }
  FolderTable.Plane.Redraw();

  FileTable.Bridge.ResetView(true, true);
  Progress = 1.f;
  SortBar.AlwaysRedraw = false;
  SortBar.Redraw();
  // Has to wait until the file rows exist, since the path is looked up among them.
  if (!taken.SelectPath.empty()) SelectItemByPath(taken.SelectPath);
  if (!SearchText.empty())
    EnterSearchMode();
  else
    LeaveSearchMode();
  FolderTable.Plane.SetIgnoreMouse(SearchMode);
  // With RAM files alone there is no folder to browse, so the folder table is hidden and stays
  // deaf to the mouse, whatever the line above decided.
  if (IncludeRamFiles && !IncludeDiskFiles) {
    FolderTable.Plane.DrawEnabled = false;
    FolderTable.Plane.SetIgnoreMouse(true);
  } else if (!SearchMode) {
    FolderTable.Plane.DrawEnabled = true;
  }
  if (ScanTakenFunc) ScanTakenFunc();
  ResultReady = false;
  // Cleared after the callback, so a request queued from it waits for the next idle step.
  // ResultReady goes first: no new worker can start and set it while Busy holds.
  Busy = false;
  FolderTable.UpdateVarRects();
  FolderTable.Plane.Redraw();
  RelayoutFolders = true;
}

// ---- selection --------------------------------------------------------------------

bool FileBrowser::HasNoFileRows() const {
  // Folder rows and empty rows do not count; a missing row list gives true.
  if (const VarTable::Rows* rows = FileTable.GetVars()) {
    for (const VarTable::RowPtr& row : *rows) {
      const FI* item = ScanItemOf(row);
      if (item != nullptr && !item->IsFolderRow()) return false;
    }
  }
  return true;
}

void FileBrowser::StepSelection(bool forward) {
  if (HasNoFileRows()) return;
  const int step = forward ? 1 : -1;
  auto isFolderRow = [this] {
    const FI* item = ScanItemOf(FileTable.Selected.lock());
    return item == nullptr || item->IsFolderRow();
  };
  if (!FileTable.Selected.lock()) {
    const VarTable::Rows* rows = FileTable.GetVars();
    if (rows == nullptr || rows->empty()) return;
    // With nothing selected the first row is the starting point in both directions.
    FileTable.Select(rows->front(), false);
  } else {
    FileTable.SelectRelative(step, false);
  }
  // Folder rows are passed over; there is at least one file row to end on.
  const size_t count = FileTable.GetVars() != nullptr ? FileTable.GetVars()->size() : 0;
  // The limit keeps the loop finite should the selection stop moving: 5 rows allow at most 6
  // steps.
  for (size_t guard = 0; isFolderRow() && guard <= count; ++guard) FileTable.SelectRelative(step, false);
  if (isFolderRow()) return;
  FileTable.SelectRelative(0, true);
  // The local pointer keeps the row alive during the callback, even if that clears the table.
  if (const VarTable::RowPtr selected = FileTable.Selected.lock()) FileTable.SelectCallback(selected);
  FileTable.ScrollToSelected();
  FileTable.Plane.Redraw();
}

FI* FileBrowser::GetSelectedItem() const { return ScanItemOf(FileTable.Selected.lock()); }

ikit::igfx::IRECT FileBrowser::GetSelectedRowRect() const {
  if (const VarTable::RowPtr row = FileTable.Selected.lock()) return row->Rect;
  // lowest is the most negative float, whereas min would be a tiny positive one. Without a
  // selection the result is an empty rectangle far outside any view.
  constexpr float low = std::numeric_limits<float>::lowest();
  return ikit::igfx::IRECT(low, low, low, low);
}

// The pointers belong to the rows of the table and must not be kept across a TakeOverResult, which
// clears them.
std::vector<FI*> FileBrowser::GetItems() const {
  std::vector<FI*> items;
  if (const VarTable::Rows* rows = FileTable.GetVars()) {
    for (const VarTable::RowPtr& row : *rows)
      if (FI* item = ScanItemOf(row)) items.push_back(item);
  }
  return items;
}

FI* FileBrowser::FindItemByPath(const FsPath& path) const {
  for (FI* item : GetItems())
    if (browserfs::SamePathNoThrow(item->Path, path)) return item;
  return nullptr;
}

void FileBrowser::SelectItemByPath(const FsPath& path) {
  FI* item = FindItemByPath(path);
  // A path without a row leaves the present selection as it is.
  if (item == nullptr) return;
  if (const VarTable::RowPtr row = FileTable.FindVar(item)) {
    FileTable.Select(row, false);
    FileTable.ScrollToSelected();
    FileTable.Plane.Redraw();
  }
}

void FileBrowser::ShowItem(const FI* item) {
  if (item == nullptr) return;
  if (const FI* selected = GetSelectedItem();
      selected != nullptr && browserfs::SamePathText(selected->Path, item->Path))
    return;
  // RAM items have no place on disk to check. Other items need to lie in the listed folder and
  // still exist to be selected without a new scan.
  const bool inPlace =
      item->IsRam || (IsInFolder(item->Path, CurrentFolder, false) && browserfs::ExistsNoThrow(item->Path));
  if (inPlace) {
    if (const VarTable::RowPtr row = FileTable.FindVar(item)) {
      FileTable.Select(row, true);
      return;
    }
  }
  // Also reached when the item passed the test but has no row. The request carries just the path,
  // and QueueScanRequest derives folder and root from it.
  QueueScanRequest(FsPath(), FsPath(), std::string(), item->Path);
}

// ---- folders and the play switch ----------------------------------------------------

void FileBrowser::SetRootFolder(const FsPath& path) { RootFolder = ExistingPathOr(path, RootFolder); }

// Sets the field without queuing a scan; the next request that names no folder picks it up if it
// lies inside the root.
void FileBrowser::SetCurrentFolder(const FsPath& path) { CurrentFolder = ExistingPathOr(path, CurrentFolder); }

void FileBrowser::SetListenOnClick(bool on) { SpeakerButton.SetState(on ? 1 : 0); }

bool FileBrowser::GetListenOnClick() const { return SpeakerButton.GetState() == 1; }

}  // namespace VELMOR
