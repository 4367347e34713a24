// VELMOR::ThumpkinCore: the plug-in instance without its editor side. It
// holds what it reaches of its host (HostLink: the host's parameters and
// processor, the sync and MIDI engines, the tuning), the six host
// parameters, the two device chains (the main chain, whose result the notes
// play, and the wave designer's, as chain models, which it builds with the
// device host of its own), the sample library, the plug-in state with its
// host text, compare slots, undo histories and default configuration, the
// records of what the editor side shows and the state text keeps (the view
// ports' views, the wave-table switch's edit state), the note envelope, and
// the playback of the main chain's published result. Its methods touch
// nothing on screen: where the editor shows what the core changed, a hook
// tells it. It links no user-interface library. The plug-in class holds it
// and the main object (VelmorThumpkin), its editor side (the hub of its
// services, the chains' views on screen, their device managers), as two
// members; the core is constructed alone (Construct), the main object over
// it, and the plug-in class talks to the core for parameters, the host state
// and audio.
// Thread: setup for the destructor and InitParams; ui for the state and the
// idle steps; OnHostParamChange on any thread (source "Host" is the audio
// thread); RenderSample and RenderSpan on audio; HostStateText and
// HostStateToSave on any thread. Owns the host link, the state holders, the
// undo histories, the sample library, the device chains and their device
// host, the note envelope and the playback.
#pragma once

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/CoreDeviceHost.h"
#include "core/HostLink.h"
#include "core/NoteEnvelopeDsp.h"
#include "core/NoteEnvelopeModel.h"
#include "core/NotePlayback.h"
#include "core/PlugState.h"
#include "core/PresetSettings.h"
#include "core/SaveState.h"
#include "core/SaveStateFile.h"
#include "core/StateHistory.h"
#include "core/ViewPortState.h"
#include "core/WaveEditState.h"
#include "foundation/Logger.h"
#include "render/ChainModel.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {

class ThumpkinCore {
 public:
  static constexpr int kDesignerSignalLength = 4096;  // one designed cycle
  // Samples loaded from files and cut-outs keep at most this many seconds
  // (counted at 48 kHz: 960000 values per channel); set on the library when
  // the chains are built.
  static constexpr double kSampleLimitSeconds = 20.0;

  enum EParams { kGain = 0, kVelocitySensitivity, kAttack, kDecay, kSustain, kRelease, kNumParams };

  // (sample index, input channels, output channels, connected output channels)
  using SampleFunction = std::function<void(int, double**, double**, int)>;

  ThumpkinCore();
  // Stops both chains' renders before anything they render from goes.
  ~ThumpkinCore();
  ThumpkinCore(const ThumpkinCore&) = delete;
  ThumpkinCore& operator=(const ThumpkinCore&) = delete;

  // The instance without an editor side, ready for its host: the host's
  // halves taken (either may be null), the six parameters declared, the
  // state's hooks, both chains, the first undo entry; the start sound
  // follows (RunRequestedReset) unless a host state comes first. The main
  // object builds its editor side over the constructed core.
  void Construct(HostParameters* params, HostProcessor* processor);

  void OnHostParamChange(int paramIdx);
  // One round of what the idle step does for the kick's render: the kick
  // length at the host's rate and tempo, then both chains' render steps
  // (a requested render starts, a finished one is published). True while
  // the main chain's render of the current sound is still requested or
  // running. ui: offline processing runs it under the user-interface lock,
  // round after round, so that a note due in the block plays the finished
  // render of the current sound.
  bool RenderStepForNote();
  // The kick of the current sound rendered on the calling thread and
  // published now, so that the host's next process call plays it: the kick
  // length at the host's rate first, then the main chain's render unless
  // the published result is the current sound's at this rate already. ui, under the
  // user-interface lock: the plug-in runs it as the host activates
  // processing and after it applied a host state while active. True when a
  // result was published.
  bool PublishSoundNow();
  // Audio thread, once per sample after the sync engine's update.
  void RenderSample(int sampleIndex, double** inputs, double** outputs, int nOutputs) noexcept;
  // Audio thread, after the sync engine's update of sampleIndex: sample
  // sampleIndex as RenderSample writes it, and with it as many of the next
  // (count in all at most) as play without a MIDI step or any other check,
  // which read nothing of the sync engine. Returns how many it wrote.
  int RenderSpan(int sampleIndex, int count, double** outputs, int nOutputs) noexcept;

  // The kick's length (the view loop) in samples; unit 5 keeps the unit.
  // Stops both renders; the main chain renders ceil(samples) from the next
  // render on (a length below one sample changes nothing), the designer
  // chain one cycle of 4096.
  void SetViewLoopLength(double samples, int unit);

