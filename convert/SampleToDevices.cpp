// The sample-to-devices conversion: state machine, task, apply steps.
// Thread: ui, except RunConversion (the worker task; see SampleToDevices.h).
#include "convert/SampleToDevices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "devices/effects/EQFilterMath.h"
#include "devices/models/EQDevice.h"
#include "devices/models/EnvelopeDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/SamplerDevice.h"
#include "devices/models/WaveSelectorDevice.h"
#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "frames/EQFrame.h"
#include "frames/EnvelopeFrame.h"
#include "frames/OscillatorFrame.h"
#include "planes/Hub.h"
#include "planes/Variable.h"
#include "wavetables/WaveTableEditorGUI.h"

namespace VELMOR {

namespace {

// The oscillator's table window (its link's), null without a link.
WaveTableEditorGUI* TableWindow(OscillatorDevice* oscillator) {
  return oscillator != nullptr && oscillator->tableLink != nullptr ? &oscillator->tableLink->Window() : nullptr;
}

// The row of the oscillator's morph lane on screen, null without a frame.
DeviceAutomation* OscillatorMorphRow(const DeviceManager* chain, OscillatorDevice* oscillator) {
  const DeviceFrame* frame = chain != nullptr ? chain->FrameOf(oscillator) : nullptr;
  return frame != nullptr ? frame->RowOf(oscillator->morphLane) : nullptr;
}

}  // namespace

// The callbacks leave the heavy work to OnIdle by raising flags, so several changes between two
// idle passes cost one rebuild.
SampleToDevices::SampleToDevices() {
  OnAddSampleChanged = [this] {
    SettingsPanel.UpdateEnabledRows();
    AddSampleChanged = true;
  };
  OnCurveSettingChanged = [this] {
    // A flag raised while the panel is closed would wait and trigger a needless rebuild after the
    // next opening.
    if (PanelOpen) CurveSettingsChanged = true;
  };
  OnSmoothingChanged = [this] {
    SettingsPanel.UpdateEnabledRows();
    OnCurveSettingChanged();
  };
  OnMaxWavesChanged = [this] {
    MarkSourceChanged();
    MaxWavesChanged = true;
  };
  OnBuildWaveTableChanged = [this] {
    SettingsPanel.UpdateEnabledRows();
    BuildWaveTableChanged = true;
  };
  OnSplitFrequencyChanged = [this] { SplitFrequencyChanged = true; };
}

// The running task uses this object's members, so destruction has to wait for its end, which
// Cancel does.
SampleToDevices::~SampleToDevices() { Cancel(); }

void SampleToDevices::Construct(VELMOR::Hub* hub, VelmorThumpkin* main, DeviceManager* mainChain) {
  Hub = hub;
  MainObject = main;
  MainChain = mainChain;
  StatusPanel.Construct(hub, this);
  SettingsPanel.Construct(hub, this);
}

DeviceManager* SampleToDevices::DesignerChain() const { return MainChain != nullptr ? MainChain->Designer : nullptr; }

double SampleToDevices::RenderRate() const {
  // Without a chain, or with one that reports no rate yet, 48000 is used, so the result is above
  // zero.
  const double rate = MainChain != nullptr ? MainChain->Chain.GetSampleRate() : 0.0;
  return rate > 0.0 ? rate : 48000.0;
}

// ---- Status ---------------------------------------------------------------------------

void SampleToDevices::SetStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(statusMutex);
  StatusText = text + "...";
  // Each status text moves the progress on by 0.1 up to 1, so it counts steps and not time. Texts
  // come from the ui thread and from the task: when the value changed in between, the exchange
  // fails, loads the new value into `p` and tries again.
  float p = Progress.load();
  while (!Progress.compare_exchange_weak(p, std::min(1.f, p + 0.1f))) {
  }
}

std::string SampleToDevices::Status() const {
  std::lock_guard<std::mutex> lock(statusMutex);
  return StatusText;
}

std::string SampleToDevices::StateName() const {
  // The order matters: Converting stays set while a run is under way, so Running has to be asked
  // before it.
  if (Closing.load()) return "Shut down";
  if (Running.load()) return "Running";
  if (Converting) return "Requested";
  if (CloseRequested) return "Aborted";
  return PanelOpen ? "Tuning" : "Closed";
}

// ---- Devices --------------------------------------------------------------------------

