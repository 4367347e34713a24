// VELMOR::FileBrowser: the list of files with a folder bar, a search field, a
// sort bar and three side buttons that the preset manager and the sampler's
// sample browser each own. One scan worker thread at a time lists a folder
// (or walks a folder tree for a search) into plain row records; the owner's
// idle step (OnIdle) turns a finished result into table rows.
//
// Rows: FileItem (one per entry of the file table ":VT_Files") and FileFolder
// (one per folder of the chain from the root folder down to the current
// folder, in ":VT_Folder"). A row's cells are copies of the browser's columns
// with the row's own text; the owner fills them through ItemInfoFunc.
//
// What a scan reads of the browser (the extension filter, the in-memory
// files, the columns, the two include switches and the item-info function)
// is copied into a snapshot when the scan starts: the user-interface thread
// may change any of them while a scan runs, and the worker never reads the
// browser's own fields. Owners whose item-info function reads state of their
// own (the concert pitch) give MakeScanItemInfo, which returns a function
// holding copies of that state.
//
// Files the file system cannot describe (a link loop, a folder that cannot
// be read) are left out of a listing; no file-system error leaves the scan
// thread or ends the process.
//
// Paths keep the native separator in memory.
// Thread: ui, except RunScan and what it calls (the scan thread: SetPath,
// SetRamFile, FillItemCells with the snapshot's item-info function, the row
// records' SetColumnText and FindRamText). Owns its planes, rows, requests
// and worker; the hub is observed.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/VelmorColor.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "planes/Variable.h"
#include "widgets/Button.h"

namespace VELMOR {

class Hub;

// The key that scrambles the folder paths of a saved browser state. It only
// keeps a path from being read at a glance in a project file; it protects
// nothing (anyone can undo it) and no code treats a scrambled text as
// private. It never changes: states saved by one release are read by the next.
inline constexpr std::string_view kPathScrambleKey = "k7q2m9x4v1c8z5b3n6w0r2t8";

class FileBrowser {
 public:
  class FileItem;
  using FsPath = std::filesystem::path;
  using ItemInfoFunction = std::function<void(FileItem&)>;

  // One column of the browser, and one cell of a row (a copy of its column
  // with the row's text).
  struct Column {
    std::string Name;
    std::string Text;  // always empty in the browser's own list
    float Width = 1.f;
    std::function<bool(const FileItem&, const FileItem&)> Compare;  // true: a before b, ascending
    bool Clipped = false;                                           // the last draw cut the text
  };

  // An in-memory document listed like a file (a factory preset).
  struct RAMFile {
    std::string Name;
    std::string Text;
  };

  // What a scan reads of the browser, copied on the user-interface thread
  // when the scan starts; never changed afterwards.
  struct ScanSnapshot {
    std::vector<std::string> ExtensionFilter;  // lower-cased
    std::vector<std::shared_ptr<RAMFile>> RamFiles;
    std::vector<Column> Columns;
    bool IncludeRamFiles = false;
    bool IncludeDiskFiles = true;
    ItemInfoFunction ItemInfo;
  };

  struct ScanRequest {
    FsPath RootFolder;
    FsPath Folder;
    std::string Search;
    FsPath SelectPath;
    std::shared_ptr<const ScanSnapshot> Snapshot;  // set when the scan starts
  };

