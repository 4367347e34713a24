// The core's side of the plug-in state: the state's hooks into the chains,
// the note envelope and the records of what the editor side shows (the view
// ports' views, the wave-table switch's edit state), the host state and the
// default configuration, and the side effects of the settings the core
// keeps (concert pitch, gain, limiter, velocity). The editor side installs
// its own hooks over some of these when it is built.
// Thread: ui.
#include <string>
#include <utility>
#include <vector>

#include "core/ThumpkinCore.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/WaveTableModel.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"

namespace VELMOR {

void ThumpkinCore::ConnectState() {
  State.Library = &Samples;
  // What a new instance shows of its settings: the oscillograms' second
  // channel choice and, as the sample browser's default folder, the
  // Documents folder.
  State.Settings.ChanSelect = 1;
  if (State.Settings.DefaultSampleBrowserPath.empty())
    State.Settings.DefaultSampleBrowserPath = PathText(DocumentsFolder());
  // The devices' drawings in their first mode at full weight (the output
  // panel's master switch shows it).
  State.MasterAdjuster.ModeA = true;
  State.MasterAdjuster.OnWeight = 1.f;
  // The preset settings start with the user preset folder, made now, and
  // the settings record's switches.
  PresetRecord.SetUpUserFolder();
  PresetRecord.TakeSwitches(State.Settings);
  InstallStateHooks();
  // A host thread only copies the finished text, which the ui thread rebuilds
  // at every commit, load and undo step. A host text that waits for the idle
  // step is what the plug-in is about to become: a save before that tick
  // hands it back rather than the old sound.
  HostState.SaveFunc = [this] { HostState.Text = HostStateToSave(); };
  HostState.LoadFunc = [this] { State.ReadHostText(std::move(HostState.Text)); };
  // A text that cannot be read at all is refused before anything changes.
  HostState.Accepts = [this](std::string_view text) { return State.HostTextReadable(text); };
  // Logs and leaves the path empty when Documents can't take the folder.
  DefaultConfigFile.SetPath("Velmor", "Thumpkin.Velmor");
  DefaultConfigFile.SaveFunc = [this] { DefaultConfigFile.Text = State.SaveState(true, true, true, true); };
  DefaultConfigFile.LoadFunc = [this] {
    SampleLibrary::EmptySampleRepair::Instance().Apply(DefaultConfigFile.Text);
    State.LoadState(DefaultConfigFile.Text, true);
    State.CommitState();
  };
}

void ThumpkinCore::InstallStateHooks() {
  PlugState::Hooks& h = State.hooks;
  h.SetViewLoopLength = [this](const SampleLength& length) {
    SetViewLoopLength(length.mLength, SampleLength::Unclassified);
  };
  h.DevicesText = [this] { return mChainsBuilt ? MainModel.DevicesToString() : std::string(); };
  // "RootNote": every oscillator of the main chain's tree counts for "-";
  // the root notes are those of the oscillators that are on.
  const auto oscillators = [this] {
    std::vector<OscillatorDevice*> found;
    if (!mChainsBuilt) return found;
    for (ThumpkinDevice* device : MainModel.GetAllDevices())
      if (auto* osc = dynamic_cast<OscillatorDevice*>(device)) found.push_back(osc);
    return found;
  };
  h.HasOscillator = [oscillators] { return !oscillators().empty(); };
  h.RootNotes = [oscillators] {
    std::vector<double> notes;
    for (const OscillatorDevice* osc : oscillators())
      if (osc->DeviceIsOn) notes.push_back(osc->rootNote.PointNoteNumber());
    return notes;
  };
  h.ReadDevices = [this](const std::string& text, const StorageItem* item) {
    if (!mChainsBuilt || !MainModel.StringToDevices(text, item)) return false;
    TreeLoaded();
    return true;
  };
  h.LastTreeRead = [this] {
    PlugState::TreeRead read;
    read.devices = mChainsBuilt ? MainModel.GetAllDevices().size() : 0;
    read.leftOut = mChainsBuilt ? MainModel.LeftOut.size() : 0;
    return read;
  };
  // A loaded state's global phase becomes every oscillator's own phase (the
  // load leaves the global flag off and renders).
  h.ApplyGlobalPhase = [this](double start, bool inverted) {
    if (!mChainsBuilt) return;
    for (ThumpkinDevice* device : MainModel.GetDevicesOfType<ThumpkinDevice>(ThumpkinDevice::Oscillator)) {
      auto* oscillator = device->As<OscillatorDevice>();
      if (oscillator == nullptr) continue;
      oscillator->PhaseStartPerc = start;
      oscillator->PhaseStartInverted = inverted;
      oscillator->needsUpdate = true;
    }
  };
  // What the editor side shows, kept as it was read.
  h.WaveDesignerText = [this] { return WaveEdit.Text(); };
  h.ReadWaveDesigner = [this](const std::string& text) { ReadWaveEdit(text); };
  h.ViewPortText = [this](int which) { return ViewPorts[which == 0 ? 0 : 1].Text(); };
  h.ReadViewPort = [this](int which, const StorageItem& item, std::string_view text) {
    ViewPorts[which == 0 ? 0 : 1].Read(item, text);
  };
  h.NoteEnvelopeText = [this] { return Envelope.StateToString(); };
  h.ReadNoteEnvelope = [this](const StorageItem* item, std::string_view text) { Envelope.StringToState(item, text); };
  h.SettingApplied = [this](std::string_view key) { ApplySetting(key); };
  h.PresetFoldersChanged = [this] { PresetRecord.TakeFolders(State.Settings); };
  h.RefreshSettings = [this](GlobalSettings& s) {
    PresetRecord.WriteInto(s);
    s.GainDb = Playback.GainDb.load();
    s.Velocity = mVelocityPercent.load();
    s.ConcertPitch = Host.Tune.A4;
  };
  h.InformHost = [this] {
    if (Host.Params != nullptr) Host.Params->InformHostOfAllParameters();
  };
  h.StateChanged = [this] { RefreshHostText(); };
}

void ThumpkinCore::TreeLoaded() {
  // Reading the curves marks them changed; a load is no edit of the user's.
  for (ThumpkinDevice* device : MainModel.GetAllDevices()) {
    (void)device->TakeChanged();
    device->interacted = false;
  }
  // A load renders (and its render lowers the load-pending flag).
  MainModel.processor.RequestRender();
  mLoadEchoes = true;
}

void ThumpkinCore::ReadWaveEdit(std::string_view text) {
  const std::optional<WaveEditState> read = WaveEditState::Read(text);
  if (!read) return;
  if (read->DeviceType) mWaveEditType = *read->DeviceType;
  if (read->Device != -1 && read->Wave != -1) {
    // The switch on screen takes a target whose device is listed and whose
    // wave is in its table: the table the device keeps.
    WaveEdit.DeviceType.reset();
    WaveEdit.Device = -1;
    WaveEdit.Wave = -1;
    if (mWaveEditType == ThumpkinDevice::Oscillator || mWaveEditType == ThumpkinDevice::Distortion) {
      const std::vector<ThumpkinDevice*> listed =
          mChainsBuilt ? MainModel.ListDevicesOfType(mWaveEditType) : std::vector<ThumpkinDevice*>();
      // A device beyond the list: the target stays cleared, and so does the
      // rest of the element (as the switch reads it).
      if (read->Device < 0 || static_cast<size_t>(read->Device) >= listed.size()) return;
      // A wave beyond the device's table leaves the target cleared.
      const WaveTableModel* model = TableModelOf(*listed[static_cast<size_t>(read->Device)]);
      if (read->Wave >= 0 && model != nullptr && static_cast<size_t>(read->Wave) < model->table.Waves.size()) {
        WaveEdit.DeviceType = mWaveEditType;
        WaveEdit.Device = read->Device;
        WaveEdit.Wave = read->Wave;
      }
    }
  }
  if (read->DesignerOpen) WaveEdit.DesignerOpen = *read->DesignerOpen;
}

void ThumpkinCore::ApplySetting(std::string_view key) {
  const GlobalSettings& s = State.Settings;
  if (key == "ConcertPitch") {
    Host.Tune.A4 = s.ConcertPitch;
  } else if (key == "PlugWindowSize") {
    if (s.LoadPlugWindowSizeFromPluginState) WindowSizeAsked = true;
  } else if (key == "LoadFactoryPresets" || key == "PlayPresetOnClick") {
    PresetRecord.TakeSwitches(s);
  } else if (key == "GainAdjust") {
    Playback.GainDb.store(s.GainDb);
    SendGainToHost();
  } else if (key == "Limiter") {
    // The next render is played with the new scale. A load is no edit of
    // the user's: it raises no user interaction, so no undo entry follows.
    Playback.Limiter.store(s.Limiter);
    SendGainToHost();
    if (mChainsBuilt) MainModel.processor.RequestRender();
  } else if (key == "Velocity") {
    // A stale echo of the host is ignored once (only when the host was told).
    if (SetVelocitySensitivity(static_cast<int>(s.Velocity))) mVelocityLoaded.store(true);
  }
}

}  // namespace VELMOR