bool SampleToDevices::IsDeviceAlive(const ThumpkinDevice* device) const {
  // Stored device pointers can outlive their devices, so the other methods ask this before they
  // use one. Without a chain no device counts as alive, which also lets callers use MainChain
  // after a true answer.
  if (device == nullptr || MainChain == nullptr) return false;
  // Compared as addresses only: a deleted device is never dereferenced.
  for (const ThumpkinDevice* listed : MainChain->GetAllDevices())
    if (listed == device) return true;
  return false;
}

void SampleToDevices::SelectCreated(bool oscillator) {
  ThumpkinDevice* device = oscillator ? static_cast<ThumpkinDevice*>(Oscillator) : static_cast<ThumpkinDevice*>(Envelope);
  if (MainChain != nullptr && IsDeviceAlive(device)) MainChain->SelectDevice(device, false);
}

void SampleToDevices::MarkSourceChanged() {
  if (!IsDeviceAlive(SourceSampler)) return;
  SourceSampler->needsUpdate = true;
  SourceSampler->interacted = true;
}

void SampleToDevices::RemoveCreatedDevices() {
  if (Running.load() || MainChain == nullptr) return;
  // The devices that were added with the oscillator or the sample copy as their reference go
  // before these two. Reset then drops the pointers, so none is left to a deleted device.
  for (ThumpkinDevice* device : {static_cast<ThumpkinDevice*>(OscillatorEQ), static_cast<ThumpkinDevice*>(Envelope),
                                 static_cast<ThumpkinDevice*>(Oscillator), static_cast<ThumpkinDevice*>(SampleCopyEQ),
                                 static_cast<ThumpkinDevice*>(SampleCopy)}) {
    if (IsDeviceAlive(device)) MainChain->DeleteDeviceNow(device);
  }
  Reset(true);
}

// ---- Opening and closing ---------------------------------------------------------------

void SampleToDevices::ShowForSampler(bool open, SamplerDevice* sampler) {
  // With the panel open a second request to open is ignored. A request to close only sets the
  // flag, and OnIdle takes the planes away.
  if (PanelOpen) {
    if (!open) {
      Reset(true);
      CloseRequested = true;
    }
    return;
  }
  Main.SyncViewPortRanges(false);
  if (!Main.EditorOpen()) return;
  ikit::igfx::IGfx* graphics = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (!open) {
    if (graphics != nullptr) {
      SettingsPanel.Table.Plane.Remove(graphics);
      SettingsPanel.Table.Bridge.Plane.Remove(graphics);
      SettingsPanel.Background.Remove(graphics);
    }
    Main.SyncViewPortRanges(false);
    return;
  }
  if (sampler == nullptr || MainChain == nullptr || !MainChain->IsSamplerInChain(sampler)) return;
  Main.SyncViewPortRanges(true);
  // The user's key snap is off for the length of the run; AbortRun, FinishRun and OnStateLoad put
  // the saved value back.
  SavedKeySnap = Main.KeySnap();
  Main.SetKeySnap(false);
  PanelOpen = true;
  // The signal is copied once, at opening, and the run analyses this copy. A sampler without a dsp
  // gives an empty signal.
  Input = sampler->dsp != nullptr ? sampler->dsp->outLeft : std::vector<double>();
  SourceSampler = sampler;
  // Only asks for a run; the next OnIdle starts it.
  Converting = true;
  AttachToEditor();
}

void SampleToDevices::AttachToEditor() {
  ikit::igfx::IGfx* graphics = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (!Main.EditorOpen() || graphics == nullptr) return;
  // Parts are attached only while their Control is null, so repeated calls attach nothing twice.
  // StartRun calls this again after setting Running, since the status overlay is attached only
  // during a run.
  if (PanelOpen && SettingsPanel.Background.Control == nullptr) {
    const int z = Main.SidePanelZ();
    if (Main.DeviceWorkArea().W() > 0.f) {
      SettingsPanel.Layout();
      // The layout comes first, then the background, the bridge and the table are stacked in this
      // order above the side panel.
      SettingsPanel.Background.Attach(graphics, z + 1);
      SettingsPanel.Table.Bridge.Plane.Attach(graphics, z + 2);
      SettingsPanel.Table.Plane.Attach(graphics, z + 3);
      SettingsPanel.Table.Bridge.ResetView(false, false);
      SettingsPanel.Table.UnitLength = 1.5f * Main.SizeUnit();  // rows 1.5 size units high
    }
    if (SettingsPanel.Background.Layout != nullptr) SettingsPanel.Background.Layout->SetRect(Main.DeviceWorkArea(), true);
  }
  if (Running.load() && StatusPanel.Overlay.Control == nullptr) {
    if (StatusPanel.Overlay.Layout != nullptr) StatusPanel.Overlay.Layout->SetRect(Main.ContentRect(), true);
    StatusPanel.Overlay.Attach(graphics, 1000);
  }
}

