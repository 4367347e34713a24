// VELMOR::VelmorThumpkin: the main object that the plug-in class holds by
// value. It builds the hub and its managers in their fixed order (layout,
// images, master plane, the overlays cursor animation, tooltips and context
// menu, engines, colours, text entry), registers the skin colours with the
// default theme and links the tooltip's and the device frames' colours to
// them, attaches the master plane and the overlays to each new editor with
// the overlays on top, lays the master plane out when the editor is
// resized, defines the six host parameters, and runs the idle step in its
// fixed order (idle callbacks, the attach, the note envelope, the initial
// sound or one queued state text per tick, the loaded velocity, one-shot
// tasks, the wave-table switch and both chains' idle and render steps, the
// commit of a user's edit); no step throws to the timer. It owns the two
// device managers (the main chain and the wave designer's chain) and plays
// the main chain's published result on the audio thread (NotePlayback).
// Thread: setup for Construct and the destructor; ui for OnIdle and the state;
// OnHostParamChange on any thread (source "Host" is the audio thread);
// RenderSample and RenderSpan on audio. Owns the hub, the engines, the state holders, the
// undo histories, the skin colours, the device managers and the playback.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/AudioStreamer.h"
#include "app/MainDeviceHost.h"
#include "app/MainWindow.h"
#include "app/NoteEnvelopeDsp.h"
#include "app/NoteEnvelopeModel.h"
#include "app/NoteEnvelopePanel.h"
#include "app/NotePlayback.h"
#include "app/OptionsTable.h"
#include "app/PlugState.h"
#include "app/RangeSelector.h"
#include "app/SaveState.h"
#include "app/SaveStateFile.h"
#include "app/SharedStyles.h"
#include "samples/convert/SampleToDevices.h"
#include "app/ViewPort.h"
#include "app/ZIndexes.h"
#include "graphics/IGestureInfo.h"
#include "presets/PresetManager.h"
#include "engine/DeviceManager.h"
#include "planes/Hub.h"
#include "planes/Timeout.h"
#include "samples/SampleLibrary.h"
#include "skin/SkinLinks.h"
#include "skin/SkinTable.h"
#include "wavetables/WaveTableSwitch.h"
#include "widgets/StateHistory.h"

namespace ikit {
class IKitVST3;
class IKitAPIBase;
class IKitProcessor;
namespace igfx {
class IGfx;
class IGfxEditorDelegate;
}
}  // namespace ikit

namespace VELMOR {

class VelmorThumpkin {
 public:
  using ThumpkinDevice = VELMOR::ThumpkinDevice;
  using DeviceManager = VELMOR::DeviceManager;
  using WaveTableSwitch = VELMOR::WaveTableSwitch;
  static constexpr int kDesignerSignalLength = 4096;  // one designed cycle
  // Samples loaded from files and cut-outs keep at most this many seconds
  // (counted at 48 kHz: 960000 values per channel); set on the library when
  // the device managers are built.
  static constexpr double kSampleLimitSeconds = 20.0;

  enum EParams { kGain = 0, kVelocitySensitivity, kAttack, kDecay, kSustain, kRelease, kNumParams };

  // (sample index, input channels, output channels, connected output channels)
  using SampleFunction = std::function<void(int, double**, double**, int)>;

  VelmorThumpkin();
  ~VelmorThumpkin();
  VelmorThumpkin(const VelmorThumpkin&) = delete;
  VelmorThumpkin& operator=(const VelmorThumpkin&) = delete;

  // The plug-in passes itself as plug-in, API base and editor delegate, and
  // its processor base.
  void Construct(ikit::IKitVST3* plugin, ikit::IKitAPIBase* api, ikit::IKitProcessor* processor,
                 ikit::igfx::IGfxEditorDelegate* delegate, bool isReload);
  void OnIdle();
  // Registers every skin colour key against its member of Skin and applies
  // the default theme (run by Construct, before any editor exists).
  void SetupColors();
  void OnHostParamChange(int paramIdx);
  // Width at least 600; height at least 250 and at most the width. True when
  // the request already fits; otherwise the corrected size is written back.
  bool ConstrainEditorResize(int& width, int& height) const;
  // The layout step for a new editor: restarts the 100 ms attach timeout; the
  // idle step attaches once it expires.
  void AttachBackground(ikit::igfx::IGfx* graphics);
  // Once per opening of an editor: the master plane and a bounds listener
  // (at the end of the control list), then the context menu, the cursor
  // animation and the tooltips re-attached on top in that order.
  void Attach(ikit::igfx::IGfx* graphics);
  // The editor was resized: the master plane takes the editor less a bottom
  // strip of 0.075 x its smaller side; the main window is laid out in it.
  void OnEditorResize();

