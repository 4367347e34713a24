// The oscillator device on the engine: created through its creator, rendered
// by the manager's worker, its state text (legacy keys included) and its
// render hand-over.
#include "devices/models/OscillatorDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ModelsFixture.h"
#include "frames/OscillatorFrame.h"
#include "render/BezierEvaluation.h"
#include "tests/engine/TextDevices.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::OscillatorDevice;

class OscillatorDeviceTest : public ModelsFixture {
 protected:
  // Appends a root oscillator through the manager's creators and casts it to its own type. The
  // manager owns the device, so tests keep only a plain pointer.
  OscillatorDevice* AddOscillator() { return Add(ThumpkinDevice::Oscillator)->As<OscillatorDevice>(); }
};

TEST_F(OscillatorDeviceTest, TheCreatorBuildsAnOscillatorWithItsLanesAndFrame) {
  OscillatorDevice* osc = AddOscillator();
  ASSERT_NE(osc, nullptr);
  EXPECT_NE(VELMOR::test::FrameOrNull(osc), nullptr);
  ASSERT_EQ(osc->lanes.size(), 5u);  // volume, pan, width, WaveTableMorph, HarmoMix
  EXPECT_EQ(osc->lanes[3]->Key, "WaveTableMorph");
  EXPECT_EQ(osc->lanes[4]->Key, "HarmoMix");
  EXPECT_DOUBLE_EQ(osc->harmoMixLane->Value, 100.0);
  // A key's centre lies half a key above its lower edge, at (note + 0.5) / 132 while the keyboard
  // starts at note 0. So 115.5 / 132 is note 115, about 6272 Hz, and 31.5 / 132 is note 31, about
  // 49 Hz: the default sweep falls between these two.
  EXPECT_DOUBLE_EQ(osc->pitchCurve.Points.front()->yperc, 115.5 / 132.0);
  EXPECT_DOUBLE_EQ(osc->pitchCurve.Points.back()->yperc, 31.5 / 132.0);

  // The frame's wave preview shows the table at the WaveTableMorph lane's value.
  auto* frame = dynamic_cast<VELMOR::OscillatorFrame*>(VELMOR::test::FrameOrNull(osc));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->previewRow);
  EXPECT_EQ(frame->previewRow->Length, 3.0);
  EXPECT_EQ(frame->link.Window().MorphPosition, 0.0);
  osc->morphLane->Value = 1.0;
  // The lane's new value reaches the preview window through the idle pass, not through the
  // assignment above; without this call the position would still be read as 0.
  manager.OnIdle();
  EXPECT_EQ(frame->link.Window().MorphPosition, 1.0);
}

TEST_F(OscillatorDeviceTest, ADefaultOscillatorRendersTheFallingSweepAnchoredAtTheEnd) {
  OscillatorDevice* osc = AddOscillator();
  const std::vector<double> kick = Kick();
  const size_t n = kKickLength;
  ASSERT_EQ(kick.size(), n + static_cast<size_t>(manager.Chain.TailLength));
  // Phase 0 at the last signal sample: the sine is 0 there and rises after it.
  EXPECT_NEAR(kick[n - 1], 0.0, 1e-12);
  // Sample n is the first of the tail, so this also shows that the wave runs on past the signal's
  // end instead of restarting.
  EXPECT_GT(kick[n], 0.0);
  EXPECT_GT(signal_measures::MaxAbs(kick), 0.5);
  // The tail fades to exactly 0 in its last two samples.
  EXPECT_EQ(kick[kick.size() - 1], 0.0);
  EXPECT_EQ(kick[kick.size() - 2], 0.0);
  EXPECT_LT(signal_measures::Rms(kick, kick.size() - 300, kick.size()), 0.2 * signal_measures::Rms(kick, n, n + 300));

  // The frequency follows the pitch curve: the curve's keyboard position at
  // a sample gives its note.
  std::vector<double> pitch;
  auto points = osc->pitchCurve.GetPointsCopy();
  // Evaluates a copy of the curve into one y value per signal sample, so that pitch[at] below is
  // the curve's height at that very sample.
  VELMOR::BezierEvaluation::GetBezierData(&pitch, kKickLength, &points);
  const auto fine = signal_measures::FineUpCrossings(kick, 1, n);
  for (size_t at : {4000u, 12000u, 20000u}) {
    // 440 / 32 = 13.75 Hz is note 9, and each 12 notes double it. A height of 69.5 / 132 gives 69
    // - 9 = 60 semitones, five octaves, so 13.75 * 32 = 440 Hz.
    const double expected = 440.0 / 32.0 * std::pow(2.0, (132.0 * pitch[at] - 0.5 - 9.0) / 12.0);
    // Finds the first up-crossing at or after the sample. Starting at 1 keeps fine[k - 1] valid,
    // and the bound in the loop keeps fine[k] inside the list.
    size_t k = 1;
    while (k + 1 < fine.size() && fine[k] < static_cast<double>(at)) ++k;
    const double measured = 48000.0 / (fine[k] - fine[k - 1]);
    // The measured value averages over a whole period of a moving pitch while the expected one is
    // read at a single sample, hence a tolerance of 3 % and not equality.
    EXPECT_NEAR(measured / expected, 1.0, 0.03) << "at sample " << at;
  }
}