void SampleToDevices::ClosePanel() {
  // Closing takes away flags and planes only; the devices that the conversion created stay in the
  // chain.
  CloseRequested = false;
  PanelOpen = false;
  Main.SyncViewPortRanges(false);
  ikit::igfx::IGfx* graphics = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (Main.EditorOpen() && graphics != nullptr) {
    SettingsPanel.Table.Plane.Remove(graphics);
    SettingsPanel.Table.Bridge.Plane.Remove(graphics);
    SettingsPanel.Background.Remove(graphics);
    Main.SyncViewPortRanges(false);
  }
}

void SampleToDevices::DetachStatus() {
  ikit::igfx::IGfx* graphics = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (graphics != nullptr && StatusPanel.Overlay.Control != nullptr) StatusPanel.Overlay.Remove(graphics);
}

// ---- The state machine ------------------------------------------------------------------

void SampleToDevices::OnIdle() {
  // One pass of the state machine. A run spans many passes: Converting asks for it, StartRun
  // launches the task, PollTask answers false until the task has ended, and one last pass applies
  // the results and then finishes or aborts. Nothing here waits for the task, so the ui stays
  // responsive meanwhile.
  if (Closing.load()) return;
  // Comes before the close check, so that a device found missing here closes the panel in this
  // same pass.
  if (PanelOpen && !Converting && !Running.load()) ReapplyChangedSettings();
  if (CloseRequested) ClosePanel();
  if (SplitFrequencyChanged) {
    SplitFrequencyChanged = false;
    // Without filters there is nothing to tune. The return ends the whole pass, and a waiting
    // conversion goes on with the next one because the flag is already cleared.
    if (OscillatorEQ == nullptr && SampleCopyEQ == nullptr) return;
    UpdateSplitFilters();
    if (MainChain != nullptr) MainChain->Chain.processor.RequestRender();
  }
  if (!Converting) return;
  if (!Running.load()) StartRun();
  StatusPanel.Overlay.Redraw();  // the task's status texts and progress
  if (!PollTask()) return;
  // Failed is asked twice because ApplyAnalysis can set it: a failed task goes straight to the
  // abort, and a failed apply step ends there as well.
  if (!Failed) ApplyAnalysis();
  if (Failed) AbortRun();
  else FinishRun();
  Task = std::future<void>();
}

void SampleToDevices::ReapplyChangedSettings() {
  if (AddSampleChanged) {
    // Each flag is cleared before its step, so a change raised during the step is kept for the
    // next pass.
    AddSampleChanged = false;
    ApplyAddSample();
  }
  if (BuildWaveTableChanged) {
    BuildWaveTableChanged = false;
    ApplyBuildWaveTable();
  }
  if (CurveSettingsChanged) {
    CurveSettingsChanged = false;
    // Fits again from the points kept from the analysis, so a changed precision needs no new task.
    FinalizeCurves();
  }
  if (MaxWavesChanged) {
    MaxWavesChanged = false;
    if (Oscillator != nullptr && !CutPositions.empty()) {
      // The waves are made again from the stored signal and cuts while the designer's processing
      // is stopped. WaveTableText has to be refreshed afterwards, because ApplyBuildWaveTable
      // loads the table from that text and would bring back the old waves.
      if (DeviceManager* designer = DesignerChain()) designer->TerminateProcessThread();
      BuildWaveTableFromCycles(NormalizedInput, CutPositions);
      if (WaveTableEditorGUI* window = TableWindow(Oscillator)) WaveTableText = window->Table.TableToString();
      ApplyBuildWaveTable();
    }
  }
  // The settings need these devices, so the panel closes when one was deleted. The sample copy and
  // the two filters count only while AddSample is on.
  const bool lost = !IsDeviceAlive(Oscillator) || !IsDeviceAlive(Envelope) ||
                    (AddSample && (!IsDeviceAlive(OscillatorEQ) || !IsDeviceAlive(SampleCopy) ||
                                   !IsDeviceAlive(SampleCopyEQ)));
  if (lost) CloseRequested = true;
}

