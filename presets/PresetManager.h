// VELMOR::PresetManager: the preset page. A file browser lists the user's
// preset files together with the factory presets (columns read from each
// preset's header), rows are loaded into the plug-in through a request the
// main object's idle step applies, the current sound is saved as a preset,
// and folders are made, renamed and deleted. It owns the preset bar and the
// attribute panel, and reaches the work preset (the plug-in state's record)
// through a pointer the main object sets.
//
// Files are never lost on the way: a save writes the new document beside the
// old file and renames it over it (a failed save returns false and keeps
// everything), typed names and folder names lead only into sub-folders of
// the user preset folder, and without a Documents folder there is no user
// preset folder at all (nothing is created anywhere).
// Thread: ui; ReadRowHeader also on the browser's scan thread (through the
// copy MakeScanItemInfo hands it). Owns its planes, the browser, the bar and
// the panel; the hub and the work preset are observed.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PresetSettings.h"
#include "core/WorkPreset.h"
#include "foundation/Storage.h"
#include "foundation/VelmorColor.h"
#include "planes/Plane.h"
#include "planes/Variable.h"
#include "presets/FactoryPresets.h"
#include "presets/FileBrowser.h"
#include "presets/PresetBar.h"
#include "presets/PresetPanel.h"
#include "widgets/Button.h"

namespace VELMOR {

class PresetManager {
 public:
  using FileItem = FileBrowser::FileItem;
  using FsPath = std::filesystem::path;
  using HardcodePreset = VELMOR::HardcodePreset;
  using WorkPreset = VELMOR::WorkPreset;
  using PresetRemoteControl = VELMOR::PresetRemoteControl;
  using PresetPanel = VELMOR::PresetPanel;

  // One extra column value of a row.
  struct Attribute {
    std::string Name;
    std::string Text;
  };
  using AttributeList = std::vector<Attribute>;
  using AttributeFunction = std::function<AttributeList(const StorageItem&, std::string_view)>;

  // The colour members the page, the bar and the panel read (linked by the
  // main object): the bar's arrows, name and save button; the attribute
  // panel with its fields and their text entries; the add button; the
  // factory switch with its option boxes; the new-folder button; the folder
  // name fields' entries; the row buttons' panel and the armed delete fill.
  enum ColorSlot : int {
    kNavButtonFill, kNavButtonBorder, kNavButtonArrow, kPresetNameText, kSaveCopyFill, kSaveCopyBorder,
    kSaveCopyText, kPanelFill, kPanelRowText, kPanelRowFill, kPanelRowBorder, kPanelEntryFill, kPanelEntryText,
    kPanelSaveText, kPanelSaveFill, kPanelSaveBorder, kButtonFill, kButtonBorder, kButtonText, kOptionFill,
    kPresetNameFill, kPanelBorder, kPanelEntryBorder, kOptionText, kOptionBorder, kFactoryFill, kFactoryBorder,
    kFactoryText, kFolderButtonFill, kFolderButtonBorder, kFolderButtonText, kFolderEntryFill, kFolderEntryText,
    kFolderEntryBorder, kRowPanelFill, kDeleteArmedFill,
    kColorSlotCount
  };

  PresetManager();
  ~PresetManager();
  PresetManager(const PresetManager&) = delete;
  PresetManager& operator=(const PresetManager&) = delete;

