// The preset manager's documents, rows, folders, factory list and idle step.
// Thread: ui; ReadRowHeader (through MakeRowHeaderReader's copy) also on the
// browser's scan thread.
#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/PresetDocument.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "graphics/win/ShellFiles.h"
#include "presets/PresetManager.h"
#include "presets/SortKeys.h"

namespace VELMOR {

namespace fs = std::filesystem;
using FI = FileBrowser::FileItem;

namespace {

// A missing cell reads as empty text, so the comparators and SavePresetRow need no null check.
std::string CellText(const FI& row, std::string_view column) {
  const FileBrowser::Column* cell = row.FindCell(column);
  return cell != nullptr ? cell->Text : std::string();
}

// Works byte by byte; the unsigned cast keeps std::tolower defined for the bytes of non-ASCII
// letters in UTF-8.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strictly less, so equal texts compare false both ways, as a sort requires. Lowering puts "bass"
// before "Lead", where plain byte order would put the capital first.
bool LowerBefore(const FI& a, const FI& b, std::string_view column) {
  return Lower(CellText(a, column)) < Lower(CellText(b, column));
}

// The error_code form makes a path that cannot be examined count as missing instead of throwing.
bool ExistsQuietly(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

// The header element of a parsed document, or null.
const StorageItem* HeaderOf(const StorageItem& root) {
  // A Find result equal to the item searched counts as not found; otherwise an item could be taken
  // for its own child and read as the header.
  const StorageItem* document = root.Find("VelmorPreset");
  if (document == nullptr || document == &root) return nullptr;
  const StorageItem* header = document->Find("PresetHeader");
  return header == document ? nullptr : header;
}

// text must be the string the header was parsed from, since GetContent takes the content out of
// it. A missing header or element gives empty text.
std::string HeaderValue(const StorageItem* header, std::string_view text, std::string_view name) {
  if (header == nullptr) return {};
  const StorageItem* item = header->Find(name);
  return item == nullptr || item == header ? std::string() : item->GetContent(text);
}

// The header reader with its own copies of what it reads.
void ReadHeaderInto(FI& row, const std::string& stopName, const PresetManager::AttributeFunction& provider) {
  // A factory row brings its document in memory, and a file row is read from disk.
  const std::string text =
      row.IsRam ? [&] {
        const std::string* ram = row.FindRamText();
        return ram != nullptr ? *ram : std::string();
      }()
                : PresetManager::ReadPresetHeaderText(row.Path);
  // With nothing to read the row keeps its old cells; they are cleared only once there is text to
  // replace them.
  if (text.empty() || text == "</VelmorPreset>") return;
  row.Cells.clear();
  row.SetColumnText("Name", row.Name);
  const StorageItem root = StorageProcessor::Process(text, stopName);
  const StorageItem* header = HeaderOf(root);
  row.SetColumnText("Author", HeaderValue(header, text, "PresetAuthor"));
  row.SetColumnText("Tags", HeaderValue(header, text, "PresetTags"));
  const std::string date = HeaderValue(header, text, "PresetDate");
  // Date is set after the provider's attributes, so the header's date wins over an attribute of
  // that name.
  if (provider)
    for (const PresetManager::Attribute& a : provider(root, text)) row.SetColumnText(a.Name, a.Text);
  row.SetColumnText("Date", date);
}

// A delete button shows its fill while it waits for the second press.
void SetArmedLook(Button& button, bool armed) {
  button.Style.FillOn = armed;
  for (PlaneStyle& state : button.States) state.FillOn = armed;
  button.Redraw();
}

}  // namespace

// ---- documents and paths ----------------------------------------------------------

std::string PresetManager::GetPresetExtension() const { return PresetDocument::Extension(ProductName); }

std::string PresetManager::GetPresetFileName(std::string_view name) const {
  return PresetDocument::FileName(name, ProductName);
}

fs::path PresetManager::GetPresetFilePath(std::string_view name) const {
  // A typed name lands in the shown folder, or in the root folder when none is set. An empty path
  // comes back if TypedNamePath refuses the name, and OnIdle checks for that before saving.
  const fs::path folder = PresetBrowser.CurrentFolder.empty() ? PresetBrowser.RootFolder : PresetBrowser.CurrentFolder;
  return PresetDocument::TypedNamePath(PresetBrowser.RootFolder, folder, name, ProductName).value_or(fs::path());
}

std::string PresetManager::MakePresetDocument(std::string_view state, std::string_view author,
                                              std::string_view tags) const {
  return PresetDocument::Make(state, author, tags, DocumentVersion, DateTimeStamp());
}

std::string PresetManager::ReadPresetHeaderText(const fs::path& path) { return PresetDocument::ReadHeaderText(path); }

void PresetManager::SetPresetsRootFolder(const fs::path& path) { PresetBrowser.SetRootFolder(path); }

std::string PresetManager::GetPresetsRootFolder() const { return WideToUtf8Text(PresetBrowser.RootFolder); }

void PresetManager::StoreSettings(PresetSettings& record) const {
  record.RootFolder = GetPresetsRootFolder();
  record.CurrentFolder = WideToUtf8Text(PresetBrowser.CurrentFolder);
  record.PlayOnClick = PlayOnClick;
  record.FactoryMode = FactoryMode;
}

// ---- rows ---------------------------------------------------------------------------

void PresetManager::LoadPresetRow(const FI* row) {
  // Makes the row the work preset and hands its state on through PresetStateText and LoadRequest.
  // A disk folder leaves early, before the work preset is changed.
  if (row == nullptr) return;
  WorkPreset& work = CurrentPreset();
  std::string text;
  if (row->IsRam) {
    if (const std::string* ram = row->FindRamText()) text = *ram;
    work.IsRam = true;
    // A factory preset has no file, so its path is just a file name made from its name;
    // SelectWorkPresetRow later looks the row up by it.
    work.Path = GetPresetFileName(row->Name);
  } else if (row->IsFolder) {
    return;
  } else {
    text = ReadFileUntil(row->Path);
    work.IsRam = false;
    work.Path = WideToUtf8Text(row->Path);
  }
  // The path and the flags are set before OnNameChanged, whose hook redraws the name in the preset
  // bar.
  work.IsAltered = false;
  work.OnNameChanged();
  // Without text there is no state to apply, so no load is requested.
  if (text.empty()) return;
  const PresetDocument::Contents contents = PresetDocument::Read(text);
  work.Author = contents.Author;
  work.Tags = contents.Tags;
  // Stored before LoadRequest is raised, so the text is in place when the request is served.
  PresetStateText = contents.State;
  ShowRowAttributes(row);
  LoadRequest = true;
  PresetBrowser.ShowItem(row);
}

// Writes the row to its file and makes it the work preset. An empty state means the current one,
// which CaptureState is expected to leave in PresetStateText. Factory rows and rows without a path
// are refused, so a factory preset must first be turned into a file row, as OnIdle does. If the
// write fails, the path, author and tags below are not set.
bool PresetManager::SavePresetRow(const FI* row, std::string state) {
  if (row == nullptr || row->IsRam || row->Path.empty()) return false;
  WorkPreset& work = CurrentPreset();
  // Cleared first, so that a capture that yields nothing cannot pass off an older state as the
  // current one.
  PresetStateText.clear();
  CaptureState();
  if (state.empty()) state = PresetStateText;
  state = PresetDocument::WithoutWorkPreset(state);
  const std::string document =
      MakePresetDocument(state, CellText(*row, "Author"), CellText(*row, "Tags"));
  if (!PresetDocument::WriteFile(row->Path, document)) {
    Logger::Log("[PresetManager] SavePresetRow: the preset could not be written");
    return false;
  }
  work.Path = WideToUtf8Text(row->Path);
  work.IsRam = false;
  work.IsAltered = false;
  work.Author = PresetDocument::CleanTypedText(CellText(*row, "Author"));
  work.Tags = PresetDocument::CleanTypedText(CellText(*row, "Tags"));
  work.OnNameChanged();
  PresetBrowser.FileTable.ClearSelection();
  PresetBrowser.QueueScanRequest(fs::path(), fs::path(), std::string(), row->Path);
  // Loads back the same state text that went into the file, with the work preset part already
  // taken out.
  PresetStateText = state;
  LoadRequest = true;
  return true;
}

// Factory rows have no file and are turned away. With rescan false the browser's list stays as it
// is until someone else queues a scan.
void PresetManager::DeletePresetRow(const FI* row, bool rescan) {
  if (row == nullptr || row->IsRam) return;
  if (!RecyclePath(row->Path)) Logger::Log("[PresetManager] DeletePresetRow: the file could not be recycled");
  CurrentPreset().Clear();
  if (rescan)
    PresetBrowser.QueueScanRequest(PresetBrowser.RootFolder, PresetBrowser.CurrentFolder, std::string(), fs::path());
}

// Pairs by position, not by name: cell i goes to panel row i, up to the shorter of the two lists.
// The cells and the panel rows must therefore keep the same order.
void PresetManager::ShowRowAttributes(const FI* row) {
  if (row == nullptr) return;
  const size_t n = std::min(row->Cells.size(), AttributePanel.Rows.size());
  for (size_t i = 0; i < n; ++i) AttributePanel.SetRowText(i, row->Cells[i].Text);
  AttributePanel.UpdateSaveButton();
}

// ---- the browser's callbacks --------------------------------------------------------

void PresetManager::ReadRowHeader(FI& row) const { ReadHeaderInto(row, HeaderStopName, AttributeProvider); }

// The lambda captures copies and not this, so a running scan is not disturbed when HeaderStopName
// or AttributeProvider changes; a new reader has to be made to pick the change up.
FileBrowser::ItemInfoFunction PresetManager::MakeRowHeaderReader() const {
  return [stop = HeaderStopName, provider = AttributeProvider](FI& row) { ReadHeaderInto(row, stop, provider); };
}

void PresetManager::SelectFunc(FI* row) {
  Logger::Log("PresetManager:SelectFunc");
  if (row == nullptr) {
    Logger::Log("!!! PresetManager:SelectFunc fileItem Invalid");
    return;
  }
  // A folder is entered by scanning with it as the current folder; no preset is loaded.
  if (row->IsFolderRow()) {
    PresetBrowser.QueueScanRequest(PresetBrowser.RootFolder, row->Path, std::string(), fs::path());
    return;
  }
  LoadPresetRow(row);
  if (PlayOnClick) PlayRequest = true;
}

// Brings the selection in line with the work preset after a scan, and gives up quietly if the
// preset is not in view. A factory preset must have a row; a file must exist and lie directly in
// CurrentFolder, so one in a subfolder is not selected.
void PresetManager::SelectWorkPresetRow() {
  const WorkPreset& work = CurrentPreset();
  if (work.Path.empty()) return;
  const fs::path path = Utf8ToPath(work.Path);
  if (work.IsRam) {
    if (PresetBrowser.FindItemByPath(path) == nullptr) return;
  } else {
    if (!ExistsQuietly(path)) return;
    std::error_code ec;
    // equivalent compares the folders on disk and not their spelling, so two ways of writing one
    // path match. On an error it gives false and the selection is left alone.
    if (PresetBrowser.CurrentFolder.empty() ||
        !fs::equivalent(PresetBrowser.CurrentFolder, path.parent_path(), ec))
      return;
  }
  const FI* selected = PresetBrowser.GetSelectedItem();
  // Keeps a scan from selecting the same row again when it is already selected.
  if (selected != nullptr && selected->Path == path) return;
  PresetBrowser.SelectItemByPath(path);
}

void PresetManager::ReloadPresets(bool rescan) {
  // Mode 0 lists the files on disk, mode 1 both kinds, mode 2 the factory presets held in memory.
  PresetBrowser.IncludeRamFiles = FactoryMode != 0;
  PresetBrowser.IncludeDiskFiles = FactoryMode != 2;
  B_FactoryPresets.Style.Blend.mWeight = 1.f;
  LoadHardcodePresets();
  if (rescan) PresetBrowser.QueueScanRequest(fs::path(), fs::path(), std::string(), fs::path());
}

void PresetManager::LoadHardcodePresets() {
  // Cleared first because ReloadPresets comes here on each change of mode, and the list would
  // otherwise grow by a full set.
  PresetBrowser.RamFiles.clear();
  for (HardcodePreset& preset : HardcodePresetProvider()) {
    auto file = std::make_shared<FileBrowser::RAMFile>();
    file->Name = std::move(preset.Name);
    file->Text = std::move(preset.Text);
    PresetBrowser.RamFiles.push_back(std::move(file));
  }
}

bool PresetManager::SetupUserPresetFolder() {
  // Made as the instance's core makes it (which has made it already when
  // the manager is the plug-in's).
  const std::optional<fs::path> made = PresetSettings::MakeUserFolder(ProductName);
  // No result leaves the browser's folders as they were, while an empty path clears them.
  if (!made) return false;
  const fs::path& folder = *made;
  if (folder.empty()) {
    PresetBrowser.RootFolder.clear();
    PresetBrowser.CurrentFolder.clear();
    return false;
  }
  PresetBrowser.SetRootFolder(folder);
  PresetBrowser.SetCurrentFolder(folder);
  PresetBrowser.QueueScanRequest(folder, fs::path(), std::string(), fs::path());
  return true;
}

// Makes a folder inside the shown one and queues a scan so that it appears. TypedNamePath serves
// as a check here: its path is not used, but the lack of one refuses the name.
bool PresetManager::CreateFolder(const std::string& name) {
  if (!PresetDocument::IsValidFolderName(name) || PresetBrowser.RootFolder.empty()) return false;
  const fs::path path = PresetBrowser.CurrentFolder / Utf8ToPath(name);
  if (!PresetDocument::TypedNamePath(PresetBrowser.RootFolder, PresetBrowser.CurrentFolder, name, ProductName))
    return false;
  std::error_code ec;
  // A failed lookup refuses as well, since it is then unknown whether the path is taken.
  if (fs::exists(path, ec) || ec) return false;
  // create_directory also returns false, without an error, when the directory already exists, for
  // example if it was made since the check above.
  if (!fs::create_directory(path, ec) || ec) {
    Logger::Log("[PresetManager] CreateFolder: the folder cannot be made");
    return false;
  }
  PresetBrowser.QueueScanRequest(PresetBrowser.RootFolder, PresetBrowser.CurrentFolder, std::string(), fs::path());
  return true;
}

// The folder keeps its parent and changes its last part: Root/Old with the name New becomes
// Root/New. The root itself is refused, because RootFolder would then name a folder that is gone.
bool PresetManager::RenameFolder(const std::string& name, const fs::path& path) {
  if (!PresetDocument::IsValidFolderName(name) || PresetBrowser.RootFolder.empty() || path.empty()) return false;
  std::error_code ec;
  if (fs::equivalent(path, PresetBrowser.RootFolder, ec)) return false;
  // Both the folder and its new place must lie in the user preset folder.
  if (!PresetDocument::TypedNamePath(PresetBrowser.RootFolder, path.parent_path(), name, ProductName)) return false;
  if (!IsInFolder(path, PresetBrowser.RootFolder, true)) return false;
  const fs::path target = path.parent_path() / Utf8ToPath(name);
  // Tested beforehand because a rename can replace an existing empty directory on some systems.
  if (fs::exists(target, ec) || ec) return false;
  fs::rename(path, target, ec);
  if (ec) {
    Logger::Log("[PresetManager] RenameFolder: the folder cannot be renamed");
    return false;
  }
  PresetBrowser.QueueScanRequest(PresetBrowser.RootFolder, PresetBrowser.CurrentFolder, std::string(), fs::path());
  return true;
}

// Deleting takes two presses. DeletePresetArmed is true at rest: the first press makes it false
// and turns the fill on, and a press that finds it false deletes the selected preset.
void PresetManager::DeletePresetPress() {
  if (DeletePresetArmed) {
    DeletePresetArmed = false;
    SetArmedLook(B_DeletePreset, true);
    return;
  }
  // Back to rest before the deletion, so the next press is a first press again even when no row is
  // selected.
  DeletePresetArmed = true;
  SetArmedLook(B_DeletePreset, false);
  if (const FI* row = PresetBrowser.GetSelectedItem()) {
    DeletePresetRow(row, true);
    // The panel's rows may still hold the deleted preset's texts, so they are emptied and the
    // panel is closed.
    for (size_t i = 0; i < AttributePanel.Rows.size(); ++i) AttributePanel.SetRowText(i, std::string());
    AttributePanel.SetOpen(false, true);
  }
}

// Takes the same two presses, but acts on the hovered row: selecting a folder enters it, so there
// is no selected folder row to rely on. The row is looked up at the second press.
void PresetManager::DeleteFolderPress() {
  if (DeleteFolderArmed) {
    DeleteFolderArmed = false;
    SetArmedLook(B_DeleteFolder, true);
    return;
  }
  DeleteFolderArmed = true;
  SetArmedLook(B_DeleteFolder, false);
  const FI* row = PresetBrowser.GetHoveredItem();
  if (row == nullptr || !row->IsFolderRow()) return;
  std::error_code ec;
  // The root folder itself, and a path that IsInFolder does not place under it, are left alone.
  if (fs::equivalent(row->Path, PresetBrowser.RootFolder, ec)) return;
  if (!IsInFolder(row->Path, PresetBrowser.RootFolder, true)) return;
  RecyclePath(row->Path);
  PresetBrowser.QueueScanRequest(PresetBrowser.RootFolder, PresetBrowser.CurrentFolder, std::string(), fs::path());
}

// A box from 0 to 2 sets that mode. Another value, such as the -1 of a press beside the boxes,
// steps on: 0 to 1, 1 to 2, 2 to 0.
void PresetManager::ChooseFactoryMode(int box) {
  if (box >= 0 && box <= 2) {
    FactoryMode = box;
  } else if (++FactoryMode > 2) {
    FactoryMode = 0;
  }
  ReloadPresets(true);
}

// ---- comparators ----------------------------------------------------------------------

bool PresetManager::CompareName(const FI& a, const FI& b) { return LowerBefore(a, b, "Name"); }
bool PresetManager::CompareAuthor(const FI& a, const FI& b) { return LowerBefore(a, b, "Author"); }
bool PresetManager::CompareTags(const FI& a, const FI& b) { return LowerBefore(a, b, "Tags"); }

// Plain text order will not do for lengths, as it puts "10" before "2".
bool PresetManager::CompareLength(const FI& a, const FI& b) {
  return LengthTextBefore(CellText(a, "Length"), CellText(b, "Length"));
}

// Compared by number because note names do not sort by pitch as text: "A3" comes before "C1"
// there.
bool PresetManager::CompareNote(const FI& a, const FI& b) {
  return NoteNameToNumber(CellText(a, "Note")) < NoteNameToNumber(CellText(b, "Note"));
}

bool PresetManager::CompareDate(const FI& a, const FI& b) {
  return DateTextBefore(CellText(a, "Date"), CellText(b, "Date"));
}

// ---- the work preset and the idle step ------------------------------------------------

void PresetManager::SetWorkPreset(WorkPreset* work) {
  Current = work != nullptr ? work : &OwnWork;
  InstallWorkHooks();
}

// Both hooks capture this, so they must not be called once the manager is gone.
void PresetManager::InstallWorkHooks() {
  Current->OnNameChanged = [this] { PresetBar.NamePlane.Redraw(); };
  Current->ShowPreset = [this](const std::string& path, bool isRam) { ShowWorkPreset(path, isRam); };
}

// Builds a throwaway item for the path, so the browser can be asked to show a preset that has no
// row at the moment.
void PresetManager::ShowWorkPreset(const std::string& path, bool isRam) {
  if (path.empty()) return;
  FI probe;
  probe.Browser = &PresetBrowser;
  const fs::path p = Utf8ToPath(path);
  // A preset marked as factory whose path exists on disk is treated as a file. Otherwise the
  // memory list is refilled first, without a scan, before the probe is pointed at it.
  if (isRam && !ExistsQuietly(p)) {
    ReloadPresets(false);
    probe.SetRamFile(p);
  } else {
    probe.SetPath(p);
  }
  PresetBrowser.ShowItem(&probe);
}

// Serves what other code has requested through PendingStep, PendingSaveRow and PanelDetachRequest.
// A request is cleared before it is carried out, so one raised during the work is kept for the
// next call.
void PresetManager::OnIdle() {
  if (PendingStep != -1) {
    // 1 steps forward and another value back; -1 means that no step is waiting.
    const bool forward = PendingStep == 1;
    PendingStep = -1;
    PresetBrowser.StepSelection(forward);
    if (PlayOnClick) PlayRequest = true;
  }
  if (FI* pending = PendingSaveRow) {
    PendingSaveRow = nullptr;
    // A scan may have dropped the row since the request, so the pointer is looked up among the
    // live rows before it is dereferenced.
    const std::vector<FI*> items = PresetBrowser.GetItems();
    if (std::find(items.begin(), items.end(), pending) != items.end()) {
      // Works on a copy, because a factory row is turned into a file row below and the listed one
      // must stay a factory row.
      FI copy;
      copy.Browser = &PresetBrowser;
      copy.CopyFrom(*pending);
      if (copy.IsRam) {
        // A factory preset becomes a user preset of its name in the shown folder.
        const fs::path path = GetPresetFilePath(copy.Name);
        copy.IsRam = false;
        copy.IsFolder = false;
        copy.Path = path;
      }
      // A user preset is written over its own file, wherever a search found
      // it; the write replaces the file whole, so nothing is deleted first.
      if (!copy.Path.empty()) SavePresetRow(&copy, std::string());
    }
  }
  if (PanelDetachRequest && Hub != nullptr && AttributePanel.HasGraphics()) {
    PanelDetachRequest = false;
    AttributePanel.Detach(nullptr);
  }
  // The browser's switch replaces PlayOnClick on each idle call, so a value written elsewhere does
  // not last. The step above still used the previous value.
  PlayOnClick = PresetBrowser.GetListenOnClick();
  PresetBrowser.OnIdle();
  // Catches changes that come without a mouse event, such as new rows or an entry that has closed.
  if (!OwnPlane.Hidden) UpdateRowButtons(nullptr);
  // A display name of "-" counts as having nothing to save.
  PresetBar.SaveAvailable = CurrentPreset().GetDisplayName() != "-";
}

}  // namespace VELMOR