void SampleToDevices::StartRun() {
  Running = true;
  // Clears the last run's results and settings but keeps the source sampler, which the steps below
  // need.
  Reset(false);
  Progress = 0.f;
  SetStatus("Creating Device Chain");
  if (MainChain == nullptr || !IsDeviceAlive(SourceSampler)) {
    // No task exists in this case. PollTask takes Running and Failed without a task as an ended
    // run, so the same pass goes on to AbortRun.
    Failed = true;
    return;
  }
  MainChain->TerminateProcessThread();
  // Holds renders back while the chain is rebuilt. FinishRun, AbortRun and OnStateLoad lift the
  // block, and a new way out of a run must do so too, or the chain stays silent.
  MainChain->Chain.processor.StartBlocked = true;
  ThumpkinDevice* osc = MainChain->AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, true);
  Oscillator = osc != nullptr ? osc->As<OscillatorDevice>() : nullptr;
  // The envelope is added with the oscillator as its reference, so without an oscillator there is
  // none either. ApplyAnalysis then finds the missing device and fails the run.
  ThumpkinDevice* env = osc != nullptr ? MainChain->AddDeviceOfType(ThumpkinDevice::Envelope, -1, osc, true) : nullptr;
  Envelope = env != nullptr ? env->As<EnvelopeDevice>() : nullptr;
  MainChain->SelectDevice(SourceSampler, false);
  MainChain->TerminateProcessThread();
  if (DeviceManager* designer = DesignerChain()) designer->TerminateProcessThread();
  // ApplyAnalysis switches the source sampler off; AbortRun needs this value to undo that.
  SourceWasOn = SourceSampler->DeviceIsOn;
  Failed = false;
  // OnStateLoad can leave the flag set from an earlier run, and it would stop the new task.
  CancelRequest = false;
  // Everything the task reads is copied for it here.
  ConversionInput input;
  input.signal = Input;
  input.rate = RenderRate();
  input.kickLength = MainChain->Chain.SignalLength;
  input.referenceA4 = Main.ReferenceA4();
  if (Oscillator != nullptr) {
    input.firstKey = Oscillator->keyboardStartNote;
    input.lastKey = Oscillator->LastKeyNote();
  }
  input.thresholdDb = ThresholdDb;
  input.bandCount = BandCount;
  input.bandQ = BandQ;
  input.trackingQ = TrackingQ;
  // Reset has put the precisions back to their defaults and the phase start and ranges to zero.
  // RunConversion fills in the latter from the analysis.
  ConversionCurveOptions options = CurveOptions();
  // The async policy matters: a deferred task would never become ready in PollTask, and the run
  // would not end. The lambda is mutable so that the input can be moved on instead of copied
  // again.
  Task = std::async(std::launch::async, [this, input = std::move(input), options]() mutable {
    RunConversion(std::move(input), options);
  });
  AttachToEditor();
}

void SampleToDevices::RunConversion(ConversionInput input, ConversionCurveOptions options) {
  // Runs on the worker. It writes `analysis` and `curvesFromTask` without a lock, which works
  // because the ui thread reads them only after PollTask has seen the task end. The status text
  // has its mutex, and the progress and the cancel flag are atomic.
  if (Closing.load()) return;
  analysis = AnalyseForConversion(input, CancelRequest, [this](const char* text) { SetStatus(text); });
  if (analysis.failed) return;
  options.phaseStart = analysis.phaseStart;
  options.trimRange = options.envelopeRange = analysis.trimRange;
  curvesFromTask = BuildConversionCurves(analysis.pitchPoints, analysis.envelopePoints, options, &CancelRequest);
}