  // A row of the file table, and the scan's record of one entry.
  class FileItem : public VELMOR::Plane {
   public:
    FileItem();
    // The row a plane of the file table stands for; null for any other plane.
    static FileItem* From(VELMOR::Plane* plane);
    static std::shared_ptr<FileItem> From(const std::shared_ptr<VELMOR::Plane>& plane);
    // The plane (no parameter, rectangle or style), its handlers and the browser.
    void Construct(VELMOR::Hub* hub, const std::string& name, FileBrowser* browser);
    void RemoteFunctions();
    // Path, its stem as Name, IsFolder from the file system (a path the file
    // system cannot describe is no folder); Visible. Never throws.
    void SetPath(const FsPath& path);
    // An in-memory entry: Name is the stem of the name, Path the name.
    void SetRamFile(const FsPath& name);
    // Cells, Path, Name, IsRam and Visible; IsFolder unless the other row is in memory.
    void CopyFrom(const FileItem& other);
    FsPath GetPath() const { return Path; }
    bool IsSelected() const;
    // A folder on disk (never an in-memory entry).
    bool IsFolderRow() const { return IsFolder && !IsRam; }
    // The text of the first in-memory file named like this row; null when none.
    const std::string* FindRamText() const;
    // Appends a cell for a column of that name (none without the column).
    void SetColumnText(const std::string& name, const std::string& text);
    // One cell per column, in column order (see FileBrowserRows.cpp).
    void SyncCells();
    // The cell of that column, null when the row has none.
    const Column* FindCell(std::string_view column) const;

    // The steps behind the handlers.
    void DrawRow(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
    void HoverRow(float x, float y);
    void PressRow();

    FsPath Path;
    std::string Name;
    bool IsFolder = false;
    std::vector<Column> Cells;
    FileBrowser* Browser = nullptr;
    bool Visible = true;
    bool IsRam = false;
    ikit::igfx::IRECT BackgroundRect;
    // Set on the scan's records: the columns and in-memory files they read.
    std::shared_ptr<const ScanSnapshot> Snapshot;

   private:
    const std::vector<Column>* ColumnList() const;
  };

  // A row of the folder bar.
  class FileFolder : public VELMOR::Plane {
   public:
    FileFolder();
    ~FileFolder();
    static FileFolder* From(VELMOR::Plane* plane);
    void RemoteFunctions();
    void DrawFolder(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
    void PressFolder();
    void HoverFolder(float x, float y);

    FsPath Path;
    std::string Name;
    FileBrowser* Browser = nullptr;
    std::weak_ptr<VarTable::Var> Row;
  };

  // The colour slots, in the order the skin keys "Presets.FB." + suffix bind them.
  enum ColorSlot : int {
    kBG,
    kBorder,
    kRootButtonText,
    kRootButtonBG,
    kRootButtonBorder,
    kFolderText,
    kFolderBG,
    kFolderBorder,
    kCurrentFolderText,
    kCurrentFolderBG,
    kCurrentFolderBorder,
    kSearchText,
    kSearchBG,
    kSearchBorder,
    kSearchEntryText,
    kSearchEntryBG,
    kSearchEntryBorder,
    kSortBarBG,
    kSortBarBorder,
    kSortBarText,
    kSortBarArrow,
    kSortBarArrowHighlight,
    kFileText,
    kFileListBG,
    kHoverItemBG,
    kSelectedBG,
    kSelectedBorder,
    kSelectedText,
    kSelectButtonsBG,
    kSelectButtonsBorder,
    kSpeakerBG,
    kSpeakerBorder,
    kPrevBG,
    kPrevBorder,
    kNextBG,
    kNextBorder,
    kFolderIconInk,
    kMagnifierInk,
    kCloseInk,
    kSpeakerInk,
    kChipInk,
    kColorSlotCount
  };

  FileBrowser();
  FileBrowser(const FileBrowser&) = delete;
  FileBrowser& operator=(const FileBrowser&) = delete;
  // Stops and joins a running scan (it ends at its next stop point).
  ~FileBrowser();

  // ---- planes (FileBrowserPlanes.cpp) ----
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const ikit::igfx::IRECT* rect,
                 const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager);
  // Attaches every plane from index n + 1; returns the last index used.
  int Attach(ikit::igfx::IGfx* g, int n);
  void Hide(bool hide);
  void Detach(ikit::igfx::IGfx* g);
  void EnterSearchMode();
  void LeaveSearchMode();

  // ---- layout (FileBrowserLayout.cpp) ----
  void RemoteFunctions();
  void UpdateBounds();
  // One rectangle per column, left to right, over the vertical range of r.
  std::vector<ikit::igfx::IRECT> GetColumnRects(const ikit::igfx::IRECT& r) const;
  // The border of the sort bar within grab distance of x; -1 for none.
  int BorderAt(float x) const;

