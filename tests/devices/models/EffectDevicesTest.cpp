// The effect devices through the device manager: each constructs with its
// exact lane keys, ranges, defaults and start values; its state travels in
// the device tree text and reads back; its render changes the kick as its
// settings say; a curve lane's tail reads the table's last entry; a stop
// request aborts every one; the room's lanes give no hover help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ModelsFixture.h"
#include "devices/effects/RoomRender.h"
#include "devices/models/ClipperDevice.h"
#include "devices/models/DisperserDevice.h"
#include "devices/models/DistortionDevice.h"
#include "devices/models/EQDevice.h"
#include "devices/models/FilterDevice.h"
#include "devices/models/MultibandDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/RoomDevice.h"
#include "devices/models/SaturatorDevice.h"
#include "frames/FilterFrame.h"
#include "tests/engine/TextDevices.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::DeviceAutomation;
using VELMOR::LaneModel;

// Every effect type that has a class, with its tag.
const std::pair<ThumpkinDevice::Type, const char*> kEffectTypes[] = {
    {ThumpkinDevice::EQ, "TH-EQ"},         {ThumpkinDevice::Saturator, "TH-SAT"},
    {ThumpkinDevice::Clipper, "TH-CLIP"},  {ThumpkinDevice::Room, "TH-ROOM"},
    {ThumpkinDevice::Disperser, "TH-DSPR"},
};