// True once the run has an outcome; Failed tells whether it is a bad one.
bool SampleToDevices::PollTask() {
  if (!Task.valid()) {
    // A run that could not start has its outcome already.
    return Running.load() && Failed;
  }
  // A wait of zero seconds only asks for the state and does not block the ui thread.
  if (Task.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  try {
    // Throws again what the task threw. The exception ends here and counts as a failed run, so
    // AbortRun can clean up.
    Task.get();
  } catch (const std::exception&) {
    Failed = true;
  } catch (...) {
    Failed = true;
  }
  if (analysis.failed) Failed = true;
  return true;
}

void SampleToDevices::ApplyAnalysis() {
  // The task's results, applied here in the order of its steps.
  Result = analysis.result;
  // These copies outlive the run: FinalizeCurves and a changed wave limit work from them without a
  // new analysis.
  PeakLevel = analysis.peakLevel;
  NormalizedInput = analysis.normalized;
  PitchPoints = analysis.pitchPoints;
  EnvelopePoints = analysis.envelopePoints;
  CutPositions = analysis.cutPositions;
  PhaseStart = analysis.phaseStart;
  PhaseInverted = analysis.phaseInverted;
  if (IsDeviceAlive(Oscillator)) {
    const double start = std::clamp(PhaseStart, 0.0, 1.0);
    Main.SetGlobalPhase(start, PhaseInverted);
    Oscillator->PhaseStartPerc = start;
    Oscillator->PhaseStartInverted = PhaseInverted;
    if (IsDeviceAlive(SourceSampler)) SourceSampler->DeviceIsOn = false;
  }
  if (CancelRequest.load()) {
    Failed = true;
    return;
  }
  TrimRange = EnvelopeRange = analysis.trimRange;
  // The curves were fitted by the task from these same points and settings.
  if (!IsDeviceAlive(Oscillator) || !IsDeviceAlive(Envelope)) {
    Failed = true;
    return;
  }
  // TakeCurves reports a failure only through Failed, hence the check after it.
  TakeCurves(curvesFromTask);
  if (Failed) return;
  SetStatus("Building Wavetable");
  if (!BuildWaveTableFromCycles(NormalizedInput, CutPositions)) {
    Failed = true;
    return;
  }
  // The peak becomes the mix level in decibels: 8.6859 times the natural logarithm equals 20 times
  // the decimal one, so a peak of 1 gives 0 and 0.5 gives about -6.02.
  if (IsDeviceAlive(Oscillator) && Oscillator->mixLane != nullptr)
    Oscillator->mixLane->Value = std::log(std::fabs(PeakLevel)) * 8.685889638065037;
  SetStatus("Store oscillator");
  // FinishRun loads this text back through RestoreOscillator, so it is taken after the curves, the
  // waves and the mix level are set.
  OscillatorText = IsDeviceAlive(Oscillator) ? Tag("TH-OSC", Oscillator->StateToString()) : std::string();
}

void SampleToDevices::AbortRun() {
  // The order matters twice: RemoveCreatedDevices does nothing while Running is set, and its Reset
  // forgets the source sampler, so the sampler's switch has to be restored before that call.
  Running = false;
  // The run switched the source sampler off: it sounds again.
  if (IsDeviceAlive(SourceSampler)) SourceSampler->DeviceIsOn = SourceWasOn;
  RemoveCreatedDevices();
  SetStatus("Aborted");
  if (MainChain != nullptr) {
    MainChain->TerminateProcessThread();
    MainChain->Chain.processor.StartBlocked = false;
    MainChain->Chain.processor.RequestRender();
  }
  DetachStatus();
  Converting = false;
  // The panel is taken away by the close check of the next idle pass.
  CloseRequested = true;
  Main.SetKeySnap(SavedKeySnap);
}

void SampleToDevices::FinishRun() {
  SetStatus("Finalizing");
  RestoreOscillator();
  ApplyAddSample();
  if (MainChain != nullptr) {
    MainChain->ResetAllSoloStates();
    // All devices go off first and then only the conversion's own go on, so the source sampler and
    // whatever else the chain holds stay off.
    for (ThumpkinDevice* device : MainChain->GetAllDevices()) device->DeviceIsOn = false;
    MainChain->ResetAllDeviceDrawAdjusters();
    if (IsDeviceAlive(SampleCopy)) SampleCopy->oscillogramAdjuster.IsOn = false;
    if (IsDeviceAlive(SourceSampler)) SourceSampler->oscillogramAdjuster.IsOn = true;
    if (IsDeviceAlive(Oscillator)) {
      Oscillator->DeviceIsOn = true;
      if (DeviceAutomation* morph = OscillatorMorphRow(MainChain, Oscillator)) morph->Deactivate();
    }
    for (ThumpkinDevice* device : {static_cast<ThumpkinDevice*>(Envelope), static_cast<ThumpkinDevice*>(SampleCopy),
                                   static_cast<ThumpkinDevice*>(OscillatorEQ),
                                   static_cast<ThumpkinDevice*>(SampleCopyEQ)}) {
      if (IsDeviceAlive(device)) device->DeviceIsOn = true;
    }
    MainChain->UpdateAttachOrder();
    Main.UpdateWorkAreaBounds();
    if (IsDeviceAlive(Oscillator)) MainChain->SelectDevice(Oscillator, false);
    MainChain->TerminateProcessThread();
    // The block is lifted only when switches, order and selection are final, so the render asked
    // for below sees the finished chain.
    MainChain->Chain.processor.StartBlocked = false;
    if (DeviceManager* designer = DesignerChain()) designer->Chain.processor.StartBlocked = false;
    MainChain->InteractionPending = true;
    MainChain->Chain.processor.RequestRender();
  }
  SetStatus("Finished");
  Running = false;
  DetachStatus();
  Converting = false;
  if (IsDeviceAlive(Oscillator)) {
    if (DeviceAutomation* morph = OscillatorMorphRow(MainChain, Oscillator)) morph->SetActive(false);
  }
  // The new curves show without a selection or a hovered point.
  const auto forget = [](BezierChain& curve) {
    curve.ResetSelection();
    curve.Mode = kCurveModeIdle;
  };
  if (auto* osc = IsDeviceAlive(Oscillator) ? MainChain->FrameOf<OscillatorFrame>(Oscillator) : nullptr)
    forget(osc->pitchEditor.chain);
  if (auto* env = IsDeviceAlive(Envelope) ? MainChain->FrameOf<EnvelopeFrame>(Envelope) : nullptr) forget(env->chain);
  Main.SetKeySnap(SavedKeySnap);
}

// ---- Reset, cancel, state loads ------------------------------------------------------------

void SampleToDevices::Reset(bool forgetSampler) {
  // Pointers are dropped without deleting the devices, so these stay in the chain unless
  // RemoveCreatedDevices has deleted them before. The settings go back to their defaults as well.
  if (forgetSampler) SourceSampler = nullptr;
  Oscillator = nullptr;
  Envelope = nullptr;
  OscillatorEQ = nullptr;
  SampleCopy = nullptr;
  SampleCopyEQ = nullptr;
  PitchPoints.clear();
  EnvelopePoints.clear();
  CutPositions.clear();
  Result = SampleAnalysis::AnalysisResult();
  NormalizedInput.clear();
  PeakLevel = 1.0;
  PhaseInverted = false;
  PhaseStart = 0.0;
  TrimRange = EnvelopeRange = {0, 0};
  AddSample = SmoothPitch = SmoothEnvelope = true;
  BuildWaveTable = false;
  PitchPrecision = 0.002f;
  EnvelopePrecision = 0.005f;
  MaxWaves = 64;
  // Where the row exists the value goes through its control, so that the display follows;
  // otherwise it is set directly.
  if (SettingsPanel.SplitFrequencyRow && SettingsPanel.SplitFrequencyRow->Variable)
    SettingsPanel.SplitFrequencyRow->Variable->Changer.SetValue(200.0, true);
  else
    SettingsPanel.SetSplitHz(200.0);
  for (const VarTable::RowPtr& row : {SettingsPanel.BuildWaveTableRow, SettingsPanel.MaxWavesRow,
                                      SettingsPanel.SmoothPitchRow, SettingsPanel.PitchPrecisionRow,
                                      SettingsPanel.SmoothEnvelopeRow, SettingsPanel.EnvelopePrecisionRow}) {
    // The fields above were written past their rows, so the rows have to be redrawn to show them.
    if (row && row->Variable) row->Variable->Redraw();
  }
  SettingsPanel.UpdateEnabledRows();
}

void SampleToDevices::Cancel() {
  // Closing stops further idle passes and a task that has not begun its work yet; CancelRequest
  // stops one that has.
  Closing = true;
  CancelRequest = true;
  Failed = true;
  Converting = false;
  if (Task.valid()) {
    try {
      // Waits until the task has ended. Its exception is swallowed because the outcome no longer
      // matters, and because one that escaped during destruction would end the program.
      Task.get();
    } catch (...) {
    }
  }
  Running = false;
  DetachStatus();
}

void SampleToDevices::OnStateLoad() {
  if (Closing.load()) return;
  // Read before the wait, since get leaves the future without a state and Task.valid() would then
  // be false.
  const bool wasRunning = Running.load() || Task.valid();
  if (Task.valid()) {
    // The flag comes before get, or the ui thread would wait for the full conversion instead of
    // its next cancel check.
    CancelRequest = true;
    try {
      Task.get();
    } catch (...) {
    }
  }
  if (wasRunning) {
    Running = false;
    Converting = false;
    DetachStatus();
    if (MainChain != nullptr) MainChain->Chain.processor.StartBlocked = false;
    if (DeviceManager* designer = DesignerChain()) designer->Chain.processor.StartBlocked = false;
    Main.SetKeySnap(SavedKeySnap);
  }
  // Unlike AbortRun this deletes no devices and leaves the source sampler's switch as it is; it
  // only drops the pointers and asks for the panel to close.
  if (PanelOpen || wasRunning) {
    Reset(true);
    CloseRequested = true;
  }
}

// ---- Apply steps -------------------------------------------------------------------------------

ConversionCurveOptions SampleToDevices::CurveOptions() const {
  ConversionCurveOptions options;
  options.pitchPrecision = PitchPrecision;
  options.envelopePrecision = EnvelopePrecision;
  options.smoothPitch = SmoothPitch;
  options.smoothEnvelope = SmoothEnvelope;
  options.phaseStart = PhaseStart;
  options.trimRange = TrimRange;
  options.envelopeRange = EnvelopeRange;
  options.kickLength = MainChain != nullptr ? static_cast<double>(MainChain->Chain.SignalLength) : 0.0;
  return options;
}

void SampleToDevices::FinalizeCurves() {
  if (!IsDeviceAlive(Oscillator) || !IsDeviceAlive(Envelope) || CancelRequest.load()) {
    Failed = true;
    return;
  }
  TakeCurves(BuildConversionCurves(PitchPoints, EnvelopePoints, CurveOptions(), &CancelRequest));
}

void SampleToDevices::TakeCurves(const ConversionCurves& curves) {
  // Checked before anything is touched, so a failed build leaves the present curves as they are.
  if (!curves.built || !IsDeviceAlive(Oscillator) || !IsDeviceAlive(Envelope)) {
    Failed = true;
    return;
  }
  // Each point is copied, so the devices can edit their curves without changing the result they
  // came from.
  const auto take = [](BezierChainModel& chain, const SplinePointList& points) {
    chain.ForgetAllPoints();
    chain.Points.clear();
    for (const auto& point : points) chain.Points.push_back(std::make_shared<BezierSplinePoint>(*point));
    chain.OrderPoints(true);
  };
  take(Oscillator->pitchCurve, curves.pitch);
  take(Envelope->curve, curves.envelope);
  Oscillator->needsUpdate = true;
  Envelope->needsUpdate = true;
  if (MainChain != nullptr) MainChain->Chain.processor.RequestRender();
  Main.UpdateWorkAreaBounds();
}

void SampleToDevices::ApplyAddSample() {
  if (MainChain == nullptr) return;
  MainChain->TerminateProcessThread();
  // A device is created only if it is not alive, so a repeated call completes the set instead of
  // doubling it.
  if (AddSample) {
    if (!IsDeviceAlive(OscillatorEQ) && IsDeviceAlive(Oscillator)) {
      ThumpkinDevice* eq = MainChain->AddDeviceOfType(ThumpkinDevice::EQ, 1, Oscillator, true);
      OscillatorEQ = eq != nullptr ? eq->As<EQDevice>() : nullptr;
    }
    if (!IsDeviceAlive(SampleCopy)) {
      ThumpkinDevice* copy = MainChain->AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, true);
      SampleCopy = copy != nullptr ? copy->As<SamplerDevice>() : nullptr;
      if (SampleCopy != nullptr && IsDeviceAlive(SourceSampler)) {
        // The copy takes over the source sampler's state as text. If the source is gone, the new
        // sampler stays as it was created.
        const std::string text = MainChain->DeviceToString(SourceSampler);
        const StorageItem root = StorageProcessor::Process(text);
        if (const StorageItem* element = root.Find("TH-SMPLR", true))
          (void)SampleCopy->StringToBaseState(element, text);
      }
    }
    if (!IsDeviceAlive(SampleCopyEQ) && IsDeviceAlive(SampleCopy)) {
      ThumpkinDevice* eq = MainChain->AddDeviceOfType(ThumpkinDevice::EQ, -1, SampleCopy, true);
      SampleCopyEQ = eq != nullptr ? eq->As<EQDevice>() : nullptr;
    }
    if (IsDeviceAlive(OscillatorEQ)) OscillatorEQ->DeviceIsOn = true;
    if (IsDeviceAlive(SampleCopy)) SampleCopy->DeviceIsOn = true;
    // Only raises the flag. After a changed setting OnIdle tunes the filters in the same pass,
    // after a finished run in the next.
    OnSplitFrequencyChanged();
  } else {
    for (ThumpkinDevice* device : {static_cast<ThumpkinDevice*>(OscillatorEQ),
                                   static_cast<ThumpkinDevice*>(SampleCopy),
                                   static_cast<ThumpkinDevice*>(SampleCopyEQ)}) {
      if (IsDeviceAlive(device)) MainChain->DeleteDeviceNow(device);
    }
    // Cleared at once, so a later change of the split frequency finds no filter to tune.
    OscillatorEQ = nullptr;
    SampleCopy = nullptr;
    SampleCopyEQ = nullptr;
  }
  if (IsDeviceAlive(Oscillator)) MainChain->SelectDevice(Oscillator, false);
}

