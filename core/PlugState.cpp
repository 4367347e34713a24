// The plug-in state text: writer, reader, older layout, compare slots, undo
// and the host state text.
// Thread: ui.
#include "core/PlugState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

#include "foundation/Logger.h"
#include "foundation/PitchText.h"
#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {

namespace {

// Turns settings, sound and samples into one tagged text and back, and keeps such texts for three
// compare slots with an undo history each. A load runs through MakeRequest, which mends a damaged
// text and parses it, and then Apply, which reads samples, folders, the sound and last the other
// settings. Tree items get their content out of the text they were parsed from, so tree and text
// travel as a pair. Commit files what SaveState writes, and Undo, Redo and SelectSlot bring it
// back through LoadState. Devices, note envelope and views are reached through the hooks.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The content of a direct child as a finite number; none when the key is
// missing, empty or not a finite number.
std::optional<double> Number(const StorageItem& root, std::string_view text, std::string_view key) {
  const StorageItem* item = root.Find(key);
  if (item == nullptr) return std::nullopt;
  // NaN is the fallback for content that is no finite number, so it cannot be mistaken for a
  // stored value such as 0 or -1.
  const double v = item->GetFiniteDouble(text, kNaN);
  if (std::isnan(v)) return std::nullopt;
  return v;
}

// Truncated towards zero into [lo, hi].
int ToInt(double v, int lo, int hi) {
  // The range checks come before the cast because casting a double outside int's range is
  // undefined. With 1 to 100, 0.5 truncates to 0 and gives 1, 7.9 gives 7 and 250 gives 100. NaN
  // would pass both checks, so callers pass values that Number has already filtered.
  const double t = std::trunc(v);
  if (t <= static_cast<double>(lo)) return lo;
  if (t >= static_cast<double>(hi)) return hi;
  return static_cast<int>(t);
}

// Paths are written in the form that WorkPreset::TextToPath turns back when they are read; a path
// setting needs both halves.
std::string PathText(const std::string& path) { return WorkPreset::PathToText(path); }

}  // namespace

// The keys in the order SaveState writes them. StrokeFill is missing here because it is still read
// but no longer among the written tags.
const std::array<const char*, 28>& PlugState::SettingsKeys() {
  static const std::array<const char*, 28> keys = {"PresetsRootFolder",
                                                   "PresetsCurrentFolder",
                                                   "PlayPresetOnClick",
                                                   "LoadFactoryPresets",
                                                   "MenuIsPinned",
                                                   "InvertZoom",
                                                   "MouseWheelZoom",
                                                   "MouseWheelZoomSpeed",
                                                   "DefaultSampleBrowserPath",
                                                   "DefaultSampleLengthAdaption",
                                                   "ChanSelect",
                                                   "ShowScale",
                                                   "ShowGrid",
                                                   "AutomaticScaling",
                                                   "GridSize",
                                                   "ConcertPitch",
                                                   "UIScaling",
                                                   "ShowToolTips",
                                                   "KeySnap",
                                                   "PlugWindowSize",
                                                   "LoadPlugWindowSizeFromPluginState",
                                                   "GainAdjust",
                                                   "Limiter",
                                                   "Velocity",
                                                   "ShowFreqLabels",
                                                   "LabelSize",
                                                   "LengthMode",
                                                   "AdvancedOscViews"};
  return keys;
}

// The order in which ReadSettings applies the keys. LoadPlugWindowSizeFromPluginState must stay
// before PlugWindowSize, since the size is taken only if that flag is set by then. The two preset
// folders are absent because Apply reads them itself, which leaves 26 of the 28 written keys, plus
// StrokeFill.
const std::array<const char*, 27>& PlugState::SettingsReadOrder() {
  static const std::array<const char*, 27> keys = {"LoadFactoryPresets",
                                                   "PlayPresetOnClick",
                                                   "MenuIsPinned",
                                                   "InvertZoom",
                                                   "MouseWheelZoom",
                                                   "MouseWheelZoomSpeed",
                                                   "DefaultSampleBrowserPath",
                                                   "DefaultSampleLengthAdaption",
                                                   "ChanSelect",
                                                   "StrokeFill",
                                                   "ShowScale",
                                                   "ShowGrid",
                                                   "AutomaticScaling",
                                                   "GridSize",
                                                   "ConcertPitch",
                                                   "UIScaling",
                                                   "ShowToolTips",
                                                   "KeySnap",
                                                   "LoadPlugWindowSizeFromPluginState",
                                                   "PlugWindowSize",
                                                   "GainAdjust",
                                                   "Limiter",
                                                   "Velocity",
                                                   "ShowFreqLabels",
                                                   "LabelSize",
                                                   "LengthMode",
                                                   "AdvancedOscViews"};
  return keys;
}

