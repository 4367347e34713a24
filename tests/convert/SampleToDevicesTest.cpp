// The conversion object driven by a fake idle loop: a sampler playing a
// decaying sine sweep becomes an oscillator whose pitch follows the sweep
// with an envelope that reaches 1 and the split EQs; cancelling, a silent
// sample, a state load during the run and the object's end; the settings
// panel's enabled rows and reset values.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "convert/SampleToDevices.h"
#include "devices/effects/EQBandModel.h"
#include "devices/models/EQDevice.h"
#include "devices/models/EnvelopeDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/SamplerDevice.h"
#include "engine/DeviceManager.h"
#include "frames/DeviceTypes.h"
#include "frames/EnvelopeFrame.h"
#include "frames/OscillatorFrame.h"
#include "render/BezierEvaluation.h"
#include "tests/engine/ManagerFixture.h"
#include "tests/support/DeviceFrames.h"
#include "wavetables/WaveTableEditorGUI.h"

namespace {

using VELMOR::DeviceManager;
using VELMOR::SampleToDevices;
using VELMOR::ThumpkinDevice;

constexpr double kConvertRate = 48000.0;
constexpr int kConvertKick = 9600;  // 200 ms

// f(t) = 200 Hz falling to 50 Hz over the kick, amplitude e^(-6 t).
double SweepHz(double t) { return 200.0 * std::pow(0.25, t / 0.2); }
std::vector<double> Sweep(double gain) {
  std::vector<double> out(kConvertKick);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kConvertRate;
    out[i] = gain * std::sin(phase) * std::exp(-6.0 * t);
    phase += 2.0 * std::numbers::pi * SweepHz(t) / kConvertRate;
  }
  return out;
}

class SampleToDevicesTest : public ::testing::Test {
 protected:
  SampleToDevicesTest() {
    hub.Processor = &rate;
    designer.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true, VELMOR::ThumpkinDeviceKinds(),
                       VELMOR::ThumpkinDeviceFrames());
    main.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), false, VELMOR::ThumpkinDeviceKinds(),
                   VELMOR::ThumpkinDeviceFrames());
    main.Chain.SignalLength = kConvertKick;
    main.HoldBackBehind(designer);
    convert = std::make_unique<SampleToDevices>();
    convert->Main.EditorOpen = [] { return true; };
    convert->Main.SetGlobalPhase = [this](double start, bool inverted) {
      globalStart = start;
      globalInverted = inverted;
    };
    convert->Construct(&hub, nullptr, &main);
    ThumpkinDevice* device = main.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false);
    sampler = device->As<VELMOR::SamplerDevice>();
  }
  // The sampler's last rendered sound.
  void Plays(const std::vector<double>& sound) { sampler->dsp->outLeft = sound; }
  // Idle ticks until `done` or about 20 s; the states seen, each once.
  std::vector<std::string> TickUntil(const std::function<bool()>& done) {
    std::vector<std::string> seen{convert->StateName()};
    for (int i = 0; i < 4000 && !done(); ++i) {
      convert->OnIdle();
      if (seen.back() != convert->StateName()) seen.push_back(convert->StateName());
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return seen;
  }

  enginetest::RateSource rate;
  VELMOR::Hub hub;
  DeviceManager designer;
  DeviceManager main;
  std::unique_ptr<SampleToDevices> convert;
  VELMOR::SamplerDevice* sampler = nullptr;
  double globalStart = -1.0;
  bool globalInverted = false;
};