void SampleToDevices::UpdateSplitFilters() {
  const double f = SettingsPanel.SplitHz();
  // Moves the two cutoffs apart by the same factor, about 1.071: a split at 200 Hz puts the
  // oscillator's low pass near 186.7 Hz and the sample copy's high pass near 214.2 Hz.
  const double b = std::pow(3.0, 1.0 / 16.0);
  const auto tune = [this](EQDevice* eq, int type, double hz) {
    if (!IsDeviceAlive(eq) || MainChain->GetVariableByDevice(eq) == nullptr) return;
    auto* frame = MainChain->FrameOf<EQFrame>(eq);
    if (frame == nullptr) return;
    // Deletes the second point until only the first and the last are left, so that the filters of
    // earlier splits do not pile up.
    BezierChainModel& curve = eq->Curve();
    while (curve.Points.size() > 2) curve.DeletePoint(curve.Points[1].get(), true);
    frame->editor.AddFilter(hz, type, 0.707, -2.7);
    eq->needsUpdate = true;
  };
  tune(OscillatorEQ, EQMath::LowPass, f / b);
  tune(SampleCopyEQ, EQMath::HighPass, f * b);
}

void SampleToDevices::RestoreOscillator() {
  if (!IsDeviceAlive(Oscillator)) return;
  try {
    const StorageItem root = StorageProcessor::Process(OscillatorText);
    if (const StorageItem* element = root.Find("TH-OSC")) {
      Oscillator->StringToState(const_cast<StorageItem*>(element), OscillatorText);
    }
    // The table text is taken from the oscillator as loaded, after the wave flags are set, and
    // ApplyBuildWaveTable works from it.
    if (WaveTableEditorGUI* window = TableWindow(Oscillator)) {
      for (auto& wave : window->Table.Waves) {
        if (!wave) continue;
        wave->NormalizeWave = true;
        wave->ZeroOffset = true;
      }
      WaveTableText = window->Table.TableToString();
    }
  } catch (const std::exception&) {
    // Without a text ApplyBuildWaveTable falls back to the plain sine, so a state that does not
    // parse still gives a usable oscillator.
    WaveTableText.clear();
  }
  ApplyBuildWaveTable();
}

