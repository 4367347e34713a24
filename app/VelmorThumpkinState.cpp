// The main object's side of the plug-in state: the state hooks into the
// device chains, the wave designer and the note envelope, the side effects
// of the global settings, and the kick length shown in the editor.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "app/VelmorThumpkin.h"
#include "core/InitialPreset.h"
#include "core/MidiEngine.h"
#include "devices/models/OscillatorDevice.h"
#include "engine/DeviceAutomation.h"
#include "engine/DeviceFrame.h"
#include "foundation/Logger.h"
#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"
#include "host/IKitAPIBase.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

void VelmorThumpkin::InstallStateHooks() {
  PlugState::Hooks& h = State.hooks;
  h.SetViewLoopLength = [this](const SampleLength& length) {
    SetViewLoopLength(length.mLength, SampleLength::Unclassified);
  };
  h.DevicesText = [this] { return MainChain ? MainChain->DevicesToString() : std::string(); };
  // "RootNote": every oscillator of the main chain's tree counts for "-";
  // the root notes are those of the oscillators that are on.
  const auto oscillators = [this] {
    std::vector<OscillatorDevice*> found;
    if (!MainChain) return found;
    for (ThumpkinDevice* device : MainChain->GetAllDevices())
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
    if (!MainChain || !MainChain->StringToDevices(text, item)) return false;
    // Reading the curves marks them changed; a load is no edit of the user's.
    for (ThumpkinDevice* device : MainChain->GetAllDevices()) {
      (void)device->TakeChanged();
      device->interacted = false;
      const DeviceFrame* frame = MainChain->FrameOf(device);
      for (DeviceAutomation* lane : frame != nullptr ? frame->laneRows : std::vector<DeviceAutomation*>()) {
        if (lane == nullptr) continue;
        (void)lane->TakeCurveEdit();
        (void)lane->TakeValueEdited();
        lane->Switched = false;
      }
    }
    // A load renders (and its render lowers the load-pending flag).
    MainChain->Chain.processor.RequestRender();
    mLoadEchoes = true;
    return true;
  };
  h.LastTreeRead = [this] {
    PlugState::TreeRead read;
    read.devices = MainChain ? MainChain->GetAllDevices().size() : 0;
    read.leftOut = MainChain ? MainChain->Chain.LeftOut.size() : 0;
    return read;
  };
  h.WaveDesignerText = [this] { return TableSwitch.StateToString(); };
  h.ReadWaveDesigner = [this](const std::string& text) { TableSwitch.StringToState(text); };
  h.NoteEnvelopeText = [this] { return Envelope.StateToString(); };
  h.ReadNoteEnvelope = [this](const StorageItem* item, std::string_view text) { Envelope.StringToState(item, text); };
  h.SettingApplied = [this](std::string_view key) {
    ApplySetting(key);
    // The buttons that show a setting follow a loaded one.
    static constexpr std::string_view kShown[] = {"ShowGrid",   "ShowScale", "KeySnap",  "AutomaticScaling",
                                                  "LengthMode", "LabelSize", "GainAdjust", "Velocity"};
    for (std::string_view shown : kShown)
      if (key == shown) SyncButtonsToSettings();
  };
  InstallPresetSettings(h);
  h.RefreshSettings = [this](GlobalSettings& s) {
    RefreshPresetSettings(s);
    s.GainDb = Playback.GainDb.load();
    s.Velocity = mVelocityPercent.load();
    s.ConcertPitch = mHub.Tune->A4;
    s.WindowWidth = mWindowWidth;
    s.WindowHeight = mWindowHeight;
  };
  h.InformHost = [this] {
    if (mHub.API != nullptr) mHub.API->InformHostOfAllParams();
  };
  h.StateChanged = [this] {
    RefreshHostText();
    Buttons.UpdateUndoRedo();
  };
}

void VelmorThumpkin::ApplySetting(std::string_view key) {
  const GlobalSettings& s = State.Settings;
  if (key == "ConcertPitch") {
    mHub.Tune->A4 = s.ConcertPitch;
  } else if (key == "PlugWindowSize") {
    // Takes effect with the next editor (the resize task comes with the
    // editor's layout).
    mWindowWidth = s.WindowWidth;
    mWindowHeight = s.WindowHeight;
    if (s.LoadPlugWindowSizeFromPluginState) RequestEditorSize(s.WindowWidth, s.WindowHeight);
  } else if (key == "GainAdjust") {
    Playback.GainDb.store(s.GainDb);
    SendGainToHost();
  } else if (key == "Limiter") {
    // The next render is played with the new scale. A load is no edit of
    // the user's: it raises no user interaction, so no undo entry follows.
    Playback.Limiter.store(s.Limiter);
    SendGainToHost();
    if (MainChain) MainChain->Chain.processor.RequestRender();
  } else if (key == "LoadFactoryPresets" || key == "PlayPresetOnClick") {
    ApplyPresetSetting(key);
  } else if (key == "ShowToolTips") {
    if (mHub.Tips != nullptr) mHub.Tips->Enabled = s.ShowToolTips;
  } else if (key == "Velocity") {
    // A stale echo of the host is ignored once (only when the host was told).
    if (SetVelocitySensitivity(static_cast<int>(s.Velocity))) mVelocityLoaded.store(true);
  }
}

void VelmorThumpkin::ViewLoopLengthSet(double samples) {
  Buttons.ViewLoop.SetLength(samples, SampleLength::Bars, false);
}

}  // namespace VELMOR
