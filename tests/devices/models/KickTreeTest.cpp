// The tree "oscillator with envelope and pitch children" through the engine:
// a decaying kick, bit-identical when rendered again, and every device's
// processing ends at once when the render is being stopped.
#include <gtest/gtest.h>

#include "ModelsFixture.h"
#include "devices/models/EnvelopeDevice.h"
#include "devices/models/PitchDevice.h"

namespace modelstest {
namespace {

class KickTreeTest : public ModelsFixture {
 protected:
  KickTreeTest() {
    manager.Chain.SignalLength = 9600;  // 200 ms keep the transposer quick
    osc = Add(ThumpkinDevice::Oscillator);
    env = Add(ThumpkinDevice::Envelope, osc)->As<VELMOR::EnvelopeDevice>();
    env->curve.Points.back()->yperc = 0.0;
    pitch = Add(ThumpkinDevice::Pitch, osc)->As<VELMOR::PitchDevice>();
    pitch->pitchLane->UseValue = true;
    pitch->pitchLane->Value = (-5.0 + 12.0) / 24.0;
  }
  ThumpkinDevice* osc = nullptr;
  VELMOR::EnvelopeDevice* env = nullptr;
  VELMOR::PitchDevice* pitch = nullptr;
};

TEST_F(KickTreeTest, RendersADecayingKickBitIdenticallyAgain) {
  const std::vector<double> first = Kick();
  ASSERT_EQ(first.size(), 9600u + static_cast<size_t>(manager.Chain.TailLength));
  const double head = signal_measures::Rms(first, 200, 2000);
  EXPECT_GT(head, 0.2);
  EXPECT_LT(signal_measures::Rms(first, 8000, 9600), 0.25 * head);
  EXPECT_EQ(first.back(), 0.0);
  EXPECT_EQ(Kick(), first);
}

TEST_F(KickTreeTest, EveryDeviceStopsAtOnceWhenTheRenderIsStopped) {
  for (ThumpkinDevice* device : {osc, static_cast<ThumpkinDevice*>(env), static_cast<ThumpkinDevice*>(pitch)}) {
    device->dsp->SyncBaseState(device);
    int asked = 0;
    device->dsp->abortCheck = [&] { return ++asked > 0; };
    std::vector<double> left(9600 + 2001, 0.1), right(9600 + 2001, 0.1);
    device->dsp->RenderLaneTables();
    EXPECT_FALSE(device->dsp->ProcessDevice(left, right)) << device->TypeToTag();
    EXPECT_LE(asked, 3) << device->TypeToTag();
  }
}

}  // namespace
}  // namespace modelstest