  // ---- Main window layout (MainWindowLayout.cpp) ----
  // The master area (work area and device table) and the output panel in
  // the PlugMaster's content rectangle.
  void ApplyEditorRect(const IRECT& content);
  // Every part of the work area again (only while attached).
  void UpdateWorkAreaBounds();
  // The side panel, the options panel, the work area and the device
  // managers' screen records.
  void SidePanelLayout();
  void LayoutOutputPanel();
  // The options panel's page tabs and the presets page beside them.
  void LayoutOptionsPanel();
  void PlacePresetPage();
  // The side panel and a view fitted to the data again.
  void RelayoutMainPanels();
  double GetLayoutUnit() const;
  IRECT ContentRect() const;
  // The waveform view's scale (normalised to the render peak while the
  // limiter is on) and the gain adjuster's scale.
  void UpdateGainScaling();
  // The active view port's grid: shown while the grid is on and no EQ is
  // selected, recomputed from the spacing when asked.
  void UpdateGridLines(bool recompute);
  void SetAutomaticScaling(bool on);
  // The key-snap button and every oscillator of the main chain.
  void SetKeySnap(bool on);
  bool GetKeySnap() const { return State.Settings.KeySnap; }
  int GetLengthMode() const { return State.Settings.LengthMode ? 1 : 0; }
  void SetLengthMode(int mode);
  // Opens or closes the options panel (on its presets page).
  void SetPresetPanelOpen(bool open);
  // The options panel's presets page (true) or config page.
  void SetSidePanelButtons(bool presets);
  // The shown chain's devices fade to 0.1 while the options are open and take
  // their controls' opacity again when they close.
  void SetControlDrawWeightForAllDevices();
  // A drag on a device's panel: a drag of the view (pressed with the right
  // button) pans the work area's view port; any other redraws the main
  // chain's device drawings.
  void ForwardDragToViewPort(ikit::igfx::IControl* control, const IRECT& r, float x, float y, float dx, float dy,
                             const ikit::igfx::IMouseMod& mod, bool viewDrag);
  void UpdateUndoRedoButtons();
  void UpdateDecibelScale();
  void RefreshGainDisplays();
  // The buttons that show settings take the settings' values (after a load).
  void SyncButtonsToSettings();
  // The shortest rendered range of the selected samplers of the main chain,
  // in samples with 2 decimals; "-" when no sampler is selected.
  std::string ShortestRenderLengthText() const;

  // The view port of the chain shown (the designer's while the wave-table
  // switch is on).
  ViewPort& ActiveViewPort() { return mDesignerShown ? WTDVP : CDCVP; }
  // One round of what the idle step does for the kick's render: the kick
  // length at the host's rate and tempo, then both chains' render steps
  // (a requested render starts, a finished one is published). True while
  // the main chain's render of the current sound is still requested or
  // running. ui: offline processing runs it under the user-interface lock,
  // round after round, so that a note due in the block plays the finished
  // render of the current sound.
  bool RenderStepForNote();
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
  // ---- Keys and dropped files (EditorCommands.cpp) ----
  // A key no plane used: device clipboard, deletion and selection of the
  // main chain; the preset list's arrows while the options are open. True
  // when it was used.
  bool OnKey(const ikit::igfx::IKeyPress& key);
  // The first dropped audio file (IsAudioFileName) that reads becomes a
  // library sample for the sampler under the pointer (a new one at the end
  // otherwise), and the range selector opens on it; a file the readers
  // refuse is reported (ReportRefusedFile). Files of other names are skipped.
  void OnFilesDropped(std::vector<std::filesystem::path> paths);
  // The same with the pointer at (x, y).
  void DropFilesAt(const std::vector<std::filesystem::path>& paths, float x, float y);
  // An audio file the user chose (browser, clipboard, drop) that did not
  // load: logged, and its reason shown to the user in a message box over the
  // editor at the next idle tick (RefusedFileIdle). The last one counts.
  void ReportRefusedFile(const std::filesystem::path& file, const std::string& reason);
  // The message waiting for the next idle tick; empty when none.
  const std::string& RefusedFileMessage() const { return mRefusedFileMessage; }
  // The range selector over a sampler, on screen when an editor is attached.
  void OpenRangeSelector(SampleLibrary::Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt);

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