  // Forgets the three compare slots and loads the built-in initial sound
  // (global settings stay).
  void ResetToInit();
  // The plug-in state into a compare slot (-1: the active one) and its undo
  // history; the host is told.
  void CommitState(int slot = -1) { State.CommitState(slot); }
  // The sound for a new preset: plug-in state and the samples it uses, no
  // settings (what the preset manager's state capture stores).
  std::string CurrentPresetState() { return State.SaveState(false, true, true, true); }
  // The host state text as of the last commit, load or undo step (any
  // thread: a copy taken under a lock, so a host thread never reads what the
  // user-interface thread edits).
  std::string HostStateText() const;
  // What the host's save stores (any thread): a host text that waits to be
  // applied (what the plug-in is about to become), else HostStateText.
  std::string HostStateToSave() const;
  // Applies every host text that waits, oldest first, now (ui: the host's
  // setState, after the chunk was read whole, so that the state plays from
  // the next process call on). True when one was applied.
  bool ApplyReceivedHostStates();
  // Velocity sensitivity in whole percent (also the MIDI engine's), sent to
  // the host as parameter 1 when the host's value differs; true when sent.
  bool SetVelocitySensitivity(int percent);
  // The gain (dB, clamped to -20..10) to the host as parameter 0, when the
  // host's value differs.
  void SendGainToHost();
  // The default configuration ("save as default config") when it exists and
  // is a state text of this plug-in: slots emptied, the sound and the
  // settings loaded; false (nothing changed) otherwise.
  bool LoadDefaultConfig();
  // What a new instance and "load default config" start with: the default
  // configuration, else the built-in initial sound.
  void LoadStartSound();
  // The reset that construction and "load default config" ask for, now:
  // the start sound unless a host state waits (the request goes either way).
  // Run by the idle step, and by the plug-in once the host has initialised
  // it, so that the host's first getState already holds the start sound (its
  // render follows on the idle loop). True when the start sound was loaded.
  bool RunRequestedReset();

  bool IsConstructed() const { return mConstructed.load(); }
  bool ChainsBuilt() const { return mChainsBuilt; }
  double GetGainDb() const { return Playback.GainDb.load(); }
  double GetEnvelopeStage(int stage) const { return mEnvelope[stage].load(); }
  double GetVelocityPercent() const { return mVelocityPercent.load(); }
  int TransportStops() const { return mTransportStops.load(); }
  // Any thread: whether the idle loop has taken the sample rate and tempo
  // the audio thread last saw into the kick's length (until it has, a newer
  // render may still be due).
  bool TimingTaken() const;

  std::atomic<bool> mConstructed{false};
  SampleFunction mRenderSample;  // never empty
  // The host's parameters and processor, the engines over them and the
  // tuning (Connect fills it); the editor side's hub points at its engines
  // and tuning.
  HostLink Host;
  SaveState HostState;              // the state exchanged with the host's project
  SaveStateFile DefaultConfigFile;  // "save as default config"; path empty when unwritable
  std::array<StateHistory, 3> Histories;  // one undo history per compare slot A, B, C
  // What the chains' devices ask of this instance (handed to both chains).
  CoreDeviceHost Devices{Samples, State, Host.Tune};
  // The two device chains: the main chain, whose result the notes play, and
  // the chain that designs a wave-table wave. Their views on screen (the
  // editor side's device managers) observe them and go first.
  ChainModel MainModel;
  ChainModel DesignerModel;
  bool MainResultPublished = false;  // raised after each main-chain result (ui)
  SampleLibrary Samples;             // every sample the sounds use, saved with the state
  // The plug-in state text, the settings record, the compare slots and undo.
  PlugState State;
  NoteEnvelopeDsp EnvelopeDsp;               // the note envelope's audio part
  NoteEnvelopeModel Envelope{&EnvelopeDsp};  // its curve and stage knobs
  // Plays the main chain's result on the audio thread (gain, limiter, peak,
  // fade and audition flags are its atomics).
  NotePlayback Playback;
  // What the editor side shows and the state text keeps, as the core last
  // read it: the view ports' views (0 the main chain's, 1 the designer's;
  // from BuildChains on they hold the views the view ports on screen start
  // with) and the wave-table switch's edit state. The editor side, when
  // built, reads and writes its own instead (a view port built over a
  // running core takes these with ViewPort::TakeViews).
  std::array<ViewPortState, 2> ViewPorts;
  WaveEditState WaveEdit;
  // The preset manager's settings the settings record carries (the editor
  // side's preset manager stores its own into it before every refresh).
  PresetSettings PresetRecord;
  std::atomic<bool> PlayWhenRendered{false};  // the next published render plays from its start
  // A loaded state asked for its window size (the editor side applies it
  // once an editor is attached).
  bool WindowSizeAsked = false;
  bool ResetToInitRequested = false;

  // The editor side shows the kick length SetViewLoopLength set (ui; the
  // editor side installs it while it lives).
  std::function<void(double)> ViewLoopLengthSet = [](double) {};

