// The main object: construction, parameters, host parameter changes,
// the idle step and the silent per-sample function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/VelmorThumpkin.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "devices/models/OscillatorDevice.h"
#include "foundation/Storage.h"
#include "foundation/TransportRates.h"
#include "planes/WorkArea.h"
#include "tests/app/TestPlugin.h"

namespace {

using apptest::Plugin;

// Plugin's constructor runs Construct, so the parameters, limits and hub are checked here before
// any idle tick.
TEST(VelmorThumpkinTest, ConstructDefinesTheSixParametersAndLimits) {
  Plugin p;
  EXPECT_TRUE(p.main.Core.IsConstructed());
  const char* names[] = {"Gain", "Velocity Sensitivity", "Attack", "Decay", "Sustain", "Release"};
  // The envelope stages publish the knobs' defaults.
  const double defaults[] = {0, 0, 10, 50, 80, 20};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(p.ParamAt(i)->GetName(), names[i]);
    EXPECT_EQ(p.ParamAt(i)->Value(), defaults[i]);
  }
  EXPECT_EQ(p.ParamAt(0)->GetDisplayPrecision(), 2);
  EXPECT_EQ(p.ParamAt(2)->GetDisplayPrecision(), 3);
  EXPECT_EQ(p.ParamAt(1)->Type(), ikit::IParam::kTypeInt);
  // Both sizes are passed by reference and corrected in place, and false says that something had
  // to change: the width of 100 rises to 340, the height of 9000 falls to 8092. This is the
  // plug-in base's own check; the tighter limits of main.ConstrainEditorResize have their own
  // table further down.
  int w = 100, h = 9000;
  EXPECT_FALSE(p.ConstrainEditorResize(w, h));
  EXPECT_EQ(w, 340);
  EXPECT_EQ(h, 8092);
  EXPECT_TRUE(p.main.mHub.Midi->QuantizeOff);
  // Plugin has two base classes, so its address as a processor can differ from its address as a
  // Plugin; the cast compares the matching one.
  EXPECT_EQ(p.main.mHub.Processor, static_cast<ikit::IKitProcessor*>(&p));
}

TEST(VelmorThumpkinTest, OscillatorsReachTheGlobalPhaseConcertPitchAndWaveTableSwitchOfTheirMainObject) {
  Plugin p;
  VELMOR::ThumpkinDevice* osc =
      p.main.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::Oscillator, -1, nullptr, false);
  ASSERT_NE(osc, nullptr);
  // The settings are handed out as pointers, so the checks compare addresses, not values: an
  // oscillator reading through them sees a later change in the main object without being told.
  const VELMOR::OscillatorDevice::MainSettings settings = osc->Host().Oscillators();
  EXPECT_EQ(settings.useGlobalPhase, &p.main.Core.State.UseGlobalPhase);
  EXPECT_EQ(settings.globalPhaseStart, &p.main.Core.State.GPhaseStartPerc);
  EXPECT_EQ(settings.globalPhaseInverted, &p.main.Core.State.GPhaseStartInverted);
  EXPECT_EQ(settings.referenceA4, &p.main.mHub.Tune->A4);
  // The host that stands for no main object gives a null pointer, so a reader of these settings
  // has to test for null first.
  EXPECT_EQ(VELMOR::DeviceHost::None().Oscillators().useGlobalPhase, nullptr);
  // Their designed waves go through this main object's wave-table switch
  // (which their frames reach through the chain's view).
  EXPECT_EQ(p.main.MainChain->Instance().TableSwitch(), &p.main.TableSwitch);
}