// Returns the largest absolute value in [from, to). The upper end is cut to the signal's length,
// so the default SIZE_MAX means "to the end", and an empty range, such as a from beyond the last
// sample, gives 0.0.
double Peak(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX) {
  double peak = 0.0;
  for (size_t i = from; i < std::min(to, x.size()); ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

class EffectDevicesTest : public ModelsFixture {
 protected:
  // An oscillator held at A3 (220 Hz), the source of the effects below.
  ThumpkinDevice* HeldOscillator() {
    auto* osc = Add(ThumpkinDevice::Oscillator)->As<VELMOR::OscillatorDevice>();
    // Moving the points to one height makes the pitch curve flat, so the note doesn't sweep. Key
    // 57 lies twelve semitones under key 69 (A4, 440 Hz), hence 220 Hz.
    for (auto& p : osc->pitchCurve.Points) p->yperc = osc->KeyPosition(57.0);
    return osc;
  }
};

TEST_F(EffectDevicesTest, EachConstructsWithItsLanes) {
  // The numbers are in display units, not in the units a lane stores. Default and start are
  // separate columns because they may differ: the saturator's drive has a default of 50 but starts
  // at 30.
  struct Lane {
    const char* key;
    double low, high, shownDefault, shownStart;
  };
  // The filter's frequency ends follow 440 / 32 * 2^((key - 9) / 12), half a key outside keys 0
  // and 127. Key -0.5 gives about 7.94 Hz, key 127.5 about 12911 Hz, and key 69 gives 13.75 * 2^5
  // = 440 Hz.
  struct Case {
    ThumpkinDevice::Type type;
    std::vector<Lane> lanes;
    double mixShown;  // the Mix lane, in %
  } cases[] = {
      {ThumpkinDevice::EQ, {}, 100.0},
      {ThumpkinDevice::Saturator,
       {{"SAT:DA_Drive", 0, 100, 50, 30}, {"SAT:DA_Pressure", -100, 100, 0, 0}, {"SAT:DA_Shape", -100, 100, 0, 0}},
       100.0},
      {ThumpkinDevice::Clipper,
       {{"CLIP:DA_Ceiling", -30, 0, 0, 0}, {"CLIP:DA_Ratio", 0, 100, 100, 100}, {"CLIP:DA_Softness", 0, 100, 0, 0}},
       100.0},
      {ThumpkinDevice::Room,
       {{"Size", 0, 100, 20, 20}, {"ReverbTime", 0, 10000, VELMOR::RoomTimePositionToMs(0.2), 100}, {"PreDelay", -500, 500, -20, -20}},
       10.0},
      {ThumpkinDevice::Disperser,
       {{"Amount", 0, 100, 50, 50}, {"Tilt", -100, 100, 0, 0}, {"BandL", 20, 2000, 50, 50},
        {"BandH", 200, 20000, 12000, 12000}, {"StereoOff", 0, 10, 0, 0}, {"Latency", 0, 20, 0, 0},
        {"GainTrim", -24, 24, 0, 0}},
       100.0},
      {ThumpkinDevice::Filter,
       {{"FILT:DA_Freq", 440.0 / 32.0 * std::pow(2.0, -9.5 / 12.0), 440.0 / 32.0 * std::pow(2.0, (127.5 - 9.0) / 12.0),
         440.0, 440.0},
        {"FILT:DA_Q", 0.1, 10, 0.707, 0.707}, {"FILT:DA_Gain", -24, 24, 0, 0}, {"FILT:DA_Type", 0, 6, 0, 0}},
       100.0},
      {ThumpkinDevice::Distortion, {{"DISTORT:DA_WaveMorph", 0, 1, 0, 0}, {"DISTORT:DA_Amount", 0, 1, 0, 0}}, 100.0},
      {ThumpkinDevice::Multiband,
       {{"MULTIBAND:DA_SplitLow", 20, 2000, 100, 100}, {"MULTIBAND:DA_SplitHigh", 200, 20000, 5000, 5000}},
       100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VELMOR::ThumpkinDeviceKinds().Tag(c.type));
    ThumpkinDevice* device = Add(c.type);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->dsp->isEffect);
    // A device holds the four common lanes first and its own after them, so own lane i sits at
    // index 4 + i. The EQ has no own lanes and must count exactly four. Other tests here rely on
    // this order when they index lanes directly.
    ASSERT_EQ(device->lanes.size(), 4 + c.lanes.size());
    const char* common[] = {"Mix-Vol", "Gain", "Pan", "Width"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(device->lanes[i]->Key, common[i]);
    // The mix is compared as shown, in percent. The room is the one case that starts at 10 instead
    // of 100.
    EXPECT_NEAR(device->mixLane->ToDisplay(device->mixLane->Value), c.mixShown, 1e-9);
    for (size_t i = 0; i < c.lanes.size(); ++i) {
      const Lane& want = c.lanes[i];
      // The row is looked up through the device's frame by its lane, so this also checks that the
      // frame has a row for each own lane in the table.
      const DeviceAutomation* lane = VELMOR::test::FrameOf(*device).RowOf(device->lanes[4 + i]);
      ASSERT_NE(lane, nullptr);
      SCOPED_TRACE(want.key);
      const auto& changer = lane->variable.Changer;
      EXPECT_EQ(lane->lane.Key, want.key);
      // The stored ends go through ToDisplay before the comparison. A lane that stores a position,
      // as the filter's frequency does, can therefore be checked in Hz like the others.
      EXPECT_NEAR(changer.ToDisplay(changer.Min), want.low, 1e-9);
      EXPECT_NEAR(changer.ToDisplay(changer.Max), want.high, 1e-9);
      EXPECT_NEAR(changer.ToDisplay(changer.Default), want.shownDefault, 1e-6);
      EXPECT_NEAR(changer.ToDisplay(lane->lane.Value), want.shownStart, 1e-6);
      EXPECT_TRUE(lane->lane.UseValue) << "a new lane is a constant";
    }
  }
}

TEST_F(EffectDevicesTest, EveryEffectTravelsInTheTreeTextAndReadsBack) {
  for (const auto& [type, tag] : kEffectTypes) {
    SCOPED_TRACE(tag);
    // The tree text must hold just the device under test, because the loaded manager is expected
    // to list exactly one.
    manager.DeleteAllDevices();
    ThumpkinDevice* device = Add(type);
    ASSERT_NE(device, nullptr);
    // A changed constant and a curve on the last lane of each device.
    LaneModel* last = device->lanes.back();
    // A quarter of the way up the range: a lane stored from 0 to 1 would get 0.25. For the EQ,
    // which has no own lanes, the last lane is the common Width.
    last->Value = last->Low + 0.25 * (last->High - last->Low);
    // Lane 0, the mix, is switched from its constant to its curve and the curve's last point is
    // moved. Both the switch and the edited curve then have to survive the trip through the text.
    device->lanes[0]->UseValue = false;
    device->lanes[0]->Curve().Points.back()->yperc = 0.25;
    // A setting that belongs to the EQ itself and not to a lane, so the lane comparisons below
    // can't cover it; the StateToString comparison is there for such state.
    if (auto* eq = device->As<VELMOR::EQDevice>()) eq->preserveSymmetry = false;
    if (auto* filter = device->As<VELMOR::FilterDevice>()) filter->order = 3;
    if (auto* distortion = device->As<VELMOR::DistortionDevice>()) distortion->editorText = "<WaveTableStorage/>";
    const std::string tree = manager.DevicesToString();
    EXPECT_NE(tree.find(std::string("<") + tag + ">"), std::string::npos);

    // The text is read by a second manager with its own hub and rate source, so nothing can be
    // carried over from the first manager's devices. The device types are registered and the
    // signal length set before the tree is loaded.
    VELMOR::DeviceManager other;
    enginetest::RateSource otherRate;
    VELMOR::Hub otherHub;
    otherHub.Processor = &otherRate;
    other.Construct(nullptr, nullptr, &otherHub, VELMOR::PlaneStyle(), false);
    VELMOR::UseThumpkinDevices(other);
    other.Chain.SignalLength = kKickLength;
    ASSERT_TRUE(enginetest::LoadTree(other, tree));
    const auto loaded = other.GetListedDevices();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->type, type);
    ASSERT_EQ(loaded[0]->lanes.size(), device->lanes.size());
    // Compared for exact equality, without a tolerance: writing the value as text and reading it
    // back must not lose a digit.
    EXPECT_EQ(loaded[0]->lanes.back()->Value, last->Value);
    EXPECT_FALSE(loaded[0]->lanes[0]->UseValue);
    EXPECT_EQ(loaded[0]->lanes[0]->Curve().ChainToString(), device->lanes[0]->Curve().ChainToString());
    // Writing the loaded tree again must give the same text character for character, so repeated
    // saving and loading can't drift.
    EXPECT_EQ(other.DevicesToString(), tree);
    EXPECT_EQ(loaded[0]->StateToString(), device->StateToString());
  }
}

// Each case sets one device and compares its output with its input. Most run through the manager's
// full render behind a held oscillator; the burst cases call the device's DSP directly, because
// the room's tail can only be judged where the input has gone silent.
TEST_F(EffectDevicesTest, RendersChangeTheKickAsTheSettingsSay) {
  // The length in samples that a render is expected to return: the kick itself and a tail of 2001
  // samples after it.
  const size_t n = kKickLength + 2001;
  struct Case {
    const char* name;
    ThumpkinDevice::Type type;
    std::function<void(ThumpkinDevice&)> set;
    std::function<void(const std::vector<double>& dry, const std::vector<double>& out)> check;
    bool burst = false;  // fed a 50 ms burst directly instead of the held oscillator
  } cases[] = {
      {"saturator at full drive keeps the peak and bends the wave", ThumpkinDevice::Saturator,
       [](ThumpkinDevice& d) { d.As<VELMOR::SaturatorDevice>()->driveLane->Value = 100.0; },
       [](const auto& dry, const auto& out) {
         // An equal peak with a higher RMS means that the wave got fuller between its peaks and
         // not merely louder. A plain gain would raise both and miss the first check.
         EXPECT_NEAR(Peak(out), Peak(dry), 1e-9);
         EXPECT_GT(signal_measures::Rms(out, 2000, 20000), 1.1 * signal_measures::Rms(dry, 2000, 20000));
       }},
      {"clipper at -6.02 dB holds the peak at 0.5 and passes what lies below", ThumpkinDevice::Clipper,
       [](ThumpkinDevice& d) { d.As<VELMOR::ClipperDevice>()->ceilingLane->Value = 0.5; },
       [](const auto& dry, const auto& out) {
         // A kick that stayed under the ceiling would pass the checks below without being clipped,
         // so it must first be shown to exceed 0.5. The lane holds an amplitude: 20 * log10(0.5) =
         // -6.02 dB.
         ASSERT_GT(Peak(dry), 0.6);
         EXPECT_LE(Peak(out), 0.5 + 1e-7);  // the ceiling is taken in single precision
         for (size_t i = 0; i < dry.size(); ++i) {
           // The limit of 0.49 keeps a small margin under the ceiling of 0.5. Samples between the
           // two are left out of the comparison.
           if (std::fabs(dry[i]) < 0.49) {
             ASSERT_NEAR(out[i], dry[i], 1e-12) << i;
           }
         }
       }},
      {"clipper at its defaults passes a kick within full scale", ThumpkinDevice::Clipper, [](ThumpkinDevice&) {},
       [](const auto& dry, const auto& out) {
         // The default ceiling of 0 dB is an amplitude of 1.0. Only a kick within it can be
         // expected back bit for bit, as the next check demands.
         ASSERT_LE(Peak(dry), 1.0);
         EXPECT_EQ(out, dry);
       }},
      {"disperser with no amount returns the kick in single precision", ThumpkinDevice::Disperser,
       [](ThumpkinDevice& d) { d.As<VELMOR::DisperserDevice>()->amountLane->Value = 0.0; },
       [](const auto& dry, const auto& out) {
         // The allowance of 1e-6 covers the rounding to single precision, which is below 1e-7 for
         // samples within full scale.
         for (size_t i = 0; i < dry.size(); ++i) ASSERT_NEAR(out[i], dry[i], 1e-6) << i;
       }},
      {"disperser latency of 5 ms delays by 240 samples", ThumpkinDevice::Disperser,
       [](ThumpkinDevice& d) {
         auto* disperser = d.As<VELMOR::DisperserDevice>();
         disperser->amountLane->Value = 0.0;
         disperser->latencyLane->Value = 5.0;
       },
       [n](const auto& dry, const auto& out) {
         ASSERT_EQ(out.size(), n);
         // 5 ms at 48 samples per millisecond is 240 samples. They must be exact zeros, not merely
         // quiet.
         for (size_t i = 0; i < 240; ++i) ASSERT_EQ(out[i], 0.0) << i;
         // Output sample 240 is input sample 0, and so on. The length stays n, so the last 240
         // input samples are pushed out and never compared.
         for (size_t i = 240; i < n; ++i) ASSERT_NEAR(out[i], dry[i - 240], 1e-6) << i;
       }},
      {"disperser at full amount moves the band", ThumpkinDevice::Disperser,
       [](ThumpkinDevice& d) { d.As<VELMOR::DisperserDevice>()->amountLane->Value = 100.0; },
       [](const auto& dry, const auto& out) {
         // The largest change of a single sample. With the amount at 0 it stays within 1e-6, so
         // 0.05 clearly shows that the amount acts; it doesn't measure how the band was moved.
         double difference = 0.0;
         for (size_t i = 0; i < dry.size(); ++i) difference = std::max(difference, std::fabs(out[i] - dry[i]));
         EXPECT_GT(difference, 0.05);
       }},
      {"distortion at the ramp passes the kick at any amount", ThumpkinDevice::Distortion,
       [](ThumpkinDevice& d) { d.As<VELMOR::DistortionDevice>()->amountLane->Value = 1.0; },
       [](const auto& dry, const auto& out) {
         // The morph lane is left at its start of 0, the ramp, which maps a sample to itself. Full
         // amount therefore changes nothing beyond rounding.
         for (size_t i = 0; i < dry.size(); ++i) ASSERT_NEAR(out[i], dry[i], 1e-6) << i;
       }},
      {"distortion at the hard clip with full amount squares the wave off", ThumpkinDevice::Distortion,
       [](ThumpkinDevice& d) {
         auto* distortion = d.As<VELMOR::DistortionDevice>();
         // The morph position that selects the hard clip. The case with no amount uses the same
         // position, so the two differ only in the amount.
         distortion->morphLane->Value = 0.9648460149765015;
         distortion->amountLane->UseValue = false;  // the default curve at the top: full amount
       },
       [](const auto& dry, const auto& out) {
         // Inside each half-wave a sample beyond a third of its peak reads the
         // peak: far more samples sit at the peak than in the sine.
         size_t atPeakDry = 0, atPeakOut = 0;
         // The peak is taken from the dry signal over the same window in which the samples are
         // counted, so that the start of the kick can't set the level.
         const double peak = Peak(dry, 4000, 20000);
         for (size_t i = 4000; i < 20000; ++i) {
           atPeakDry += std::fabs(dry[i]) > 0.99 * peak;
           atPeakOut += std::fabs(out[i]) > 0.99 * peak;
         }
         // A steady sine spends about 9 % of its time above 0.99 of its peak. If samples beyond a
         // third of the peak read the peak, that becomes about 78 %, more than eight times as
         // many, so a factor of 5 leaves room.
         EXPECT_GT(atPeakOut, 5 * atPeakDry);
         EXPECT_LE(Peak(out, 4000, 20000), peak * (1.0 + 1e-9));
       }},
      {"distortion with no amount passes the kick", ThumpkinDevice::Distortion,
       [](ThumpkinDevice& d) { d.As<VELMOR::DistortionDevice>()->morphLane->Value = 0.9648460149765015; },
       [](const auto& dry, const auto& out) {
         // With the hard clip chosen but the amount at its start of 0, the input comes back to
         // 1e-12, far closer than the ramp case at full amount requires.
         for (size_t i = 0; i < dry.size(); ++i) ASSERT_NEAR(out[i], dry[i], 1e-12) << i;
       }},
      {"room rings on after the kick and decays, its length unchanged by the early pre-delay", ThumpkinDevice::Room,
       [](ThumpkinDevice&) {},
       [n](const auto& dry, const auto& out) {
         ASSERT_EQ(out.size(), n);
         for (double v : out) ASSERT_TRUE(std::isfinite(v));
         // The burst ends at sample 2400, so whatever the output holds later comes from the room
         // alone.
         EXPECT_EQ(Peak(dry, 2400), 0.0);
         // An RT60 of 100 ms falls by 12 dB in 1000 samples.
         const double early = signal_measures::Rms(out, 3000, 4000);
         // The second window starts 3000 samples after the first. At 60 dB per 4800 samples that
         // is a fall of 37.5 dB, a factor of about 0.013, so the limit of 0.25 is met with a wide
         // margin.
         const double late = signal_measures::Rms(out, 6000, 7000);
         EXPECT_GT(early, 0.0);
         EXPECT_LT(late, 0.25 * early);
       },
       true},
      {"room with a pre-delay of the whole kick is silent in it", ThumpkinDevice::Room,
       [](ThumpkinDevice& d) { d.As<VELMOR::RoomDevice>()->preDelayLane->Value = 500.0; },
       [n](const auto&, const auto& out) {
         ASSERT_EQ(out.size(), n);
         // 500 ms at 48 samples per millisecond is 24000 samples. The room must be exactly silent
         // before that point and must sound after it.
         EXPECT_EQ(Peak(out, 0, 24000), 0.0);
         EXPECT_GT(Peak(out, 24000), 0.0);
       },
       true},
  };
  // One oscillator serves the whole table. Each case adds its device under it and deletes the
  // device at the end, on both paths, so no case hears the effect of an earlier one.
  ThumpkinDevice* osc = HeldOscillator();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThumpkinDevice* device = Add(c.type, osc);
    ASSERT_NE(device, nullptr);
    c.set(*device);
    if (c.burst) {
      std::vector<double> left(n, 0.0), right(n, 0.0);
      // 2400 samples are 50 ms at 48 kHz. A step of 0.03 radians per sample is a sine of about 229
      // Hz, some eleven and a half cycles long.
      for (size_t i = 0; i < 2400; ++i) left[i] = right[i] = 0.5 * std::sin(0.03 * double(i));
      // The order matters when the manager is bypassed: the DSP first takes over the device's
      // settings, then renders its lane tables from them, and only then processes the signal.
      device->dsp->SyncBaseState(device);
      device->dsp->RenderLaneTables();
      ASSERT_TRUE(device->dsp->ProcessDevice(left, right));
      c.check(device->dsp->dryLeft, device->dsp->wetLeft);
      manager.DeleteDeviceNow(device);
      continue;
    }
    // The settings were written straight into the lanes, so the device is marked by hand as
    // needing a new render before Kick asks for one.
    device->needsUpdate = true;
    Kick();
    // The device's input is its oscillator's output, and the device's own
    // output is kept before the chain's mix stage.
    ASSERT_EQ(osc->dsp->outLeft.size(), n);
    c.check(osc->dsp->outLeft, device->dsp->outLeft);
    manager.DeleteDeviceNow(device);
  }
}