TEST_F(OscillatorDeviceTest, HarmoMixOverTheDefaultHarmonicsEqualsThePlainWave) {
  OscillatorDevice* osc = AddOscillator();
  const std::vector<double> full = Kick();
  osc->harmoMixLane->Value = 0.0;
  // The first render ran at the default mix of 100. By default the first harmonic has amplitude 1
  // and the second 0, so mixing the harmonics in or out must not change a single bit.
  EXPECT_EQ(Kick(), full);
}

TEST_F(OscillatorDeviceTest, RepeatedRendersAreBitIdenticalAndACancelledOneStopsAtOnce) {
  AddOscillator();
  const std::vector<double> first = Kick();
  EXPECT_EQ(Kick(), first);

  OscillatorDevice* osc = manager.GetDevicesOfType<OscillatorDevice>(ThumpkinDevice::Oscillator).front();
  // ProcessDevice is called directly here, without the manager's render, so the device's state has
  // to be copied into the processing object by hand first.
  osc->processing->SyncBaseState(osc);
  int asked = 0;
  // Answers "go on" 100 times and "stop" from the 101st question. A false result below therefore
  // needs a render that keeps asking while it works, and the limit of 110 leaves it at most nine
  // more questions after the first stop.
  osc->processing->abortCheck = [&] { return ++asked > 100; };
  std::vector<double> left, right;
  EXPECT_FALSE(osc->processing->ProcessDevice(left, right));
  EXPECT_LE(asked, 110);
}