TEST(VelmorThumpkinTest, TheSixHostParametersHaveTheirExactRanges) {
  Plugin p;
  struct Row {
    const char* name;
    double min, max, defaultValue, step;
    const char* label;
    int precision;
  } rows[] = {
      {"Gain", -20.0, 10.0, 0.0, 0.01, "dB", 2},    {"Velocity Sensitivity", 0.0, 100.0, 0.0, 1.0, "%", 0},
      {"Attack", 0.0, 100.0, 10.0, 0.001, "%", 3},  {"Decay", 0.0, 100.0, 50.0, 0.001, "%", 3},
      {"Sustain", 0.0, 100.0, 80.0, 0.001, "%", 3}, {"Release", 0.0, 100.0, 20.0, 0.001, "%", 3},
  };
  // The step and the display precision belong together: a step of 0.001 goes with three decimals,
  // 0.01 with two and 1.0 with none.
  for (int i = 0; i < 6; ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    const ikit::IParam* param = p.ParamAt(i);
    EXPECT_STREQ(param->GetName(), r.name);
    EXPECT_DOUBLE_EQ(param->GetMin(), r.min);
    EXPECT_DOUBLE_EQ(param->GetMax(), r.max);
    EXPECT_DOUBLE_EQ(param->GetDefault(), r.defaultValue);
    EXPECT_DOUBLE_EQ(param->GetStep(), r.step);
    EXPECT_STREQ(param->GetLabel(), r.label);
    EXPECT_EQ(param->GetDisplayPrecision(), r.precision);
    // Index 1, the velocity, is the one stepped parameter; it moves in whole percents.
    EXPECT_EQ(param->GetStepped(), i == 1);
  }
}

// A loaded value is held against the host until an idle tick has sent it out. The order matters:
// load, stale echoes, tick, and only then a host change that is accepted.
TEST(VelmorThumpkinTest, ALoadedVelocityOutlivesAStaleHostValue) {
  Plugin p;
  p.main.OnIdle();  // the initial sound
  ikit::IParam* velocity = p.ParamAt(1);
  ASSERT_NE(velocity, nullptr);
  // The fraction is cut off, not rounded: 37.8 loads as 37, which is 0.37 of the parameter's range
  // of 0 to 100.
  p.main.Core.State.LoadState(VELMOR::Tag("Velocity", "37.8"), true);
  EXPECT_EQ(p.main.Core.GetVelocityPercent(), 37.0);
  EXPECT_NEAR(velocity->GetNormalizedValue(), 0.37, 1e-12);
  // The host echoes an older value, then another: the loaded one stays.
  for (double stale : {80.0, 90.0}) {
    // SetValue overwrites the parameter itself before the core is notified, as a host's change
    // would. Two echoes are tried, so that a hold which ends after the first ignored one fails
    // here.
    velocity->SetValue(stale);
    p.main.Core.OnHostParamChange(1);
    EXPECT_EQ(p.main.Core.GetVelocityPercent(), 37.0);
    EXPECT_FLOAT_EQ(p.main.mHub.Midi->VelocityScale.load(), 0.37f);
  }
  // Emptied so that an index 1 found below can only come from the tick that follows.
  p.informed.clear();
  p.main.OnIdle();  // sent again
  EXPECT_NEAR(velocity->GetNormalizedValue(), 0.37, 1e-12);
  EXPECT_NE(std::find(p.informed.begin(), p.informed.end(), 1), p.informed.end());
  // From then on the host's changes count.
  velocity->SetValue(50.0);
  p.main.Core.OnHostParamChange(1);
  EXPECT_EQ(p.main.Core.GetVelocityPercent(), 50.0);
  EXPECT_FLOAT_EQ(p.main.mHub.Midi->VelocityScale.load(), 0.5f);
}

TEST(VelmorThumpkinTest, HostParameterChangesReachTheMainObject) {
  Plugin p;
  struct Case {
    int idx;
    double value;
  } cases[] = {{0, -6.5}, {1, 50}, {2, 33}, {5, 80}};
  for (auto c : cases) {
    SCOPED_TRACE(c.idx);
    // A change takes two calls: the value goes into the parameter first, then the core is told the
    // index and picks the value up.
    p.ParamAt(c.idx)->SetValue(c.value);
    p.main.Core.OnHostParamChange(c.idx);
  }
  EXPECT_EQ(p.main.Core.GetGainDb(), -6.5);
  EXPECT_FLOAT_EQ(p.main.mHub.Midi->VelocityScale.load(), 0.5f);
  // Envelope stages count from Attack, so a stage is the parameter index minus 2: parameter 2 is
  // stage 0 and parameter 5 is stage 3.
  EXPECT_EQ(p.main.Core.GetEnvelopeStage(0), 33.0);
  EXPECT_EQ(p.main.Core.GetEnvelopeStage(3), 80.0);
  p.main.Core.OnHostParamChange(6);   // above 5: nothing
  p.main.Core.OnHostParamChange(-1);  // negative: nothing
}