TEST_F(EffectDevicesTest, ACurveLanesTailReadsItsLastEntryAndAStopAborts) {
  // A clipper whose ceiling follows its flat default curve (height 0.5: an
  // amplitude of 0.5) clips the tail too.
  auto* clipper = Add(ThumpkinDevice::Clipper)->As<VELMOR::ClipperDevice>();
  // From here the ceiling is read from the curve instead of the lane's constant, which makes the
  // length of the rendered table matter.
  clipper->ceilingLane->UseValue = false;
  VELMOR::DeviceDSP& dsp = *clipper->dsp;
  dsp.SyncBaseState(clipper);
  dsp.RenderLaneTables();
  const size_t n = kKickLength + 2001;
  // Both channels lie beyond the ceiling with opposite signs, so one pass checks the upper and the
  // lower limit.
  std::vector<double> left(n, 0.9), right(n, -0.9);
  ASSERT_TRUE(dsp.ProcessDevice(left, right));
  ASSERT_EQ(dsp.wetLeft.size(), n);
  // Lane state 4 is the ceiling, the first own lane. Its table covers the kick but not the 2001
  // samples after it, so in the tail the last entry has to be held.
  ASSERT_EQ(dsp.laneStates[4]->table.size(), static_cast<size_t>(kKickLength));
  for (size_t i = 0; i < n; i += 7) {
    ASSERT_NEAR(dsp.wetLeft[i], 0.5, 1e-7) << i;  // single precision, as the lane shows it
    ASSERT_NEAR(dsp.wetRight[i], -0.5, 1e-7) << i;
  }
  // Steps of 7 need not land on the final index, so the last sample gets its own check.
  EXPECT_NEAR(dsp.wetLeft.back(), 0.5, 1e-7) << "the tail's last sample";

  for (const auto& [type, tag] : kEffectTypes) {
    SCOPED_TRACE(tag);
    ThumpkinDevice* device = Add(type);
    device->dsp->SyncBaseState(device);
    // The stop request stands from the first time it is asked for. Even a signal of 100 samples
    // must ask at least once, and ProcessDevice must report the abort by returning false.
    device->dsp->abortCheck = [] { return true; };
    std::vector<double> l(100, 0.5), r(100, 0.5);
    EXPECT_FALSE(device->dsp->ProcessDevice(l, r));
  }
}

}  // namespace
}  // namespace modelstest