  // The sample browser's 22 skin colours, in the sampler's order ("Browser.BG.Start", "Browser.Border",
  // "Search.BG", "Search.Border", "Search.Text", "TextEntry.BG", "FileList.BG", "FileList.Text", "SortBar.BG",
  // "SortBar.Border", "SortBar.Text", "SelectButtons.BG", "SelectButtons.Border", "Folder.BG", "Folder.Border",
  // "Folder.Text", "Folder.Selected.BG", "FileList.HoverItem.BG", "FileList.Selected.Border", "RootButton.BG",
  // "RootButton.Border", "RootButton.Text"), linked to the slots that draw with them. Null entries and entries
  // past the list link nothing. The colours must outlive the browser's use of them.
  void LinkSampleBrowserColors(const std::vector<VelmorColor*>& colors);

  // ---- rows and columns (FileBrowserRows.cpp) ----
  void AddColumn(const std::string& name, float width, std::function<bool(const FileItem&, const FileItem&)> compare);
  // The item-info callback with the row (its exceptions are swallowed), then SyncCells.
  void FillItemCells(FileItem& row) const;
  // Folder rows first, then the sort column's comparator (names without it).
  bool CompareRows(const std::shared_ptr<FileItem>& a, const std::shared_ptr<FileItem>& b) const;
  FileItem* GetHoveredItem() const;

  // ---- scans and selection (FileBrowserScan.cpp) ----
  void QueueScanRequest(FsPath root, FsPath folder, std::string search, FsPath select);
  void OnIdle();
  void StepSelection(bool forward);
  void SetRootFolder(const FsPath& path);
  void SetCurrentFolder(const FsPath& path);
  void SetListenOnClick(bool on);
  bool GetListenOnClick() const;
  FileItem* GetSelectedItem() const;
  ikit::igfx::IRECT GetSelectedRowRect() const;
  FileItem* FindItemByPath(const FsPath& path) const;
  void SelectItemByPath(const FsPath& path);
  void ShowItem(const FileItem* item);
  // The file rows in table order.
  std::vector<FileItem*> GetItems() const;
  // A scan has been started and its result not yet taken over.
  bool IsBusy() const { return Busy.load(); }

  // ---- saved state (FileBrowserState.cpp) ----
  std::string StateToString() const;
  void StringToState(std::string_view text);
  std::string ScramblePath(const FsPath& path) const;
  // The path of a scrambled text (empty when it is not one).
  FsPath UnscramblePath(std::string_view text) const;

  // ---- members ----
  VELMOR::Hub* Hub = nullptr;
  ItemInfoFunction ItemInfoFunc;
  // Called as each scan starts; the function it returns is the one the scan
  // thread calls. Empty: a copy of ItemInfoFunc.
  std::function<ItemInfoFunction()> MakeScanItemInfo;
  std::thread Worker;
  std::vector<FileItem> ResultItems;
  std::vector<FileFolder> ResultFolders;
  std::atomic<float> Progress{0.f};
  FsPath RootFolder;
  FsPath CurrentFolder;
  std::atomic<bool> ResultReady{false};
  std::atomic<bool> Busy{false};
  std::vector<std::shared_ptr<RAMFile>> RamFiles;
  bool IncludeRamFiles = false;
  bool IncludeDiskFiles = true;
  std::string SearchText;
  std::vector<std::string> ExtensionFilter;
  std::vector<Column> Columns;
  std::string SortColumn = "Name";
  bool SortAscending = true;
  bool SearchMode = false;
  bool RelayoutFolders = false;
  std::atomic<bool> StopRequested{false};
  std::string ScrambleKey{kPathScrambleKey};
  std::vector<ScanRequest> Requests;
  ScanRequest TakenRequest;
  mutable std::mutex RequestMutex;
  std::function<void()> ScanTakenFunc;
  bool ResortPending = false;