PlugState::PlugState() {
  // The view loop starts at a sixteenth of a bar, in bars.
  ViewLoop.mText = "1 / 16";
  // SetFromText works on mText, so the text has to be assigned first; ReadPlugState keeps the same
  // order.
  ViewLoop.SetFromText(Settings.ConcertPitch);
}

// ---------------------------------------------------------------------------
// Writing

std::string PlugState::SaveState(bool settings, bool plugState, bool samples, bool usedOnly) {
  Logger::Log("[Thumpkin] SaveState()");
  std::string t;
  if (settings) {
    GlobalSettings& s = Settings;
    // Brings Settings up to date through the hook before any of its fields is written.
    hooks.RefreshSettings(s);
    // Two flags carry three modes: 0 becomes "0|0", 1 becomes "1|0" and 2 becomes "1|1".
    // ReadValueSetting decodes the same pairs.
    const std::string factory = std::string(s.FactoryMode != 0 ? "1" : "0") + "|" + (s.FactoryMode == 2 ? "1" : "0");
    t += Tag("PresetsRootFolder", PathText(s.PresetsRootFolder));
    t += Tag("PresetsCurrentFolder", PathText(s.PresetsCurrentFolder));
    t += Tag("PlayPresetOnClick", BoolToString(s.PlayPresetOnClick));
    t += Tag("LoadFactoryPresets", factory);
    t += Tag("MenuIsPinned", BoolToString(s.MenuIsPinned));
    t += Tag("InvertZoom", BoolToString(s.InvertZoom));
    t += Tag("MouseWheelZoom", BoolToString(s.MouseWheelZoom));
    t += Tag("MouseWheelZoomSpeed", ToStringFixed<int>(s.MouseWheelZoomSpeed));
    t += Tag("DefaultSampleBrowserPath", PathText(s.DefaultSampleBrowserPath));
    t += Tag("DefaultSampleLengthAdaption", ToStringFixed<int>(s.DefaultSampleLengthAdaption));
    t += Tag("ChanSelect", ToStringFixed<int>(s.ChanSelect));
    t += Tag("ShowScale", BoolToString(s.ShowScale));
    t += Tag("ShowGrid", BoolToString(s.ShowGrid));
    t += Tag("AutomaticScaling", BoolToString(s.AutomaticScaling));
    t += Tag("GridSize", BreakToString(s.GridSize));
    t += Tag("ConcertPitch", ToStringFixed<double>(s.ConcertPitch));
    t += Tag("UIScaling", ToStringFixed<float>(s.UIScaling));
    t += Tag("ShowToolTips", BoolToString(s.ShowToolTips));
    t += Tag("KeySnap", BoolToString(s.KeySnap));
    // Written without decimals as width, "x", height, for example "1200x800"; ReadWindowSize
    // splits at the "x".
    t += Tag("PlugWindowSize", FixedText(s.WindowWidth, 0, false) + "x" + FixedText(s.WindowHeight, 0, false));
    t += Tag("LoadPlugWindowSizeFromPluginState", BoolToString(s.LoadPlugWindowSizeFromPluginState));
    // Stored as a linear factor, not in dB: 0 dB is written as 1, -20 dB as 0.1. ReadValueSetting
    // takes the logarithm again.
    t += Tag("GainAdjust", ToStringFixed<double>(std::pow(10.0, s.GainDb / 20.0)));
    t += Tag("Limiter", BoolToString(s.Limiter));
    t += Tag("Velocity", ToStringFixed<double>(s.Velocity));
    t += Tag("ShowFreqLabels", BoolToString(s.ShowFreqLabels));
    t += Tag("LabelSize", ToStringFixed<double>(s.LabelSize));
    t += Tag("LengthMode", BoolToString(s.LengthMode));
    t += Tag("AdvancedOscViews", BoolToString(s.AdvancedOscViews));
  }
  if (plugState) {
    // The dash stays when there is no oscillator or none of its notes is finite. Otherwise the
    // lowest finite note gives the name. ReadPlugState does not read this tag back.
    std::string root = "-";
    if (hooks.HasOscillator()) {
      const std::vector<double> notes = hooks.RootNotes();
      double lowest = std::numeric_limits<double>::infinity();
      for (double n : notes)
        if (std::isfinite(n)) lowest = std::min(lowest, n);
      if (std::isfinite(lowest)) root = NoteNumberToName(lowest, 2);
    }
    t += Tag("WorkPreset", Work.ToString());
    t += Tag("RootNote", root);
    t += Tag("DrawAdjusterMaster", MasterAdjuster.WriteState());
    t += Tag("ViewLoopLength", ViewLoop.ToTag());
    t += Tag("UseGlobalPhase", BoolToString(UseGlobalPhase));
    t += Tag("GPhaseStartPerc", ToStringFixed<double>(GPhaseStartPerc));
    t += Tag("GPhaseStartInverted", BoolToString(GPhaseStartInverted));
    t += Tag("NoteEnvelope", hooks.NoteEnvelopeText());
    t += hooks.DevicesText();
    t += Tag("WaveDesignerEditState", hooks.WaveDesignerText());
    // The view ports are stored as they stand unsplit.
    const bool split = hooks.SplitMode();
    // Split mode is left only for the two view port texts and entered again afterwards, so saving
    // does not change what the user sees for good. ReadPlugState likewise leaves split mode before
    // it reads.
    if (split) hooks.SetSplitMode(false);
    t += Tag("CDC-ViewPort", hooks.ViewPortText(0));
    t += Tag("WTD-ViewPort", hooks.ViewPortText(1));
    if (split) hooks.SetSplitMode(true);
  }
  if (samples) {
    if (usedOnly) {
      t += BuildUsedSampleLibrary()->LibraryToString();
    } else if (Library != nullptr) {
      t += Library->LibraryToString();
    } else {
      // Without a library an empty one is written in its place.
      t += SampleLibrary().LibraryToString();
    }
  }
  return t;
}