// The phases a render keeps follow every change they depend on: after each
// edit the kick equals the kick rendered once more with no phases kept,
// which finds them anew.
TEST_F(OscillatorDeviceTest, KeptPhasesFollowThePitchCurveTheLengthThePhaseStartAndTheKeyboard) {
  OscillatorDevice* osc = AddOscillator();
  // The edits add up: each row starts from the state the earlier ones left, so the rate row, for
  // example, runs with the halved length of 12000 samples and the raised keyboard. The first row
  // changes nothing and covers plain reuse of the phases.
  const struct {
    const char* name;
    std::function<void()> edit;
  } edits[] = {
      {"nothing", [] {}},
      {"pitch curve", [&] { osc->pitchCurve.Points.back()->yperc += 0.01; }},
      {"phase start", [&] { osc->PhaseStartPerc = 0.25; }},
      {"kick length", [&] { manager.Chain.SignalLength = kKickLength / 2; }},
      {"keyboard", [&] { osc->keyboardStartNote += 0.5; }},
      {"rate", [&] { rate.SetSampleRate(44100.0); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    // Fills the kept phases for the state before the edit; without this render there would be
    // nothing outdated for the next one to reuse by mistake.
    Kick();
    e.edit();
    // The edits write fields directly, so the request for a new render is set by hand.
    osc->needsUpdate = true;
    const std::vector<double> kept = Kick();
    // With the phases gone the next render has to compute them from the current state, which makes
    // it the reference for the kick before it.
    osc->processing->phases.clear();
    osc->needsUpdate = true;
    EXPECT_EQ(Kick(), kept);
  }
}

// A wave that hashes its phase (noise) gets the exact phases, every other
// wave the walked ones; switching between them makes them anew.
TEST_F(OscillatorDeviceTest, ANoiseWaveGetsExactPhases) {
  OscillatorDevice* osc = AddOscillator();
  VELMOR::OscillatorDSP& dsp = *osc->processing;
  // Renders with every wave table entry set to one shape and tells whether the phases kept by the
  // processing are bit for bit the exact ones. The shapes are written after the sync, into the
  // processing's own table, so the device itself stays unchanged.
  const auto render = [&](int32_t shape) {
    dsp.SyncBaseState(osc);
    for (auto& wave : dsp.waveTable.Entries) wave.WFT = shape;
    dsp.RenderLaneTables();
    std::vector<double> left, right;
    EXPECT_TRUE(dsp.ProcessDevice(left, right));
    std::vector<double> table;
    VELMOR::BezierEvaluation::GetBezierData(&table, dsp.signalLength, &dsp.pitchPoints);
    struct Silent : VELMOR::OscillatorWave {  // the phases read no wave
      double Value(double, double, bool) override { return 0.0; }
    } wave;
    std::vector<double> exact;
    // Uses the settings and pitch points of the render just done, so a difference can come only
    // from the way the phases were computed. The fixed lanes merely complete the constructor's
    // arguments.
    VELMOR::OscillatorRender(dsp.settings, table, wave, VELMOR::GeneratorLane::Fixed(0.0),
                             VELMOR::GeneratorLane::Fixed(100.0))
        .PhasesInto(static_cast<long long>(left.size()), exact, true);
    return dsp.phases == exact;
  };
  // The shapes alternate between the two kinds, so each call after the first finds phases of the
  // other kind left over; reusing them would turn its result round.
  EXPECT_FALSE(render(VELMOR::kWaveSine));
  EXPECT_TRUE(render(VELMOR::kWaveSeededNoise));
  EXPECT_FALSE(render(VELMOR::kWaveSquare));
  EXPECT_TRUE(render(VELMOR::kWaveRandom));
}

TEST_F(OscillatorDeviceTest, AChangedRateOrStateAsksForAnotherRender) {
  OscillatorDevice* osc = AddOscillator();
  Render();
  EXPECT_TRUE(osc->processing->BaseStateEquals(osc));
  rate.SetSampleRate(44100.0);
  EXPECT_FALSE(osc->processing->BaseStateEquals(osc));
  // Back at the rendered rate, so that the next mismatch is due to the phase start alone.
  rate.SetSampleRate(48000.0);
  osc->PhaseStartPerc = 0.5;
  EXPECT_FALSE(osc->processing->BaseStateEquals(osc));
}

// The main object's global phase and concert pitch, as the main object
// hands them to every oscillator.
class OscillatorMainSettingsTest : public OscillatorDeviceTest {
 protected:
  OscillatorMainSettingsTest() {
    // Hands over pointers to the fields below, not their values, so a test changes the main
    // object's settings just by assigning to a field.
    host.oscillators = OscillatorDevice::MainSettings{&useGlobal, &globalStart, &globalInverted, &a4};
  }

  bool useGlobal = false;
  double globalStart = 1.0;
  bool globalInverted = false;
  double a4 = 440.0;
};

TEST_F(OscillatorMainSettingsTest, TheGlobalPhaseReplacesTheOwnWhileItIsOn) {
  OscillatorDevice* osc = AddOscillator();
  osc->PhaseStartPerc = 0.25;
  globalStart = 0.5;
  globalInverted = true;
  struct Row {
    bool global;
    size_t anchor;   // the sample where the phase is 0
    // Own phase: 0.25 of 24000 samples puts the anchor at 6000, with the sine rising after it.
    // Global phase: 0.5 puts it at 12000, and the inversion makes the sine fall, hence the sign of
    // -1.
    double sign;     // of the sample after it (the sine rises from its anchor)
  } rows[] = {{false, kKickLength / 4, 1.0}, {true, kKickLength / 2, -1.0}};
  for (const Row& row : rows) {
    useGlobal = row.global;
    const std::vector<double> kick = Kick();
    EXPECT_NEAR(kick[row.anchor], 0.0, 1e-12) << row.global;
    EXPECT_GT(row.sign * kick[row.anchor + 1], 0.0) << row.global;
    EXPECT_TRUE(osc->processing->BaseStateEquals(osc));
    EXPECT_EQ(osc->processing->globalPhase, row.global);
  }
  // Each of the global values is part of the snapshot.
  globalStart = 0.75;
  // The last render left a snapshot of on, 0.5 and inverted. Each check below first puts the
  // previous value back, so exactly one of the three differs at a time.
  EXPECT_FALSE(osc->processing->BaseStateEquals(osc));
  globalStart = 0.5;
  useGlobal = false;
  EXPECT_FALSE(osc->processing->BaseStateEquals(osc));
  useGlobal = true;
  globalInverted = false;
  EXPECT_FALSE(osc->processing->BaseStateEquals(osc));

  // The global start is 0.5 again at this point, so halving gives 0.25, and the device's own start
  // goes from 0.25 to 0.125. With false as the first argument the global start is left alone.
  osc->ScaleInTime(true, 0.5);
  EXPECT_DOUBLE_EQ(osc->PhaseStartPerc, 0.125);
  EXPECT_DOUBLE_EQ(globalStart, 0.25);
  osc->ScaleInTime(false, 0.5);
  EXPECT_DOUBLE_EQ(globalStart, 0.25);
}

TEST_F(OscillatorMainSettingsTest, TheConcertPitchSetsTheFrequencyAndIsPartOfTheSnapshot) {
  OscillatorDevice* osc = AddOscillator();
  // A flat curve on the key of A4 plays the concert pitch itself.
  for (auto& point : osc->pitchCurve.Points) point->yperc = osc->KeyPosition(69.0);
  const std::vector<double> at440 = Kick();
  a4 = 432.0;
  EXPECT_FALSE(osc->processing->BaseStateEquals(osc));
  const std::vector<double> at432 = Kick();
  EXPECT_DOUBLE_EQ(osc->processing->settings.referenceFrequency, 432.0);
  // At 48 kHz a period is about 109.1 samples at 440 Hz and 111.1 at 432 Hz. Half a hertz of
  // tolerance easily tells the two apart.
  EXPECT_NEAR(48000.0 / signal_measures::MeanPeriod(at440, 1000, 20000), 440.0, 0.5);
  EXPECT_NEAR(48000.0 / signal_measures::MeanPeriod(at432, 1000, 20000), 432.0, 0.5);
  // A value that is no frequency plays at 440 Hz (and compares equal to its snapshot).
  for (double bad : {0.0, -1.0, std::nan("")}) {
    a4 = bad;
    EXPECT_EQ(Kick(), at440);
    // NaN matters most here: it is unequal even to itself, so a snapshot holding the raw value
    // could never match and the device would look changed after every render.
    EXPECT_TRUE(osc->processing->BaseStateEquals(osc));
  }
}

TEST_F(OscillatorDeviceTest, AnEmptySignalRendersNothingAndReadsNoTable) {
  OscillatorDevice* osc = AddOscillator();
  manager.Chain.SignalLength = 0;
  osc->harmoMixLane->UseValue = false;  // a table lane over zero samples
  const std::vector<double> kick = Kick();
  // Holds for an empty result too; whatever tail is published has to be silent.
  for (double v : kick) EXPECT_EQ(v, 0.0);
}

TEST_F(OscillatorDeviceTest, StateTextsRoundTripThroughTheTreeAndLegacyKeysAreRead) {
  OscillatorDevice* osc = AddOscillator();
  osc->PhaseStartPerc = 0.25;
  osc->PhaseStartInverted = true;
  osc->keyboardStartNote = -12.0;
  osc->harmonics.Entries()[1].amplitude = 0.5;
  const std::string tree = manager.DevicesToString();

  // A second manager with its own hub and rate source, so the loaded tree can take nothing from
  // the first. The device creators are registered before LoadTree, which needs them to build the
  // oscillator.
  VELMOR::DeviceManager other;
  enginetest::RateSource otherRate;
  VELMOR::Hub otherHub;
  otherHub.Processor = &otherRate;
  other.Construct(nullptr, nullptr, &otherHub, VELMOR::PlaneStyle(), false);
  VELMOR::UseThumpkinDevices(other);
  other.Chain.SignalLength = kKickLength;
  ASSERT_TRUE(enginetest::LoadTree(other, tree));
  auto loaded = other.GetDevicesOfType<OscillatorDevice>(ThumpkinDevice::Oscillator);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->PhaseStartPerc, 0.25);
  EXPECT_TRUE(loaded[0]->PhaseStartInverted);
  EXPECT_EQ(loaded[0]->keyboardStartNote, -12.0);
  EXPECT_EQ(loaded[0]->harmonics.Entries(), osc->harmonics.Entries());
  EXPECT_EQ(loaded[0]->pitchCurve.ChainToString(), osc->pitchCurve.ChainToString());
  // Writing the loaded tree again must give the same text, which also covers stored values that
  // are not compared one by one above.
  EXPECT_EQ(other.DevicesToString(), tree);

  // Each row lists the values expected after reading its text; what the text omits or spoils keeps
  // its default. "loud", "x" and 1e999, which overflows a double, leave volume 0, phase 1 and
  // start note 0. An unclosed curve tag does not stop the phase of 0.5 beside it from being read.
  // In "8 1 0.5" the amplitudes begin at the second number.
  struct Row {
    const char* text;
    double volume, mix, amp0, amp1, phase;
  } rows[] = {
      {"<DSP-Gain>-6</DSP-Gain>", -6.0, 100.0, 1.0, 0.0, 1.0},
      {"<HarmoMix><Value>40</Value><UseValue>1</UseValue></HarmoMix>", 0.0, 40.0, 1.0, 0.0, 1.0},
      {"<Harmonics>8 1 0.5</Harmonics>", 0.0, 100.0, 1.0, 0.5, 1.0},
      {"<DSP-Gain>loud</DSP-Gain><PhaseStartPerc>x</PhaseStartPerc><KBStartNote>1e999</KBStartNote>", 0.0, 100.0,
       1.0, 0.0, 1.0},
      {"<PhaseStartPerc>0.5</PhaseStartPerc><BezierChain>broken<</BezierChain>", 0.0, 100.0, 1.0, 0.0, 0.5},
  };
  for (const Row& row : rows) {
    // A new device for each row, so that the defaults are intact and no value of an earlier row
    // can hide a key that was not read.
    OscillatorDevice* fresh = AddOscillator();
    const std::string text = row.text;
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    EXPECT_NO_THROW(fresh->StringToState(&root, text)) << row.text;
    EXPECT_EQ(fresh->mixLane->Value, row.volume) << row.text;
    EXPECT_EQ(fresh->harmoMixLane->Value, row.mix) << row.text;
    EXPECT_EQ(fresh->harmonics.Entries()[0].amplitude, row.amp0) << row.text;
    EXPECT_EQ(fresh->harmonics.Entries()[1].amplitude, row.amp1) << row.text;
    EXPECT_EQ(fresh->PhaseStartPerc, row.phase) << row.text;
    EXPECT_EQ(fresh->keyboardStartNote, 0.0) << row.text;
  }
}

TEST_F(OscillatorDeviceTest, AFractionalKeyboardStartNoteReadsBackUnrounded) {
  // The last row has no fixed spelling to look for: 0.1 + 0.2 is not exactly 0.3 in a double, so
  // only its way back is checked.
  struct Row {
    double note;
    const char* written;
  } rows[] = {{1.7, "<KBStartNote>1.7</KBStartNote>"},
              {-0.35, "<KBStartNote>-0.35</KBStartNote>"},
              {2.0, "<KBStartNote>2</KBStartNote>"},
              {-24.0, "<KBStartNote>-24</KBStartNote>"},
              {0.1 + 0.2, nullptr}};
  for (const Row& row : rows) {
    OscillatorDevice* osc = AddOscillator();
    osc->keyboardStartNote = row.note;
    const std::string text = osc->StateToString();
    if (row.written != nullptr) {
      EXPECT_NE(text.find(row.written), std::string::npos) << text;
    }
    OscillatorDevice* fresh = AddOscillator();
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    fresh->StringToState(&root, text);
    // The tolerance of 1e-15 forgives a last-digit difference such as 0.3 for 0.1 + 0.2, but not
    // rounding to whole notes, which would turn 1.7 into 2.
    EXPECT_NEAR(fresh->keyboardStartNote, row.note, 1e-15) << text;
    // The second writing equals the first, so saving and loading repeatedly does not make the note
    // drift.
    EXPECT_EQ(fresh->StateToString(), text);
  }
}

}  // namespace
}  // namespace modelstest