  // ---- The steps Construct and the idle step are made of; the main
  // object runs the idle steps around its editor side's ----
  // Both chains' render workers stop (each may be rendering).
  void StopRenders();
  // The state's library and hooks, the host state's and the default
  // configuration's callbacks (ThumpkinCoreState.cpp).
  void ConnectState();
  void InstallStateHooks();
  // After a tree read: what reading marked as changed is no edit of the
  // user's; the new tree renders.
  void TreeLoaded();
  // The "WaveTableEditState" element into WaveEdit, as the switch on screen
  // reads it (a wave checked against the table its device keeps).
  void ReadWaveEdit(std::string_view text);
  // Side effects of one setting the core keeps, just read into State.Settings.
  void ApplySetting(std::string_view key);
  // Builds both chains with the core's device host and the plug-in's kinds
  // of device (the main chain held back behind the designer chain), ties
  // the main chain's results to the playback, and the playback to the MIDI
  // engine and the note envelope (with the host connected).
  void BuildChains();
  // Takes the host's halves (either may be null) and builds the engines
  // (queued notes start at once, not at the next grid position).
  void ConnectHost(HostParameters* params, HostProcessor* processor);
  // The transport's stops are counted (TransportStops).
  void CountTransportStops();
  // Construct's last step: the first undo entry; the start sound is asked
  // for; the instance is constructed.
  void FinishConstruct();
  // Declares the six host parameters (with the host's parameters connected).
  void InitParams();
  // Whether parameter paramIdx's normalised value differs from `normalized`.
  bool ParamDiffers(int paramIdx, double normalized) const;
  void RefreshHostText();
  // Step 7 of the idle loop: the initial sound, or one queued host text.
  void StateIdle();
  // Step 12: a new tempo or sample rate gives the kick length, kept as a
  // bar fraction, a new sample count; the main chain renders it.
  void LoopLengthIdle();
  // Step 6: host stage changes reach the envelope's knobs and curve.
  void EnvelopeHostIdle();
  // Step 9: the one-shot tasks, once the audio side has seen the host's
  // time information (a task that is not done runs again next time).
  void TasksIdle();
  // Step 16: a change the user made (`interacted`: the main chain's next
  // one, told to its chain) alters the work preset and commits the sound,
  // which renders. The first step after a tree read takes what the new
  // devices report as they take the loaded values, and commits nothing.
  void UserEditIdle(const std::function<bool()>& interacted);
  // The idle step of an instance without its editor side: the editor
  // side's steps that reach the sound and the state, in its order, with
  // the chains' devices told as their views would tell them
  // (ThumpkinCoreIdle.cpp).
  void OnIdle();

  // Runs one step of the idle loop; whatever it throws is logged and the
  // loop goes on (the timer never sees it).
  template <class Step>
  static void Guarded(const char* name, Step&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      Logger::LogWith([&] { return std::string("[Thumpkin] OnIdle -> ") + name + " failed: " + e.what(); });
    } catch (...) {
      Logger::LogWith([&] { return std::string("[Thumpkin] OnIdle -> ") + name + " failed"; });
    }
  }

  // Step 8: a loaded velocity sensitivity reaches the host again.
  void VelocityIdle() {
    if (mVelocityHold.exchange(false)) SetVelocitySensitivity(static_cast<int>(mVelocityPercent.load()));
  }
  // Whether the gain changed since the last call (the editor's gain
  // displays follow).
  bool TakeGainChanged() { return mGainChanged.exchange(false); }

 private:
  // The main chain's slots as the playback reads them.
  class ChainFeed : public NotePlayback::Feed {
   public:
    explicit ChainFeed(ThumpkinCore& core) : mCore(core) {}
    int ClaimResult() noexcept override;
    const std::vector<double>* Left(int slot) const noexcept override;
    const std::vector<double>* Right(int slot) const noexcept override;
    void FinishTakeOver() noexcept override;
    bool ResultWaiting() const noexcept override;

   private:
    ThumpkinCore& mCore;
  };
  ChainFeed mFeed{*this};

  // The chain's next change of the user's, told to the chain.
  static bool TakeUserChange(ChainModel& chain);

  bool mChainsBuilt = false;  // BuildChains ran (read on audio, set before it runs)
  bool mLoadEchoes = false;   // a tree was read: the next user-edit step only takes its echoes
  int mWaveEditType = 0;      // the edit state's device type as last read
  std::atomic<bool> mGainChanged{false};
  // Attack, decay, sustain, release (%): the knobs' defaults a fresh instance plays.
  std::atomic<double> mEnvelope[4] = {10.0, 50.0, 80.0, 20.0};
  std::atomic<bool> mEnvelopeChanged{false};  // knobs and curve follow on the idle step
  std::atomic<double> mVelocityPercent{0.0};
  std::atomic<bool> mVelocityLoaded{false};
  std::atomic<bool> mVelocityHold{false};
  mutable std::mutex mHostTextLock;  // guards mHostText
  std::string mHostText;
  std::function<void()> mOnTransportStop;
  std::atomic<int> mTransportStops{0};
  // The sample rate and samples per beat the kick length was last read with
  // (written by the idle loop once the render they ask for is requested).
  std::atomic<double> mLoopRate{0.0};
  std::atomic<double> mLoopBeatSamples{0.0};
};

}  // namespace VELMOR