namespace modelstest {
namespace {

class FilterDeviceTest : public EffectDevicesTest {};

TEST_F(FilterDeviceTest, ASineAtTheCornerLosesTwiceTheShownLevelPerOrder) {
  auto* osc = Add(ThumpkinDevice::Oscillator)->As<VELMOR::OscillatorDevice>();
  for (auto& p : osc->pitchCurve.Points) p->yperc = osc->KeyPosition(69.0);  // A4, 440 Hz: the default corner
  auto* filter = Add(ThumpkinDevice::Filter, osc)->As<VELMOR::FilterDevice>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NEAR(filter->Axis().PositionToHz(filter->freqLane->Value), 440.0, 1e-9);
  // One order runs the filter twice, so the -3.01 dB at the corner counts double: -6.02 dB for
  // order 1, and four times, -12.04 dB, for order 2. A band-pass has no loss at its centre, so
  // doubling leaves it at 0.
  struct Case {
    int type, order;
    double changeDb, tolerance;
  } cases[] = {
      {0, 1, -6.02, 0.1},   // low-pass, order 1: |H|^2 at the corner (the display shows -3 dB)
      {0, 2, -12.04, 0.2},  // four passes
      {1, 1, -6.02, 0.1},   // high-pass
      {2, 1, 0.0, 0.1},     // band-pass: 0 dB at its centre
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " order " << c.order);
    filter->typeLane->Value = c.type;
    filter->order = c.order;
    filter->needsUpdate = true;
    Kick();
    const auto& dry = osc->dsp->outLeft;  // the filter's input
    const auto& out = filter->dsp->outLeft;
    // The ratio of the RMS levels in dB: half the level gives 20 * log10(0.5) = -6.02. The window
    // starts at sample 4000 to keep the onset out of the measurement.
    const double change = 20.0 * std::log10(signal_measures::Rms(out, 4000, 20000) / signal_measures::Rms(dry, 4000, 20000));
    EXPECT_NEAR(change, c.changeDb, c.tolerance);
  }
}

TEST_F(FilterDeviceTest, ItsCornerFollowsTheInstancesTuningWithOrWithoutItsFrame) {
  // The tuning is changed before the filters are added. The frequency lane stores a position on
  // the pitch axis, so its start, the place of A4, must now read 432 Hz instead of 440.
  hub.Tune->A4 = 432.0;
  host.oscillators.referenceA4 = &hub.Tune->A4;
  for (bool lazy : {true, false}) {
    SCOPED_TRACE(lazy ? "no frame" : "a frame");
    manager.LazyFrames = lazy;
    auto* filter = Add(ThumpkinDevice::Filter)->As<VELMOR::FilterDevice>();
    ASSERT_NE(filter, nullptr);
    EXPECT_NEAR(filter->Axis().PositionToHz(filter->freqLane->Value), 432.0, 1e-9);
  }
}

TEST_F(FilterDeviceTest, TheOrderIsKeptInItsTextAndAnEditRendersAsAUserEdit) {
  auto* filter = Add(ThumpkinDevice::Filter)->As<VELMOR::FilterDevice>();
  EXPECT_EQ(filter->order, 1);
  EXPECT_EQ(filter->StateToString(), "<Order>1</Order>");
  // The same filter reads these texts in turn, so the expected order depends on the one before. 5
  // is taken; "x", 9 and 0 are refused and leave 5 standing; 8, the highest order accepted here,
  // is taken; a text without the element sets 1.
  struct Case {
    std::string text;
    int order;
  } cases[] = {
      {"<Order>5</Order>", 5}, {"<Order>x</Order>", 5}, {"<Order>9</Order>", 5}, {"<Order>0</Order>", 5},
      {"<Order>8</Order>", 8}, {"", 1},  // no element: a text from before the order was kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(c.text);
    EXPECT_NO_THROW(filter->StringToState(&root, c.text));
    EXPECT_EQ(filter->order, c.order);
  }
  // The order row's edit: a render and a user edit (the manager reads it).
  filter->dsp->SyncBaseState(filter);
  ASSERT_TRUE(filter->dsp->BaseStateEquals(filter));
  // Both flags are cleared so that the checks below can only be met by the edit itself.
  filter->needsUpdate = false;
  filter->interacted = false;
  auto* frame = VELMOR::test::FrameOrNull(filter);
  ASSERT_NE(frame, nullptr);
  auto& row = *static_cast<VELMOR::FilterFrame*>(frame)->orderRow;
  // The value is set on the row's control and its change handler is then called by hand, the way
  // into the device that an edit of the row takes.
  row.Variable->Changer.SetValue(3, true);
  row.Variable->Changer.OnChange();
  EXPECT_EQ(filter->order, 3);
  EXPECT_TRUE(filter->needsUpdate);
  EXPECT_TRUE(filter->interacted);
  EXPECT_FALSE(filter->dsp->BaseStateEquals(filter)) << "the finished render is not current";
}

// Runs 56 combinations: seven types, with frequency, Q and gain each at both ends, at order 8,
// where a filter that grows without bound would show most clearly.
TEST_F(FilterDeviceTest, ExtremeSettingsGiveFiniteOutput) {
  auto* filter = Add(ThumpkinDevice::Filter)->As<VELMOR::FilterDevice>();
  const size_t n = kKickLength + 2001;
  for (int type = 0; type < 7; ++type) {
    for (double position : {0.0, 1.0}) {
      for (double q : {0.1, 10.0}) {
        for (double gain : {-24.0, 24.0}) {
          SCOPED_TRACE(testing::Message() << type << " " << position << " " << q << " " << gain);
          filter->typeLane->Value = type;
          filter->freqLane->Value = position;
          filter->qLane->Value = q;
          filter->filterGainLane->Value = gain;
          filter->order = 8;
          filter->dsp->SyncBaseState(filter);
          std::vector<double> left(n, 0.0), right(n, 0.0);
          // A sign change at each sample is the highest frequency the rate can hold. After 2000
          // samples the input is silent, so the filter also has to ring out without overflowing.
          for (size_t i = 0; i < 2000; ++i) left[i] = right[i] = (i % 2 == 0 ? 0.9 : -0.9);
          ASSERT_TRUE(filter->dsp->ProcessDevice(left, right));
          for (double v : filter->dsp->wetLeft) ASSERT_TRUE(std::isfinite(v));
        }
      }
    }
  }
}

}  // namespace
}  // namespace modelstest