  bool IsConstructed() const { return mConstructed.load(); }
  double GetGainDb() const { return Playback.GainDb.load(); }
  double GetEnvelopeStage(int stage) const { return mEnvelope[stage].load(); }
  double GetVelocityPercent() const { return mVelocityPercent.load(); }
  int TransportStops() const { return mTransportStops.load(); }

  std::atomic<bool> mConstructed{false};
  bool mAttached = false;
  float mWindowWidth = 1200.f;
  float mWindowHeight = 500.f;
  Timeout mAttachTimeout;
  SampleFunction mRenderSample;  // never empty
  // The skin colours that the theme writes and the widgets link to; built
  // before the hub so that they outlive everything linked to them.
  SkinColors Skin;
  ScreenPopupSkin PopupSkin;  // the window layer's own windows in the skin's colours
  // The plane styles that planes, panels and devices copy when built.
  SharedStyles Styles;
  Hub mHub;
  ZIndexes ZI;  // the seven drawing layers
  SaveState HostState;             // the state exchanged with the host's project
  SaveStateFile DefaultConfigFile;  // "save as default config"; path empty when unwritable
  std::array<StateHistory, 3> Histories;  // one undo history per compare slot A, B, C
  // What the chains' devices ask of this instance (handed to both chains).
  MainDeviceHost DeviceHostOfMain{*this};
  std::shared_ptr<DeviceManager> MainChain;  // the main chain, whose result the notes play
  DeviceManager DesignerChain;                // the chain that designs a wave-table wave
  // Moves the editor between the two chains; built after both. The chains'
  // screen parts, view ports and state hooks are not wired yet.
  WaveTableSwitch TableSwitch;
  bool MainResultPublished = false;  // raised after each main-chain result (ui)
  SampleLibrary Samples;                   // every sample the sounds use, saved with the state
  // The plug-in state text, the settings record, the compare slots and undo.
  PlugState State;
  // The preset page, bar and attribute panel; its style outlives it.
  PlaneStyle PresetStyle;
  PresetManager Presets;
  NoteEnvelopeDsp EnvelopeDsp;                // the note envelope's audio part
  NoteEnvelopeModel Envelope{&EnvelopeDsp};  // its curve and stage knobs
  // Plays the main chain's result on the audio thread (gain, limiter, peak,
  // fade and audition flags are its atomics).
  NotePlayback Playback;
  // The main window's planes and the two view ports (the main chain's, the
  // designer chain's).
  MainWindow Window;
  ViewPort CDCVP, WTDVP;
  Plane EnvelopeSwitch;  // "NENVSwitch" in the output panel
  NoteEnvelopePanel EnvelopePanel;  // opened from the switch
  // Picks a range of a sampler's sample (opened by the sampler's range
  // button and by a dropped audio file).
  RangeSelector Range;
  // Turns a sampler's sound into an oscillator chain (SampleConversion.cpp);
  // it edits the main chain, so it is built after it and cancelled before it goes.
  SampleToDevices STD;
  // The vertical pitch axis beside the work area ("KeyboardPixelBridge"):
  // it draws nothing and ignores the mouse; its margin is the height of the
  // grid's label band.
  DataPixelBridge KPB;
  // Whether the editor is being resized, as the graphics context said at the
  // work area's last drawing, and the watch that tells when that changes.
  bool EditorResizing = false;
  struct ResizeWatch {
    const bool* Watched = nullptr;
    bool Last = false;
    void Attach(const bool* flag) {
      Watched = flag;
      Last = flag != nullptr && *flag;
    }
    // True once per change of the watched flag.
    bool Changed() {
      if (Watched == nullptr || *Watched == Last) return false;
      Last = *Watched;
      return true;
    }
  } Watch_IsResizeing;
  // The note envelope on or off (the switch and the panel's lamp); committed.
  void SetEnvelopeOn(bool on);
  double ViewScale = 200.0;          // the active view's waveform scale
  double GainAdjusterScale = 200.0;  // the gain adjuster's scale
  int ExportDragsStarted = 0;        // file drags the export button started
  // The file the last press of the export button wrote (empty when it wrote
  // none): the only file its drag hands out.
  std::filesystem::path ExportFile;
  std::filesystem::path LastExportDrag;  // the file the last drag handed out
  // What the preset manager adds to the options panel (installed by it).
  std::function<void(bool)> PresetPanelChanged = [](bool) {};
  std::function<void(bool)> PresetPageShown = [](bool) {};
  std::function<void()> SlotSelectedByUser = [] {};
  // The range selector's sample preview.
  AudioStreamer::Player Preview;
  // The options page's settings table and the debug menu (OptionsTableSetup.cpp).
  OptionsTables Options;
  // The options' follow-up steps: the window is laid out at the new scaling;
  // both view ports take the zoom direction; the wheel-zoom settings step
  // (view ports' wheel zoom, the zoom speed row shown only with it on).
  void UIScalingChanged();
  void InvertZoomChanged();
  void WheelZoomSettingsStep();
  // The deferred resize to the stored window size (false, to be run again,
  // while no editor is attached); queued on the idle tasks by a state that
  // brings a window size (EditorResize.cpp).
  bool EditorResizeStep();
  void RequestEditorSize(float width, float height);
  std::function<bool()> mEditorResizeTask = [this] { return EditorResizeStep(); };
  int mRequestedWidth = 1200, mRequestedHeight = 500;
  // A sampler the range selector's finish asked to convert to devices.
  ThumpkinDevice* ConvertAfterRender = nullptr;
  // No render of the main chain is due or running: the sampler's output may
  // be read on this thread.
  bool SamplerOutputSettled(const ThumpkinDevice& sampler) const;
  // The global phase-start handle over the work area (GlobalPhase.cpp):
  // shown while "UseGlobalPhase" is on and no EQ is selected, at the phase
  // start on the main view's time axis.
  Plane GlobalPhaseStart;
  ikit::igfx::IRECT GlobalPhaseRect() const;
  void UpdateGlobalPhaseMarker();
  // The oscillators follow the global phase; the main chain renders.
  void GlobalPhaseChanged();
  bool mPhaseGrabbed = false, mPhaseDragged = false;
  std::atomic<bool> PlayWhenRendered{false};  // the next published render plays from its start
  bool ResetToInitRequested = false;
  // The 41 factory presets (the preset manager's provider).
  static std::vector<HardcodePreset> GetHardcodePresets();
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

