// The sample-to-devices conversion: turns the sound of one sampler device
// into synthesis, an oscillator (pitch curve, phase, level and optionally a
// wave table cut from the sample's cycles) with an envelope under it, and
// optionally a copy of the sampler that keeps the sound above a split
// frequency (two EQs form the crossover).
// Pressing a sampler's conversion button opens the settings panel and starts
// a run at once: the next idle tick creates the oscillator and envelope,
// holds the main chain's renderer back and starts one worker task, which
// only analyses the sample and computes the curves (deep copies of their
// points, fitted as FinalizeCurves fits them), the cuts, the phase and the
// level (ConversionAnalysis, BuildConversionCurves). When the task reports done, the
// user-interface thread applies those results to the devices in the order
// the steps name, switches every other device off and renders the new
// chain once as one undo step. After that, each changed setting is
// re-applied on the next idle tick until the panel closes (finish button,
// a sampler's button, a state load, or a created device deleted).
//   Closed    -- ShowForSampler(true) --> Requested
//   Requested -- next tick ------------> Running (devices made, task started)
//   Running   -- task done -------------> Finished (panel stays: Tuning)
//             -- failed or cancelled ---> Aborted (devices removed, the source
//                                         sampler's on switch restored) -> Closed
//   any       -- Cancel ----------------> Shut down (the tree is not touched)
// Thread: ui, except the worker task, which reads only the input copied for
// it and the atomic cancel flag and writes only its result and the status
// text (under the status mutex) until the ui thread has taken its outcome.
// Owns the panels, the task and the results; the created devices belong to
// the main chain's tree (held as plain pointers and checked before use).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "convert/ConversionAnalysis.h"
#include "convert/SampleToDevicesPanels.h"
#include "foundation/IRECT.h"

namespace VELMOR {

class DeviceManager;
class Hub;
class ThumpkinDevice;
class OscillatorDevice;
class EnvelopeDevice;
class EQDevice;
class SamplerDevice;
class VelmorThumpkin;

class SampleToDevices {
 public:
  // What the conversion uses of the main window; each does nothing (or
  // answers the neutral value) until the main object installs it.
  struct MainHooks {
    std::function<bool()> EditorOpen = [] { return false; };
    std::function<void(bool)> SyncViewPortRanges = [](bool) {};  // argument: side panel open
    std::function<bool()> KeySnap = [] { return false; };
    std::function<void(bool)> SetKeySnap = [](bool) {};
    std::function<void(double, bool)> SetGlobalPhase = [](double, bool) {};  // start 0..1, inverted
    std::function<void()> UpdateWorkAreaBounds = [] {};
    std::function<void()> ClearDesignerTarget = [] {};
    std::function<int()> SidePanelZ = [] { return -1; };
    std::function<IRECT()> DeviceWorkArea = [] { return IRECT(); };
    std::function<IRECT()> ContentRect = [] { return IRECT(0.f, 0.f, 1200.f, 500.f); };
    std::function<double()> ReferenceA4 = [] { return 440.0; };
    std::function<float()> SizeUnit = [] { return 10.f; };
  };

  SampleToDevices();
  // Cancel, and nothing else: the device managers may already be going, so
  // the created devices stay in the tree.
  ~SampleToDevices();
  SampleToDevices(const SampleToDevices&) = delete;
  SampleToDevices& operator=(const SampleToDevices&) = delete;

  // Stores the hub, the main object and its main chain (whose Designer is
  // the designer chain) and builds the panels.
  void Construct(VELMOR::Hub* hub, VelmorThumpkin* main, DeviceManager* mainChain);
  // Opens the panel for `sampler` and requests a run (open), or closes it.
  void ShowForSampler(bool open, SamplerDevice* sampler);
  // A new editor: the settings panel (while open) and the status overlay
  // (while a task runs) go into it.
  void AttachToEditor();
  // The state machine; the main object's idle step calls it on every tick.
  void OnIdle();
  // Forgets results and created devices (which stay in the tree) and
  // restores the settings' reset values; with forgetSampler the source too.
  void Reset(bool forgetSampler);
  // Stops everything for good: waits for a running task, detaches the
  // status overlay. Touches no device.
  void Cancel();
  // A state is being loaded: a running task is cancelled and waited for, the
  // renderer released, then the conversion is reset and its panel closes.
  void OnStateLoad();