// The main object is built here without Plugin, whose constructor would call Construct. Parameter
// changes, idle ticks and rendering must all tolerate that state.
TEST(VelmorThumpkinTest, NothingHappensBeforeConstruct) {
  VELMOR::ThumpkinCore core;
  VELMOR::VelmorThumpkin main{core};
  EXPECT_FALSE(main.Core.IsConstructed());
  main.Core.OnHostParamChange(0);
  main.OnIdle();
  EXPECT_TRUE(main.mAttachTimeout.Stopped);
  EXPECT_EQ(main.mWindowWidth, 1200.f);
  // The sample starts at 5.0 so that silence which was written can be told from a buffer nobody
  // touched.
  double out[1] = {5.0};
  double* outs[1] = {out};
  main.Core.mRenderSample(0, nullptr, outs, 1);
  EXPECT_EQ(out[0], 0.0);
}

// Three ticks are needed for two texts. The first only drops the pending reset and leaves both
// queued, the second loads slot 1, the third slot 2, in the order they were queued.
TEST(VelmorThumpkinTest, IdleLoadsOneQueuedStateTextPerTickAfterTheDroppedReset) {
  Plugin p;
  p.main.Core.HostState.QueueText("<CompareSlot>1</CompareSlot>");
  p.main.Core.HostState.QueueText("<CompareSlot>2</CompareSlot>");
  // Queuing a text does not withdraw the reset that waits after construction; the next tick does.
  EXPECT_TRUE(p.main.Core.ResetToInitRequested);
  p.main.OnIdle();  // a queued host text wins over the initial sound
  EXPECT_FALSE(p.main.Core.ResetToInitRequested);
  EXPECT_EQ(p.main.Core.HostState.QueuedCount(), 2u);
  p.main.OnIdle();
  EXPECT_EQ(p.main.Core.State.ActiveSlot, 1);
  p.main.OnIdle();
  EXPECT_EQ(p.main.Core.State.ActiveSlot, 2);
  EXPECT_EQ(p.main.Core.HostState.QueuedCount(), 0u);
}

// The two rows are refused for different reasons: the first is longer than the lowered cap
// although it holds a valid CompareSlot, the second is short enough but has no element the host
// state knows.
TEST(VelmorThumpkinTest, AHostTextThatCannotBeReadIsRefusedBeforeAnythingChanges) {
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"over the size cap", VELMOR::Tag("CompareSlot", "1") + VELMOR::Tag("StateA", std::string(1500, 'x'))},
      {"none of the host text's elements", VELMOR::Tag("Unknown", "1")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Plugin p;
    p.main.Core.RunRequestedReset();  // the start sound, as the plug-in's initialize loads it
    // The cap is lowered after the start sound has loaded; the first row's 1500 characters alone
    // exceed it.
    p.main.Core.State.MaxHostTextBytes = 1000;
    const std::string before = p.main.Core.HostStateText();
    std::vector<uint8_t> chunk(4 + row.text.size());
    const auto length = static_cast<uint32_t>(row.text.size());
    // The chunk starts with the text's length in four bytes, lowest byte first: a length of 300
    // would be stored as 44, 1, 0, 0. The text follows from byte 4.
    for (int i = 0; i < 4; ++i) chunk[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    std::memcpy(chunk.data() + 4, row.text.data(), row.text.size());
    int position = 0;
    // The refusal comes while the chunk is being read, with -1 as the result. Nothing is queued,
    // so applying the received states finds no work and returns false.
    EXPECT_EQ(p.main.Core.HostState.Unserialize(chunk.data(), static_cast<int64_t>(chunk.size()), position), -1);
    EXPECT_EQ(p.main.Core.HostState.QueuedCount(), 0u);
    EXPECT_FALSE(p.main.Core.ApplyReceivedHostStates());
    EXPECT_EQ(p.main.Core.HostStateText(), before);
    // The first row asks for slot 1, so a slot still at 0 shows that not even the readable part of
    // a refused text was applied.
    EXPECT_EQ(p.main.Core.State.ActiveSlot, 0);
  }
}

