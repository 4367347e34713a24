// The main object's host parameters and its plug-in state: the parameter
// table, the state hooks into the device chains and the note envelope, the
// side effects of the global settings, the finished host text and the reset
// to the initial sound.
// Thread: setup for InitParams; ui for the rest, except HostStateText (any).
#include <algorithm>
#include <cmath>

#include "app/InitialPreset.h"
#include "app/VelmorThumpkin.h"
#include "devices/models/OscillatorDevice.h"
#include "engine/DeviceAutomation.h"
#include "engine/DeviceFrame.h"
#include "foundation/Logger.h"
#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"
#include "host/IKitAPIBase.h"
#include "host/MidiEngine.h"

namespace VELMOR {

void VelmorThumpkin::InitParams(ikit::IKitAPIBase* api) {
  if (api == nullptr || api->NParams() < kNumParams) return;
  api->ParamAt(kGain)->InitAsDouble("Gain", 0.0, -20.0, 10.0, 0.01, "dB");
  api->ParamAt(kVelocitySensitivity)->InitAsPercent();
  // The defaults are those of the envelope's knobs, so that a host's reset
  // to default gives the sound a fresh instance plays.
  const char* names[] = {"Attack", "Decay", "Sustain", "Release"};
  for (int i = 0; i < 4; ++i)
    api->ParamAt(kAttack + i)->InitAsDouble(names[i], mEnvelope[i].load(), 0.0, 100.0, 0.001, "%");
  mApiName = api->GetApiName();
  // The envelope's stages reach the host from the editor side.
  Envelope.TellHost = [this](int param, double normalized) {
    normalized = std::clamp(normalized, 0.0, 1.0);
    if (ParamDiffers(param, normalized)) mHub.API->SendParameterValueFromUI(param, normalized);
  };
}

bool VelmorThumpkin::ParamDiffers(int paramIdx, double normalized) const {
  if (mHub.API == nullptr) return false;
  const ikit::IParam* param = mHub.API->ParamAt(paramIdx);
  return param != nullptr && std::abs(param->GetNormalizedValue() - normalized) > 1e-12;
}

bool VelmorThumpkin::SetVelocitySensitivity(int percent) {
  percent = std::clamp(percent, 0, 100);
  mVelocityPercent.store(percent);
  mHub.Midi->VelocityScale = static_cast<float>(percent / 100.0);
  if (!ParamDiffers(kVelocitySensitivity, percent / 100.0)) return false;
  mHub.API->SetParamFromUI(kVelocitySensitivity, percent / 100.0);
  return true;
}

void VelmorThumpkin::SendGainToHost() {
  const double db = std::clamp(Playback.GainDb.load(), -20.0, 10.0);
  if (ParamDiffers(kGain, (db + 20.0) / 30.0)) mHub.API->SendParameterValueFromUI(kGain, (db + 20.0) / 30.0);
}

std::string VelmorThumpkin::HostStateText() const {
  std::lock_guard<std::mutex> lock(mHostTextLock);
  return mHostText;
}

void VelmorThumpkin::RefreshHostText() {
  std::string text = State.WriteHostText();
  std::lock_guard<std::mutex> lock(mHostTextLock);
  mHostText = std::move(text);
}

void VelmorThumpkin::ResetToInit() {
  State.EmptySlots();
  State.LoadState(InitialPresetText(), false);
  RefreshHostText();
}

void VelmorThumpkin::SetViewLoopLength(double samples, int unit) {
  if (!(samples >= 1.0) || !std::isfinite(samples)) return;
  // The length selectors' upper bound, 8 bars, holds for a loaded length too
  // (a state text must not make every render allocate minutes of samples).
  const double beat = TransportRates::SamplesPerBeat.load(std::memory_order_relaxed);
  if (beat > 0.0) samples = std::min(samples, 8.0 * 4.0 * beat);
  SampleLength& loop = State.ViewLoop;
  if (unit != SampleLength::Unclassified) loop.mUnit = unit;
  if (loop.mLength != samples) {
    loop.mLength = samples;
    loop.UpdateText(loop.mUnit, mHub.Tune != nullptr ? mHub.Tune->A4 : 440.0);
  }
  if (MainChain) MainChain->TerminateProcessThread();
  DesignerChain.TerminateProcessThread();
  // At most 2^31 - 1 samples: the chain's length is an int.
  if (MainChain) MainChain->SignalLength = static_cast<int>(std::min(std::ceil(samples), 2147483647.0));
  DesignerChain.SignalLength = kDesignerSignalLength;
  // The kick-length fields show the new length (no notification).
  Window.ViewLoop.SetLength(loop.mLength, SampleLength::Bars, false);
}

void VelmorThumpkin::LoopLengthIdle() {
  const double rate = TransportRates::SampleRate.load(std::memory_order_relaxed);
  const double beat = TransportRates::SamplesPerBeat.load(std::memory_order_relaxed);
  if (rate == mLoopRate && beat == mLoopBeatSamples) return;
  mLoopRate = rate;
  mLoopBeatSamples = beat;
  SampleLength& loop = State.ViewLoop;
  loop.SetFromText(mHub.Tune != nullptr ? mHub.Tune->A4 : 440.0);
  if (!MainChain || std::ceil(loop.mLength) == static_cast<double>(MainChain->SignalLength)) return;
  SetViewLoopLength(loop.mLength, SampleLength::Unclassified);
  // The published kick has the old length: render the new one.
  MainChain->processor.RequestRender();
}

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
      const DeviceFrame* frame = device->GetFrame();
      for (DeviceAutomation* lane : frame != nullptr ? frame->laneRows : std::vector<DeviceAutomation*>()) {
        if (lane == nullptr) continue;
        (void)lane->TakeCurveEdit();
        (void)lane->TakeValueEdited();
        lane->Switched = false;
      }
    }
    // A load renders (and its render lowers the load-pending flag).
    MainChain->processor.RequestRender();
    mLoadEchoes = true;
    return true;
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
    UpdateUndoRedoButtons();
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
    if (MainChain) MainChain->processor.RequestRender();
  } else if (key == "LoadFactoryPresets" || key == "PlayPresetOnClick") {
    ApplyPresetSetting(key);
  } else if (key == "ShowToolTips") {
    if (mHub.Tips != nullptr) mHub.Tips->Enabled = s.ShowToolTips;
  } else if (key == "Velocity") {
    // A stale echo of the host is ignored once (only when the host was told).
    if (SetVelocitySensitivity(static_cast<int>(s.Velocity))) mVelocityLoaded.store(true);
  }
}

}  // namespace VELMOR