// Builds a fresh library on each call, filled by the hook and owned by the caller; the member
// Library is not touched.
std::unique_ptr<SampleLibrary> PlugState::BuildUsedSampleLibrary() {
  auto used = std::make_unique<SampleLibrary>();
  hooks.CollectUsedSamples(*used);
  return used;
}

// Gathers the ids of samples that must survive: those the current sound uses, and those of the
// library whose id occurs in a slot text, so that switching to that slot still finds them.
std::set<std::string> PlugState::CollectKeptSampleIds() {
  std::set<std::string> ids;
  const std::unique_ptr<SampleLibrary> used = BuildUsedSampleLibrary();
  for (const auto& sample : used->Samples) ids.insert(sample->UniqueID);
  if (Library != nullptr) {
    for (const auto& sample : Library->Samples) {
      // An empty id would be found in every slot text, so it is skipped.
      if (sample->UniqueID.empty()) continue;
      for (const std::string& slot : SlotTexts) {
        // A plain substring search, without parsing the slot. An id that happens to be part of a
        // longer one also counts as found, which keeps a sample too many rather than one too few.
        if (slot.find(sample->UniqueID) != std::string::npos) {
          ids.insert(sample->UniqueID);
          break;
        }
      }
    }
  }
  return ids;
}

// ---------------------------------------------------------------------------
// Reading

