// The main object's presets: the preset manager's construction with the
// factory presets, the columns the main object adds, the state capture; its
// idle step with the load it asks for; the preset folders and switches in
// the global settings; and the preset bar and page on screen.
// Thread: ui (setup for SetupPresets, inside Construct).
#include "app/VelmorThumpkin.h"
#include "core/InitialPreset.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/PlugMaster.h"
#include "presets/FactoryPresets.h"

namespace VELMOR {

using ikit::igfx::IGfx;

namespace {

// The display text of a state's view-loop length and its root note.
PresetManager::AttributeList PresetColumns(const StorageItem& root, std::string_view text) {
  PresetManager::AttributeList out;
  const StorageItem* plug = root.Find("PresetPlugState", true);
  if (plug == nullptr) return out;
  if (const StorageItem* loop = plug->Find("ViewLoopLength")) {
    if (const StorageItem* length = loop->Find("SLMOD"); length != nullptr && length != loop) {
      const std::string value = length->GetContent(text);
      out.push_back({"Length", value.substr(0, value.find('|'))});
    }
  }
  std::string note = "-";
  if (const StorageItem* root_note = plug->Find("RootNote"); root_note != nullptr && root_note != plug)
    note = root_note->GetContent(text);
  out.push_back({"Note", note});
  return out;
}

// The preset manager's colours and its browser's, linked to their skin keys.
void LinkPresetSkin(PresetManager& m, SkinColors& skin) {
  using P = PresetManager;
  const std::pair<P::ColorSlot, const char*> own[] = {
      {P::kNavButtonFill, "Presets.NavButton.BG"},        {P::kNavButtonBorder, "Presets.NavButton.Border"},
      {P::kNavButtonArrow, "Presets.NavButton.Arrow"},     {P::kPresetNameText, "Presets.Remote.Name.Text"},
      {P::kSaveCopyFill, "Presets.Remote.Save.BG"},        {P::kSaveCopyBorder, "Presets.Remote.Save.Border"},
      {P::kSaveCopyText, "Presets.Remote.Save.Text"},      {P::kPanelFill, "Presets.Panel.BG"},
      {P::kPanelRowText, "Presets.Panel.Var.Text"},        {P::kPanelRowFill, "Presets.Panel.Var.BG"},
      {P::kPanelRowBorder, "Presets.Panel.Var.Border"},    {P::kPanelEntryFill, "Presets.Panel.Var.TE.BG"},
      {P::kPanelEntryText, "Presets.Panel.Var.TE.Text"},   {P::kPanelSaveText, "Presets.Panel.NewButton.Text"},
      {P::kPanelSaveFill, "Presets.Panel.NewButton.BG"},   {P::kPanelSaveBorder, "Presets.Panel.NewButton.Border"},
      {P::kButtonFill, "Presets.AddPreset.Button.BG"},     {P::kButtonBorder, "Presets.AddPreset.Button.Border"},
      {P::kButtonText, "Presets.AddPreset.Button.Text"},   {P::kOptionFill, "Presets.Action.BG"},
      {P::kPresetNameFill, "Presets.Remote.Name.BG"},      {P::kPanelBorder, "Presets.Panel.Border"},
      {P::kPanelEntryBorder, "Presets.Panel.Var.TE.Border"}, {P::kOptionText, "Presets.Action.Text"},
      {P::kOptionBorder, "Presets.Action.Border"},         {P::kFactoryFill, "Presets.FactoryPresets.BG"},
      {P::kFactoryBorder, "Presets.FactoryPresets.Border"}, {P::kFactoryText, "Presets.FactoryPresets.Text"},
      {P::kFolderButtonFill, "Presets.AddFolder.BG"},      {P::kFolderButtonBorder, "Presets.AddFolder.Border"},
      {P::kFolderButtonText, "Presets.AddFolder.Text"},    {P::kFolderEntryFill, "Presets.Variable.TE.BG"},
      {P::kFolderEntryText, "Presets.Variable.TE.Text"},   {P::kFolderEntryBorder, "Presets.Variable.TE.Border"},
      {P::kRowPanelFill, "Presets.Button.Edit.BG"},        {P::kDeleteArmedFill, "Presets.Button.Delete.BG"}};
  static_assert(sizeof(own) / sizeof(own[0]) == P::kColorSlotCount, "every slot follows a key");
  for (const auto& [slot, key] : own) skin.Link(m.Colors[slot], key);
  // The browser's slots take the "Presets.FB." keys in the table's order.
  int slot = 0;
  for (const SkinEntry& entry : SkinTable()) {
    if (slot >= FileBrowser::kFolderIconInk) break;
    if (std::string_view(entry.Key).rfind("Presets.FB.", 0) == 0) skin.Link(m.PresetBrowser.Colors[slot++], entry.Key);
  }
}

}  // namespace

std::vector<HardcodePreset> VelmorThumpkin::GetHardcodePresets() { return FactoryPresets(); }

void VelmorThumpkin::SetupPresets() {
  PresetStyle = Styles.ButtonStyle;
  Presets.SetWorkPreset(&Core.State.Work);
  LayoutManager::LayoutRect* content = mHub.Master != nullptr ? mHub.Master->GetContentRect() : nullptr;
  // The page's own planes paint nothing of this style: the browser draws its
  // own colours, the buttons their state.
  Presets.Construct(&mHub, "PresetManager", -1, nullptr, &PresetStyle, content, true, false);
  Presets.PresetBrowser.FileTable.Plane.DrawStyle = false;
  LinkPresetSkin(Presets, Skin);
  Presets.HeaderStopName = "ViewLoopLength";
  Presets.AttributeProvider = PresetColumns;
  Presets.HardcodePresetProvider = [] { return GetHardcodePresets(); };
  Presets.LoadHardcodePresets();
  Presets.SizeUnitProvider = [this] { return Window.WorkRect.W() / 7.f * Core.State.Settings.UIScaling; };
  Presets.CaptureState = [this] { Presets.PresetStateText = Core.CurrentPresetState(); };
  Presets.PresetBar.Construct(&Presets, &mHub, "PresetManager:PresetRemoteControl", -1, nullptr, nullptr, content,
                              true, false);
  // The options panel shows and hides the preset page; closing it closes
  // the attribute panel at once.
  PresetPageShown = [this](bool shown) { ShowPresetPage(shown); };
  PresetPanelChanged = [this](bool open) {
    if (open) return;
    Presets.AttributePanel.SetOpen(false, true);
    Presets.AttributePanel.Detach(nullptr);
    Presets.PanelDetachRequest = false;
  };
  Presets.ReloadPresets(true);
}

void VelmorThumpkin::ShowPresetPage(bool shown) {
  IGfx* g = mAttached ? mHub.Graphics() : nullptr;
  if (g != nullptr && !shown) {
    // Closing the panel shows the page's buttons again: it goes first.
    Presets.AttributePanel.SetOpen(false, true);
    Presets.AttributePanel.Detach(g);
  }
  Presets.OwnPlane.Hide(!shown);
  Presets.PresetBrowser.Hide(!shown);
  // The page's buttons take the main window's rectangles, not the page's.
  for (Plane* p : {static_cast<Plane*>(&Presets.B_AddPreset), static_cast<Plane*>(&Presets.B_NewFolder),
                   static_cast<Plane*>(&Presets.B_FactoryPresets)})
    p->Hide(!shown);
  if (g == nullptr) return;
  if (shown && !mPresetPageAttached) {
    Presets.Attach(g, ZI[ZIndexes::kOptions].Index() + 2);
    mPresetPageAttached = true;
  }
  Presets.UpdateRowButtons(g);
}

void VelmorThumpkin::AttachPresetBar(IGfx* g) {
  mPresetPageAttached = false;
  // Over the side menu's backdrop, with the side menu's buttons.
  Presets.PresetBar.Attach(g, ZI[ZIndexes::kMenu].Index());
}

void VelmorThumpkin::PresetIdle() {
  Presets.OnIdle();
  if (!Presets.LoadRequest) return;
  Presets.LoadRequest = false;
  // A preset is the sound without the global settings.
  Core.State.LoadState(Presets.PresetStateText, false);
  Core.CommitState();
  if (Presets.PlayOnClick && Presets.PlayRequest) {
    Presets.PlayRequest = false;
    Core.PlayWhenRendered.store(true);
  }
}

void VelmorThumpkin::InstallPresetSettings(PlugState::Hooks& h) {
  h.PresetFoldersChanged = [this, core = h.PresetFoldersChanged] {
    // The core's folder rule keeps the browser's folders where a read one
    // does not exist; the browser shows what it gave.
    Core.PresetRecord.RootFolder = Presets.GetPresetsRootFolder();
    Core.PresetRecord.CurrentFolder = WideToUtf8Text(Presets.PresetBrowser.CurrentFolder);
    core();
    Presets.PresetBrowser.RootFolder = Utf8ToPath(Core.PresetRecord.RootFolder);
    Presets.PresetBrowser.CurrentFolder = Utf8ToPath(Core.PresetRecord.CurrentFolder);
    // A scan of the new folders: it is the last one queued, so a scan that
    // still runs with the old ones (the start-up scan) cannot put them back.
    Presets.PresetBrowser.QueueScanRequest({}, {}, std::string(), {});
  };
}

void VelmorThumpkin::ApplyPresetSetting(std::string_view key) {
  const GlobalSettings& s = Core.State.Settings;
  if (key == "LoadFactoryPresets") {
    Presets.FactoryMode = s.FactoryMode;
    Presets.ReloadPresets(false);
  } else if (key == "PlayPresetOnClick") {
    Presets.PresetBrowser.SetListenOnClick(s.PlayPresetOnClick);
    Presets.PlayOnClick = s.PlayPresetOnClick;
  }
}

}  // namespace VELMOR
