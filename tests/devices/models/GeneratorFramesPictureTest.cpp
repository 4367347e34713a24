// Each generator device's frame as the user sees it: the device selected in
// a tree of an oscillator (envelope and pitch below it) and a sampler, its
// header row and lane rows drawn, kept as a picture per device type.
#include "devices/frames/DeviceTypes.h"
#include "devices/models/OscillatorDevice.h"
#include "tests/engine/ScreenFixture.h"

namespace enginetest {
namespace {

class GeneratorFramesPictureTest : public ScreenFixture {};

TEST_F(GeneratorFramesPictureTest, EachDeviceSelectedShowsItsFrame) {
  manager.Creators = VELMOR::ThumpkinDeviceCreators();
  ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  ThumpkinDevice* env = manager.AddDeviceOfType(ThumpkinDevice::Envelope, -1, osc, false);
  ThumpkinDevice* pitch = manager.AddDeviceOfType(ThumpkinDevice::Pitch, -1, osc, false);
  ThumpkinDevice* sampler = manager.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false);
  OpenEditor();
  const std::pair<ThumpkinDevice*, const char*> shots[] = {
      {osc, "oscillator-frame.png"}, {env, "envelope-frame.png"}, {pitch, "pitch-frame.png"},
      {sampler, "sampler-frame.png"}};
  for (const auto& [device, file] : shots) {
    ASSERT_NE(device, nullptr) << file;
    manager.SelectDevice(device, false);
    manager.UpdateHideFromTableStates();
    manager.UpdateAttachOrder();
    manager.UpdateBounds();
    Draw();
    standin::Clock::AdvanceMs(300);  // the table's elements have faded in
    Draw();
    KeepPicture(file);
    EXPECT_TRUE(device->IsSelected()) << file;
  }
  // The oscillator's own lanes have rows of their own in its frame.
  EXPECT_EQ(osc->lanes.size(), 5u);
}

}  // namespace
}  // namespace enginetest