PlugState::LoadRequest PlugState::MakeRequest(std::string text, bool cut, std::string* given) {
  // A text is mended when the caller knows it was cut, even if its tags look whole, or when the
  // tags do not match up. Damaged then stays with the request and makes ReadPlugState stricter
  // about an empty result.
  LoadRequest request;
  if (cut || !IsWholeTagText(text)) {
    TagRepairResult mended = RepairTagText(text, StateTextRules(), cut);
    for (const std::string& line : mended.notes) ReadReport::Note(line);
    request.Damaged = true;
    // Hands the unmended text back to a caller that asked for it. It is moved out only after the
    // repair has read it, and the mended text takes its place in the next step.
    if (given != nullptr) *given = std::move(text);
    text = std::move(mended.text);
  }
  request.Text = std::move(text);
  // Parsed from request.Text after the move and any repair, because later reads look up each
  // item's content in exactly this text.
  request.Tree = StorageProcessor::Process(request.Text);
  return request;
}

bool PlugState::LoadState(std::string text, bool settings, bool cut) {
  // The report covers one load: it is emptied first, and the collector then gathers the notes of
  // repair and reading until this method returns.
  LastReadReport.clear();
  const ReadReport::Collect collect(LastReadReport);
  mRequest = MakeRequest(std::move(text), cut);
  // The flags are set after MakeRequest, whose result replaces the whole request. Sound and
  // samples are always asked for; only the settings are the caller's choice.
  mRequest.Settings = settings;
  mRequest.Plug = true;
  mRequest.Samples = true;
  return LoadState_Now(mRequest);
}

bool PlugState::LoadState_Now(const LoadRequest& request) {
  return Apply(request.Text, request.Tree, request.Settings, request.Plug, request.Samples, request.Damaged);
}

// Applies the chosen parts of a parsed text and returns false only when the sound was refused.
// Samples, folders and settings are read even then, so a false result does not mean that nothing
// changed.
bool PlugState::Apply(const std::string& text, const StorageItem& tree, bool settings, bool plug, bool samples,
                      bool damaged) {
  Logger::Log("[Thumpkin] LoadState_Now()");
  hooks.ResetConversion();
  // Undo and Redo refuse while this is raised; this method does not lower it itself.
  LoadPending = true;

  // A preset document loads from its plug-in state.
  const StorageItem* found = tree.Find("PresetPlugState", true);
  const StorageItem& root = found != nullptr ? *found : tree;

  if (samples && Library != nullptr) {
    if (const StorageItem* item = root.Find("SampleLibrary")) Library->StringToLibrary(*item, text);
  }
  if (settings) {
    // Both folders are read before the hook is told, so it runs once and sees the new pair, not
    // one new and one old folder.
    bool folders = false;
    if (const StorageItem* item = root.Find("PresetsRootFolder")) {
      Settings.PresetsRootFolder = WorkPreset::TextToPath(item->GetContent(text));
      folders = true;
    }
    if (const StorageItem* item = root.Find("PresetsCurrentFolder")) {
      Settings.PresetsCurrentFolder = WorkPreset::TextToPath(item->GetContent(text));
      folders = true;
    }
    if (folders) hooks.PresetFoldersChanged();
  }
  bool soundRead = true;
  if (plug) {
    // What plays now, to go back to when the text's device tree is refused
    // or reads as nothing.
    const std::string running = SaveState(false, true, false, true);
    if (!ReadPlugState(root, text, damaged)) {
      Logger::Log("[Thumpkin] LoadState_Now -> device tree refused, the running sound stays");
      const StorageItem back = StorageProcessor::Process(running);
      // The saved text counts as undamaged, and SaveState always writes a NoteEnvelope tag, so
      // this cannot fall into the older layout. A running sound without devices is accepted again
      // as empty, as long as none were left out.
      ReadPlugState(back, running, false);
      soundRead = false;
    }
  }
  // Comes after the sound because StrokeFill writes MasterAdjuster.ModeA, which ReadPlugState also
  // sets; in this order the setting has the last word.
  if (settings) ReadSettings(root, text);

  hooks.ZoomOptionsChanged();
  // A load is no edit: the parameters it changed have told the host one by
  // one, and no group edit marks the host's project as changed.
  if (CommitAfterFirstLoad) {
    // Lowered before the commit, so it happens for one load only. The -1 stands for the active
    // slot.
    CommitAfterFirstLoad = false;
    Commit(-1, false);
  }
  return soundRead;
}