  // Layout functions (FileBrowserLayout.cpp).
  std::function<double()> ScrollBarWidthFunc;
  std::function<float()> SizeUnitFunc;
  std::function<float()> RowUnitFunc;
  std::function<float()> SortBarRadiusFunc;
  std::function<float()> ColumnBorderInsetFunc;
  std::function<float()> ColumnsLeftMarginFunc;
  std::function<float()> ColumnsRightMarginFunc;

  std::array<VelmorColor, kColorSlotCount> Colors;
  bool FolderBarEdgeShade = false;
  bool ShowSpeakerButton = true;

  ikit::igfx::IRECT FolderIconCell;
  ikit::igfx::IRECT ButtonColumnRect;
  float FolderUnit = 0.f;                           // the folder table's row length unit in use
  float RebuildSizeUnit = 1.f;                      // the size unit when the rows were last rebuilt
  float FolderBarTop = 0.f, FolderBarBottom = 0.f;  // vertical range of the folder rows' boxes
  bool ScrollDragging = false;
  bool BorderDragging = false;
  int HoveredBorder = -1;
  int DraggedBorder = -1;
  float DraggedPairWidth = 0.f;
  float MinColumnWidth = 50.f;
  float BorderGrabDistance = 6.f;
  float SortBarPointerX = -1.e30f, SortBarPointerY = -1.e30f;  // last pointer over the sort bar

  // The planes.
  VELMOR::Plane BrowserPlane;
  VarTable FileTable;
  VarTable FolderTable;
  VELMOR::Plane FolderIcon;
  VELMOR::Plane SortBar;
  Variable SearchField;
  Button SpeakerButton;
  Button UpButton;    // "B:NextButton": selects the row above
  Button DownButton;  // "B:PrevButton": selects the row below
  std::string BrowserName;
  PlaneStyle OwnStyle;

 private:
  static constexpr int kKeyUp = 38;  // arrow keys, as the window layer codes them
  static constexpr int kKeyDown = 40;
  // Plane steps (FileBrowserPlanes.cpp, FileBrowserSortBar.cpp).
  // Steps of Construct: each part of the browser built into the browser's
  // layout rectangle `own`.
  void ConstructFileTable(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                          LayoutManager::LayoutRect* own);
  void ConstructFolderBar(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                          LayoutManager::LayoutRect* own);
  void ConstructFolderIcon(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                           LayoutManager::LayoutRect* own);
  void ConstructSearchField(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                            LayoutManager::LayoutRect* own);
  void ConstructSideButtons(VELMOR::Hub* hub, const std::string& name, LayoutManager::LayoutRect* own);
  void ConstructSortBar(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                        LayoutManager::LayoutRect* parent);
  ikit::igfx::IRECT ScrollGrabZone() const;
  void DrawScrollBar(ikit::igfx::IGfx& g);
  std::string FolderIconTip() const;
  void DrawFolderIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void PressFolderIcon();
  void DrawSortBarBackground(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& s);
  void DrawSortBarHeaders(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& s);
  void SortByHeaderAt(float x, float y);
  void DragBorderTo(float x);
  // Scan steps (FileBrowserScan.cpp).
  void StartPendingScan();
  void StartWorker(ScanRequest request);
  void RunScan(const ScanRequest& request);
  bool StopPoint();
  void TakeOverResult();
  bool HasNoFileRows() const;

 public:
  // Pure steps of a scan, open to tests.
  static std::vector<std::string> SplitSearchWords(std::string_view text);
  static std::vector<std::pair<FsPath, bool>> CollectEntries(const FsPath& folder, bool walkTree,
                                                             const std::vector<std::string>& filter,
                                                             const std::function<bool()>& stop = {});
  static std::vector<FileFolder> BuildFolderChain(const FsPath& root, const FsPath& folder);
  static bool MatchesSearch(const std::vector<std::string>& words, const FileItem& record);
};

}  // namespace VELMOR