namespace modelstest {
namespace {

class MultibandDeviceTest : public EffectDevicesTest {};

TEST_F(MultibandDeviceTest, WithEmptySubChainsTheBandsSumToTheKick) {
  ThumpkinDevice* osc = HeldOscillator();
  // Rendered before the multiband is added, as the reference for the sums below.
  const std::vector<double> plain = Kick();
  auto* multiband = Add(ThumpkinDevice::Multiband, osc)->As<VELMOR::MultibandDevice>();
  ASSERT_NE(multiband, nullptr);
  ASSERT_EQ(manager.GetVariableByDevice(multiband)->SubChains.size(), 3u);
  struct Case {
    double low, high;
  } cases[] = {{200.0, 300.0}, {100.0, 5000.0}, {2000.0, 20000.0}, {300.0, 200.0}};
  // Keeps the 200/300 render for the 300/200 case. The first must therefore stand earlier in the
  // table, or the comparison would meet an empty vector.
  std::vector<double> previous;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " " << c.high);
    multiband->splitLowLane->Value = c.low;
    multiband->splitHighLane->Value = c.high;
    multiband->needsUpdate = true;
    const std::vector<double> summed = Kick();
    ASSERT_EQ(summed.size(), plain.size());
    const double change = 20.0 * std::log10(signal_measures::Rms(summed, 2000, 20000) / signal_measures::Rms(plain, 2000, 20000));
    EXPECT_NEAR(change, 0.0, 0.1);
    // Equal RMS alone would also accept a shifted signal. The comparison sample by sample shows
    // that the bands add up in phase and without a delay.
    for (size_t i = 2000; i < 20000; i += 13) ASSERT_NEAR(summed[i], plain[i], 0.02) << i;
    if (c.low == 300.0) {
      EXPECT_EQ(summed, previous) << "crossovers given the other way round render alike";
    }
    if (c.low == 200.0) previous = summed;
  }
}