// Rewrites the older single-oscillator tags as a device text: one TH-OSC whose Children are a
// TH-EQ and a TH-ENV. The frequency curve becomes the oscillator's BezierChain, the gain curve the
// envelope's BezierChain, and the EQ curve goes into an EQ-Chain inside EQ. The phase and inverted
// arguments change only when the text holds a finite value for them.
std::string PlugState::OlderLayoutDevices(const StorageItem& root, std::string_view text, double& phase,
                                          bool& inverted) {
  const auto content = [&](std::string_view key) -> std::optional<std::string> {
    if (const StorageItem* item = root.Find(key, true)) return item->GetContent(text);
    return std::nullopt;
  };
  bool hadPhase = false;
  bool hadInverted = false;
  if (const StorageItem* item = root.Find("PhaseStartPerc", true)) {
    const double v = item->GetFiniteDouble(text, kNaN);
    if (!std::isnan(v)) {
      phase = v;
      hadPhase = true;
    }
  }
  if (const StorageItem* item = root.Find("PhaseStartInverted", true)) {
    const double v = item->GetFiniteDouble(text, kNaN);
    if (!std::isnan(v)) {
      inverted = v != 0.0;
      hadInverted = true;
    }
  }
  std::string body = Tag("DSP-Gain", "0");
  if (auto start = content("KBStartNote")) body += Tag("KBStartNote", *start);
  if (auto curve = content("FrequencySplineChain")) body += Tag("BezierChain", *curve);
  // Tags are added only for values the text really held; otherwise the phase left over from the
  // previous sound would be written into the new one.
  if (hadPhase) body += Tag("PhaseStartPerc", ToStringFixed<double>(phase));
  if (hadInverted) body += Tag("PhaseStartInverted", BoolToString(inverted));

  std::string envelope = Tag("DSP-Mix", "1");
  if (auto curve = content("GainSplineChain")) envelope += Tag("BezierChain", *curve);
  std::string eq = Tag("DSP-Mix", "1");
  if (auto curve = content("EQSplineChain")) eq += Tag("EQ", Tag("EQ-Chain", *curve));

  return Tag("TH-OSC", Tag("Children", Tag("TH-EQ", eq) + Tag("TH-ENV", envelope)) + body);
}