TEST_F(SampleToDevicesTest, ASweepBecomesAnOscillatorThatFollowsItWithItsEnvelopeAndSplit) {
  Plays(Sweep(0.5));
  convert->ShowForSampler(true, sampler);
  EXPECT_EQ(convert->StateName(), "Requested");
  const auto seen = TickUntil([&] { return convert->StateName() == "Tuning"; });
  EXPECT_EQ(seen, (std::vector<std::string>{"Requested", "Running", "Tuning"}));
  ASSERT_NE(convert->Oscillator, nullptr);
  ASSERT_NE(convert->Envelope, nullptr);
  EXPECT_TRUE(convert->IsDeviceAlive(convert->Oscillator));
  EXPECT_EQ(convert->Status(), "Finished...");
  EXPECT_NEAR(convert->CurrentProgress(), 0.9f, 1e-5f) << "nine status texts";
  EXPECT_FALSE(main.Chain.processor.StartBlocked.load()) << "the renderer is released";
  EXPECT_TRUE(main.InteractionPending) << "the new chain is one user edit";

  // The pitch curve follows the sweep (within a semitone).
  auto pitch = convert->Oscillator->pitchCurve.GetPointsCopy();
  for (double x : {0.1, 0.3, 0.5, 0.7}) {
    const double position = VELMOR::BezierEvaluation::GetValueAt(x, &pitch, true);
    const double note = position * (convert->Oscillator->LastKeyNote() + 1.0) - 0.5;
    const double hz = 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
    EXPECT_NEAR(12.0 * std::log2(hz / SweepHz(x * 0.2)), 0.0, 1.0) << "at " << x;
  }
  // The envelope reaches 1 and falls.
  double highest = 0.0;
  for (const auto& p : convert->Envelope->curve.Points) highest = std::max(highest, p->yperc);
  EXPECT_NEAR(highest, 1.0, 1e-9);
  EXPECT_NEAR(convert->Oscillator->mixLane->Value, 20.0 * std::log10(convert->PeakLevel), 1e-9);
  EXPECT_GE(globalStart, 0.0) << "the phase start went to the main object";

  // Every earlier device is off; the new ones are on; the split EQs sit
  // 3^(1/16) below and above 200 Hz.
  EXPECT_FALSE(sampler->DeviceIsOn);
  EXPECT_TRUE(sampler->oscillogramAdjuster.IsOn) << "the sample's waveform is shown for comparison";
  EXPECT_TRUE(convert->Oscillator->DeviceIsOn);
  ASSERT_NE(convert->OscillatorEQ, nullptr);
  ASSERT_NE(convert->SampleCopyEQ, nullptr);
  ASSERT_NE(convert->SampleCopy, nullptr);
  EXPECT_TRUE(convert->SampleCopy->DeviceIsOn);
  convert->OnIdle();  // the split request
  const double b = std::pow(3.0, 1.0 / 16.0);
  const auto bandHz = [](VELMOR::EQDevice* eq) {
    const auto& points = eq->Curve().Points;
    return points.size() == 3 ? points[1]->dblattri[VELMOR::EQMath::kFrequency] : -1.0;
  };
  EXPECT_NEAR(bandHz(convert->OscillatorEQ), 200.0 / b, 1e-6);
  EXPECT_NEAR(bandHz(convert->SampleCopyEQ), 200.0 * b, 1e-6);
  EXPECT_NEAR(200.0 / b, 186.7, 0.05);

  // A press on an "Amount" row selects that curve's device.
  const auto press = [](const VELMOR::VarTable::RowPtr& row) {
    row->Variable->MouseDown(nullptr, row->Variable->Rect(), 1.f, 1.f, ikit::igfx::IMouseMod(true, false));
    row->Variable->MouseUp(nullptr, row->Variable->Rect(), 1.f, 1.f, ikit::igfx::IMouseMod(true, false));
  };
  press(convert->SettingsPanel.EnvelopePrecisionRow);
  EXPECT_EQ(main.GetSelectedDevice(), convert->Envelope);
  press(convert->SettingsPanel.PitchPrecisionRow);
  EXPECT_EQ(main.GetSelectedDevice(), convert->Oscillator);

  // Switching the copy off in the Tuning state deletes it and both EQs.
  convert->AddSample = false;
  convert->OnAddSampleChanged();
  convert->OnIdle();
  EXPECT_EQ(convert->SampleCopy, nullptr);
  EXPECT_EQ(main.GetDevicesOfType<VELMOR::EQDevice>(ThumpkinDevice::EQ).size(), 0u);
  EXPECT_EQ(convert->StateName(), "Tuning");
  // Deleting the envelope closes the panel on the next tick; the oscillator stays.
  VELMOR::OscillatorDevice* osc = convert->Oscillator;
  main.DeleteDeviceNow(convert->Envelope);
  convert->OnIdle();
  convert->OnIdle();
  EXPECT_EQ(convert->StateName(), "Closed");
  EXPECT_EQ(main.GetDevicesOfType<VELMOR::OscillatorDevice>(ThumpkinDevice::Oscillator).size(), 1u);
  EXPECT_EQ(main.GetDevicesOfType<VELMOR::OscillatorDevice>(ThumpkinDevice::Oscillator)[0], osc);
}

