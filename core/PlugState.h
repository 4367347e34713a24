// VELMOR::PlugState: the plug-in state text of the main object and what is
// built on it: the writer (global settings, plug-in state, sample library),
// the reader that applies a text in its own order (samples, preset folders,
// plug-in state, remaining settings) and turns the older single-oscillator
// layout into a device tree text, the three compare slots with one undo
// history each, and the host state text that carries the slots.
//
// The values that are plain data live here (the settings record, the work
// preset, the master draw adjuster, the view-loop length, the global phase);
// everything else is reached through the hooks that the main object installs
// (device trees, note envelope, wave designer, view ports, sample users,
// side effects of each setting). Every hook has a default that does nothing,
// so a reader works on a bare PlugState too (tests and the fuzz target).
//
// Numbers are read defensively: a value that is not a finite number, a
// "PlugWindowSize" without two sizes or a "LoadFactoryPresets" without two
// numbers counts as a missing key; settings with an option range are clamped
// into it. Nothing a text holds throws past the reader.
// Thread: ui. Owns its values, slots, histories and hooks; the sample library
// is the owner's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/StateHistory.h"
#include "core/WorkPreset.h"
#include "foundation/BarFraction.h"
#include "foundation/DrawAdjusterSettings.h"
#include "foundation/SampleLength.h"
#include "foundation/Storage.h"
#include "foundation/TagRepair.h"

namespace VELMOR {

class SampleLibrary;

// The global settings keys, as the main object holds them. Paths keep the
// native separator; the text writes "\" and reading converts back.
struct GlobalSettings {
  std::string PresetsRootFolder;
  std::string PresetsCurrentFolder;
  bool PlayPresetOnClick = true;
  int FactoryMode = 1;  // 0 Off, 1 Mixed, 2 Only
  bool MenuIsPinned = true;
  bool InvertZoom = false;
  bool MouseWheelZoom = false;
  int MouseWheelZoomSpeed = 50;  // 1..100
  std::string DefaultSampleBrowserPath;
  int DefaultSampleLengthAdaption = 0;
  int ChanSelect = 0;
  bool ShowScale = true;
  bool ShowGrid = true;
  bool AutomaticScaling = false;
  Break GridSize{1.0, 64.0};
  double ConcertPitch = 440.0;  // 400..500
  float UIScaling = 1.25f;      // 1.0..1.5
  bool ShowToolTips = true;
  bool KeySnap = false;
  float WindowWidth = 1200.f;
  float WindowHeight = 500.f;
  bool LoadPlugWindowSizeFromPluginState = true;
  double GainDb = 0.0;  // -20..10
  bool Limiter = true;
  double Velocity = 0.0;  // 0..100
  bool ShowFreqLabels = true;
  double LabelSize = 1.0;
  bool LengthMode = false;
  bool AdvancedOscViews = false;
};

class PlugState {
 public:
  // The keys in the order the writer emits them.
  static const std::array<const char*, 28>& SettingsKeys();
  // The keys of step 6 of the reader, in the order they are applied.
  static const std::array<const char*, 27>& SettingsReadOrder();

  // What the reader works on: the text, its tree and the parts to apply.
  struct LoadRequest {
    std::string Text;
    StorageItem Tree;  // of Text
    bool Settings = false;
    bool Plug = false;
    bool Samples = false;
    // The text was damaged (mended before it was parsed, or cut short): a
    // tree that reads as nothing from it does not replace the running sound,
    // and it is never taken for the older single-oscillator layout.
    bool Damaged = false;
  };

  // What the last device tree read made of its text.
  struct TreeRead {
    size_t devices = 1;  // devices in the tree now
    size_t leftOut = 0;  // device elements that could not be read
  };