// Reads the sound and returns false when its device tree is refused. By then the work preset,
// adjuster, view loop and note envelope may already hold new values, so the caller has to read the
// former state back, as Apply does.
bool PlugState::ReadPlugState(const StorageItem& root, const std::string& text, bool damaged) {
  hooks.SetSplitMode(false);
  if (const StorageItem* item = root.Find("WorkPreset")) Work.FromString(item->GetContent(text));
  if (const StorageItem* item = root.Find("DrawAdjusterMaster")) MasterAdjuster.ReadState(*item, text);
  if (const StorageItem* item = root.Find("ViewLoopLength")) {
    // Read into a local first, so that a failed text cannot leave ViewLoop half changed. Two forms
    // are known: tags with SLM or SLMOD inside, and a plain text such as "1 / 16".
    SampleLength length;
    const std::string content = item->GetContent(text);
    bool read = false;
    if (item->Find("SLM") != nullptr || item->Find("SLMOD") != nullptr) {
      length.FromTags(content, Settings.ConcertPitch);
      read = !length.mText.empty();
    } else if (length.Classify(content) != SampleLength::Unclassified) {
      length.mText = content;
      length.SetFromText(Settings.ConcertPitch);
      read = true;
    }
    // A text that reads as no length leaves the loop as it was.
    if (read && std::isfinite(length.mLength)) {
      ViewLoop = length;
      hooks.SetViewLoopLength(ViewLoop);
    }
  }
  const StorageItem* envelope = root.Find("NoteEnvelope");
  // Called with null as well when the tag is missing, so the hook learns of that case too.
  hooks.ReadNoteEnvelope(envelope, text);

  bool accepted = true;
  const StorageItem* devices = root.Find("TH-Devices");
  // Either tag marks the current layout. With a NoteEnvelope but no TH-Devices, the hook gets a
  // null item and the result is judged like any other.
  if (devices != nullptr || envelope != nullptr) {
    accepted = hooks.ReadDevices(text, devices);
    // A tree that reads as nothing although its text held devices (or was
    // damaged) is no sound of the user's: the running one stays.
    const TreeRead read = accepted ? hooks.LastTreeRead() : TreeRead{};
    // A whole text with 0 devices and 0 left out is a sound that was saved empty and is accepted.
    // With 0 devices and 2 left out, or with 0 devices from a damaged text, it is refused.
    if (accepted && read.devices == 0 && (damaged || read.leftOut > 0)) {
      ReadReport::Note("[Thumpkin] the state's device tree reads as nothing; the running sound stays");
      accepted = false;
    }
  } else if (damaged) {
    // What is left of a damaged text is not the older layout: reading it as
    // one would make up an oscillator.
    ReadReport::Note("[Thumpkin] the state holds no device tree it can read; the running sound stays");
    accepted = false;
  } else {
    // The older single-oscillator layout.
    MasterAdjuster.IsOn = true;
    MasterAdjuster.ModeA = true;
    MasterAdjuster.OnWeight = 0.5f;
    // The two phase members go in by reference, so an older text's phase lands in them as well as
    // in the built tree.
    const std::string tree = OlderLayoutDevices(root, text, GPhaseStartPerc, GPhaseStartInverted);
    UseGlobalPhase = true;
    accepted = hooks.ReadDevices(tree, nullptr);
  }
  // Dropped on every path, refused or not. A stored global phase is taken up further down through
  // ApplyGlobalPhase.
  UseGlobalPhase = false;
  if (!accepted) return false;

  bool useGlobal = false;
  if (auto v = Number(root, text, "UseGlobalPhase")) useGlobal = *v != 0.0;
  if (auto v = Number(root, text, "GPhaseStartPerc")) GPhaseStartPerc = *v;
  if (auto v = Number(root, text, "GPhaseStartInverted")) GPhaseStartInverted = *v != 0.0;
  // Applied after the devices are read, and after both phase values, so the hook gets the final
  // pair.
  if (useGlobal) hooks.ApplyGlobalPhase(GPhaseStartPerc, GPhaseStartInverted);

  if (const StorageItem* item = root.Find("WaveDesignerEditState")) hooks.ReadWaveDesigner(item->GetContent(text));
  if (const StorageItem* item = root.Find("CDC-ViewPort")) hooks.ReadViewPort(0, *item, text);
  if (const StorageItem* item = root.Find("WTD-ViewPort")) hooks.ReadViewPort(1, *item, text);
  return true;
}

// Applies one key at a time and tells the hook straight after each. A key that is missing or
// unreadable leaves its setting alone and causes no call.
void PlugState::ReadSettings(const StorageItem& root, std::string_view text) {
  for (const char* key : SettingsReadOrder()) {
    const std::string_view k = key;
    bool applied = false;
    if (bool GlobalSettings::*field = FlagSetting(k)) {
      if (auto v = Number(root, text, k)) {
        Settings.*field = *v != 0.0;
        applied = true;
      }
    } else {
      applied = ReadValueSetting(k, root, text);
    }
    if (applied) hooks.SettingApplied(k);
  }
}

// Maps a key to the yes/no field it sets. Null means the key is no flag and sends ReadSettings to
// ReadValueSetting, so a new flag needs an entry here and in SettingsReadOrder.
bool GlobalSettings::*PlugState::FlagSetting(std::string_view key) {
  static constexpr std::pair<std::string_view, bool GlobalSettings::*> kFlags[] = {
      {"PlayPresetOnClick", &GlobalSettings::PlayPresetOnClick},
      {"MenuIsPinned", &GlobalSettings::MenuIsPinned},
      {"InvertZoom", &GlobalSettings::InvertZoom},
      {"MouseWheelZoom", &GlobalSettings::MouseWheelZoom},
      {"ShowScale", &GlobalSettings::ShowScale},
      {"ShowGrid", &GlobalSettings::ShowGrid},
      {"AutomaticScaling", &GlobalSettings::AutomaticScaling},
      {"ShowToolTips", &GlobalSettings::ShowToolTips},
      {"KeySnap", &GlobalSettings::KeySnap},
      {"LoadPlugWindowSizeFromPluginState", &GlobalSettings::LoadPlugWindowSizeFromPluginState},
      {"Limiter", &GlobalSettings::Limiter},
      {"ShowFreqLabels", &GlobalSettings::ShowFreqLabels},
      {"LengthMode", &GlobalSettings::LengthMode},
      {"AdvancedOscViews", &GlobalSettings::AdvancedOscViews},
  };
  for (const auto& [name, field] : kFlags)
    if (name == key) return field;
  return nullptr;
}