  // Apply steps (ui), also run when a setting changes after a run.
  void ApplyAddSample();
  void ApplyBuildWaveTable();
  void RestoreOscillator();
  void FinalizeCurves();
  // The oscillator's wave table made of the signal's cycles (one wave per
  // chosen cycle, each with the designer chain that cuts it).
  bool BuildWaveTableFromCycles(const std::vector<double>& signal, const std::vector<double>& cuts);
  void RemoveCreatedDevices();
  bool IsDeviceAlive(const ThumpkinDevice* device) const;
  // Selects the created oscillator (or envelope) in the main chain when it is alive.
  void SelectCreated(bool oscillator);
  // The source sampler, when alive, renders again and records an undo step.
  void MarkSourceChanged();
  // Retunes the two split EQs to the split frequency.
  void UpdateSplitFilters();

  // StatusText becomes text + "..."; Progress grows by 0.1 (at most 1). Any
  // thread; the overlay redraws on the next idle tick.
  void SetStatus(const std::string& text);
  std::string Status() const;
  float CurrentProgress() const { return Progress.load(); }
  // The state's name: "Closed", "Requested", "Running", "Aborted", "Tuning", "Shut down".
  std::string StateName() const;

  // Notifiers of the settings rows.
  std::function<void()> OnAddSampleChanged, OnCurveSettingChanged, OnSmoothingChanged, OnMaxWavesChanged,
      OnBuildWaveTableChanged, OnSplitFrequencyChanged;

  MainHooks Main;
  SampleToDevicesStatusGUI StatusPanel;
  SampleToDevicesSettingsGUI SettingsPanel;

  // Fixed parameters.
  double ThresholdDb = -60.0;
  double WaveBlendAmount = 10.0;
  int32_t BandCount = 20;
  double BandQ = 0.5;
  double TrackingQ = 1.0;
  // Settings (the row defaults of the panel differ on purpose: see the panel).
  float PitchPrecision = 0.002f;
  float EnvelopePrecision = 0.005f;
  int32_t MaxWaves = 128;  // 64 after every Reset, 128 at construction and as the row's default
  bool AddSample = true;
  bool SmoothPitch = true;
  bool SmoothEnvelope = true;
  bool BuildWaveTable = false;

  bool PanelOpen = false;
  std::atomic<bool> CancelRequest{false};
  bool Converting = false;
  bool CloseRequested = false;
  bool AddSampleChanged = false, BuildWaveTableChanged = false, CurveSettingsChanged = false,
       MaxWavesChanged = false, SplitFrequencyChanged = false;

  // Results (ui; taken from the task's analysis once it reported done).
  std::vector<double> CutPositions;
  ConversionPoints PitchPoints, EnvelopePoints;
  OscillatorDevice* Oscillator = nullptr;
  EnvelopeDevice* Envelope = nullptr;
  EQDevice* OscillatorEQ = nullptr;
  SamplerDevice* SampleCopy = nullptr;
  EQDevice* SampleCopyEQ = nullptr;
  SamplerDevice* SourceSampler = nullptr;
  VelmorThumpkin* MainObject = nullptr;
  DeviceManager* MainChain = nullptr;
  VELMOR::Hub* Hub = nullptr;

  std::future<void> Task;
  std::atomic<bool> Running{false};
  std::atomic<bool> Closing{false};  // read by the task
  bool Failed = false;
  std::atomic<float> Progress{0.f};
  double PeakLevel = 1.0;
  bool PhaseInverted = false;
  double PhaseStart = 0.0;
  bool SavedKeySnap = false;
  bool SourceWasOn = true;  // the source sampler's on switch when the run started
  std::string OscillatorText, WaveTableText;
  std::vector<double> Input;
  std::vector<double> NormalizedInput;
  std::pair<int64_t, int64_t> TrimRange{0, 0}, EnvelopeRange{0, 0};
  SampleAnalysis::AnalysisResult Result;

 private:
  // The task body: the analysis of `input` into `analysis` (worker).
  void RunConversion(ConversionInput input, ConversionCurveOptions options);
  ConversionCurveOptions CurveOptions() const;
  // Puts curves built from the points into the oscillator and the envelope.
  void TakeCurves(const ConversionCurves& curves);
  // The task's outcome is in: false when there is no task or it runs.
  bool PollTask();
  void StartRun();
  // The worker's results into the devices, in the order of the task's steps.
  void ApplyAnalysis();
  void FinishRun();
  void AbortRun();
  void ReapplyChangedSettings();
  void ClosePanel();
  void DetachStatus();
  DeviceManager* DesignerChain() const;
  double RenderRate() const;

  mutable std::mutex statusMutex;
  std::string StatusText = "...Analyzation Started";
  ConversionAnalysis analysis;  // written by the task; read on ui after PollTask
  ConversionCurves curvesFromTask;  // the same
};

}  // namespace VELMOR