  struct Hooks {
    // The main chain's root notes of oscillators whose root-note option is
    // on; HasOscillator false gives "-".
    std::function<bool()> HasOscillator = [] { return false; };
    std::function<std::vector<double>()> RootNotes = [] { return std::vector<double>{}; };
    // "NoteEnvelope" content; its reader gets the element or null (missing).
    std::function<std::string()> NoteEnvelopeText = [] { return std::string(); };
    std::function<void(const StorageItem*, std::string_view)> ReadNoteEnvelope = [](const StorageItem*,
                                                                                    std::string_view) {};
    // The whole "TH-Devices" element; its reader gets the text and the
    // element (null: the text is a device tree of its own). False when the
    // text was refused (the running tree stays).
    std::function<std::string()> DevicesText = [] { return std::string(); };
    std::function<bool(const std::string&, const StorageItem*)> ReadDevices = [](const std::string&,
                                                                                 const StorageItem*) { return true; };
    // After ReadDevices: how many devices it read and left out.
    std::function<TreeRead()> LastTreeRead = [] { return TreeRead{}; };
    // Every oscillator of the main chain takes this phase start.
    std::function<void(double, bool)> ApplyGlobalPhase = [](double, bool) {};
    std::function<std::string()> WaveDesignerText = [] { return std::string(); };
    std::function<void(const std::string&)> ReadWaveDesigner = [](const std::string&) {};
    // View port 0 is the main chain's, 1 the wave designer chain's.
    std::function<std::string(int)> ViewPortText = [](int) { return std::string(); };
    std::function<void(int, const StorageItem&, std::string_view)> ReadViewPort = [](int, const StorageItem&,
                                                                                     std::string_view) {};
    std::function<bool()> SplitMode = [] { return false; };
    std::function<void(bool)> SetSplitMode = [](bool) {};
    std::function<void(const SampleLength&)> SetViewLoopLength = [](const SampleLength&) {};
    // Adds the samples the devices use to the library.
    std::function<void(SampleLibrary&)> CollectUsedSamples = [](SampleLibrary&) {};
    // A sample-to-device conversion that runs is reset.
    std::function<void()> ResetConversion = [] {};
    // The preset folders changed (a scan follows).
    std::function<void()> PresetFoldersChanged = [] {};
    // After a settings key of step 6 is stored into Settings.
    std::function<void(std::string_view)> SettingApplied = [](std::string_view) {};
    // Step 7 of the reader: the two zoom-option callbacks.
    std::function<void()> ZoomOptionsChanged = [] {};
    // All parameter values are re-sent to the host as one group edit (after
    // a commit of the user's; loads never do this).
    std::function<void()> InformHost = [] {};
    // After a commit, an undo or redo step, a slot selection and a host
    // text read (the undo buttons, the slot planes and the host text follow).
    std::function<void()> StateChanged = [] {};
    // The user selected a slot (the preset browser's selection goes).
    std::function<void()> SlotSelected = [] {};
    // Current values of the settings that live elsewhere (gain, velocity).
    std::function<void(GlobalSettings&)> RefreshSettings = [](GlobalSettings&) {};
  };

  // Host state texts above this size, with more elements or nested deeper
  // are refused whole (logged).
  static constexpr size_t kMaxHostTextBytes = size_t{256} << 20;
  static constexpr size_t kMaxHostTextElements = 1000000;
  static constexpr size_t kMaxHostTextNesting = 1024;
  // How a damaged state text is mended before it is read (devices in their
  // lists, the tree's end, what a cut keeps).
  static const TagRepairRules& StateTextRules();

  PlugState();
  PlugState(const PlugState&) = delete;
  PlugState& operator=(const PlugState&) = delete;

  // The state text with the parts selected. usedOnly matters only with
  // samples. Changes nothing.
  std::string SaveState(bool settings, bool plugState, bool samples, bool usedOnly);
  // Applies a text with the plug-in state and samples flags and `settings`
  // (`cut`: the text was cut short, MakeRequest). False when its device tree
  // read as nothing, so that the running sound stayed.
  bool LoadState(std::string text, bool settings, bool cut = false);
  bool LoadState_Now(const LoadRequest& request);
  // The request over `text`, mended first when it is not whole or was cut
  // short (`cut`); the mends are noted (ReadReport). A request that is not
  // Damaged holds `text` as it was given; a Damaged one moves that into
  // `given` (when not null).
  static LoadRequest MakeRequest(std::string text, bool cut, std::string* given = nullptr);

  // The device tree text that the older single-oscillator layout under
  // `root` stands for; the global phase keys found set phase and inverted.
  static std::string OlderLayoutDevices(const StorageItem& root, std::string_view text, double& phase, bool& inverted);

  // The samples the devices use (Hooks::CollectUsedSamples).
  std::unique_ptr<SampleLibrary> BuildUsedSampleLibrary();
  // Ids of BuildUsedSampleLibrary plus those of library samples that occur in
  // a slot text, in library order.
  std::set<std::string> CollectKeptSampleIds();