  // ---- planes (PresetManagerPlanes.cpp) ----
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const ikit::igfx::IRECT* rect,
                 PlaneStyle* style, LayoutManager::LayoutRect* parent, bool, bool);
  void RemoteFunctions();
  // Attaches the page from z-index n; returns the next free index.
  int Attach(ikit::igfx::IGfx* g, int n);
  void UpdateRowButtons(ikit::igfx::IGfx* g);
  void ShowRowButtons(bool folderRow, bool ramRow);
  void AddPreset();
  void EditPreset();
  void BeginNewFolder();
  void EndNewFolder(const std::string& text);
  void BeginRenameFolder();
  void EndRenameFolder(const std::string& text);
  void DrawFactoryButton(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void DrawNewFolderButton(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);

  // ---- documents, rows and folders (PresetManagerRows.cpp) ----
  std::string GetPresetExtension() const;
  std::string GetPresetFileName(std::string_view name) const;
  // The file a typed name stands for in the browser's current folder
  // ("a/b": the file b in the sub-folder a); empty when the name is refused
  // or there is no user preset folder.
  FsPath GetPresetFilePath(std::string_view name) const;
  std::string MakePresetDocument(std::string_view state, std::string_view author, std::string_view tags) const;
  static std::string ReadPresetHeaderText(const FsPath& path);
  void SetPresetsRootFolder(const FsPath& path);
  std::string GetPresetsRootFolder() const;
  // Its folders, play switch and factory mode into the instance's record
  // of them (which the settings record is refreshed from).
  void StoreSettings(PresetSettings& record) const;

  void LoadPresetRow(const FileItem* row);
  // Writes the current sound (or `state`) as the preset of the row's "Name",
  // "Author" and "Tags" cells to the row's Path. False, with every file as it
  // was and the work preset unchanged, for an in-memory row, a row without a
  // path, or a failed write.
  bool SavePresetRow(const FileItem* row, std::string state);
  void DeletePresetRow(const FileItem* row, bool rescan);
  void ShowRowAttributes(const FileItem* row);

  void ReadRowHeader(FileItem& row) const;
  // ReadRowHeader with copies of what it reads, for one scan.
  FileBrowser::ItemInfoFunction MakeRowHeaderReader() const;
  void SelectFunc(FileItem* row);
  void SelectWorkPresetRow();
  void ReloadPresets(bool rescan);
  void LoadHardcodePresets();
  // Makes the user preset folder (Documents/Velmor/<product>Presets) and
  // lists it; false, and nothing made, when there is no Documents folder or
  // the folder cannot be made.
  bool SetupUserPresetFolder();
  // One new folder in the current folder; false when the name is refused,
  // it exists or it cannot be made.
  bool CreateFolder(const std::string& name);
  // The folder at `path` (inside the root, not the root) gets a new name;
  // false when the name is refused, the target exists or the rename fails.
  bool RenameFolder(const std::string& name, const FsPath& path);
  void DeletePresetPress();
  void DeleteFolderPress();
  // A press on the factory switch: box 0, 1 or 2, or -1 between the boxes
  // (the next mode).
  void ChooseFactoryMode(int box);
  void OnIdle();

  // Column comparators (true: a before b).
  static bool CompareName(const FileItem& a, const FileItem& b);
  static bool CompareAuthor(const FileItem& a, const FileItem& b);
  static bool CompareTags(const FileItem& a, const FileItem& b);
  static bool CompareLength(const FileItem& a, const FileItem& b);
  static bool CompareNote(const FileItem& a, const FileItem& b);
  static bool CompareDate(const FileItem& a, const FileItem& b);

  WorkPreset& CurrentPreset() { return *Current; }
  const WorkPreset& CurrentPreset() const { return *Current; }
  // The record the manager follows (the plug-in state's); null: its own.
  void SetWorkPreset(WorkPreset* work);

  // ---- members ----
  VELMOR::Hub* Hub = nullptr;
  std::array<VelmorColor, kColorSlotCount> Colors;
  std::array<float, 3> BorderWidths{1.f, 1.f, 1.f};
  PresetRemoteControl PresetBar;
  std::string ProductName = "Thumpkin";
  int DocumentVersion = 1;
  std::string FolderNameText;
  bool PlayOnClick = true;
  std::string PresetStateText;
  bool LoadRequest = false;
  bool PlayRequest = false;
  int FactoryMode = 1;  // 0 "Off", 1 "Mixed", 2 "Only"
  Variable V_NewFolder;
  Variable V_RenameFolder;
  Button B_AddPreset;
  Button B_DeletePreset;
  Button B_EditPreset;
  Button B_FactoryPresets;
  Button B_NewFolder;
  Button B_DeleteFolder;
  Button B_RenameFolder;
  bool DeletePresetArmed = true;
  bool DeleteFolderArmed = true;
  VELMOR::Plane P_EditPanel;
  PlaneStyle ButtonStyle;
  PresetPanel AttributePanel{this};
  std::function<void()> CaptureState = [] {};
  bool PanelDetachRequest = false;
  std::string HeaderStopName = "PresetHeader";
  AttributeFunction AttributeProvider = [](const StorageItem&, std::string_view) { return AttributeList{}; };
  std::function<std::vector<HardcodePreset>()> HardcodePresetProvider = [] { return std::vector<HardcodePreset>{}; };
  // The owner's width unit (installed by the main object: a seventh of its
  // work area's width times the UI scaling); 0 until installed.
  std::function<float()> SizeUnitProvider = [] { return 0.f; };
  VELMOR::Plane OwnPlane;
  FileBrowser PresetBrowser;
  int PendingStep = -1;
  FileItem* PendingSaveRow = nullptr;
  std::array<ikit::igfx::IRECT, 3> FactoryOptionRects{};
  std::string Name;
  FsPath RenamePath;  // the folder a rename entry is for

 private:
  WorkPreset OwnWork;
  WorkPreset* Current = &OwnWork;
  void InstallWorkHooks();
  void ShowWorkPreset(const std::string& path, bool isRam);
  // A row button that shows an icon, more opaque while hovered.
  // Construct's steps: the browser with its columns and row callbacks; the
  // two folder-name fields; the row buttons (add, the edit panel with edit
  // and delete, delete folder); the page buttons (new and rename folder,
  // factory presets).
  void BuildBrowser(PlaneStyle* style, bool useLayout);
  void BuildFolderFields(PlaneStyle* style);
  void BuildRowButtons(PlaneStyle* style, bool useLayout);
  void BuildPageButtons(PlaneStyle* style, bool useLayout);
  void ConstructIconButton(Button& b, const std::string& suffix, const PlaneStyle* style, const char* icon,
                           float scale, float rest, float hovered);
  // The text entry of a folder name field over `box`.
  void OpenFolderEntry(Variable& field, const ikit::igfx::IRECT& box, const std::string& text,
                       std::function<void(const char*)> completion);
};

}  // namespace VELMOR