void SampleToDevices::ApplyBuildWaveTable() {
  if (!IsDeviceAlive(Oscillator)) return;
  // Both chains stop processing first, because the table they may be reading is rewritten below.
  if (MainChain != nullptr) MainChain->TerminateProcessThread();
  if (DeviceManager* designer = DesignerChain()) designer->TerminateProcessThread();
  WaveTableEditorGUI* window = TableWindow(Oscillator);
  DeviceAutomation* morph = OscillatorMorphRow(MainChain, Oscillator);
  bool loaded = false;
  // Two outcomes: the stored table with an active morph lane, or a single sine with the lane on
  // its fixed value. Reset leaves BuildWaveTable off, so a new run ends with the sine.
  // WaveTableText is not changed here, so switching the setting on later brings the waves in
  // without building them again.
  if (BuildWaveTable && !WaveTableText.empty() && window != nullptr) {
    const StorageItem root = StorageProcessor::Process(WaveTableText);
    if (window->Table.StringToTable(root, WaveTableText)) {
      loaded = true;
      if (morph != nullptr) {
        morph->lane.UseValue = false;
        morph->SetActive(true);
      }
      for (auto& wave : window->Table.Waves) {
        if (!wave) continue;
        wave->NormalizeWave = true;
        wave->ZeroOffset = true;
      }
    }
  }
  // Also reached when the text is empty or does not load; the Clear then removes anything left in
  // the table.
  if (!loaded && window != nullptr) {
    if (morph != nullptr) morph->lane.UseValue = true;
    window->Table.Clear();
    window->Table.CreateWave(0.0, kWaveSine, kDefaultNoiseSeed);
  }
  // The oscillator is marked in both cases, since its waves have changed either way.
  Oscillator->needsUpdate = true;
  if (window != nullptr) window->UpdateWaveTable();
  Main.ClearDesignerTarget();
  Oscillator->oscillogramAdjuster.IsOn = false;
  if (morph != nullptr) morph->Deactivate();
  if (DeviceManager* designer = DesignerChain()) designer->Chain.processor.RequestRender();
}

}  // namespace VELMOR