  // Compare slots and undo.
  // Writes the plug-in state into the slot (-1: the active one) and its
  // history, and tells the host (an edit of the user's).
  void CommitState(int slot = -1);
  // One step in the active slot's history; false (nothing loaded) while a
  // load waits for its render or at the history's end.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return Histories[ActiveSlot].CanUndo(); }
  bool CanRedo() const { return Histories[ActiveSlot].CanRedo(); }
  // Makes the slot active and loads its text (settings on).
  void SelectSlot(int slot);
  // Copies the current sound into the slot; the active slot stays.
  void CopyIntoSlot(int slot) { CommitState(slot); }
  void EmptySlots();

  // The host state text: "CompareSlot", "SampleLibrary", "StateA".."StateC",
  // "PlugInterface".
  std::string WriteHostText();
  // The host text with the "GainAdjust" and "Velocity" of its
  // "PlugInterface" (the settings that the host's parameters change between
  // two commits) written from these values as the writer writes them;
  // unchanged when it holds no such element. Any thread (pure).
  static std::string WithHostLevels(std::string text, double gainDb, double velocityPercent);
  // Whether a host state text can be read at all: within the size cap and
  // the bounds on elements and nesting, and holding at least one of the host
  // text's six elements (a damaged text is searched element by element). A
  // text that is not is refused whole (the running sound, slots and
  // settings stay).
  bool HostTextReadable(std::string_view text) const;
  // Applies a host state text. False when it was refused whole (as
  // HostTextReadable says): nothing changed. A damaged text keeps what
  // reads: each element ends where its closing tag is, or was lost, or the
  // text was cut; a slot keeps the complete devices of a cut tree; a slot
  // whose tree reads as nothing keeps the running sound and its text as
  // received (KeepReceived).
  bool ReadHostText(std::string text);

  size_t MaxHostTextBytes = kMaxHostTextBytes;

  GlobalSettings Settings;
  WorkPreset Work;
  DrawAdjusterSettings MasterAdjuster;  // the master oscillogram switch (its adjuster on screen shows it)
  SampleLength ViewLoop;
  bool UseGlobalPhase = false;
  double GPhaseStartPerc = 1.0;
  bool GPhaseStartInverted = false;

  std::array<std::string, 3> SlotTexts;
  std::array<StateHistory, 3> Histories;
  int ActiveSlot = 0;
  // A slot whose text read as nothing (the running sound stayed) keeps that
  // text as it came: it is written back unchanged until the user edits the
  // slot (a commit of the user's, an undo step), so that nothing made up is
  // saved over it.
  std::array<bool, 3> KeepReceived{};
  // A slot text the host sent cut short (its end is no lost closing tag):
  // selecting the slot reads it as cut. Cleared when the slot's text is
  // written anew.
  std::array<bool, 3> SlotCut{};
  // What the last host text or state read lost or mended, as logged.
  std::vector<std::string> LastReadReport;

  bool LoadPending = false;          // raised by every load, cleared by the next finished render
  bool CommitAfterFirstLoad = true;  // the first load is also the first undo entry
  SampleLibrary* Library = nullptr;  // the main library (the owner's)
  Hooks hooks;

 private:
  void Commit(int slot, bool informHost);
  // LoadState_Now on a tree of `text` (the host text reader's requests).
  // False when the plug-in state's tree read as nothing (the running sound
  // stayed).
  bool Apply(const std::string& text, const StorageItem& tree, bool settings, bool plug, bool samples, bool damaged);
  // False when the device tree was refused or read as nothing.
  bool ReadPlugState(const StorageItem& root, const std::string& text, bool damaged);
  void ReadSettings(const StorageItem& root, std::string_view text);
  // The settings field of a key that holds one flag; null for the others.
  static bool GlobalSettings::*FlagSetting(std::string_view key);
  // Reads the setting of key `k` that is no flag; false when the text has
  // none or none that reads (the field keeps its value).
  bool ReadValueSetting(std::string_view k, const StorageItem& root, std::string_view text);
  bool ReadGridSize(const std::string& content);
  bool ReadWindowSize(const std::string& content);
  LoadRequest mRequest;
};

}  // namespace VELMOR