// Reads a setting that is not a plain flag and returns whether it was applied. Keys with a text
// form are handled first; what follows needs a finite number and gives up without one.
bool PlugState::ReadValueSetting(std::string_view k, const StorageItem& root, std::string_view text) {
  GlobalSettings& s = Settings;
  const auto number = [&](std::string_view key) { return Number(root, text, key); };
  const StorageItem* item = root.Find(k);
  if (k == "LoadFactoryPresets") {
    if (item == nullptr) return false;
    const std::vector<double> n = ExtractNumbers(item->GetContent(text));
    if (n.size() < 2) return false;
    // The second number counts only when the first is not 0: "0|1" gives mode 0, "1|0" mode 1 and
    // "1|1" mode 2. Fewer than two numbers change nothing.
    s.FactoryMode = n[0] == 0.0 ? 0 : (n[1] != 0.0 ? 2 : 1);
    return true;
  }
  if (k == "DefaultSampleBrowserPath") {
    if (item == nullptr) return false;
    s.DefaultSampleBrowserPath = WorkPreset::TextToPath(item->GetContent(text));
    return true;
  }
  if (k == "GridSize") return item != nullptr && ReadGridSize(item->GetContent(text));
  if (k == "PlugWindowSize")
    return item != nullptr && s.LoadPlugWindowSizeFromPluginState && ReadWindowSize(item->GetContent(text));
  const std::optional<double> v = number(k);
  if (!v) return false;
  if (k == "MouseWheelZoomSpeed") {
    s.MouseWheelZoomSpeed = ToInt(*v, 1, 100);
  } else if (k == "DefaultSampleLengthAdaption") {
    s.DefaultSampleLengthAdaption = ToInt(*v, INT_MIN, INT_MAX);
  } else if (k == "ChanSelect") {
    s.ChanSelect = ToInt(*v, INT_MIN, INT_MAX);
  } else if (k == "StrokeFill") {
    // Sets a field of the adjuster rather than of Settings, and the other way round: 0 turns ModeA
    // on, any other number turns it off.
    MasterAdjuster.ModeA = *v == 0.0;
  } else if (k == "ConcertPitch") {
    s.ConcertPitch = std::clamp(*v, 400.0, 500.0);
  } else if (k == "UIScaling") {
    s.UIScaling = static_cast<float>(std::clamp(*v, 1.0, 1.5));
  } else if (k == "GainAdjust") {
    if (*v < 0.0) return false;
    // The logarithm of 0 is minus infinity, so a tiny factor stands in: 1e-16 is -320 dB, which
    // the clamp lifts to -20. A factor of 1 gives 0 dB, and 10 gives 20 dB, cut to 10. Negative
    // factors are refused above.
    const double factor = *v == 0.0 ? 1e-16 : *v;
    s.GainDb = std::clamp(20.0 * std::log10(factor), -20.0, 10.0);
  } else if (k == "Velocity") {
    s.Velocity = ToInt(*v, 0, 100);
  } else if (k == "LabelSize") {
    s.LabelSize = *v;
  } else {
    return false;
  }
  return true;
}

bool PlugState::ReadGridSize(const std::string& content) {
  Break b = StringToBreak(content);
  // The approximate mark is taken from a "~" anywhere in the text and set only on a real fraction.
  b.Approximate = !b.IsNone() && content.find('~') != std::string::npos;
  // Not two numbers: "no fraction", a one-bar grid. A fraction that is no
  // finite positive ratio is no grid at all.
  const double ratio = b.Value();
  if (!b.IsNone() && !(std::isfinite(ratio) && ratio > 0.0)) return false;
  Settings.GridSize = b;
  return true;
}