TEST(VelmorThumpkinTest, TheFirstTickLoadsTheInitialSoundWhenNoHostTextWaits) {
  Plugin p;
  // A marker in a slot that is not active: the reset must clear it, while the commit of the loaded
  // sound fills slot 0.
  p.main.Core.State.SlotTexts[1] = "B";
  p.main.OnIdle();
  EXPECT_FALSE(p.main.Core.ResetToInitRequested);
  EXPECT_EQ(p.main.Core.State.SlotTexts[1], "") << "the reset forgets the compare slots";
  EXPECT_NE(p.main.Core.State.SlotTexts[0], "") << "the first load is committed to the active slot";
}

TEST(VelmorThumpkinTest, ALoadIsNoEditOfTheUsers) {
  Plugin p;
  // The plug-in's own state text serves as the host's, so the load is a complete and readable one.
  p.main.Core.HostState.QueueText(p.main.Core.HostStateText());
  for (int i = 0; i < 3; ++i) p.main.OnIdle();  // the dropped reset, the load, a tick after it
  // Reports made during the load itself are set aside; the check at the end covers the ticks after
  // it.
  p.informed.clear();
  for (int i = 0; i < 20; ++i) p.main.OnIdle();  // the load's render comes and goes
  EXPECT_FALSE(p.main.Core.State.Work.IsAltered);
  EXPECT_EQ(p.main.Core.State.Histories[0].Count(), 1) << "only the loaded sound";
  EXPECT_TRUE(p.informed.empty()) << "nothing for the host to mark as changed";
}

TEST(VelmorThumpkinTest, TuningTasksRunOnceTheAudioSideHasTimeInformation) {
  Plugin p;
  int runs = 0;
  // A task returns true when it is finished. This one asks for a second run, so it stays listed
  // after the first and is removed after the second. The list holds pointers, so the function has
  // to outlive its entry.
  std::function<bool()> task = [&] { return ++runs >= 2; };
  p.main.mHub.Tune->Tasks.push_back(&task);
  p.main.OnIdle();
  EXPECT_EQ(runs, 0);
  // This first update supplies the time information. Of the three ticks that follow, two run the
  // task and the third finds the list empty, so the count stays at 2.
  p.main.mHub.Sync->Update(p.GetTimeInfo(), 0);
  p.main.OnIdle();
  p.main.OnIdle();
  p.main.OnIdle();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(p.main.mHub.Tune->Tasks.empty());
}

// No idle tick runs here, so the initial sound is not loaded. The buffers start at 1 to show that
// each sample is overwritten with silence.
TEST(VelmorThumpkinTest, RenderSampleWritesSilenceAndStepsTheMidiEngine) {
  Plugin p;
  // A note-on for key 36 with velocity 100, placed at sample offset 1 of the block.
  p.main.mHub.Midi->QueueMidiMsg(ikit::IMidiMsg(1, 0x90, 36, 100));
  double left[4] = {1, 1, 1, 1}, right[4] = {1, 1, 1, 1};
  double* outs[2] = {left, right};
  int startedAt = -1;
  for (int j = 0; j < 4; ++j) {
    p.main.mHub.Sync->Update(p.GetTimeInfo(), j);
    p.main.Core.mRenderSample(j, nullptr, outs, 2);
    // The last sample with a started note wins, so the expected 1 also proves that the note is no
    // longer listed as started at samples 2 and 3.
    if (!p.main.mHub.Midi->Started().empty()) startedAt = j;
  }
  EXPECT_EQ(startedAt, 1);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(left[j], 0.0);
    EXPECT_EQ(right[j], 0.0);
  }
}

