// Tests of the plug-in state text: golden texts of a fresh state, the load
// cases of every settings key, the reader's order, the older layout's device
// text, the refusal of a device tree, compare slots, undo and the host text.
// Thread: ui (the test's main thread only).
#include "core/PlugState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/InitialPreset.h"
#include "foundation/StringUtils.h"
#include "samples/SampleLibrary.h"

namespace {

using VELMOR::PlugState;
using VELMOR::StorageItem;
using VELMOR::StorageProcessor;
using VELMOR::Tag;

// A main object stand-in: a device tree held as text, a note envelope text,
// the hooks' calls in order.
struct FakeMain {
  // The hooks set here capture this, so a FakeMain must stay at its address and outlive every call
  // the state makes through them. Tests therefore declare the PlugState first and the FakeMain
  // right after it.
  explicit FakeMain(PlugState& s) : state(s) {
    auto& h = state.hooks;
    // The state takes the device part with its TH-Devices tags already on, while the devices field
    // holds only the content between them.
    h.DevicesText = [this] { return Tag("TH-Devices", devices); };
    // Called in two ways: with an element, whose content is cut out of the larger text, or with a
    // null item, where the text itself is the tree. The second way is how the older layout's built
    // tree arrives.
    h.ReadDevices = [this](const std::string& text, const StorageItem* item) {
      const std::string tree = item != nullptr ? item->GetContent(text) : text;
      calls.push_back("devices");
      // An element is recorded only as the word "element", a built tree in full, so a test can
      // tell which way the reader took and compare a built tree byte for byte.
      handed.push_back(item != nullptr ? "element" : tree);
      // Returning before the assignment keeps the old devices. A tree holding the word REFUSE thus
      // plays a device reader that rejects its input without changing anything.
      if (tree.find("REFUSE") != std::string::npos) return false;
      devices = tree;
      return true;
    };
    h.NoteEnvelopeText = [this] { return envelope; };
    // A null item means the text had no envelope element. That is recorded as "envelope off" and
    // empties the envelope, where a present element is recorded as "envelope" and replaces it.
    h.ReadNoteEnvelope = [this](const StorageItem* item, std::string_view text) {
      calls.push_back(item != nullptr ? "envelope" : "envelope off");
      envelope = item != nullptr ? item->GetContent(text) : "";
    };
    h.ApplyGlobalPhase = [this](double phase, bool inverted) {
      // The phase goes into the record as text, so 0.25 not inverted gives "phase 0.25" and a test
      // can look it up like the other calls.
      calls.push_back("phase " + VELMOR::ToStringFixed(phase) + (inverted ? " inverted" : ""));
    };
    h.WaveDesignerText = [] { return std::string("<Open>0</Open>"); };
    h.ReadWaveDesigner = [this](const std::string&) { calls.push_back("designer"); };
    h.ViewPortText = [this](int i) {
      // The split mode at the moment of the call is noted too. A view port written while the mode
      // is still on would show up as "view text 0 split".
      calls.push_back("view text " + std::to_string(i) + (split ? " split" : ""));
      return std::string("<DPB>v") + std::to_string(i) + "</DPB>";
    };
    h.ReadViewPort = [this](int i, const StorageItem&, std::string_view) {
      calls.push_back("view " + std::to_string(i));
    };
    h.SplitMode = [this] { return split; };
    h.SetSplitMode = [this](bool on) {
      split = on;
      calls.push_back(on ? "split on" : "split off");
    };
    h.SetViewLoopLength = [this](const VELMOR::SampleLength&) { calls.push_back("loop"); };
    h.PresetFoldersChanged = [this] { calls.push_back("folders"); };
    // One entry per applied settings key, such as "set ConcertPitch", which makes the order of the
    // settings visible among the other calls.
    h.SettingApplied = [this](std::string_view key) { calls.push_back("set " + std::string(key)); };
    h.ZoomOptionsChanged = [this] { calls.push_back("zoom"); };
    // Counted apart from the calls, so tests can check that a load leaves it at 0 without it
    // showing up in the recorded order.
    h.InformHost = [this] { ++informed; };
    // The devices use the library's samples that their text names.
    h.CollectUsedSamples = [this](VELMOR::SampleLibrary& used) {
      // A sample counts as used when its whole ID occurs somewhere in the device text of this
      // moment, so the answer changes with devices. It says nothing of samples that only another
      // slot's text names.
      for (const auto& sample : library.Samples)
        if (devices.find(sample->UniqueID) != std::string::npos) used.AddSample(*sample);
    };
    // The state gets a pointer to this object's own library, which ties the library to the same
    // lifetime as the hooks.
    state.Library = &library;
    // Off by default here, so the history counts in the tests come from their own commits. Tests
    // of the first load's undo entry switch it on again.
    state.CommitAfterFirstLoad = false;
  }

