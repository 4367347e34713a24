// The envelope device under an oscillator: its curve scales the signal, the
// tail fades to silence, and its state text (the older "DSP-Mix" key
// included) reads back.
#include "devices/models/EnvelopeDevice.h"

#include <gtest/gtest.h>

#include "ModelsFixture.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::EnvelopeDevice;

// Each test puts an envelope in the device tree, alone or under an oscillator, and writes its
// curve points directly. It then compares rendered kicks sample by sample or by RMS, or reads
// state text into fresh devices.
class EnvelopeDeviceTest : public ModelsFixture {
 protected:
  EnvelopeDevice* AddEnvelopeUnder(ThumpkinDevice* parent) {
    return Add(ThumpkinDevice::Envelope, parent)->As<EnvelopeDevice>();
  }
};

TEST_F(EnvelopeDeviceTest, TheCurveScalesTheOscillatorAndTheTailFades) {
  ThumpkinDevice* osc = Add(ThumpkinDevice::Oscillator);
  const std::vector<double> plain = Kick();
  EnvelopeDevice* env = AddEnvelopeUnder(osc);
  ASSERT_NE(env, nullptr);
  EXPECT_NE(VELMOR::test::FrameOrNull(env), nullptr);
  // The default curve (1 everywhere) passes the signal part unchanged.
  const std::vector<double> unity = Kick();
  ASSERT_EQ(unity.size(), plain.size());
  // Every 97th sample is compared, and only up to kKickLength, because the envelope fades what
  // follows instead of passing it unchanged.
  for (size_t i = 0; i < static_cast<size_t>(kKickLength); i += 97) EXPECT_NEAR(unity[i], plain[i], 1e-12) << i;
  EXPECT_EQ(unity.back(), 0.0);
  EXPECT_EQ(unity[unity.size() - 2], 0.0);

  // With all points at one height the gain is the same everywhere, so each sample must be exactly
  // half the plain one.
  for (auto& p : env->curve.Points) p->yperc = 0.5;
  const std::vector<double> half = Kick();
  for (size_t i = 0; i < static_cast<size_t>(kKickLength); i += 97) EXPECT_NEAR(half[i], 0.5 * plain[i], 1e-12) << i;
}

TEST_F(EnvelopeDeviceTest, AFallingCurveMakesADecayingKick) {
  ThumpkinDevice* osc = Add(ThumpkinDevice::Oscillator);
  EnvelopeDevice* env = AddEnvelopeUnder(osc);
  env->curve.Points.back()->yperc = 0.0;
  const std::vector<double> kick = Kick();
  // The first and last 4000 samples of the kick stand for its loud start and its decayed end.
  const double head = signal_measures::Rms(kick, 0, 4000);
  const double end = signal_measures::Rms(kick, kKickLength - 4000, kKickLength);
  EXPECT_GT(head, 0.3);
  EXPECT_LT(end, 0.2 * head);
}

TEST_F(EnvelopeDeviceTest, StateTextsReadBackAndBadNumbersKeepTheirValues) {
  EnvelopeDevice* env = AddEnvelopeUnder(nullptr);
  env->curve.Points.back()->yperc = 0.25;
  // Taken after the last point moved to 0.25, so the first row can tell a restored curve from the
  // default end of 1.0.
  const std::string own = env->StateToString();
  struct Row {
    std::string text;
    double mix, end;
  } rows[] = {
      {own, 100.0, 0.25},
      {"<DSP-Mix>0.4</DSP-Mix>", 0.4, 1.0},
      {"<DSP-Mix>40</DSP-Mix>", 1.0, 1.0},  // held within the lane's range
      {"<DSP-Mix>much</DSP-Mix><BezierChain>no points<</BezierChain>", 100.0, 1.0},
  };
  for (const Row& row : rows) {
    // A new device per row keeps one row's values from leaking into the next.
    EnvelopeDevice* fresh = AddEnvelopeUnder(nullptr);
    const double mixBefore = fresh->mixLane->Value;
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(row.text);
    EXPECT_NO_THROW(fresh->StringToState(&root, row.text)) << row.text;
    // A mix of 100.0 in the table is a marker, not a value: it means the lane must keep what it
    // held before the read.
    EXPECT_EQ(fresh->mixLane->Value, row.mix == 100.0 ? mixBefore : row.mix) << row.text;
    EXPECT_EQ(fresh->curve.Points.back()->yperc, row.end) << row.text;
  }
}

}  // namespace
}  // namespace modelstest