// A stop is the change from running to not running between two updates, so the running state has
// to be seen once before the stop can be counted.
TEST(VelmorThumpkinTest, TheTransportStopCallbackIsRegistered) {
  Plugin p;
  ikit::ITimeInfo& info = p.GetTimeInfo();
  info.mTransportIsRunning = true;
  p.main.mHub.Sync->Update(info, 0);
  info.mTransportIsRunning = false;
  p.main.mHub.Sync->Update(info, 0);
  EXPECT_EQ(p.main.Core.TransportStops(), 1);
}

// The plug-in's sample library is capped at 20 s (960000 values per channel
// at any rate) from construction on, and a loaded sound leaves it capped: a
// cut-out of a longer sample keeps its first 20 s.
TEST(VelmorThumpkinTest, ThePluginLibraryKeepsTwentySecondsOfACutOut) {
  // The cap counts values, not time: 20 s at 48 kHz is 960000 values, but at 96 kHz the same
  // number lasts 10 s. That is why 12 s at 96 kHz (1152000 values) is cut, while 15 s at 48 kHz
  // (720000) stays whole.
  Plugin p;
  EXPECT_EQ(p.main.Core.Samples.SubsetLimitSeconds, 20.0);
  p.main.OnIdle();  // the first tick loads the initial sound
  struct Case {
    const char* name;
    double rate;
    size_t frames;
    size_t kept;
  } cases[] = {{"25 s at 48 kHz", 48000.0, 25 * 48000, 960000}, {"12 s at 96 kHz", 96000.0, 12 * 96000, 960000},
               {"15 s at 48 kHz", 48000.0, 15 * 48000, 15 * 48000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> wave(c.frames);
    for (size_t i = 0; i < c.frames; ++i) wave[i] = std::sin(0.001 * static_cast<double>(i));
    // The wave is moved into the library and must not be read afterwards; the code below takes the
    // length from the case instead.
    VELMOR::SampleLibrary::Sample* source = p.main.Core.Samples.AddSampleData(c.name, c.rate, std::move(wave), {});
    ASSERT_NE(source, nullptr);
    // The last index is inclusive, so 0 to frames - 1 selects the whole sample and any shortening
    // comes from the cap.
    VELMOR::SampleLibrary::Sample* cut = p.main.Core.Samples.AddSubset(source, 0, static_cast<int>(c.frames) - 1);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->Channels[0].size(), c.kept);
  }
}

TEST(VelmorThumpkinTest, SaveFunctionWritesTheStateElements) {
  // The host state's top-level elements in order; the list grows as the main
  // object saves more of itself.
  const std::vector<std::string> expected = {"CompareSlot", "SampleLibrary", "StateA",
                                             "StateB",      "StateC",        "PlugInterface"};
  Plugin p;
  p.main.Core.HostState.Text.clear();
  p.main.Core.HostState.SaveFunc();
  const std::string text = p.main.Core.HostState.Text;
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  std::vector<std::string> elements;
  std::string joined;
  for (const auto& child : root.children) {
    elements.emplace_back(child->BareName());
    // The content is taken together with its tags, so the joined pieces must equal the text
    // exactly; a separator or stray character between elements would make them differ.
    joined += child->GetContent(text, true);
  }
  EXPECT_EQ(elements, expected) << text;
  EXPECT_EQ(joined, text) << "every element closed, nothing outside them";
}

// The top-level element names of a state text, in order.
std::vector<std::string> Elements(const std::string& text) {
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  std::vector<std::string> names;
  // Each name is copied into a string of its own, because the parsed tree is gone when the
  // function returns.
  for (const auto& child : root.children) names.emplace_back(child->BareName());
  return names;
}

