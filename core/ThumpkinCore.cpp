// The plug-in instance without its editor side: host parameters, the host
// state text, the start sound, the kick length and the playback of the main
// chain's result.
// Thread: setup, ui, any and audio (see ThumpkinCore.h).
#include "core/ThumpkinCore.h"

#include <algorithm>
#include <cmath>

#include "core/InitialPreset.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/WaveTableModel.h"
#include "foundation/Files.h"
#include "foundation/Storage.h"
#include "foundation/TransportRates.h"

namespace VELMOR {

ThumpkinCore::ThumpkinCore()
    : mRenderSample([this](int j, double** in, double** out, int n) { RenderSample(j, in, out, n); }) {}

ThumpkinCore::~ThumpkinCore() {
  StopRenders();
  if (Host.Sync) Host.Sync->SetOnStopCallback(nullptr);
}

void ThumpkinCore::Construct(HostParameters* params, HostProcessor* processor) {
  if (mConstructed.load()) return;
  ConnectHost(params, processor);
  InitParams();
  CountTransportStops();
  ConnectState();
  BuildChains();
  FinishConstruct();
}

void ThumpkinCore::ConnectHost(HostParameters* params, HostProcessor* processor) {
  Host.Connect(params, processor);
  Host.Midi->QuantizeOff = true;
}

void ThumpkinCore::CountTransportStops() {
  mOnTransportStop = [this] { mTransportStops.fetch_add(1, std::memory_order_relaxed); };
  Host.Sync->SetOnStopCallback(&mOnTransportStop);
}

void ThumpkinCore::FinishConstruct() {
  // The first undo entry; the plug-in's initialize (or else the first idle
  // tick) loads the start sound unless the host has queued a state of its
  // own by then.
  CommitState();
  ResetToInitRequested = true;
  mConstructed.store(true);
}

void ThumpkinCore::StopRenders() {
  if (mChainsBuilt) MainModel.TerminateProcessThread();
  DesignerModel.TerminateProcessThread();
}

void ThumpkinCore::BuildChains() {
  Host.Midi->VelocityScale = static_cast<float>(mVelocityPercent.load() / 100.0);
  // The devices that read samples are built with the chains; the library
  // they load into is capped from here on.
  Samples.SubsetLimitSeconds = kSampleLimitSeconds;
  // Their oscillators and distortions keep their wave tables' model half,
  // which renders and saves the tables with no editor side.
  MainModel.Construct(&Devices, false, KeepWaveTableModels(ThumpkinDeviceKinds()));
  DesignerModel.Construct(&Devices, true, KeepWaveTableModels(ThumpkinDeviceKinds()));
  for (ChainModel* chain : {&MainModel, &DesignerModel}) {
    chain->SampleRate = [this] { return Host.SampleRate(); };
    // The devices' curves keep the length of the kick on the chain's time
    // axis, with their editors on screen or without.
    chain->CurvesKeepLength = true;
  }
  MainModel.HoldBackBehind(DesignerModel);
  // The designer chain starts with its default tree: a wave designer and
  // the wave selector after it.
  DesignerModel.AddDevice(ThumpkinDevice::WaveDesigner, nullptr, -1, false);
  DesignerModel.AddDevice(ThumpkinDevice::WaveSelector, nullptr, -1, false);
  // The peak goes out before the result's ready flag rises.
  MainModel.OnPeak = [this](double peak) { Playback.PublishedPeak.exchange(peak); };
  // A finished render wakes the idle step, which publishes it at once
  // rather than a tick later (the timer is the one running at the launch).
  MainModel.processor.WakeWhenDone = [this] {
    return Host.Params != nullptr ? Host.Params->IdleTickSoon() : std::function<void()>();
  };
  MainModel.OnResultPublished = [this] {
    MainResultPublished = true;
    State.LoadPending = false;  // the render a load asked for is out: undo may step again
    Playback.ResultPublished(PlayWhenRendered.exchange(false));
  };
  Playback.Source = &mFeed;
  Playback.Midi = Host.Midi.get();
  Playback.Envelope = &EnvelopeDsp;
  Playback.Limiter.store(State.Settings.Limiter);
  // The view ports' views start as those on screen start over the chains
  // as they stand now (an editor side built later takes them).
  ViewPorts = {ViewPortState::Start(MainModel.SignalLength), ViewPortState::Start(DesignerModel.SignalLength)};
  mChainsBuilt = true;
}

std::string ThumpkinCore::HostStateToSave() const {
  std::string text;
  if (HostState.NewestQueued(text)) return text;
  // The gain and the velocity sensitivity as the host's parameters have
  // them now, which may be later than the last commit.
  return PlugState::WithHostLevels(HostStateText(), Playback.GainDb.load(), mVelocityPercent.load());
}

bool ThumpkinCore::ApplyReceivedHostStates() {
  bool applied = false;
  while (HostState.TakeQueued()) {
    Logger::Log("[STATE] loaded");
    HostState.LoadFunc();
    applied = true;
  }
  return applied;
}

bool ThumpkinCore::RunRequestedReset() {
  if (!ResetToInitRequested) return false;
  ResetToInitRequested = false;
  // A state the host delivered first wins; it is taken on the next tick.
  if (HostState.QueuedCount() != 0) return false;
  Logger::Log("[Thumpkin] OnIdle -> ResetToInit");
  LoadStartSound();
  return true;
}

void ThumpkinCore::StateIdle() {
  if (ResetToInitRequested) {
    RunRequestedReset();
  } else if (HostState.TakeQueued()) {
    Logger::Log("[STATE] loaded");
    HostState.LoadFunc();
  }
}

void ThumpkinCore::EnvelopeHostIdle() {
  if (!mEnvelopeChanged.exchange(false) || Host.Params == nullptr) return;
  // The host moved a stage: knobs and curve follow (the stages the
  // envelope sent itself are already where the host has them).
  for (int i = 0; i < 4; ++i) {
    const ikit::IParam* stage = Host.Param(kAttack + i);
    if (stage == nullptr) continue;
    const double n = stage->GetNormalizedValue();
    if (std::abs(n * 100.0 - Envelope.Knobs[static_cast<size_t>(i)]) > 1e-9) Envelope.HostChanged(i, n);
  }
}

void ThumpkinCore::OnHostParamChange(int paramIdx) {
  if (!mConstructed.load() || paramIdx < 0 || paramIdx >= kNumParams || Host.Params == nullptr) return;
  const ikit::IParam* param = Host.Param(paramIdx);
  if (param == nullptr) return;
  // Any thread (the audio thread for host automation): only atomics are
  // written here; planes, knobs and curves follow on the idle step.
  switch (paramIdx) {
    case kGain:
      Playback.GainDb.store(std::clamp(param->Value(), -20.0, 10.0));
      mGainChanged.store(true);
      break;
    case kVelocitySensitivity:
      if (mVelocityLoaded.exchange(false)) {
        // The host's echo of an older value: the loaded one stays and is
        // sent again on the next idle tick.
        mVelocityHold.store(true);
      } else if (!mVelocityHold.load()) {
        mVelocityPercent.store(std::clamp(param->Value(), 0.0, 100.0));
      }
      Host.Midi->VelocityScale = static_cast<float>(mVelocityPercent.load() / 100.0);
      break;
    default: {
      mEnvelope[paramIdx - kAttack].store(param->Value());
      double n[4];
      for (int i = 0; i < 4; ++i) {
        const ikit::IParam* stage = Host.Param(kAttack + i);
        n[i] = stage != nullptr ? stage->GetNormalizedValue() : 0.0;
      }
      EnvelopeDsp.SetADSR(n[0], n[1], n[2], n[3]);
      mEnvelopeChanged.store(true);
      break;
    }
  }
}

bool ThumpkinCore::RenderStepForNote() {
  if (!mConstructed.load() || !mChainsBuilt) return false;
  Guarded("loop length", [this] { LoopLengthIdle(); });
  Guarded("designer render", [this] { DesignerModel.processor.Process(); });
  Guarded("main render", [this] { MainModel.processor.Process(); });
  const RenderProcessor& main = MainModel.processor;
  return main.RenderRequested || main.WorkerRunning;
}

bool ThumpkinCore::PublishSoundNow() {
  if (!mConstructed.load() || !mChainsBuilt) return false;
  if (Host.Processor != nullptr) SyncEngine::PublishRate(Host.SampleRate());
  Guarded("loop length", [this] { LoopLengthIdle(); });
  RenderProcessor& main = MainModel.processor;
  // What plays is current: rendered at this rate, nothing asked for since.
  const double rate = Host.SampleRate();
  if (main.RenderCount > 0 && !main.RenderRequested && !main.WorkerRunning && main.PublishedSampleRate.load() == rate)
    return false;
  bool published = false;
  Guarded("main render", [&] { published = main.PublishNow(); });
  return published;
}

void ThumpkinCore::RenderSample(int sampleIndex, double**, double** outputs, int nOutputs) noexcept {
  Playback.Process(sampleIndex, outputs, nOutputs, Host.SampleRate());
}

int ThumpkinCore::RenderSpan(int sampleIndex, int count, double** outputs, int nOutputs) noexcept {
  return Playback.ProcessSpan(sampleIndex, count, outputs, nOutputs, Host.SampleRate());
}

int ThumpkinCore::ChainFeed::ClaimResult() noexcept {
  return mCore.mChainsBuilt ? mCore.MainModel.processor.ClaimResult() : -1;
}

const std::vector<double>* ThumpkinCore::ChainFeed::Left(int slot) const noexcept {
  return &mCore.MainModel.processor.LeftSlot(slot)->Samples;
}

const std::vector<double>* ThumpkinCore::ChainFeed::Right(int slot) const noexcept {
  return &mCore.MainModel.processor.RightSlot(slot)->Samples;
}

void ThumpkinCore::ChainFeed::FinishTakeOver() noexcept { mCore.MainModel.processor.FinishTakeOver(); }

bool ThumpkinCore::ChainFeed::ResultWaiting() const noexcept {
  return mCore.mChainsBuilt && mCore.MainModel.processor.ResultReady();
}

void ThumpkinCore::InitParams() {
  HostParameters* host = Host.Params;
  if (host == nullptr || host->HostParamCount() < kNumParams) return;
  host->HostParam(kGain)->InitAsDouble("Gain", 0.0, -20.0, 10.0, 0.01, "dB");
  host->HostParam(kVelocitySensitivity)->InitAsPercent();
  // The defaults are those of the envelope's knobs, so that a host's reset
  // to default gives the sound a fresh instance plays.
  const char* names[] = {"Attack", "Decay", "Sustain", "Release"};
  for (int i = 0; i < 4; ++i)
    host->HostParam(kAttack + i)->InitAsDouble(names[i], mEnvelope[i].load(), 0.0, 100.0, 0.001, "%");
  // The envelope's stages reach the host from the editor side.
  Envelope.TellHost = [this](int param, double normalized) {
    normalized = std::clamp(normalized, 0.0, 1.0);
    if (ParamDiffers(param, normalized)) Host.Params->SendHostParam(param, normalized);
  };
}

bool ThumpkinCore::ParamDiffers(int paramIdx, double normalized) const {
  const ikit::IParam* param = Host.Param(paramIdx);
  return param != nullptr && std::abs(param->GetNormalizedValue() - normalized) > 1e-12;
}

bool ThumpkinCore::SetVelocitySensitivity(int percent) {
  percent = std::clamp(percent, 0, 100);
  mVelocityPercent.store(percent);
  Host.Midi->VelocityScale = static_cast<float>(percent / 100.0);
  if (!ParamDiffers(kVelocitySensitivity, percent / 100.0)) return false;
  Host.Params->SetHostParam(kVelocitySensitivity, percent / 100.0);
  return true;
}

void ThumpkinCore::SendGainToHost() {
  const double db = std::clamp(Playback.GainDb.load(), -20.0, 10.0);
  if (ParamDiffers(kGain, (db + 20.0) / 30.0)) Host.Params->SendHostParam(kGain, (db + 20.0) / 30.0);
}

std::string ThumpkinCore::HostStateText() const {
  std::lock_guard<std::mutex> lock(mHostTextLock);
  return mHostText;
}

void ThumpkinCore::RefreshHostText() {
  std::string text = State.WriteHostText();
  std::lock_guard<std::mutex> lock(mHostTextLock);
  mHostText = std::move(text);
}

void ThumpkinCore::ResetToInit() {
  State.EmptySlots();
  State.LoadState(InitialPresetText(), false);
  RefreshHostText();
}

void ThumpkinCore::SetViewLoopLength(double samples, int unit) {
  if (!(samples >= 1.0) || !std::isfinite(samples)) return;
  // The length selectors' upper bound, 8 bars, holds for a loaded length too
  // (a state text must not make every render allocate minutes of samples).
  const double beat = TransportRates::SamplesPerBeat.load(std::memory_order_relaxed);
  if (beat > 0.0) samples = std::min(samples, 8.0 * 4.0 * beat);
  SampleLength& loop = State.ViewLoop;
  if (unit != SampleLength::Unclassified) loop.mUnit = unit;
  if (loop.mLength != samples) {
    loop.mLength = samples;
    loop.UpdateText(loop.mUnit, Host.Tune.A4);
  }
  if (mChainsBuilt) MainModel.TerminateProcessThread();
  DesignerModel.TerminateProcessThread();
  // At most 2^31 - 1 samples: the chain's length is an int.
  if (mChainsBuilt) MainModel.SignalLength = static_cast<int>(std::min(std::ceil(samples), 2147483647.0));
  DesignerModel.SignalLength = kDesignerSignalLength;
  // The editor's kick-length fields show the new length.
  ViewLoopLengthSet(loop.mLength);
}

void ThumpkinCore::LoopLengthIdle() {
  const double rate = TransportRates::SampleRate.load(std::memory_order_relaxed);
  const double beat = TransportRates::SamplesPerBeat.load(std::memory_order_relaxed);
  if (rate == mLoopRate.load() && beat == mLoopBeatSamples.load()) return;
  SampleLength& loop = State.ViewLoop;
  loop.SetFromText(Host.Tune.A4);
  if (mChainsBuilt && std::ceil(loop.mLength) != static_cast<double>(MainModel.SignalLength)) {
    SetViewLoopLength(loop.mLength, SampleLength::Unclassified);
    // The published kick has the old length: render the new one.
    MainModel.processor.RequestRender();
  }
  // Taken only now: whoever sees this timing as taken also sees the request.
  mLoopRate.store(rate);
  mLoopBeatSamples.store(beat);
}

bool ThumpkinCore::TimingTaken() const {
  return TransportRates::SampleRate.load(std::memory_order_relaxed) == mLoopRate.load() &&
         TransportRates::SamplesPerBeat.load(std::memory_order_relaxed) == mLoopBeatSamples.load();
}

bool ThumpkinCore::LoadDefaultConfig() {
  if (DefaultConfigFile.Path.empty()) return false;
  std::string text = ReadFileUntil(DefaultConfigFile.Path);
  if (text.empty()) return false;
  // Only a whole state text of this plug-in is applied.
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* devices = root.Find("TH-Devices", true);
  if (devices == nullptr || devices == &root) {
    Logger::Log("[Thumpkin] the default configuration is no state text; the initial sound is used");
    return false;
  }
  SampleLibrary::EmptySampleRepair::Instance().Apply(text);
  State.EmptySlots();
  State.LoadState(std::move(text), true);
  RefreshHostText();
  return true;
}

void ThumpkinCore::LoadStartSound() {
  if (!LoadDefaultConfig()) ResetToInit();
}

}  // namespace VELMOR
