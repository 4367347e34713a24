// The conversion's panels on screen: the settings table in the device work
// area while the panel is open and the status overlay while a run is under
// way (with the cancel text under the pointer), kept as pictures under
// test-output/convert/.
#include <filesystem>

#include "convert/SampleToDevices.h"
#include "devices/models/SamplerDevice.h"
#include "frames/DeviceTypes.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

class SampleToDevicesPanelsTest : public ScreenFixture {
 protected:
  SampleToDevicesPanelsTest() {
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = 4800;
    convert.Main.EditorOpen = [] { return true; };
    convert.Main.SidePanelZ = [this] { return sidePanel.GetControlIndex(); };
    convert.Main.DeviceWorkArea = [] { return IRECT(12.f, 118.f, 205.f, 492.f); };
    convert.Main.ContentRect = [] { return IRECT(0.f, 0.f, kWidth, kHeight); };
    convert.Construct(&hub, nullptr, &manager);
  }
  void Keep(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "convert";
    std::filesystem::create_directories(dir);
    if (auto img = g->GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG((dir / name).string());
  }
  VELMOR::SampleToDevices convert;
};

TEST_F(SampleToDevicesPanelsTest, TheSettingsAndTheStatusOverlayAreDrawnWhereTheyBelong) {
  ThumpkinDevice* device = manager.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false);
  auto* sampler = device->As<VELMOR::SamplerDevice>();
  OpenEditor();
  sampler->dsp->outLeft.assign(4800, 0.0);  // silent: the run will fail
  // The main window's split layout takes the device's controls out of the
  // work area while the panel is open; here the test does.
  VELMOR::test::FrameOf(*sampler).HideControls(true);
  convert.ShowForSampler(true, sampler);
  ASSERT_NE(convert.SettingsPanel.Background.Control, nullptr) << "the panel is attached";
  convert.AddSample = false;
  convert.SettingsPanel.UpdateEnabledRows();
  Draw();
  standin::Clock::AdvanceMs(300);
  Draw();
  Keep("settings-panel.png");
  const IRECT table = convert.SettingsPanel.Table.Plane.Rect();
  EXPECT_NEAR(table.W(), 0.8f * (205.f - 12.f), 0.5f);

  // The status overlay over the whole editor, half-way through a run.
  convert.Progress = 0.5f;
  convert.SetStatus("Building Envelopes");
  convert.StatusPanel.Overlay.Layout->SetRect(IRECT(0.f, 0.f, kWidth, kHeight), true);
  convert.StatusPanel.Overlay.Attach(g, 1000);
  Draw();
  Keep("status-overlay.png");
  const IRECT box = VELMOR::SampleToDevicesStatusGUI::BoxIn(IRECT(0.f, 0.f, kWidth, kHeight));
  EXPECT_NEAR(box.W() / box.H(), 4.f, 1e-3f);
  Over(box.MW(), box.MH());
  Draw();
  Keep("status-overlay-cancel.png");
  Down(box.MW(), box.MH());
  EXPECT_TRUE(convert.CancelRequest.load()) << "a press in the box cancels";
  convert.StatusPanel.Overlay.Remove(g);
}

}  // namespace
}  // namespace enginetest