TEST(VelmorThumpkinTest, StoreCallbacksSaveEverythingAndLoadSettingsWithACommit) {
  Plugin p;
  p.main.OnIdle();  // the initial sound
  const auto* sample = p.main.Core.Samples.AddSampleData("kick", 48000.0, std::vector<double>(32, 0.25), {});
  p.main.Core.State.Settings.UIScaling = 1.5f;

  // The default configuration: settings, plug-in state and the used samples.
  p.main.Core.DefaultConfigFile.Text.clear();
  p.main.Core.DefaultConfigFile.SaveFunc();
  const std::string saved = p.main.Core.DefaultConfigFile.Text;
  const std::vector<std::string> all = Elements(saved);
  // 28 settings, 12 elements of plug-in state and the library. Index 28 is therefore the first
  // state element, and a preset, which has no settings, counts 12 + 1 = 13. A new saved element
  // shifts these numbers.
  ASSERT_EQ(all.size(), 28u + 12u + 1u);
  EXPECT_EQ(all.front(), "PresetsRootFolder");
  EXPECT_EQ(all[28], "WorkPreset");
  EXPECT_EQ(all.back(), "SampleLibrary");
  EXPECT_EQ(saved.find(sample->UniqueID), std::string::npos) << "no device uses the sample";

  // A preset's sound: no settings, the library last.
  const std::vector<std::string> preset = Elements(p.main.Core.CurrentPresetState());
  ASSERT_EQ(preset.size(), 13u);
  EXPECT_EQ(preset.front(), "WorkPreset");
  EXPECT_EQ(preset.back(), "SampleLibrary");

  // Loading applies the settings and commits the sound to the active slot.
  const int entries = p.main.Core.State.Histories[0].Count();
  // The new values stand in front of the saved text, which still carries the UIScaling of 1.5 set
  // above; the earlier 1.1 is the one that must be applied.
  p.main.Core.DefaultConfigFile.Text = VELMOR::Tag("ConcertPitch", "432") + VELMOR::Tag("UIScaling", "1.1") +
                                       VELMOR::Tag("GPhaseStartPerc", "0.5") + saved;
  p.main.Core.DefaultConfigFile.LoadFunc();
  EXPECT_EQ(p.main.mHub.Tune->A4, 432.0);
  EXPECT_FLOAT_EQ(p.main.Core.State.Settings.UIScaling, 1.1f) << "the first of two equal keys counts";
  EXPECT_EQ(p.main.Core.State.GPhaseStartPerc, 0.5);
  EXPECT_EQ(p.main.Core.State.Histories[0].Count(), entries + 1);
  EXPECT_EQ(p.main.Core.State.SlotTexts[0], *p.main.Core.State.Histories[0].Current());
}

}  // namespace

namespace {

// The rows show the fixed limits: a width of at least 600, and a height of at least 250 but no
// more than the width. So 700 x 900 becomes 700 x 700, while 600 x 600 just fits.
TEST(VelmorThumpkinTest, ConstrainEditorResizeTable) {
  Plugin p;
  struct Case {
    int w, h, outW, outH;
    bool fits;
  } cases[] = {{1200, 500, 1200, 500, true}, {500, 300, 600, 300, false}, {800, 100, 800, 250, false},
               {700, 900, 700, 700, false},  {600, 600, 600, 600, true}};
  for (auto c : cases) {
    // Packs both sizes into one number for the failure message: 1200 x 500 reads 12000500.
    SCOPED_TRACE(c.w * 10000 + c.h);
    int w = c.w, h = c.h;
    EXPECT_EQ(p.main.ConstrainEditorResize(w, h), c.fits);
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
  }
  // At most 95 % of the screen's work area.
  int areaW = 0, areaH = 0;
  VELMOR::GetWorkAreaSize(areaW, areaH, 0.f);
  // The product is cut to a whole number, so a work area 1366 wide allows 1297 (from 1297.7).
  const int maxW = static_cast<int>(std::trunc(static_cast<float>(areaW) * 0.95f));
  const int maxH = static_cast<int>(std::trunc(static_cast<float>(areaH) * 0.95f));
  int w = 1200, h = 1500;
  EXPECT_FALSE(p.main.ConstrainEditorResize(w, h));
  // The smaller of the two is expected, so the test also holds on a screen whose work area is the
  // tighter limit.
  EXPECT_EQ(w, std::min(1200, maxW));
  EXPECT_EQ(h, std::min(1200, maxH));
  w = 100000, h = 100000;
  EXPECT_FALSE(p.main.ConstrainEditorResize(w, h));
  EXPECT_EQ(w, maxW);
  EXPECT_EQ(h, maxH);
}

}  // namespace