bool PlugState::ReadWindowSize(const std::string& content) {
  const std::vector<std::string> parts = Split(content, "x");
  if (parts.size() != 2) return false;
  const double w = ToFiniteDouble(parts[0], kNaN);
  const double h = ToFiniteDouble(parts[1], kNaN);
  // Written as a negated "all in range" because comparisons with NaN are false, so a part that is
  // no number is refused too. Neither size is stored unless both pass: "1200x800" is taken,
  // "1200x0" and "1200" are not.
  if (!(w > 0.0 && h > 0.0 && w <= 100000.0 && h <= 100000.0)) return false;
  Settings.WindowWidth = static_cast<float>(w);
  Settings.WindowHeight = static_cast<float>(h);
  return true;
}

// ---------------------------------------------------------------------------
// Compare slots and undo

void PlugState::CommitState(int slot) { Commit(slot, true); }

// Files the current sound in a slot's history and, unless a received text is being kept, as the
// slot's text. A negative slot means the active one; numbers above 2 do nothing.
void PlugState::Commit(int slot, bool informHost) {
  const int s = slot < 0 ? ActiveSlot : slot;
  if (s < 0 || s > 2) return;
  // The user's commit makes the slot theirs again; a load's commit leaves
  // a kept received text as it came.
  if (informHost) KeepReceived[static_cast<size_t>(s)] = false;
  const std::string text = SaveState(false, true, false, true);
  Histories[s].Push(text);
  if (!KeepReceived[static_cast<size_t>(s)]) {
    SlotTexts[s] = text;
    // A text just written here is complete, so the cut mark of an earlier received text no longer
    // applies.
    SlotCut[static_cast<size_t>(s)] = false;
  }
  hooks.StateChanged();
  if (informHost) hooks.InformHost();
}

// Steps the active slot back and loads that state without settings, which commits do not store. It
// returns false while a load is pending or when the history has no entry to give.
bool PlugState::Undo() {
  if (LoadPending) return false;
  StateHistory::Entry entry = Histories[ActiveSlot].Undo();
  if (!entry) return false;
  LoadState(*entry, false);
  // The slot now holds one of its own states, so the marks of a received text are cleared and the
  // entry becomes the slot's text.
  KeepReceived[static_cast<size_t>(ActiveSlot)] = false;
  SlotCut[static_cast<size_t>(ActiveSlot)] = false;
  SlotTexts[ActiveSlot] = *entry;
  hooks.StateChanged();
  return true;
}

// Works like Undo in the other direction, with the same refusals and the same clearing of marks.
bool PlugState::Redo() {
  if (LoadPending) return false;
  StateHistory::Entry entry = Histories[ActiveSlot].Redo();
  if (!entry) return false;
  LoadState(*entry, false);
  KeepReceived[static_cast<size_t>(ActiveSlot)] = false;
  SlotCut[static_cast<size_t>(ActiveSlot)] = false;
  SlotTexts[ActiveSlot] = *entry;
  hooks.StateChanged();
  return true;
}

void PlugState::SelectSlot(int slot) {
  if (slot < 0 || slot > 2) return;
  // Set before the load, because a commit made inside Apply goes to the active slot.
  ActiveSlot = slot;
  hooks.SlotSelected();
  // Cleared before the load, so a slot text without a WorkPreset tag does not keep the previous
  // slot's preset.
  Work.Clear();
  // A slot text that reads as nothing stays the slot's as it is.
  KeepReceived[static_cast<size_t>(slot)] = !LoadState(SlotTexts[slot], true, SlotCut[static_cast<size_t>(slot)]);
  hooks.StateChanged();
}

// Empties the three texts together with their kept and cut marks, which describe those texts. The
// histories and the active slot stay as they are.
void PlugState::EmptySlots() {
  for (std::string& text : SlotTexts) text.clear();
  KeepReceived = {};
  SlotCut = {};
}

}  // namespace VELMOR