  PlugState& state;
  std::string devices = "<TH-OSC><DSP-Gain>0</DSP-Gain></TH-OSC>";
  std::string envelope = "<IsOn>1</IsOn>";
  bool split = false;
  std::vector<std::string> calls;
  // What ReadDevices was given on each call, refused trees included, since the entry is added
  // before the refusal is decided.
  std::vector<std::string> handed;
  int informed = 0;
  VELMOR::SampleLibrary library;
};

// The 28 settings elements in the order they are written. A GainAdjust of 1 is a factor and stands
// for 0 dB, and UIScaling is 1.25. StrokeFill is missing on purpose: the reader knows the key, but
// the writer does not put it out.
const char* const kFreshSettings =
    "<PresetsRootFolder></PresetsRootFolder><PresetsCurrentFolder></PresetsCurrentFolder>"
    "<PlayPresetOnClick>1</PlayPresetOnClick><LoadFactoryPresets>1|0</LoadFactoryPresets>"
    "<MenuIsPinned>1</MenuIsPinned><InvertZoom>0</InvertZoom><MouseWheelZoom>0</MouseWheelZoom>"
    "<MouseWheelZoomSpeed>50</MouseWheelZoomSpeed><DefaultSampleBrowserPath></DefaultSampleBrowserPath>"
    "<DefaultSampleLengthAdaption>0</DefaultSampleLengthAdaption><ChanSelect>0</ChanSelect>"
    "<ShowScale>1</ShowScale><ShowGrid>1</ShowGrid><AutomaticScaling>0</AutomaticScaling>"
    "<GridSize>1 / 64</GridSize><ConcertPitch>440</ConcertPitch><UIScaling>1.25</UIScaling>"
    "<ShowToolTips>1</ShowToolTips><KeySnap>0</KeySnap><PlugWindowSize>1200x500</PlugWindowSize>"
    "<LoadPlugWindowSizeFromPluginState>1</LoadPlugWindowSizeFromPluginState><GainAdjust>1</GainAdjust>"
    "<Limiter>1</Limiter><Velocity>0</Velocity><ShowFreqLabels>1</ShowFreqLabels><LabelSize>1</LabelSize>"
    "<LengthMode>0</LengthMode><AdvancedOscViews>0</AdvancedOscViews>";

TEST(PlugStateText, FreshSettingsAreTheGoldenText) {
  PlugState state;
  // The first flag selects the settings, the second the sound, the third the sample library. No
  // FakeMain is attached here, so the settings have to be written without help from the hooks.
  EXPECT_EQ(state.SaveState(true, false, false, false), kFreshSettings);
}

TEST(PlugStateText, FreshPlugStateIsTheGoldenText) {
  PlugState state;
  FakeMain main(state);
  // The adjuster's part is taken from its own WriteState, so this test fixes where that part
  // stands, not what it says. The device, envelope, designer and view port parts are the fixed
  // texts of FakeMain.
  const std::string expected =
      "<WorkPreset><Path></Path><IsAltered>0</IsAltered><IsRam>0</IsRam><Author>Author</Author><Tags>Tags</Tags>"
      "</WorkPreset><RootNote>-</RootNote><DrawAdjusterMaster>" +
      state.MasterAdjuster.WriteState() +
      "</DrawAdjusterMaster><ViewLoopLength><SLMOD>1 / 16|1</SLMOD></ViewLoopLength>"
      "<UseGlobalPhase>0</UseGlobalPhase><GPhaseStartPerc>1</GPhaseStartPerc>"
      "<GPhaseStartInverted>0</GPhaseStartInverted><NoteEnvelope><IsOn>1</IsOn></NoteEnvelope>"
      "<TH-Devices><TH-OSC><DSP-Gain>0</DSP-Gain></TH-OSC></TH-Devices>"
      "<WaveDesignerEditState><Open>0</Open></WaveDesignerEditState>"
      "<CDC-ViewPort><DPB>v0</DPB></CDC-ViewPort><WTD-ViewPort><DPB>v1</DPB></WTD-ViewPort>";
  EXPECT_EQ(state.SaveState(false, true, false, true), expected);
}

TEST(PlugStateText, EveryPartInItsOrderWithTheLibraryLast) {
  PlugState state;
  FakeMain main(state);
  const std::string all = state.SaveState(true, true, true, false);
  const StorageItem root = StorageProcessor::Process(all);
  std::vector<std::string> names;
  for (const auto& child : root.children) names.emplace_back(child->BareName());
  // An ASSERT, because the loops below index 28 names and then step past them; with fewer children
  // they would run out of the vector. The sum is 28 settings, 12 sound parts and 1 library.
  ASSERT_EQ(names.size(), 28u + 12u + 1u);
  for (size_t i = 0; i < 28; ++i) EXPECT_EQ(names[i], PlugState::SettingsKeys()[i]);
  const std::vector<std::string> plug = {"WorkPreset",          "RootNote",
                                         "DrawAdjusterMaster",  "ViewLoopLength",
                                         "UseGlobalPhase",      "GPhaseStartPerc",
                                         "GPhaseStartInverted", "NoteEnvelope",
                                         "TH-Devices",          "WaveDesignerEditState",
                                         "CDC-ViewPort",        "WTD-ViewPort",
                                         "SampleLibrary"};
  // Compares the whole tail at once, so a swapped, added or dropped part fails, and SampleLibrary
  // has to be the last name.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 28, names.end()), plug);
}

TEST(PlugStateText, RootNoteIsTheLowestOfTheOscillators) {
  PlugState state;
  FakeMain main(state);
  // The first case offers note 40 but no oscillator, so the note must be ignored. In the last case
  // 26 is the smallest of 50, 26 and 38; with 24 as C1 that is D1. The blank after "D1" belongs to
  // the stored text.
  struct Case {
    const char* name;
    bool hasOscillator;
    std::vector<double> notes;
    const char* expected;
  } cases[] = {
      {"no oscillator", false, {40.0}, "-"},
      {"oscillators without root notes", true, {}, "-"},
      {"lowest wins", true, {50.0, 26.0, 38.0}, "D1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both hooks capture the loop's case by reference, so they are set anew in each pass before
    // the save that calls them.
    state.hooks.HasOscillator = [&] { return c.hasOscillator; };
    state.hooks.RootNotes = [&] { return c.notes; };
    const std::string text = state.SaveState(false, true, false, true);
    EXPECT_EQ(StorageProcessor::Process(text).GetChildContent(text, "RootNote"), c.expected);
  }
}

TEST(PlugStateText, SplitViewPortsAreStoredUnsplit) {
  PlugState state;
  FakeMain main(state);
  main.split = true;
  // Saving switches the split off, writes both view ports and switches it on again. The entries
  // without " split" show that both texts were taken in between, and the last check that the
  // user's mode came back.
  state.SaveState(false, true, false, true);
  const std::vector<std::string> expected = {"split off", "view text 0", "view text 1", "split on"};
  EXPECT_EQ(main.calls, expected);
  EXPECT_TRUE(main.split);
}

// ---------------------------------------------------------------------------
// Load cases of the settings keys.

struct LoadCase {
  const char* name;
  std::string text;
  // Runs after the load and looks only at the fields its case is about.
  std::function<void(const PlugState&)> check;
};

TEST(PlugStateLoad, SettingsKeysMissingMalformedAndExtreme) {
  // Supplies the untouched default for the empty text; the other cases name their numbers
  // directly.
  const VELMOR::GlobalSettings fresh;
  // Each case loads its text into a fresh state, so a "missing" value shows as the default.
  // Factory presets pair two numbers: 0|0 gives mode 0, 1|0 mode 1 and 1|1 mode 2. The gain is
  // stored as a factor: 20 * log10(0.5) is -6.0206 dB. Factor 0 has no finite logarithm and ends
  // at -20 dB, and 1e300 would be 6000 dB and ends at 10 dB.
  const LoadCase cases[] = {
      {"empty text changes no setting", "",
       [&](const PlugState& s) { EXPECT_EQ(s.Settings.MouseWheelZoomSpeed, fresh.MouseWheelZoomSpeed); }},
      {"number", "<MouseWheelZoomSpeed>7</MouseWheelZoomSpeed>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.MouseWheelZoomSpeed, 7); }},
      {"not a number is missing", "<MouseWheelZoomSpeed>fast</MouseWheelZoomSpeed><ConcertPitch>x</ConcertPitch>",
       [](const PlugState& s) {
         // Text that is no number must not turn into 0, which the clamping would then make the
         // lowest allowed value; the defaults 50 and 440 stay.
         EXPECT_EQ(s.Settings.MouseWheelZoomSpeed, 50);
         EXPECT_EQ(s.Settings.ConcertPitch, 440.0);
       }},
      {"nan and infinity are missing", "<ConcertPitch>nan</ConcertPitch><LabelSize>inf</LabelSize>",
       [](const PlugState& s) {
         // Number parsers commonly accept nan and inf. They have to be dropped before clamping,
         // since comparisons with nan are false and would let it through.
         EXPECT_EQ(s.Settings.ConcertPitch, 440.0);
         EXPECT_EQ(s.Settings.LabelSize, 1.0);
       }},
      {"extremes are clamped to the option ranges",
       "<MouseWheelZoomSpeed>1e300</MouseWheelZoomSpeed><ConcertPitch>-5</ConcertPitch><UIScaling>9</UIScaling>"
       "<Velocity>250</Velocity><ChanSelect>-1e30</ChanSelect>",
       [](const PlugState& s) {
         // Each value ends at the nearer border of its range: speed 1e300 at 100, pitch -5 at 400,
         // scaling 9 at 1.5, velocity 250 at 100.
         EXPECT_EQ(s.Settings.MouseWheelZoomSpeed, 100);
         EXPECT_EQ(s.Settings.ConcertPitch, 400.0);
         EXPECT_FLOAT_EQ(s.Settings.UIScaling, 1.5f);
         EXPECT_EQ(s.Settings.Velocity, 100.0);
         // No narrower range applies here, only that of int. Converting -1e30 to int directly
         // would be undefined behaviour, so the value has to be limited first.
         EXPECT_EQ(s.Settings.ChanSelect, INT_MIN);
       }},
      {"booleans: any non-zero number is true", "<InvertZoom>-0.5</InvertZoom><Limiter>0</Limiter>",
       [](const PlugState& s) {
         // -0.5 would become 0, and so false, if it were cut to an integer first. The test on
         // non-zero has to use the fractional number.
         EXPECT_TRUE(s.Settings.InvertZoom);
         EXPECT_FALSE(s.Settings.Limiter);
       }},
      {"velocity is truncated", "<Velocity>37.9</Velocity>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.Velocity, 37.0); }},
      {"factory presets off", "<LoadFactoryPresets>0|0</LoadFactoryPresets>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.FactoryMode, 0); }},
      {"factory presets mixed", "<LoadFactoryPresets>1|0</LoadFactoryPresets>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.FactoryMode, 1); }},
      {"factory presets only", "<LoadFactoryPresets>1|1</LoadFactoryPresets>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.FactoryMode, 2); }},
      {"factory presets with one number is missing", "<LoadFactoryPresets>0</LoadFactoryPresets>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.FactoryMode, 1); }},
      {"window size", "<PlugWindowSize>900x400</PlugWindowSize>",
       [](const PlugState& s) {
         // The size is split at the x into width and height. Without an x, or with a part that is
         // no positive number, the whole element is ignored and 1200 stays.
         EXPECT_EQ(s.Settings.WindowWidth, 900.f);
         EXPECT_EQ(s.Settings.WindowHeight, 400.f);
       }},
      {"window size without x is missing", "<PlugWindowSize>900</PlugWindowSize>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.WindowWidth, 1200.f); }},
      {"window size with words or zero is missing", "<PlugWindowSize>wide x 0</PlugWindowSize>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.WindowWidth, 1200.f); }},
      {"window size only when the flag (read first) allows it",
       "<PlugWindowSize>900x400</PlugWindowSize>"
       "<LoadPlugWindowSizeFromPluginState>0</LoadPlugWindowSizeFromPluginState>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.WindowWidth, 1200.f); }},
      {"gain factor to decibels", "<GainAdjust>0.5</GainAdjust>",
       [](const PlugState& s) { EXPECT_NEAR(s.Settings.GainDb, -6.0206, 1e-4); }},
      {"gain factor 0 is the lowest gain", "<GainAdjust>0</GainAdjust>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.GainDb, -20.0); }},
      {"negative gain factor is missing", "<GainAdjust>-1</GainAdjust>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.GainDb, 0.0); }},
      {"huge gain factor is the highest gain", "<GainAdjust>1e300</GainAdjust>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.GainDb, 10.0); }},
      {"grid size", "<GridSize>~3 / 16</GridSize>",
       [](const PlugState& s) {
         // The leading ~ sets Approximate, and the numbers around the slash become 3 and 16. A
         // text with a single number gives a grid of none instead, while a denominator of 0 leaves
         // the default 1 / 64.
         EXPECT_EQ(s.Settings.GridSize.Numerator, 3.0);
         EXPECT_EQ(s.Settings.GridSize.Denominator, 16.0);
         EXPECT_TRUE(s.Settings.GridSize.Approximate);
       }},
      {"grid size not two numbers is a one-bar grid", "<GridSize>3</GridSize>",
       [](const PlugState& s) { EXPECT_TRUE(s.Settings.GridSize.IsNone()); }},
      {"grid size over zero is missing", "<GridSize>1 / 0</GridSize>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.GridSize.Denominator, 64.0); }},
      {"stroke fill", "<StrokeFill>0</StrokeFill>", [](const PlugState& s) { EXPECT_TRUE(s.MasterAdjuster.ModeA); }},
      {"paths take the native separator", "<DefaultSampleBrowserPath>C:\\kicks\\808</DefaultSampleBrowserPath>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.DefaultSampleBrowserPath, "C:/kicks/808"); }},
      {"empty element is missing", "<ConcertPitch></ConcertPitch>",
       [](const PlugState& s) { EXPECT_EQ(s.Settings.ConcertPitch, 440.0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlugState state;
    FakeMain main(state);
    // The case expects ModeA to be true, so it starts from false. Otherwise a load that left the
    // field alone would pass as well.
    if (std::string(c.name) == "stroke fill") state.MasterAdjuster.ModeA = false;
    // The text comes from outside the program, so malformed input must end in a default or a limit
    // and never in an exception.
    EXPECT_NO_THROW(state.LoadState(c.text, true));
    c.check(state);
  }
}

TEST(PlugStateLoad, SettingsRoundTripThroughTheText) {
  PlugState state;
  FakeMain main(state);
  auto& s = state.Settings;
  // The path is held with forward slashes but stored with backslashes, as the text check below
  // shows. The second state has to turn them back for the round trip to close.
  s.PresetsRootFolder = "/home/u/Velmor/ThumpkinPresets";
  s.FactoryMode = 2;
  s.MouseWheelZoomSpeed = 12;
  s.GridSize = VELMOR::Break(3.0, 16.0, true);
  s.ConcertPitch = 432.5;
  // 1.1f is not exactly 1.1. Widened to double it is 1.1000000238418579 to 17 digits, and those
  // digits are what the text must hold to give back the same float.
  s.UIScaling = 1.1f;
  s.WindowWidth = 900.f;
  // The bottom of the gain range, the same value that a stored factor of 0 reads as.
  s.GainDb = -20.0;
  s.Velocity = 42.0;
  s.LabelSize = 1.5;
  s.KeySnap = true;
  const std::string text = state.SaveState(true, false, false, false);
  EXPECT_NE(text.find("<PresetsRootFolder>\\home\\u\\Velmor\\ThumpkinPresets</PresetsRootFolder>"), std::string::npos);
  EXPECT_NE(text.find("<UIScaling>1.1000000238418579</UIScaling>"), std::string::npos);

  PlugState other;
  FakeMain otherMain(other);
  other.LoadState(text, true);
  // Compares text with text instead of field with field, so every written setting is covered, also
  // those this test left at their defaults.
  EXPECT_EQ(other.SaveState(true, false, false, false), text);
}

TEST(PlugStateLoad, SettingsFlagOffIgnoresEverySettingsKey) {
  PlugState state;
  FakeMain main(state);
  // The second argument of LoadState, false here, shuts out the settings. The stored 700x300 and
  // 450 must therefore leave the width at 1200 and the pitch at 440.
  state.LoadState(std::string(kFreshSettings) +
                      "<PresetsRootFolder>/p</PresetsRootFolder>"
                      "<PlugWindowSize>700x300</PlugWindowSize><ConcertPitch>450</ConcertPitch>",
                  false);
  EXPECT_EQ(state.Settings.PresetsRootFolder, "");
  EXPECT_EQ(state.Settings.WindowWidth, 1200.f);
  EXPECT_EQ(state.Settings.ConcertPitch, 440.0);
}

TEST(PlugStateLoad, PartsApplyInTheReadersOrder) {
  PlugState state;
  FakeMain main(state);
  // An empty element counts as missing, so the two paths are filled in to have their keys applied
  // and recorded too.
  state.Settings.PresetsRootFolder = "/presets";
  state.Settings.DefaultSampleBrowserPath = "/samples";
  const std::string source = state.SaveState(true, true, false, true);
  // SaveState itself calls the view port hooks. Without the clear, its "view text" entries would
  // stand in front of those of the load.
  main.calls.clear();
  state.LoadState(source, true);
  // The running sound is written first, to go back to if the tree is refused.
  std::vector<std::string> expected = {"folders",  "view text 0", "view text 1", "split off", "loop",
                                       "envelope", "devices",     "designer",    "view 0",    "view 1"};
  // StrokeFill has its place in the read order but is not in the saved text, so no call for it can
  // be expected.
  for (const char* key : PlugState::SettingsReadOrder())
    if (std::string(key) != "StrokeFill") expected.push_back(std::string("set ") + key);
  // The zoom options are announced once, after the last setting, and not per key.
  expected.push_back("zoom");
  EXPECT_EQ(main.calls, expected);
  // The flag stays up after the load returns. Undo and Redo refuse while it is set, so the tests
  // that chain them clear it by hand.
  EXPECT_TRUE(state.LoadPending);
  EXPECT_EQ(main.informed, 0) << "a load is no edit: no group edit for the host";
}

TEST(PlugStateLoad, PresetDocumentLoadsItsPlugStateNotItsHeader) {
  PlugState state;
  FakeMain main(state);
  // The header carries a ConcertPitch of 450 as a trap: settings are switched on for this load, so
  // a reader that searched the whole document would pick it up. Only what lies inside
  // PresetPlugState may count, and the pitch stays 440.
  const std::string doc =
      Tag("VelmorPreset", Tag("PresetHeader", Tag("PresetAuthor", "x") + Tag("ConcertPitch", "450")) +
                              Tag("PresetPlugState", Tag("NoteEnvelope", "<IsOn>0</IsOn>") +
                                                         Tag("TH-Devices", "<TH-OSC><X>1</X></TH-OSC>")));
  state.LoadState(doc, true);
  EXPECT_EQ(main.devices, "<TH-OSC><X>1</X></TH-OSC>");
  EXPECT_EQ(main.envelope, "<IsOn>0</IsOn>");
  EXPECT_EQ(state.Settings.ConcertPitch, 440.0);
}

TEST(PlugStateLoad, GlobalPhaseBecomesEachOscillatorsPhase) {
  PlugState state;
  FakeMain main(state);
  // A stored global phase is handed to the oscillators once, here as 0.25, and then the flag
  // drops. If it were saved as 1 again, the next load would overwrite the oscillators' phases once
  // more.
  state.LoadState(Tag("NoteEnvelope", "<IsOn>1</IsOn>") + Tag("UseGlobalPhase", "1") + Tag("GPhaseStartPerc", "0.25"),
                  false);
  EXPECT_NE(std::find(main.calls.begin(), main.calls.end(), "phase 0.25"), main.calls.end());
  EXPECT_FALSE(state.UseGlobalPhase);
  const std::string again = state.SaveState(false, true, false, true);
  EXPECT_NE(again.find("<UseGlobalPhase>0</UseGlobalPhase>"), std::string::npos);
}

TEST(PlugStateLoad, MissingNoteEnvelopeSwitchesItOff) {
  PlugState state;
  FakeMain main(state);
  state.LoadState(Tag("TH-Devices", "<TH-OSC></TH-OSC>"), false);
  // The reader must call the envelope hook with a null item even though the element is absent.
  // Skipping the call would leave the previous sound's envelope running.
  EXPECT_NE(std::find(main.calls.begin(), main.calls.end(), "envelope off"), main.calls.end());
  // The device element was read in place, so a missing envelope alone does not send the text down
  // the older layout's path.
  EXPECT_EQ(main.handed.back(), "element");
}

TEST(PlugStateLoad, AViewLoopThatReadsAsNothingKeepsTheLoop) {
  PlugState state;
  FakeMain main(state);
  // Taken before the load and compared as text, so the loop must come through with its whole
  // stored form unchanged.
  const std::string before = state.ViewLoop.ToTag();
  state.LoadState(Tag("ViewLoopLength", "???") + Tag("NoteEnvelope", "<IsOn>1</IsOn>"), false);
  EXPECT_EQ(state.ViewLoop.ToTag(), before);
}

// ---------------------------------------------------------------------------
// The older single-oscillator layout.

TEST(PlugStateOlderLayout, ExactTextHandedToTheDeviceReader) {
  // Every tree built from the older layout gets these two children, EQ first and envelope second,
  // even if the text holds nothing for them.
  const std::string eqDefault = "<TH-EQ><DSP-Mix>1</DSP-Mix></TH-EQ>";
  const std::string envDefault = "<TH-ENV><DSP-Mix>1</DSP-Mix></TH-ENV>";
  // The old keys are spread over the new tree: EQSplineChain goes into the EQ's EQ-Chain,
  // GainSplineChain into the envelope's BezierChain and FrequencySplineChain into the oscillator's
  // own. KBStartNote and the phases are found although they sit inside another element. RootNote
  // is not carried over. A phase of "half" writes no element at all, not one with 0.
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"empty text", "", "<TH-OSC><Children>" + eqDefault + envDefault + "</Children><DSP-Gain>0</DSP-Gain></TH-OSC>"},
      {"every key, nested at any depth",
       "<Old><KBStartNote>5</KBStartNote><PhaseStartPerc>0.5</PhaseStartPerc>"
       "<PhaseStartInverted>1</PhaseStartInverted></Old><FrequencySplineChain>F</FrequencySplineChain>"
       "<GainSplineChain>G</GainSplineChain><EQSplineChain>E</EQSplineChain><RootNote>C1</RootNote>",
       "<TH-OSC><Children><TH-EQ><DSP-Mix>1</DSP-Mix><EQ><EQ-Chain>E</EQ-Chain></EQ></TH-EQ>"
       "<TH-ENV><DSP-Mix>1</DSP-Mix><BezierChain>G</BezierChain></TH-ENV></Children>"
       "<DSP-Gain>0</DSP-Gain><KBStartNote>5</KBStartNote><BezierChain>F</BezierChain>"
       "<PhaseStartPerc>0.5</PhaseStartPerc><PhaseStartInverted>1</PhaseStartInverted></TH-OSC>"},
      {"a phase that is no number is left out", "<PhaseStartPerc>half</PhaseStartPerc>",
       "<TH-OSC><Children>" + eqDefault + envDefault + "</Children><DSP-Gain>0</DSP-Gain></TH-OSC>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlugState state;
    FakeMain main(state);
    state.LoadState(c.text, false);
    // back() on an empty vector is undefined, so the test stops here if the device reader was not
    // called.
    ASSERT_FALSE(main.handed.empty());
    EXPECT_EQ(main.handed.back(), c.expected);
  }
}

TEST(PlugStateOlderLayout, EmptyTextBuildsTheOlderDefault) {
  PlugState state;
  FakeMain main(state);
  // Both fields start from the opposite of what is expected, so the load itself has to set them.
  state.MasterAdjuster.IsOn = false;
  state.MasterAdjuster.ModeA = false;
  state.LoadState("", false);
  EXPECT_TRUE(state.MasterAdjuster.IsOn);
  EXPECT_TRUE(state.MasterAdjuster.ModeA);
  EXPECT_FLOAT_EQ(state.MasterAdjuster.OnWeight, 0.5f);
  EXPECT_NE(std::find(main.calls.begin(), main.calls.end(), "envelope off"), main.calls.end());
  EXPECT_FALSE(state.UseGlobalPhase);
}

TEST(PlugStateOlderLayout, GlobalPhaseIsRaisedWhileTheTreeIsBuilt) {
  PlugState state;
  FakeMain main(state);
  bool raised = false;
  // Replaces FakeMain's reader to look at the state from inside the load. The flag is true only
  // during this call, so checking it after LoadState would miss it.
  state.hooks.ReadDevices = [&](const std::string&, const StorageItem*) {
    raised = state.UseGlobalPhase;
    return true;
  };
  state.LoadState("<PhaseStartPerc>0.75</PhaseStartPerc>", false);
  EXPECT_TRUE(raised);
  EXPECT_FALSE(state.UseGlobalPhase);
  // The old PhaseStartPerc also lands in the global start phase, and it stays there after the flag
  // has dropped.
  EXPECT_EQ(state.GPhaseStartPerc, 0.75);
}

TEST(PlugStateOlderLayout, TheInitialPresetBecomesAnOscillatorWithEqAndEnvelope) {
  // Pins the built-in preset's size first. If its text changes, this fails before the point counts
  // below do, which hold only for this text.
  ASSERT_EQ(VELMOR::InitialPresetText().size(), 3821u);
  PlugState state;
  FakeMain main(state);
  state.LoadState(VELMOR::InitialPresetText(), false);
  // A reference into main.handed, valid as long as nothing is added to that vector. The parsed
  // items are read together with this same text, so both must stay unchanged to the end of the
  // test.
  const std::string& tree = main.handed.back();
  const StorageItem root = StorageProcessor::Process(tree);
  const StorageItem* osc = root.Find("TH-OSC");
  ASSERT_NE(osc, nullptr);
  const StorageItem* children = osc->Find("Children");
  ASSERT_NE(children, nullptr);
  ASSERT_EQ(children->children.size(), 2u);
  EXPECT_EQ(children->children[0]->BareName(), "TH-EQ");
  EXPECT_EQ(children->children[1]->BareName(), "TH-ENV");
  EXPECT_EQ(osc->GetChildContent(tree, "KBStartNote"), "5");
  EXPECT_EQ(osc->GetChildContent(tree, "PhaseStartPerc"), "1");
  EXPECT_EQ(osc->Find("BezierChain")->FindAll("splinepoint").size(), 6u);
  // The second argument of Find lets it search below the direct children, which is needed because
  // EQ-Chain sits inside the EQ element.
  EXPECT_EQ(children->children[0]->Find("EQ-Chain", true)->FindAll("splinepoint").size(), 3u);
  EXPECT_EQ(state.ViewLoop.mText, "1 / 16");
}

// ---------------------------------------------------------------------------
// A refused device tree leaves the running sound.

TEST(PlugStateLoad, RefusedDeviceTreeLeavesTheRunningSound) {
  PlugState state;
  FakeMain main(state);
  // The start phase and the path get values of their own, so a rollback that only restored
  // defaults would be noticed.
  state.GPhaseStartPerc = 0.3;
  state.Work.Path = "/presets/kick.VelmorThumpkinPreset";
  const std::string before = state.SaveState(false, true, false, true);
  // Every part in this text differs from the running sound. The envelope is read before the
  // devices, so by the time REFUSE is met it has already been replaced and has to be put back.
  state.LoadState(Tag("WorkPreset", "<Path>other</Path>") + Tag("NoteEnvelope", "<IsOn>0</IsOn>") +
                      Tag("TH-Devices", "REFUSE") + Tag("GPhaseStartPerc", "0.9"),
                  false);
  // Comparing the complete sound text covers all its parts at once: the work preset, the envelope,
  // the devices and the phase.
  EXPECT_EQ(state.SaveState(false, true, false, true), before);
}

// ---------------------------------------------------------------------------
// Compare slots and undo.

TEST(PlugStateSlots, UndoAndRedoWalkTheActiveSlotsHistory) {
  PlugState state;
  FakeMain main(state);
  // Changes the devices and commits, which is how an edit by the user reaches the history.
  const auto sound = [&](const char* d) {
    main.devices = d;
    state.CommitState();
  };
  sound("<A/>");
  sound("<B/>");
  sound("<C/>");
  // A new state's history is empty; the three entries come from the three commits alone.
  ASSERT_EQ(state.Histories[0].Count(), 3);
  EXPECT_FALSE(state.CanRedo());

  EXPECT_TRUE(state.Undo());
  EXPECT_EQ(main.devices, "<B/>");
  // Undo moves the slot's text along with the history, so saving the project after an undo stores
  // the sound that is heard.
  EXPECT_EQ(state.SlotTexts[0], *state.Histories[0].Current());
  // Refused because the undo above started a load and LoadPending is still set. Clearing the flag
  // by hand stands in for the finished render.
  EXPECT_FALSE(state.Undo()) << "a load waits for its render";
  state.LoadPending = false;
  EXPECT_TRUE(state.Undo());
  EXPECT_EQ(main.devices, "<A/>");
  state.LoadPending = false;
  EXPECT_FALSE(state.Undo()) << "first entry";
  EXPECT_EQ(main.devices, "<A/>");
  EXPECT_TRUE(state.Redo());
  EXPECT_EQ(main.devices, "<B/>");
  state.LoadPending = false;
  EXPECT_TRUE(state.Redo());
  state.LoadPending = false;
  EXPECT_FALSE(state.Redo()) << "last entry";
  EXPECT_EQ(main.devices, "<C/>");
}

TEST(PlugStateSlots, UndoAndRedoAreEnabledByTheHistoryIndex) {
  PlugState state;
  FakeMain main(state);
  int sound = 0;
  const auto commit = [&] {
    // The counter gives each commit a device text of its own, so no two history entries are alike.
    main.devices = "<S" + std::to_string(sound++) + "/>";
    state.CommitState();
  };
  const auto undo = [&] {
    // Cleared before each undo, and likewise before each redo, so that only the history index
    // decides the outcome and not a load still waiting.
    state.LoadPending = false;
    state.Undo();
  };
  const auto redo = [&] {
    state.LoadPending = false;
    state.Redo();
  };
  // The steps build on one another and share one state. After three commits the index is 2 of 0 to
  // 2. One undo gives 1 with both ways open, the second 0, the third stays at 0. Redo returns to
  // 1, and the next commit replaces entry 2, so nothing is left to redo.
  struct Step {
    const char* name;
    std::function<void()> action;
    bool canUndo;
    bool canRedo;
  } steps[] = {
      {"fresh", [] {}, false, false},
      {"first entry", commit, false, false},
      {"second entry", commit, true, false},
      {"third entry", commit, true, false},
      {"one undo", undo, true, true},
      {"two undos", undo, false, true},
      {"undo at the first entry", undo, false, true},
      {"redo", redo, true, true},
      {"a commit drops the redo entries", commit, true, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    EXPECT_EQ(state.CanUndo(), step.canUndo);
    EXPECT_EQ(state.CanRedo(), step.canRedo);
  }
}

TEST(PlugStateHost, OnlyTheUsersCommitsTellTheHost) {
  PlugState state;
  FakeMain main(state);
  state.CommitState();
  EXPECT_EQ(main.informed, 1);
  const std::string host = state.WriteHostText();
  PlugState other;
  FakeMain otherMain(other);
  // With this on, the first load puts its sound into the history, so the user's first later edit
  // can be undone back to it.
  other.CommitAfterFirstLoad = true;
  ASSERT_TRUE(other.ReadHostText(host));
  // Reading the host text has already loaded the active slot. This further load must neither tell
  // the host nor add a second entry.
  other.LoadState(state.SlotTexts[0], true);
  EXPECT_EQ(otherMain.informed, 0) << "opening a project changes nothing for the host";
  EXPECT_EQ(other.Histories[0].Count(), 1) << "the loaded sound is the first undo entry";
}

TEST(PlugStateSlots, UndoRestoresTheStoredPresetNotTheBrowsersRow) {
  PlugState state;
  FakeMain main(state);
  std::string shown;
  // Records the path the browser is told to show, so the test can check it separately from the
  // path in the state.
  state.Work.ShowPreset = [&](const std::string& path, bool) { shown = path; };
  state.Work.Path = "/p/kick.VelmorThumpkinPreset";
  state.CommitState();
  state.Work.Path = "/p/snare.VelmorThumpkinPreset";
  state.CommitState();
  // The path is part of each history entry. Undo has to bring back the one stored with the first
  // commit and pass it on to the browser.
  ASSERT_TRUE(state.Undo());
  EXPECT_EQ(state.Work.Path, "/p/kick.VelmorThumpkinPreset");
  EXPECT_EQ(shown, "/p/kick.VelmorThumpkinPreset");
}

TEST(PlugStateSlots, CopyIntoASlotAndSelectIt) {
  PlugState state;
  FakeMain main(state);
  main.devices = "<A/>";
  state.CommitState();
  // The copy fills slot 2 and starts its history with one entry, but the active slot stays 0. The
  // commit of B that follows therefore changes slot 0 only.
  state.CopyIntoSlot(2);
  EXPECT_EQ(state.ActiveSlot, 0);
  EXPECT_EQ(state.SlotTexts[2], state.SlotTexts[0]);
  EXPECT_EQ(state.Histories[2].Count(), 1);

  main.devices = "<B/>";
  state.CommitState();
  int selected = 0;
  state.hooks.SlotSelected = [&] { ++selected; };
  // Selecting loads the slot's own text, so the devices go back to the A that was copied before B
  // was made. The hook fires once for it.
  state.SelectSlot(2);
  EXPECT_EQ(state.ActiveSlot, 2);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(main.devices, "<A/>");
  // Nothing clears LoadPending between the selections; unlike undo, a change of slot does not wait
  // for the render.
  state.SelectSlot(0);
  EXPECT_EQ(main.devices, "<B/>");
  // The slots are 0 to 2. An index outside them leaves the active slot as it is.
  state.SelectSlot(3);
  EXPECT_EQ(state.ActiveSlot, 0) << "no such slot";
}

// ---------------------------------------------------------------------------
// The host state text.

VELMOR::SampleLibrary::Sample* AddSample(VELMOR::SampleLibrary& library, const char* name, double value) {
  // Makes 64 equal values at 48000 per second; callers pass different values so the samples differ
  // in content. The pointer is used after more samples were added, so it relies on the library
  // keeping its samples in place.
  return library.AddSampleData(name, 48000.0, std::vector<double>(64, value), {});
}

TEST(PlugStateHost, RoundTripKeepsSlotsActiveSlotAndTheSamplesTheyUse) {
  PlugState state;
  FakeMain main(state);
  auto* inB = AddSample(main.library, "inB", 0.1);
  auto* inC = AddSample(main.library, "inC", 0.2);
  AddSample(main.library, "unused", 0.3);
  // With an argument, the commit goes to that slot while slot 0 stays the active one. The slots
  // are filled in the order 0, 2, 1 to have a different sample named in each of the last two.
  state.CommitState(0);
  main.devices = "<TH-SMPLR><Sample-ID>" + inC->UniqueID + "</Sample-ID></TH-SMPLR>";
  state.CommitState(2);
  main.devices = "<TH-SMPLR><Sample-ID>" + inB->UniqueID + "</Sample-ID></TH-SMPLR>";
  state.CommitState(1);
  state.SelectSlot(1);
  const std::string host = state.WriteHostText();
  // Samples[2] is the one added last, "unused". Its ID appears in no slot's text, so it must be
  // left out of the saved library.
  EXPECT_EQ(host.find(main.library.Samples[2]->UniqueID), std::string::npos) << "a sample no slot uses";

  PlugState other;
  FakeMain otherMain(other);
  other.CommitAfterFirstLoad = true;
  ASSERT_TRUE(other.ReadHostText(host));
  EXPECT_EQ(other.ActiveSlot, 1);
  // Reading also loads the active slot, 1, into the devices and not just into the slot texts.
  EXPECT_EQ(otherMain.devices, main.devices);
  EXPECT_EQ(other.SlotTexts, state.SlotTexts);
  // Both samples have to arrive although the device text on writing named only inB. The one in
  // slot 2 can be found only by looking through the slot texts. They keep the library's order, not
  // that of the slots.
  ASSERT_EQ(otherMain.library.Samples.size(), 2u);
  EXPECT_EQ(otherMain.library.Samples[0]->UniqueID, inB->UniqueID);
  EXPECT_EQ(otherMain.library.Samples[1]->UniqueID, inC->UniqueID) << "used by slot C only";
  // A second save of what was read writes the same text.
  EXPECT_EQ(other.WriteHostText(), host);
}

TEST(PlugStateHost, CompareSlotValues) {
  // Fractions are cut off, so "1.9" selects slot 1. What is no number or lies outside 0 to 2 falls
  // back to 0 and is not moved to the nearest slot, as "3" shows.
  struct Case {
    const char* content;
    int expected;
  } cases[] = {{"1.9", 1}, {"2", 2}, {"3", 0}, {"-1", 0}, {"nan", 0}, {"B", 0}, {"1e300", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    PlugState state;
    FakeMain main(state);
    state.ReadHostText(Tag("CompareSlot", c.content));
    EXPECT_EQ(state.ActiveSlot, c.expected);
  }
}

TEST(PlugStateHost, EmptySlotElementKeepsTheSlotsText) {
  PlugState state;
  FakeMain main(state);
  state.SlotTexts[1] = "kept";
  // The element is present but has no content, which counts as missing here too, so the text
  // already in the slot stays.
  state.ReadHostText(Tag("StateB", ""));
  EXPECT_EQ(state.SlotTexts[1], "kept");
}

TEST(PlugStateHost, UnreferencedSamplesAreNotLoaded) {
  VELMOR::SampleLibrary source;
  auto* sample = AddSample(source, "lonely", 0.5);
  PlugState state;
  FakeMain main(state);
  // The slot holds only the first ten characters of the ID. A reference needs the complete ID, so
  // the sample does not count as used and stays out of the library.
  state.ReadHostText(source.LibraryToString() + Tag("StateA", "<X>" + sample->UniqueID.substr(0, 10) + "</X>"));
  EXPECT_TRUE(main.library.Samples.empty());
}

TEST(PlugStateHost, ADamagedActiveSlotLeavesTheRunningSound) {
  PlugState state;
  FakeMain main(state);
  main.devices = "<Running/>";
  state.CommitState();
  // The read still succeeds as a whole although the active slot's tree is refused; the refusal
  // concerns only the sound.
  ASSERT_TRUE(state.ReadHostText(Tag("StateA", Tag("NoteEnvelope", "<IsOn>1</IsOn>") + Tag("TH-Devices", "REFUSE"))));
  EXPECT_EQ(main.devices, "<Running/>");
  // The slot's text goes back to the host as it came, not the sound that
  // stayed; the user's next commit makes the slot theirs again.
  EXPECT_NE(state.WriteHostText().find("REFUSE"), std::string::npos);
  EXPECT_TRUE(state.KeepReceived[0]);
  // Until this commit KeepReceived made the state write the slot as received. The commit clears
  // the mark and stores the running sound in its place.
  state.CommitState();
  EXPECT_FALSE(state.KeepReceived[0]);
  EXPECT_NE(state.WriteHostText().find("<Running/>"), std::string::npos);
}

TEST(PlugStateHost, TooLargeTextChangesNothing) {
  PlugState state;
  FakeMain main(state);
  state.SlotTexts[0] = "before";
  // The limit is lowered to avoid a huge test text. The tags add 17 bytes to the 1000 of content,
  // so 1017 bytes are over it.
  state.MaxHostTextBytes = 1000;
  EXPECT_FALSE(state.ReadHostText(Tag("StateA", std::string(1000, 'x'))));
  EXPECT_EQ(state.SlotTexts[0], "before");
  // The size is checked before anything is read, so not one hook has been called.
  EXPECT_TRUE(main.calls.empty());
}

TEST(PlugStateHost, TooManyOrTooDeeplyNestedElementsChangeNothing) {
  std::string many;
  // The loop runs once more than the limit, which puts the elements over it even without the
  // StateA around them.
  for (size_t i = 0; i <= PlugState::kMaxHostTextElements; ++i) many += "<a/>";
  std::string nested;
  // As many levels as allowed, and the enclosing StateA adds the one that is too many. The
  // elements are left open, so depth must be judged while reading and not from closing tags.
  for (size_t i = 0; i < PlugState::kMaxHostTextNesting; ++i) nested += "<b>";
  for (const std::string& text : {Tag("StateA", many), Tag("StateA", nested)}) {
    PlugState state;
    FakeMain main(state);
    state.SlotTexts[0] = "before";
    // The check can be asked for on its own, and it has to agree with what ReadHostText does.
    EXPECT_FALSE(state.HostTextReadable(text));
    EXPECT_FALSE(state.ReadHostText(text));
    EXPECT_EQ(state.SlotTexts[0], "before");
    EXPECT_TRUE(main.calls.empty());
  }
}

TEST(PlugStateHost, ADamagedHostTextCostsNoOtherSlot) {
  // Slot A lost its closing tag, slot B was cut: each slot keeps its own
  // bytes as sent, and the interface text between them is still read.
  const std::string a = Tag("NoteEnvelope", "<IsOn>1</IsOn>") + Tag("TH-Devices", "<A/>");
  // Cut inside the device tree: neither TH-Devices nor the slot around it is closed.
  const std::string b = Tag("NoteEnvelope", "<IsOn>1</IsOn>") + "<TH-Devices><B/>";
  const std::string text =
      "<CompareSlot>0</CompareSlot><StateA>" + a + Tag("PlugInterface", Tag("ShowGrid", "0")) + "<StateB>" + b;
  PlugState state;
  FakeMain main(state);
  // Damage is repaired and reported instead of refusing the text, so the call succeeds. Slot A
  // ends where PlugInterface begins, slot B at the end of the text.
  ASSERT_TRUE(state.ReadHostText(text));
  EXPECT_EQ(state.SlotTexts[1], b) << "the cut slot as it was sent";
  EXPECT_EQ(main.devices, "<A/>") << "slot A's tree is read";
  EXPECT_FALSE(state.Settings.ShowGrid) << "the interface text is read";
  // Joins the report lines into one text, so the checks below do not depend on which line a
  // message stands in.
  const std::string report = [&] {
    std::string all;
    for (const std::string& line : state.LastReadReport) all += line + "\n";
    return all;
  }();
  EXPECT_NE(report.find("<StateA> lost its closing tag; ended at <PlugInterface>"), std::string::npos) << report;
  EXPECT_NE(report.find("the text ends inside <StateB>; it was cut short"), std::string::npos) << report;

  // Selected later, the cut slot is read as cut: its tree keeps what is
  // complete, and nothing of the cut is taken for a lost closing tag.
  state.SelectSlot(1);
  // The complete B element inside the cut tree is used, even though the tree itself was not
  // closed.
  EXPECT_EQ(main.devices, "<B/>");
  ASSERT_FALSE(state.LastReadReport.empty());
  // The selection adds its message at the end of the report, so the last line belongs to this
  // slot.
  EXPECT_NE(state.LastReadReport.back().find("the text was cut inside <TH-Devices>; what it holds is kept"),
            std::string::npos)
      << state.LastReadReport.back();
}

// ---------------------------------------------------------------------------
// The work preset.

TEST(WorkPresetText, WritesFixedSeparatorsAndReadsNativeOnes) {
  // On writing, D:/x becomes D:\x; on reading, it is turned back. The stored form is thus the same
  // whatever separator the record uses.
  VELMOR::WorkPreset work;
  work.Path = "D:/x/kick.VelmorThumpkinPreset";
  work.IsAltered = true;
  EXPECT_EQ(work.ToString(),
            "<Path>D:\\x\\kick.VelmorThumpkinPreset</Path><IsAltered>1</IsAltered><IsRam>0</IsRam>"
            "<Author>Author</Author><Tags>Tags</Tags>");
  EXPECT_EQ(work.Path, "D:/x/kick.VelmorThumpkinPreset") << "the record keeps its separator";
  VELMOR::WorkPreset back;
  back.FromString(work.ToString());
  EXPECT_EQ(back.Path, work.Path);
  EXPECT_TRUE(back.IsAltered);
  EXPECT_FALSE(back.IsRam);
}

TEST(WorkPresetText, MalformedAndMissingElements) {
  VELMOR::WorkPreset work;
  work.Path = "/old";
  work.IsRam = true;
  work.IsAltered = true;
  // Covers four ways a field can fail. The absent path is cleared and the absent IsAltered becomes
  // false, since values of the previous preset must not stay. "yes" is no number and leaves IsRam
  // true, and the empty Tags element leaves the default text.
  work.FromString("<IsRam>yes</IsRam><Author>me</Author><Tags></Tags>");
  EXPECT_EQ(work.Path, "") << "no stored path names no preset";
  EXPECT_TRUE(work.IsRam) << "not a number leaves the field";
  EXPECT_FALSE(work.IsAltered);
  EXPECT_EQ(work.Author, "me");
  EXPECT_EQ(work.Tags, "Tags");
}

TEST(WorkPresetText, AngleBracketsCannotOpenElements) {
  VELMOR::WorkPreset work;
  // Set directly and not through SetAuthor, so the text still holds its brackets and ToString has
  // to clean it on its own. Written as it is, the closing tag would end the Author element early
  // and <x> would open a new one.
  work.Author = "a<b>c</Author><x>";
  work.Tags = "<";
  const std::string text = work.ToString();
  VELMOR::WorkPreset back;
  back.FromString(text);
  EXPECT_EQ(back.Author, VELMOR::WorkPreset::CleanTypedText(work.Author));
  EXPECT_EQ(back.Author.find('<'), std::string::npos);
  // Exactly the five fields, so nothing from the typed text became an element.
  EXPECT_EQ(StorageProcessor::Process(text).children.size(), 5u);
}

TEST(WorkPresetText, TypedAuthorAndTagsAreCleanedAtEntry) {
  struct Case {
    const char* typed;
    // Angle brackets become the similar single quotation marks U+2039 and U+203A, three bytes each
    // in UTF-8; other non-ASCII letters pass unchanged. The literals are split because a hex
    // escape takes in every hex digit that follows, so the b after \xBA would be read as part of
    // it.
    const char* stored;
  } cases[] = {
      {"studio", "studio"},
      {"", ""},
      {"<", "\xE2\x80\xB9"},
      {"a>b",
       "a\xE2\x80\xBA"
       "b"},
      {"</Tags><IsRam>1</IsRam>",
       "\xE2\x80\xB9/Tags\xE2\x80\xBA\xE2\x80\xB9IsRam\xE2\x80\xBA"
       "1"
       "\xE2\x80\xB9/IsRam\xE2\x80\xBA"},
      {"k\xC3\xA4se", "k\xC3\xA4se"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    VELMOR::WorkPreset work;
    // The setters clean at once, so the record itself never holds a typed bracket, even before it
    // is written.
    work.SetAuthor(c.typed);
    work.SetTags(c.typed);
    EXPECT_EQ(work.Author, c.stored);
    EXPECT_EQ(work.Tags, c.stored);
    // The stored state reads back as typed (cleaned), and nothing else moved.
    PlugState state;
    FakeMain main(state);
    state.Work = work;
    // Set to false so that the typed <IsRam>1</IsRam> would be seen if it were read as an element.
    state.Work.IsRam = false;
    const std::string text = state.SaveState(false, true, false, true);
    PlugState other;
    FakeMain otherMain(other);
    other.LoadState(text, false);
    EXPECT_FALSE(other.Work.IsRam);
    // An empty author is written as an empty element and reads back as the default "Author". The
    // second save then differs from the first, so the texts are compared only in the other cases.
    if (c.stored[0] == 0) {
      EXPECT_EQ(other.Work.Author, "Author") << "an empty element counts as missing";
    } else {
      EXPECT_EQ(other.Work.Author, c.stored);
      EXPECT_EQ(other.SaveState(false, true, false, true), text);
    }
  }
}

}  // namespace