 private:
  // The hub's members in their construction order.
  void BuildHub(ikit::IKitVST3* plugin, ikit::IKitAPIBase* api, ikit::IKitProcessor* processor,
                ikit::igfx::IGfxEditorDelegate* delegate);
  // The editor steps of the idle tick: the finished cursor animation, the
  // attach once its timeout expired, the forgetting of a closed editor.
  void EditorIdle();
  // Step 7 of the idle loop: the initial sound, or one queued host text.
  void StateIdle();
  // Step 12: a new tempo or sample rate gives the kick length, kept as a
  // bar fraction, a new sample count; the main chain renders it.
  void LoopLengthIdle();
  // Step 6: host stage changes reach the envelope's knobs and curve.
  void EnvelopeIdle();
  void EnvelopeHostIdle();
  void InitParams(ikit::IKitAPIBase* api);

  // ---- Main window construction (MainPlanes.cpp, MainButtons*.cpp, OutputPanel.cpp) ----
  void BuildMainStyles();
  void SetupPlanes();
  void SetupButtons();
  void SetupOutputPanel();
  void SetupOutputButtons();
  void SetupTagsAdjuster(LayoutManager::LayoutRect* menu);
  void SetupExportButton(LayoutManager::LayoutRect* menu);
  void SetupGridButton(LayoutManager::LayoutRect* menu);
  void SetupScaleButton(LayoutManager::LayoutRect* menu);
  void SetupKickLength(LayoutManager::LayoutRect* menu);
  void SetupEnvelopeSwitch();
  void SetupEnvelopePanel();
  void SetupRangeSelector();
  void SetupOptionsTable();
  void SetupDebugMenu();
  void SetupGlobalPhase();
  void AttachGlobalPhase(ikit::igfx::IGfx* g);
  // The settings table with the options' configuration page.
  void ShowOptionsTable(bool shown);
  // The range selector's step and the samplers' requests to open it.
  void RangeSelectorIdle();
  // Shows the message of a refused file while an editor is open.
  void RefusedFileIdle();
  void SetupSampleToDevices();
  void SetupKeyboardBridge();
  // Step 17: the conversion's requests and its state machine.
  void SampleToDevicesIdle();
  bool mConverterAreaOpen = false;  // the converter's panel holds the work area
  void SetupViewPorts();
  void ConstructBackGround();
  void AttachMainWindow(ikit::igfx::IGfx* g);
  void AttachSideMenu(ikit::igfx::IGfx* g);
  void AttachOutputPanel(ikit::igfx::IGfx* g);
  // One chain's planes and view port on screen, the other's off.
  void ShowChain(bool designer);
  void FillDeviceScreen(DeviceManager& chain);
  VelmorColor* SkinColor(const char* key);
  void LinkColor(VelmorColor& color, const char* key);
  ikit::igfx::IColor IconColor(float opacity);
  ImageManager::Image* IconImage(const char* file, bool bitmap);
  PlaneStyle IconStyle(const char* file, float scale, bool bitmap = false);
  void MakeActiveFill(Button& b);
  bool TextEntryOpenOn(const Plane& plane) const;
  void DrawStyledBackground(ikit::igfx::IGfx& g, const IRECT& r, float opacity, float alpha);
  void DrawMenuBackdrop(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawAboutScreen(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawWorkAreaOverlay(ikit::igfx::IGfx& g);
  void DrawGridButton(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawVelocityIcon(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawEnvelopeSwitch(ikit::igfx::IGfx& g, const IRECT& r);
  ikit::igfx::IColor EnvelopeSkinColor(const char* key);
  void GainEdited();
  void ToggleLimiter();
  void UndoStep(bool redo);
  void SaveDefaultConfig();
  // Writes the kick as a WAV file, puts it on the clipboard and returns it
  // (empty when nothing was written).
  std::filesystem::path CopyKickToClipboard();
  void RefreshOscillatorDisplays();
  void ViewLoopLengthChanged(double samples);
  void InstallStateHooks();
  // The device managers' screen records and links to the main window.
  void LinkChainsToWindow();
  // Presets (VelmorThumpkinPresets.cpp).
  void SetupPresets();
  void ShowPresetPage(bool shown);
  void AttachPresetBar(ikit::igfx::IGfx* g);
  void PresetIdle();
  void InstallPresetSettings(PlugState::Hooks& h);
  void ApplyPresetSetting(std::string_view key);
  void RefreshPresetSettings(GlobalSettings& s);
  bool mPresetPageAttached = false;
  // Side effects of one global setting just read into State.Settings.
  void ApplySetting(std::string_view key);
  void RefreshHostText();
  // Whether parameter paramIdx's normalised value differs from `normalized`.
  bool ParamDiffers(int paramIdx, double normalized) const;

  // The main chain's slots as the playback reads them.
  class ChainFeed : public NotePlayback::Feed {
   public:
    explicit ChainFeed(VelmorThumpkin& main) : mMain(main) {}
    int ClaimResult() noexcept override;
    const std::vector<double>* Left(int slot) const noexcept override;
    const std::vector<double>* Right(int slot) const noexcept override;
    void FinishTakeOver() noexcept override;
    bool ResultWaiting() const noexcept override;

   private:
    VelmorThumpkin& mMain;
  };
  ChainFeed mFeed{*this};

  ikit::igfx::IGfx* mAttachedGraphics = nullptr;  // the editor the planes are attached to
  bool mDesignerShown = false;  // the designer chain's view port is the active one
  std::string mRefusedFileMessage;  // ReportRefusedFile's, until shown
  std::map<std::string, std::string> mIconNames;  // lasting image names, by file
  std::array<DrawAdjuster::ContentFunc, 3> mMasterIcons;  // the master draw adjuster's faces
  std::atomic<bool> mGainChanged{false};
  // Attack, decay, sustain, release (%): the knobs' defaults a fresh instance plays.
  std::atomic<double> mEnvelope[4] = {10.0, 50.0, 80.0, 20.0};
  std::atomic<bool> mEnvelopeChanged{false};  // knobs and curve follow on the idle step
  std::atomic<double> mVelocityPercent{0.0};
  std::atomic<bool> mVelocityLoaded{false};
  std::atomic<bool> mVelocityHold{false};
  // A device tree was loaded: the next idle tick takes what the new
  // devices report as edits for the echo of the load (ui).
  bool mLoadEchoes = false;
  mutable std::mutex mHostTextLock;  // guards mHostText
  std::string mHostText;
  std::function<void()> mOnTransportStop;
  std::atomic<int> mTransportStops{0};
  const char* mApiName = "";
  // The sample rate and samples per beat the kick length was last read with.
  double mLoopRate = 0.0;
  double mLoopBeatSamples = 0.0;
};

}  // namespace VELMOR