TEST_F(SampleToDevicesTest, AFinishedRunLeavesTheNewCurvesWithoutSelectionOrHover) {
  Plays(Sweep(0.5));
  // A point of each new curve hovered and selected as the run applies its
  // results (the work area is laid out then).
  std::vector<VELMOR::BezierChain*> curves;
  convert->Main.UpdateWorkAreaBounds = [&] {
    if (convert->Oscillator == nullptr || convert->Envelope == nullptr) return;
    curves = {&static_cast<VELMOR::OscillatorFrame&>(VELMOR::test::FrameOf(*convert->Oscillator)).pitchEditor.chain,
              &static_cast<VELMOR::EnvelopeFrame&>(VELMOR::test::FrameOf(*convert->Envelope)).chain};
    for (VELMOR::BezierChain* curve : curves) {
      curve->Hovered = curve->Points.front().get();
      curve->Selection = {curve->Points.back().get()};
    }
  };
  convert->ShowForSampler(true, sampler);
  TickUntil([&] { return convert->StateName() == "Tuning"; });
  ASSERT_EQ(convert->StateName(), "Tuning");
  ASSERT_EQ(curves.size(), 2u);
  for (const VELMOR::BezierChain* curve : curves) {
    EXPECT_EQ(curve->Hovered, nullptr) << curve->Name;
    EXPECT_TRUE(curve->Selection.empty()) << curve->Name;
  }
}