namespace {

TEST(VelmorThumpkinEnvelope, HostStagesReachTheKnobsOnTheIdleStepAndTheKnobsReachTheHost) {
  apptest::Plugin p;
  p.main.OnIdle();  // the initial sound
  p.ParamAt(3)->SetValue(30.0);  // Decay
  // The dispatcher only takes the value in; the knob keeps its default of 50 until the idle step
  // carries it over. Knob 1 belongs to parameter 3, two places further on.
  p.main.Core.OnHostParamChange(3);
  EXPECT_DOUBLE_EQ(p.main.Core.Envelope.Knobs[1], 50.0) << "the dispatcher touches no knob";
  p.main.OnIdle();
  EXPECT_NEAR(p.main.Core.Envelope.Knobs[1], 30.0, 1e-9);
  const double peakX = p.main.Core.Envelope.PointOfTag(0)->xperc;
  // The decay's 30 % is the fraction 0.3, and a third of it, 0.1, is the distance from the peak to
  // the next point.
  EXPECT_NEAR(p.main.Core.Envelope.PointOfTag(1)->xperc, peakX + 0.3 / 3.0, 1e-12);

  p.informed.clear();
  // In this direction the host hears at once, without waiting for a tick.
  p.main.Core.Envelope.SetKnob(VELMOR::NoteEnvelopeModel::kRelease, 40.0);
  ASSERT_FALSE(p.informed.empty());
  EXPECT_EQ(p.informed.back(), 5);
  EXPECT_NEAR(p.ParamAt(5)->Value(), 40.0, 1e-9);
  // The tick must not pull the knob back to an older host value.
  p.main.OnIdle();
  EXPECT_NEAR(p.main.Core.Envelope.Knobs[3], 40.0, 1e-9);
}

}  // namespace

namespace {

// The kick's length: the loaded view loop (a sixteenth of a bar in the
// initial sound) at the host's tempo, bounded to 8 bars, re-derived and
// rendered again when the tempo changes.
TEST(VelmorThumpkinTest, TheKickLengthFollowsTheLoadedLoopAndTheTempo) {
  // The rates are shared by the whole process, so they are saved here and put back at the end;
  // otherwise later tests would run at this test's tempo.
  const double savedRate = VELMOR::TransportRates::SampleRate.load();
  const double savedBeat = VELMOR::TransportRates::SamplesPerBeat.load();
  VELMOR::TransportRates::SampleRate = 48000.0;
  VELMOR::TransportRates::SamplesPerBeat = 24000.0;  // 120 beats per minute
  {
    // The plug-in lives in a block of its own, so it is gone before the rates are restored.
    Plugin p;
    p.main.OnIdle();  // loads the initial sound
    auto& chain = *p.main.MainChain;
    // With four beats of 24000 samples a bar has 96000, and a sixteenth of it is 6000.
    EXPECT_EQ(chain.Chain.SignalLength, 6000);
    struct Row {
      double samples;
      int expected;
    } rows[] = {{12000.4, 12001}, {0.5, 12001}, {std::nan(""), 12001}, {1e12, 768000}, {6000.0, 6000}};
    // The rows build on each other: 12000.4 is rounded up to 12001, then 0.5 and the NaN are
    // ignored and leave that length standing. 1e12 is held to 8 bars, 8 x 96000 = 768000.
    for (const Row& row : rows) {
      p.main.Core.SetViewLoopLength(row.samples, 5);
      EXPECT_EQ(chain.Chain.SignalLength, row.expected) << row.samples;
      // The designer's chain has a fixed length that the view loop must not touch.
      EXPECT_EQ(p.main.DesignerChain.Chain.SignalLength, VELMOR::ThumpkinCore::kDesignerSignalLength);
    }
    // Twice the samples per beat makes a bar of 192000, so the same sixteenth grows to 12000 on
    // the next tick.
    VELMOR::TransportRates::SamplesPerBeat = 48000.0;  // 60 beats per minute
    p.main.OnIdle();
    EXPECT_EQ(chain.Chain.SignalLength, 12000);
    EXPECT_EQ(p.main.Core.State.ViewLoop.mText, "1 / 16") << "the length keeps its musical meaning";
  }
  // The checks in the block are EXPECTs, which carry on after a failure, so a failed one still
  // reaches this restore.
  VELMOR::TransportRates::SampleRate = savedRate;
  VELMOR::TransportRates::SamplesPerBeat = savedBeat;
}

}  // namespace