TEST_F(MultibandDeviceTest, OutsideABranchTheKickPassesAndEachBandIsInPhase) {
  auto* multiband = Add(ThumpkinDevice::Multiband)->As<VELMOR::MultibandDevice>();
  VELMOR::DeviceDSP& dsp = *multiband->dsp;
  dsp.SyncBaseState(multiband);
  const size_t n = kKickLength + 2001;
  std::vector<double> impulse(n, 0.0);
  // The impulse sits in the middle, so the response has room on both sides of it.
  impulse[n / 2] = 1.0;
  // The bands are 0 to 2. One index just below and one just above that range must return the input
  // unchanged, with no tolerance.
  for (int branch : {-1, 3}) {
    dsp.branchIndex = branch;
    std::vector<double> l = impulse, r = impulse;
    ASSERT_TRUE(dsp.ProcessDevice(l, r));
    EXPECT_EQ(dsp.wetLeft, impulse) << branch;
  }
  for (int band = 0; band < 3; ++band) {
    SCOPED_TRACE(band);
    dsp.branchIndex = band;
    std::vector<double> l = impulse, r = impulse;
    ASSERT_TRUE(dsp.ProcessDevice(l, r));
    // A response that is mirrored about the impulse has no phase shift, which is what lets the
    // separate bands be summed back to the kick.
    for (size_t k = 1; k < 2000; ++k) ASSERT_NEAR(dsp.wetLeft[n / 2 + k], dsp.wetLeft[n / 2 - k], 1e-9) << k;
  }
  dsp.branchIndex = -1;
}

}  // namespace
}  // namespace modelstest

