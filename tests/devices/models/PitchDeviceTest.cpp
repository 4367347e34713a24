// The pitch device under an oscillator held at one note: +12 semitones
// doubles the measured frequency, a flat device passes the signal.
#include "devices/models/PitchDevice.h"

#include <gtest/gtest.h>

#include "ModelsFixture.h"
#include "devices/models/OscillatorDevice.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::OscillatorDevice;
using VELMOR::PitchDevice;

class PitchDeviceTest : public ModelsFixture {
 protected:
  // Runs before each test, so the chain length and the held note are in place before a pitch
  // device is added.
  PitchDeviceTest() {
    manager.Chain.SignalLength = 9600;  // 200 ms keep the transposer quick
    osc = Add(ThumpkinDevice::Oscillator)->As<OscillatorDevice>();
    // All points get the same height, so the curve holds one pitch and the period can be measured
    // anywhere along it.
    for (auto& p : osc->pitchCurve.Points) p->yperc = osc->KeyPosition(57.0);  // A3, 220 Hz
  }
  // Measures samples 2000 to 7600 of the 9600, which leaves out both ends of the kick. At 220 Hz a
  // period is about 218.2 samples, so some 25 periods are averaged.
  double MiddlePeriod(const std::vector<double>& kick) {
    return signal_measures::MeanPeriod(kick, 2000, 7600);
  }
  OscillatorDevice* osc = nullptr;
};

TEST_F(PitchDeviceTest, PlusTwelveSemitonesDoublesTheFrequencyAndFlatPassesTheSignal) {
  const std::vector<double> plain = Kick();
  EXPECT_NEAR(MiddlePeriod(plain), 48000.0 / 220.0, 0.5);

  PitchDevice* pitch = Add(ThumpkinDevice::Pitch, osc)->As<PitchDevice>();
  ASSERT_NE(pitch, nullptr);
  EXPECT_NE(VELMOR::test::FrameOrNull(pitch), nullptr);
  // While UseValue is false the lane follows its curve, so the next render tests the curve and not
  // the static value.
  EXPECT_FALSE(pitch->pitchLane->UseValue);  // the flat default curve
  const std::vector<double> flat = Kick();
  EXPECT_NEAR(MiddlePeriod(flat), 48000.0 / 220.0, 0.5);
  // The level is compared by RMS within 10 percent; the waveforms themselves are not compared
  // sample by sample.
  EXPECT_NEAR(signal_measures::Rms(flat, 2000, 7600), signal_measures::Rms(plain, 2000, 7600),
              0.1 * signal_measures::Rms(plain, 2000, 7600));

  pitch->pitchLane->UseValue = true;
  pitch->pitchLane->Value = 1.0;  // +12 semitones
  const std::vector<double> up = Kick();
  // An octave up halves the period, from about 218.2 to 109.1 samples.
  EXPECT_NEAR(MiddlePeriod(up), 48000.0 / 440.0, 0.5);
}

TEST_F(PitchDeviceTest, ItWritesNoStateOfItsOwnAndReadsTheOlderKeys) {
  PitchDevice* pitch = Add(ThumpkinDevice::Pitch, osc)->As<PitchDevice>();
  EXPECT_EQ(pitch->StateToString(), "");
  // Moved off its default so that the fresh device can only show 0.75 if the curve was read from
  // the text.
  pitch->pitchLane->Curve().Points.back()->yperc = 0.75;
  const std::string wrapped =
      "<DSP-Mix>0.3</DSP-Mix><BezierChain>" + pitch->pitchLane->Curve().ChainToString() + "</BezierChain>";
  PitchDevice* fresh = Add(ThumpkinDevice::Pitch)->As<PitchDevice>();
  VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(wrapped);
  EXPECT_NO_THROW(fresh->StringToState(&root, wrapped));
  EXPECT_EQ(fresh->mixLane->Value, 0.3);
  EXPECT_EQ(fresh->pitchLane->Curve().Points.back()->yperc, 0.75);
  // Neither value can be read here. The same device is used again, so the checks below show that
  // 0.3 and 0.75 from the previous text survive, with no return to defaults.
  const std::string bad = "<DSP-Mix>x</DSP-Mix><BezierChain>xx<</BezierChain>";
  VELMOR::StorageItem badRoot = VELMOR::StorageProcessor::Process(bad);
  EXPECT_NO_THROW(fresh->StringToState(&badRoot, bad));
  EXPECT_EQ(fresh->mixLane->Value, 0.3);
  EXPECT_EQ(fresh->pitchLane->Curve().Points.back()->yperc, 0.75);
}

}  // namespace
}  // namespace modelstest