namespace {

// "RootNote" of a saved sound: the lowest root note among the main chain's
// oscillators that are on, at its point (the key offset only moves the shown
// note); "-" when none is on.
TEST(VelmorThumpkinTest, TheSavedRootNoteIsTheLowestOfTheOscillatorsThatAreOn) {
  Plugin p;
  p.main.OnIdle();  // the initial sound: one oscillator whose curve ends on D1
  std::vector<VELMOR::OscillatorDevice*> oscs =
      p.main.MainChain->GetDevicesOfType<VELMOR::OscillatorDevice>(VELMOR::ThumpkinDevice::Oscillator);
  ASSERT_EQ(oscs.size(), 1u);
  VELMOR::OscillatorDevice* initial = oscs[0];
  auto* fresh = dynamic_cast<VELMOR::OscillatorDevice*>(
      p.main.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::Oscillator, -1, nullptr, false));
  ASSERT_NE(fresh, nullptr);  // its curve falls to G1
  // Each call saves the state anew and reads the note back from the text, so the check covers what
  // is stored and not a value in memory.
  const auto rootNote = [&] {
    const std::string text = p.main.Core.State.SaveState(false, true, false, true);
    return VELMOR::StorageProcessor::Process(text).GetChildContent(text, "RootNote");
  };
  struct Case {
    const char* name;
    bool initialOn, freshOn;
    double initialOffset;
    const char* expected;
  } cases[] = {
      {"both on: the lower", true, true, 0.0, "D1 "},
      {"a key offset moves no stored note", true, true, 700.0, "D1 "},
      {"the lower one off", false, true, 0.0, "G1 "},
      {"none on", false, false, 0.0, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case sets all three values, so none depends on what the one before it left behind.
    initial->DeviceIsOn = c.initialOn;
    fresh->DeviceIsOn = c.freshOn;
    initial->rootNote.keyOffset = c.initialOffset;
    EXPECT_EQ(rootNote(), c.expected);
  }
}

// A host that never opens the editor gets back the wave being designed
// with the state it saved (the table that names the wave is its device's
// frame's, which no editor has built yet).
TEST(VelmorThumpkinTest, AWaveEditTargetSurvivesAHostsLoadAndSaveWithNoEditorOpen) {
  Plugin p;
  p.main.OnIdle();  // the start sound: one oscillator of three waves
  // Both opening tags together mark the place, in the search here and in the final check, so the
  // same content elsewhere in the text would not count.
  const std::string element = "<WaveDesignerEditState><WaveTableEditState>";
  const std::string target =
      "<DeviceType>1</DeviceType><CEWT>0</CEWT><CEW>1</CEW><WaveDesignerIsOpen>0</WaveDesignerIsOpen>";
  std::string text = p.main.Core.HostStateText();
  const size_t from = text.find(element);
  ASSERT_NE(from, std::string::npos);
  const size_t to = text.find("</WaveTableEditState>", from);
  // Only what lies between the opening and the closing tags is exchanged; the tags stay, so the
  // text remains well formed.
  text.replace(from + element.size(), to - from - element.size(), target);
  p.main.Core.HostState.QueueText(text);
  // The queued text is applied directly, without an idle tick or an editor, and true confirms that
  // it was taken.
  ASSERT_TRUE(p.main.Core.ApplyReceivedHostStates());
  EXPECT_NE(p.main.Core.HostStateToSave().find(element + target), std::string::npos);
}

}  // namespace
