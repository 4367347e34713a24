// The sampler device: a library sample placed, inverted and shaped by its
// curve in the rendered kick, a missing sample or another rate never read
// out of bounds, the length adaption of a load, and its state text.
#include "devices/models/SamplerDevice.h"

#include <gtest/gtest.h>

#include "ModelsFixture.h"
#include "tests/samples/AudioFixtures.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::SamplerDevice;

// In spite of its name this is a sine, with a peak of 0.9 and a period of about 628 samples. It
// starts at 0 and stays below full scale, so the 16-bit conversion cannot overflow.
std::vector<double> SamplerRamp(size_t n) {
  std::vector<double> ramp(n);
  for (size_t i = 0; i < n; ++i) ramp[i] = 0.9 * std::sin(0.01 * static_cast<double>(i));
  return ramp;
}

// The ramp as a 16-bit mono WAV file.
std::string SamplerRampWav(size_t n) {
  std::vector<int> values;
  for (double v : SamplerRamp(n)) values.push_back(static_cast<int>(std::lround(v * 32767.0)));
  return testaudio::Wav(1, 1, 48000, 16, testaudio::Pcm16(values));
}

class SamplerDeviceTest : public ModelsFixture {
 protected:
  // The library is handed to the host before any sampler is added, because a new sampler is
  // expected to hold it already.
  SamplerDeviceTest() {
    host.library = &library;
    second = library.AddSampleFromFile(folder.Write("second.wav", SamplerRampWav(48000)));
  }
  SamplerDevice* AddSampler() { return Add(ThumpkinDevice::Sampler)->As<SamplerDevice>(); }

  testaudio::TempFolder folder;
  VELMOR::SampleLibrary library;
  // Stays null if the file could not be read, so the first test asserts it before use.
  VELMOR::SampleLibrary::Sample* second = nullptr;  // one second read from a WAV file
};

TEST_F(SamplerDeviceTest, TheModifiedSampleIsPlacedInvertedAndShaped) {
  ASSERT_NE(second, nullptr) << "the WAV file was read";
  ASSERT_EQ(second->Channels.size(), 1u);
  // Later checks compare with the samples as read, not with the computed sine, so 16-bit rounding
  // does not enter their 1e-12 tolerance.
  const std::vector<double>& ramp = second->Channels[0];
  ASSERT_EQ(ramp.size(), 48000u);
  const std::vector<double> written = SamplerRamp(48000);
  for (size_t i = 0; i < ramp.size(); i += 997) EXPECT_NEAR(ramp[i], written[i], 2.0 / 32767.0) << i;  // 16-bit steps
  SamplerDevice* sampler = AddSampler();
  ASSERT_NE(sampler, nullptr);
  EXPECT_NE(VELMOR::test::FrameOrNull(sampler), nullptr);
  EXPECT_EQ(sampler->library, &library);
  EXPECT_EQ(signal_measures::MaxAbs(Kick()), 0.0) << "no sample: silence";

  sampler->OnSampleLoaded(second, false, false);
  EXPECT_EQ(sampler->Modifier.SourceLength, 48000);
  // The one-second sample is longer than the kick, so its destination stops at the kick's end
  // while SourceLength keeps all 48000 samples.
  EXPECT_EQ(sampler->Modifier.DestEnd, kKickLength);
  const std::vector<double> plain = Kick();
  // The device's overall gain is taken from one sample and then has to hold for the others. Index
  // 1000 suits this because the sine is about -0.49 there, well away from zero.
  const double gain = plain[1000] / ramp[1000];
  EXPECT_GT(gain, 0.5);
  for (size_t i = 0; i < static_cast<size_t>(kKickLength); i += 101) EXPECT_NEAR(plain[i], gain * ramp[i], 1e-12) << i;
  EXPECT_EQ(plain[kKickLength + 10], 0.0) << "nothing past the modified sample";
  // The new sampler's curve: silent exactly at both ends of the modified sample, full in between.
  ASSERT_EQ(sampler->Curve().Points.size(), 4u);
  // The source is not zero at this index, so the silence checked next must come from the curve.
  // One sample earlier the curve is still fully open.
  EXPECT_NE(ramp[kKickLength - 1], 0.0);
  EXPECT_EQ(plain[kKickLength - 1], 0.0);
  EXPECT_NEAR(plain[kKickLength - 2], gain * ramp[kKickLength - 2], 1e-12);

  // Both ends move together, which keeps the length: sample k of the earlier kick is now at 100 +
  // k, with silence before it.
  sampler->Modifier.DestStart += 100;
  sampler->Modifier.DestEnd += 100;
  const std::vector<double> placed = Kick();
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(placed[i], 0.0);
  for (size_t k = 0; k < 20000; k += 97) EXPECT_NEAR(placed[100 + k], plain[k], 1e-12) << k;

  // Moved back first, so that the inverted kick can be compared with the plain one index by index.
  sampler->Modifier.DestStart -= 100;
  sampler->Modifier.DestEnd -= 100;
  sampler->Modifier.InvertPhase = true;
  const std::vector<double> inverted = Kick();
  for (size_t i = 0; i < static_cast<size_t>(kKickLength); i += 101) EXPECT_NEAR(inverted[i], -plain[i], 1e-12);

  sampler->Modifier.InvertPhase = false;
  // A straight fall to silence over the modified sample.
  sampler->Curve().ForgetAllPoints();
  auto& points = sampler->Curve().Points;
  // Removes the two middle points of four. The first is then raised to 1 and the last stays at 0,
  // which leaves one straight fall.
  points.erase(points.begin() + 1, points.begin() + 3);
  points.front()->yperc = 1.0;
  sampler->Curve().OrderPoints(false);
  const std::vector<double> shaped = Kick();
  // On a straight fall the factor at sample 1000 is 1 - 1000 / (kKickLength - 1), and it reaches 0
  // at the last sample.
  EXPECT_NEAR(shaped[1000], plain[1000] * (1.0 - 1000.0 / (kKickLength - 1)), 0.02);
  EXPECT_NEAR(shaped[kKickLength - 1], 0.0, 1e-9);
}

