// The device model alone, as the render line links it: no chain, no frame, no
// window. Its lanes' render copies go to its processing part, and its common
// state text reads back into a fresh model.
#include "render/ThumpkinDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/DeviceDSP.h"
#include "render/DeviceKind.h"

namespace {

using VELMOR::DeviceDSP;
using VELMOR::ThumpkinDevice;

// A kind of its own: a type and a tag, nothing else.
VELMOR::DeviceKind BareKind(ThumpkinDevice::Type type, const char* tag) {
  VELMOR::DeviceKind kind;
  kind.type = type;
  kind.tag = tag;
  return kind;
}

std::unique_ptr<ThumpkinDevice> LoneModel(bool effect) {
  static const VELMOR::DeviceKind source = BareKind(ThumpkinDevice::Oscillator, "TH-OSC");
  static const VELMOR::DeviceKind saturator = BareKind(ThumpkinDevice::Saturator, "TH-SAT");
  auto model = std::make_unique<ThumpkinDevice>();
  auto processing = std::make_shared<DeviceDSP>();
  processing->isEffect = effect;
  model->ConstructDevice(effect ? saturator : source, processing, nullptr, nullptr, "Lone");
  return model;
}

TEST(DeviceModelTest, ALoneModelKeepsItsLanesAndReadsBackItsCommonState) {
  for (const bool effect : {false, true}) {
    auto a = LoneModel(effect);
    EXPECT_EQ(a->lanes.size(), effect ? 4u : 3u);
    EXPECT_EQ(a->dsp->laneStates.size(), a->lanes.size());
    EXPECT_EQ(a->FrameHooks(), nullptr);
    EXPECT_EQ(a->signalLength(), -1);
    a->panLane->Value = -0.25;
    a->DeviceIsOn = false;
    a->OSCColorIndex = 2;

    auto b = LoneModel(effect);
    const std::string text = "<X>" + a->BaseStateToString() + "</X>";
    const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    ASSERT_TRUE(b->StringToBaseState(root.children.front().get(), text));
    EXPECT_EQ(b->panLane->Value, -0.25);
    EXPECT_FALSE(b->DeviceIsOn);
    EXPECT_EQ(b->OSCColorIndex, 2);
    EXPECT_EQ(b->BaseStateToString(), a->BaseStateToString());
  }
}

}  // namespace