TEST_F(SampleToDevicesTest, ACancelledOrFailedRunRemovesItsDevicesAndRestoresTheSampler) {
  struct Case {
    const char* name;
    std::vector<double> sound;
    bool cancel;
    bool deleteEnvelope;  // the user deletes the new envelope while the task runs
  } cases[] = {
      {"cancelled during the run", Sweep(0.5), true, false},
      {"a silent sample", std::vector<double>(kConvertKick, 0.0), false, false},
      // The results reach the devices after the sampler was switched off;
      // the envelope's curve then cannot be applied.
      {"the envelope deleted during the run", Sweep(0.5), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sampler->DeviceIsOn = true;
    Plays(c.sound);
    const size_t before = main.GetAllDevices().size();
    convert->ShowForSampler(true, sampler);
    convert->OnIdle();  // the start tick: devices made, the task running
    // (A silent sample's analysis may already have ended within that tick.)
    if (convert->StateName() == "Running") {
      EXPECT_EQ(main.GetAllDevices().size(), before + 2);
    }
    if (c.cancel) convert->CancelRequest = true;  // the overlay's press
    if (c.deleteEnvelope) main.DeleteDeviceNow(convert->Envelope);
    const auto seen = TickUntil([&] { return convert->StateName() == "Closed"; });
    EXPECT_EQ(seen.back(), "Closed");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Aborted"), seen.end());
    EXPECT_EQ(main.GetAllDevices().size(), before) << "the oscillator and envelope are gone";
    EXPECT_EQ(convert->SourceSampler, nullptr) << "the source is forgotten";
    EXPECT_TRUE(sampler->DeviceIsOn) << "the sampler sounds again";
    EXPECT_FALSE(main.Chain.processor.StartBlocked.load());
    EXPECT_EQ(convert->Status(), "Aborted...");
  }
}

TEST_F(SampleToDevicesTest, AStateLoadDuringTheRunWaitsForItThenClosesThePanel) {
  Plays(Sweep(0.5));
  convert->ShowForSampler(true, sampler);
  convert->OnIdle();
  ASSERT_EQ(convert->StateName(), "Running");
  ASSERT_TRUE(main.Chain.processor.StartBlocked.load());
  convert->OnStateLoad();
  EXPECT_FALSE(convert->Task.valid()) << "the task was waited for";
  EXPECT_FALSE(main.Chain.processor.StartBlocked.load()) << "the renderer is released";
  EXPECT_EQ(convert->Oscillator, nullptr);
  convert->OnIdle();
  EXPECT_EQ(convert->StateName(), "Closed");
  convert->OnIdle();  // nothing more happens
  EXPECT_EQ(convert->StateName(), "Closed");
}

TEST_F(SampleToDevicesTest, TheObjectsEndLeavesTheTreeAlone) {
  Plays(Sweep(0.5));
  convert->ShowForSampler(true, sampler);
  TickUntil([&] { return convert->StateName() == "Tuning"; });
  const size_t devices = main.GetAllDevices().size();
  ASSERT_GT(devices, 1u);
  convert.reset();
  EXPECT_EQ(main.GetAllDevices().size(), devices) << "the created devices stay in the kick";
}

// The panel's three value rows apply while they are dragged: every drag
// step asks, and each idle tick applies what was asked once (the split EQs
// retuned to the row's frequency, the curves refitted), however many steps
// came since; the release asks once more, and only "Split Freq" marks the
// source sampler changed then.
TEST_F(SampleToDevicesTest, TheValueRowsApplyOnEveryIdleTickWhileDragged) {
  Plays(Sweep(0.5));
  convert->ShowForSampler(true, sampler);
  TickUntil([&] { return convert->StateName() == "Tuning"; });
  ASSERT_EQ(convert->StateName(), "Tuning");
  convert->OnIdle();  // the split request of the run
  ASSERT_NE(convert->OscillatorEQ, nullptr);
  int refits = 0;
  convert->Main.UpdateWorkAreaBounds = [&] { ++refits; };
  auto& panel = convert->SettingsPanel;
  const double b = std::pow(3.0, 1.0 / 16.0);
  const auto bandHz = [&] {
    const auto& points = convert->OscillatorEQ->Curve().Points;
    return points.size() == 3 ? points[1]->dblattri[VELMOR::EQMath::kFrequency] : -1.0;
  };
  struct Case {
    const char* name;
    VELMOR::VarTable::RowPtr row;
    bool refits;       // the curves are fitted again (else the EQs retuned)
    bool marksSource;  // the release marks the source sampler changed
  } cases[] = {
      {"Split Freq", panel.SplitFrequencyRow, false, true},
      {"pitch Amount", panel.PitchPrecisionRow, true, false},
      {"envelope Amount", panel.EnvelopePrecisionRow, true, false},
  };
  const ikit::igfx::IMouseMod left(true, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.row && c.row->Variable);
    VELMOR::Variable& var = *c.row->Variable;
    var.Changer.ScreenRect = ikit::igfx::IRECT(0.f, 0.f, 1200.f, 500.f);
    const ikit::igfx::IRECT r = var.Rect();
    sampler->interacted = false;
    float x = r.MW();
    var.MouseDown(nullptr, r, x, r.MH(), left);
    double last = var.Changer.GetValue();
    // (A refit of the curves takes far longer than a frame: two ticks do.)
    for (int tick = 0; tick < 2; ++tick) {
      SCOPED_TRACE(tick);
      for (int step = 0; step < 3; ++step) {  // the axis is decided at the second
        x += 7.f;
        var.MouseDrag(nullptr, r, x, r.MH(), 7.f, 0.f, left);
      }
      const int before = refits;
      convert->OnIdle();
      EXPECT_NE(var.Changer.GetValue(), last) << "the drag moved the value";
      last = var.Changer.GetValue();
      if (c.refits) {
        EXPECT_EQ(refits - before, 1) << "one refit for the tick's three steps";
      } else {
        EXPECT_EQ(refits, before);
        EXPECT_NEAR(bandHz(), panel.SplitHz() / b, 1e-6 * panel.SplitHz()) << "the EQ follows the drag";
      }
      EXPECT_FALSE(sampler->interacted) << "no edit mark before the release";
    }
    const int before = refits;
    var.MouseUp(nullptr, r, x, r.MH(), left);
    convert->OnIdle();
    EXPECT_EQ(refits - before, c.refits ? 1 : 0);
    EXPECT_EQ(sampler->interacted, c.marksSource);
  }
  EXPECT_GT(panel.SplitHz(), 300.0) << "dragged up from 200 Hz";
}