namespace modelstest {
namespace {

// The room's three lanes keep their hover help to themselves; another
// effect's lanes still explain the value under the pointer.
TEST_F(EffectDevicesTest, TheRoomsLanesGiveNoHoverHelp) {
  hub.Tips = new VELMOR::ToolTips(&hub, "ToolTips");
  // The handle takes ownership of the tips object; hub.Tips stays a plain pointer to it for the
  // calls below.
  hub.TipsHandle.reset(hub.Tips);
  auto* room = Add(ThumpkinDevice::Room)->As<VELMOR::RoomDevice>();
  auto* saturator = Add(ThumpkinDevice::Saturator);
  ASSERT_NE(room, nullptr);
  ASSERT_NE(saturator, nullptr);
  struct Case {
    const char* name;
    ThumpkinDevice* device;
    const LaneModel* lane;
    bool helps;
  } cases[] = {
      {"room size", room, room->sizeLane, false},
      {"room reverb time", room, room->timeLane, false},
      {"room pre-delay", room, room->preDelayLane, false},
      {"saturator gain", saturator, saturator->gainLane, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceAutomation* row = VELMOR::test::FrameOf(*c.device).RowOf(c.lane);
    ASSERT_NE(row, nullptr);
    // Cleared for each case, so that text left by the lane before can't count as help from this
    // one.
    hub.Tips->Text.clear();
    const ikit::igfx::IRECT r(10.f, 10.f, 90.f, 30.f);
    // Two places are tried on a row 80 wide: its middle, through the variable's handler, and a
    // point near its right end, through the controls' handler.
    row->OnVariableMouseOver(r, 50.f, 20.f);
    EXPECT_EQ(!hub.Tips->Text.empty(), c.helps);
    row->OnControlsMouseOver(r, 85.f, 20.f);
    EXPECT_EQ(!hub.Tips->Text.empty(), c.helps);
  }
}

TEST_F(EffectDevicesTest, EveryOwnLaneAtEitherEndGivesFiniteOutput) {
  const size_t n = kKickLength + 2001;
  std::vector<double> burst(n, 0.0);
  // A 0.05 radian sine with every seventh sample flipped. The flips add sharp jumps and so high
  // frequencies, and after 4800 samples the input falls silent.
  for (size_t i = 0; i < 4800; ++i) burst[i] = 0.9 * std::sin(0.05 * double(i)) * (i % 7 == 0 ? -1.0 : 1.0);
  for (const auto& [type, tag] : kEffectTypes) {
    ThumpkinDevice* device = Add(type);
    ASSERT_NE(device, nullptr);
    // All own lanes at their lowest, then all at their highest, then mixed.
    for (int pattern = 0; pattern < 3; ++pattern) {
      SCOPED_TRACE(testing::Message() << tag << " pattern " << pattern);
      // Starts at 4 to leave the common lanes alone. The EQ has no own lanes, so its three
      // patterns run with the same settings.
      for (size_t i = 4; i < device->lanes.size(); ++i) {
        LaneModel& lane = *device->lanes[i];
        // The mixed pattern sets even indices high and odd ones low. For the disperser this puts
        // BandL at its top of 2000 and BandH at its bottom of 200, so the band's edges are
        // crossed.
        const bool high = pattern == 1 || (pattern == 2 && i % 2 == 0);
        lane.Value = high ? lane.High : lane.Low;
      }
      if (type == ThumpkinDevice::Multiband) device->dsp->branchIndex = 2;
      device->dsp->SyncBaseState(device);
      // The rate is set before the device state is synced and the lane tables are rendered, so
      // both steps find 44.1 kHz in place.
      device->dsp->sampleRate = 44100.0;
      device->SyncDeviceState();
      device->dsp->RenderLaneTables();
      std::vector<double> left = burst, right = burst;
      ASSERT_TRUE(device->dsp->ProcessDevice(left, right));
      ASSERT_EQ(device->dsp->wetLeft.size(), n);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(device->dsp->wetLeft[i]) && std::isfinite(device->dsp->wetRight[i])) << i;
      }
    }
    device->dsp->branchIndex = -1;
  }
}

}  // namespace
}  // namespace modelstest
