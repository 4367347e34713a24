// The main object's side of the plug-in state: the state hooks over the
// core's that reach the screen (the main chain's view and its frames, the
// wave-table switch, the buttons that show settings, the preset manager's
// settings, the window size, the undo buttons), the side effects of the
// settings the editor side keeps, the kick length shown in the editor, and
// what the editor side takes of the running core it is built over.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "app/VelmorThumpkin.h"
#include "core/InitialPreset.h"
#include "core/MidiEngine.h"
#include "engine/DeviceAutomation.h"
#include "engine/DeviceFrame.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

void VelmorThumpkin::InstallStateHooks() {
  PlugState::Hooks& h = Core.State.hooks;
  // A tree is read through the main chain's view (its table follows once,
  // pending requests go); what the frames' lanes noted while the tree was
  // read is no edit of the user's either.
  h.ReadDevices = [this](const std::string& text, const StorageItem* item) {
    if (!MainChain || !MainChain->StringToDevices(text, item)) return false;
    Core.TreeLoaded();
    for (ThumpkinDevice* device : MainChain->GetAllDevices()) {
      const DeviceFrame* frame = MainChain->FrameOf(device);
      for (DeviceAutomation* lane : frame != nullptr ? frame->laneRows : std::vector<DeviceAutomation*>()) {
        if (lane == nullptr) continue;
        (void)lane->TakeCurveEdit();
        (void)lane->TakeValueEdited();
        lane->Switched = false;
      }
    }
    return true;
  };
  h.WaveDesignerText = [this] { return TableSwitch.StateToString(); };
  h.ReadWaveDesigner = [this](const std::string& text) { TableSwitch.StringToState(text); };
  h.SettingApplied = [this, core = h.SettingApplied](std::string_view key) {
    core(key);
    ApplySetting(key);
    // The buttons that show a setting follow a loaded one.
    static constexpr std::string_view kShown[] = {"ShowGrid",   "ShowScale", "KeySnap",  "AutomaticScaling",
                                                  "LengthMode", "LabelSize", "GainAdjust", "Velocity"};
    for (std::string_view shown : kShown)
      if (key == shown) SyncButtonsToSettings();
  };
  InstallPresetSettings(h);
  h.RefreshSettings = [this, core = h.RefreshSettings](GlobalSettings& s) {
    // The preset manager's settings into the core's record, which the
    // core's refresh writes.
    Presets.StoreSettings(Core.PresetRecord);
    core(s);
    s.WindowWidth = mWindowWidth;
    s.WindowHeight = mWindowHeight;
  };
  h.StateChanged = [this, core = h.StateChanged] {
    core();
    Buttons.UpdateUndoRedo();
  };
}

void VelmorThumpkin::ApplySetting(std::string_view key) {
  const GlobalSettings& s = Core.State.Settings;
  if (key == "PlugWindowSize") {
    // Takes effect with the next editor (the resize task comes with the
    // editor's layout).
    mWindowWidth = s.WindowWidth;
    mWindowHeight = s.WindowHeight;
    if (s.LoadPlugWindowSizeFromPluginState) RequestEditorSize(s.WindowWidth, s.WindowHeight);
  } else if (key == "LoadFactoryPresets" || key == "PlayPresetOnClick") {
    ApplyPresetSetting(key);
  } else if (key == "ShowToolTips") {
    if (mHub.Tips != nullptr) mHub.Tips->Enabled = s.ShowToolTips;
  }
}

void VelmorThumpkin::TakeCoreState() {
  // The core may have loaded states and run for a while with no editor
  // side: what its loads did to the screen is done now. Each step changes
  // only what differs, so that an editor side built with the instance
  // starts exactly as before.
  const GlobalSettings& s = Core.State.Settings;
  // The view ports' views, and the waveform of each chain's last result.
  for (int i = 0; i < 2; ++i) {
    ViewPort& vp = i == 0 ? CDCVP : WTDVP;
    const ViewPortState& core = Core.ViewPorts[static_cast<size_t>(i)];
    if (core.Text() != vp.StateText()) vp.TakeViews(core);
    const std::vector<double>& overview = (i == 0 ? Core.MainModel : Core.DesignerModel).Overview();
    if (!overview.empty()) vp.SetWaveform(overview);
  }
  // The wave-table switch's edit state, read as the switch reads a state's.
  if (const std::string edit = Core.WaveEdit.Text(); edit != TableSwitch.StateToString())
    TableSwitch.StringToState(edit);
  // The window's size; one a loaded state asked for is applied once an
  // editor is attached.
  mWindowWidth = s.WindowWidth;
  mWindowHeight = s.WindowHeight;
  if (Core.WindowSizeAsked) RequestEditorSize(s.WindowWidth, s.WindowHeight);
  // The preset manager: the core's folders (then a scan) and switches.
  PresetSettings kept;
  Presets.StoreSettings(kept);
  const PresetSettings& record = Core.PresetRecord;
  if (kept.RootFolder != record.RootFolder || kept.CurrentFolder != record.CurrentFolder) {
    Presets.PresetBrowser.RootFolder = Utf8ToPath(record.RootFolder);
    Presets.PresetBrowser.CurrentFolder = Utf8ToPath(record.CurrentFolder);
    Presets.PresetBrowser.QueueScanRequest({}, {}, std::string(), {});
  }
  if (kept.FactoryMode != record.FactoryMode) {
    Presets.FactoryMode = record.FactoryMode;
    Presets.ReloadPresets(false);
  }
  if (kept.PlayOnClick != record.PlayOnClick) {
    Presets.PresetBrowser.SetListenOnClick(record.PlayOnClick);
    Presets.PlayOnClick = record.PlayOnClick;
  }
  if (mHub.Tips != nullptr) mHub.Tips->Enabled = s.ShowToolTips;
  // The zoom options reach the view ports and the options table as after
  // every read of a state (the start sound's too, which may still be to
  // come: then it does that).
  if (!Core.ResetToInitRequested) Core.State.hooks.ZoomOptionsChanged();
  // The kick length, the envelope's knobs, the global phase handle and the
  // buttons and read-outs that show settings.
  if (const SampleLengthSelector* shown = Buttons.ViewLoop.Selected;
      shown != nullptr && shown->Length.mLength != Core.State.ViewLoop.mLength)
    ViewLoopLengthSet(Core.State.ViewLoop.mLength);
  EnvelopePanel.SyncKnobs();
  GlobalPhase.Update();
  SyncButtonsToSettings();
  // The undo history's first entry was made before the buttons were.
  Buttons.UpdateUndoRedo();
}

void VelmorThumpkin::ViewLoopLengthSet(double samples) {
  Buttons.ViewLoop.SetLength(samples, SampleLength::Bars, false);
}

}  // namespace VELMOR