TEST_F(SampleToDevicesTest, ThePanelsRowsFollowTheirSwitchesAndResetKeepsTheTwoDefaults) {
  auto& panel = convert->SettingsPanel;
  struct Case {
    bool addSample, waveTable, smoothPitch, smoothEnvelope;
    bool split, table, maxWaves, pitchAmount, envelopeAmount;
  } cases[] = {
      {false, false, true, true, false, false, false, true, true},
      {true, false, true, true, true, true, false, true, true},
      {true, true, false, true, true, true, true, false, true},
      {true, true, true, false, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    convert->AddSample = c.addSample;
    convert->BuildWaveTable = c.waveTable;
    convert->SmoothPitch = c.smoothPitch;
    convert->SmoothEnvelope = c.smoothEnvelope;
    panel.UpdateEnabledRows();
    EXPECT_EQ(panel.RowEnabled("SplitFrequencyVar"), c.split);
    EXPECT_EQ(panel.RowEnabled("BuildWaveTableVar"), c.table);
    EXPECT_EQ(panel.RowEnabled("MaxWavesVar"), c.maxWaves);
    EXPECT_EQ(panel.RowEnabled("PitchPrecisionVar"), c.pitchAmount);
    EXPECT_EQ(panel.RowEnabled("EnvelopePrecisionVar"), c.envelopeAmount);
    EXPECT_TRUE(panel.RowEnabled("AddSampleVar"));
    EXPECT_TRUE(panel.RowEnabled("AnalyseButton"));
  }
  // Construction: MaxWaves 128 and 200 Hz; the rows' own defaults are 128
  // and 50 Hz; every reset gives 64 and 200 Hz. Both sides are meant.
  EXPECT_EQ(panel.MaxWavesRow->Variable->Changer.Default, 128.0);
  EXPECT_NEAR(VELMOR::SplitPositionToFrequency(panel.SplitFrequencyRow->Variable->Changer.Default, 440.0), 50.0, 1e-9);
  EXPECT_NEAR(panel.SplitHz(), 200.0, 1e-9);
  convert->MaxWaves = 7;
  panel.SetSplitHz(1000.0);
  convert->Reset(false);
  EXPECT_EQ(convert->MaxWaves, 64);
  EXPECT_NEAR(panel.SplitHz(), 200.0, 1e-9);
}

}  // namespace

namespace {

TEST_F(SampleToDevicesTest, TheWaveTableSwitchGivesTheOscillatorTheSamplesCycles) {
  Plays(Sweep(0.5));
  convert->ShowForSampler(true, sampler);
  TickUntil([&] { return convert->StateName() == "Tuning"; });
  ASSERT_NE(convert->Oscillator, nullptr);
  EXPECT_FALSE(convert->WaveTableText.empty()) << "the run built the cycles' table";
  auto& table = convert->Oscillator->tableLink->Window().Table;
  ASSERT_EQ(table.Waves.size(), 1u) << "with the switch off: one sine";
  EXPECT_EQ(table.Waves[0]->WFT, VELMOR::kWaveSine);
  EXPECT_TRUE(convert->Oscillator->morphLane->UseValue);

  convert->BuildWaveTable = true;
  convert->OnBuildWaveTableChanged();
  EXPECT_TRUE(convert->SettingsPanel.RowEnabled("MaxWavesVar"));
  convert->OnIdle();
  ASSERT_GT(table.Waves.size(), 1u);
  EXPECT_LE(table.Waves.size(), 64u) << "at most MaxWaves after the reset";
  EXPECT_EQ(table.Waves.front()->Pos, 0.0);
  EXPECT_EQ(table.Waves.back()->Pos, 1.0);
  EXPECT_EQ(table.Waves[0]->WaveDesignerStorage.rfind("<OSCWaveDesigner><TH-SMPLR>", 0), 0u);
  EXPECT_NE(table.Waves[0]->WaveDesignerStorage.find("<TH-WS>"), std::string::npos);
  EXPECT_TRUE(table.Waves[0]->NormalizeWave);
  EXPECT_FALSE(convert->Oscillator->morphLane->UseValue) << "the morph lane follows its curve";
  const auto& morph = convert->Oscillator->morphLane->Curve().Points;
  ASSERT_GE(morph.size(), 2u);
  EXPECT_EQ(morph.front()->xperc, 0.0);
  EXPECT_EQ(morph.back()->xperc, 1.0);
}

}  // namespace