TEST_F(SamplerDeviceTest, AnotherRateOrAMissingSampleNeverReadsOutOfBounds) {
  SamplerDevice* sampler = AddSampler();
  // At 22050 Hz these 30000 samples last about 1.36 s, or some 65300 samples at 48 kHz, so source
  // and output positions differ.
  auto* slow = library.AddSampleData("slow", 22050.0, SamplerRamp(30000), SamplerRamp(30000));
  sampler->OnSampleLoaded(slow, false, false);
  const std::vector<double> resampled = Kick();
  EXPECT_GT(signal_measures::MaxAbs(resampled), 0.1);

  // An id that the library does not hold. The sampler drops the sample it had and renders silence,
  // but writes the id back so that saving does not lose the reference.
  const std::string text = "<Sample-ID>" + std::string(64, 'a') + "</Sample-ID>";
  VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  EXPECT_NO_THROW(sampler->StringToState(&root, text));
  EXPECT_TRUE(sampler->SampleMissing());
  EXPECT_EQ(signal_measures::MaxAbs(Kick()), 0.0);
  EXPECT_NE(sampler->StateToString().find(std::string(64, 'a')), std::string::npos) << "the id is kept";
}

// Mode 0 leaves the kick length alone, mode 1 only lengthens it, and mode 2 takes the sample's
// length either way: the quarter second gives 12000. Without the adapt flag even mode 2 changes
// nothing.
TEST_F(SamplerDeviceTest, ALoadAdaptsTheKickLengthByTheBrowserMode) {
  auto* quarter = library.AddSampleData("quarter", 48000.0, SamplerRamp(12000), {});
  struct Row {
    int mode;
    VELMOR::SampleLibrary::Sample* sample;
    bool adapt;
    int length;
  } rows[] = {{0, second, true, kKickLength}, {1, second, true, 48000}, {2, second, true, 48000},
              {1, quarter, true, kKickLength}, {2, quarter, true, 12000}, {2, second, false, kKickLength}};
  for (const Row& row : rows) {
    // The length belongs to the chain that all rows share, so it is set back before each load.
    manager.Chain.SignalLength = kKickLength;
    SamplerDevice* sampler = AddSampler();
    sampler->BrowserMode = row.mode;
    sampler->OnSampleLoaded(row.sample, row.adapt, false);
    EXPECT_EQ(manager.Chain.SignalLength, row.length) << "mode " << row.mode;
    EXPECT_EQ(sampler->CurrentSample, row.sample);
    EXPECT_TRUE(sampler->interacted);
  }
}

TEST_F(SamplerDeviceTest, StateTextsRoundTripAndOlderKeysAreRead) {
  SamplerDevice* sampler = AddSampler();
  sampler->OnSampleLoaded(second, false, false);
  sampler->Modifier.InvertPhase = true;
  sampler->BrowserMode = 2;
  const std::string own = sampler->StateToString();

  SamplerDevice* fresh = AddSampler();
  VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(own);
  fresh->StringToState(&root, own);
  // The same pointer comes back because the text names the sample by its id and both samplers use
  // one library.
  EXPECT_EQ(fresh->CurrentSample, second);
  EXPECT_EQ(fresh->Modifier, sampler->Modifier);
  EXPECT_EQ(fresh->BrowserMode, 2);
  EXPECT_EQ(fresh->StateToString(), own);

  // The id "empty" means no sample, which is not the same as a missing one. The modifier has only
  // two fields and must not make the read throw.
  const std::string older = "<DSP-Gain>-3</DSP-Gain><Sample-ID>empty</Sample-ID><SampleBrowserOptions><Mode>7</Mode>"
                            "</SampleBrowserOptions><SampleModifier>1|2</SampleModifier>";
  VELMOR::StorageItem olderRoot = VELMOR::StorageProcessor::Process(older);
  // Read into the device that already holds mode 2, so the out-of-range 7 can be seen to leave it
  // in place.
  EXPECT_NO_THROW(fresh->StringToState(&olderRoot, older));
  EXPECT_EQ(fresh->mixLane->Value, -3.0);
  EXPECT_EQ(fresh->CurrentSample, nullptr);
  EXPECT_FALSE(fresh->SampleMissing());
  EXPECT_EQ(fresh->BrowserMode, 2) << "a mode out of range keeps the mode";
}

}  // namespace
}  // namespace modelstest
