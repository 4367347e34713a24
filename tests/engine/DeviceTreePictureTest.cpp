// The device tree as the user sees it: header bars in the device table (one
// device collapsed over its child, one soloed, one armed for deletion), the
// selected device's lane rows in the controls panel (one closed in automation
// mode, one with its curve editor open over the work area), an oscillogram
// over the view port and the colour popup, kept as a picture.
#include <cmath>

#include "ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

class DeviceTreePictureTest : public ScreenFixture {
 protected:
  // A decaying sine as the device's last rendered output.
  static void FillOutput(ThumpkinDevice& device, double cycles, double decay) {
    std::vector<double>& buffer = device.dsp->displayBuffer;
    buffer.resize(480);
    for (size_t i = 0; i < buffer.size(); ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(buffer.size());
      buffer[i] = std::exp(-decay * t) * std::sin(2.0 * 3.14159265358979 * cycles * t);
    }
    VELMOR::test::FrameOf(device).oscillogram.SetData(buffer);
  }
};

TEST_F(DeviceTreePictureTest, ASmallTreeWithACollapsedDeviceAndLanes) {
  auto osc = AddSource(manager, "OSC", 1.0, 1.0);
  auto tool = AddEffect(manager, "TOOL", 0.5, osc.get());
  auto bands = AddSplitter(manager, "MB", {0.3, 0.3, 0.4});
  osc->viewState.DeviceIsCollapsed = 1;
  osc->IsPinned = true;
  // The splitter's icon: its three bands, the shown one lit.
  VELMOR::test::FrameOf(*bands).headerIcon = [this, device = bands.get()](IGfx& gg, const IRECT& r) {
    const auto row = manager.GetVariableByDevice(device);
    for (int i = 0; i < 3; ++i) {
      const bool current = row && row->ActiveChain.lock() == row->SubChains[static_cast<size_t>(i)];
      const IRECT band(r.L + r.W() * i / 3.f, r.T, r.L + r.W() * (i + 1) / 3.f, r.B);
      gg.FillRect(current ? IColor(255, 230, 140, 60) : IColor(255, 90, 70, 60), IRECT(band.L + 1.f, band.T + 1.f, band.R - 1.f, band.B - 1.f));
    }
  };
  OpenEditor();
  manager.SelectDevice(bands.get(), false);
  manager.UpdateHideFromTableStates();
  bands->mixLane->UseValue = false;  // one lane in automation mode, closed,
  RowOfLane(*bands, bands->mixLane).SetActive(false);
  DeviceAutomation& gain = RowOfLane(*bands, bands->gainLane);  // and one open over the work area
  gain.curve.Points.clear();
  for (const auto& [x, y] : {std::pair{0.0, 0.85}, {0.22, 0.3}, {0.55, 0.62}, {1.0, 0.5}}) {
    const bool end = x == 0.0 || x == 1.0;
    gain.curve.Points.push_back(std::make_shared<VELMOR::BezierSplinePoint>(x, y, 0.5, 0.5, end, false, !end));
  }
  gain.curve.OrderPoints(false);
  gain.lane.UseValue = false;
  gain.SetActive(true);
  tool->DeviceIsSolo = true;
  manager.UpdateSoloActive();
  FillOutput(*tool, 6.0, 4.0);
  tool->oscillogramAdjuster.IsOn = true;
  tool->oscillogramAdjuster.ModeA = true;
  tool->OSCColorIndex = 2;
  VELMOR::test::FrameOf(*tool).RefreshOscillogram();
  manager.UpdateAttachOrder();
  Draw();
  // Show the tool's colour popup, then arm the splitter's delete button
  // (the popup stays for a while after the pointer left it).
  auto [ox, oy] = CentreOf(*tool, DeviceFrame::Oscillogram);
  Over(ox, oy);
  standin::Clock::AdvanceMs(300);  // the table's elements have faded in
  Over(ox, oy);
  auto [dx, dy] = CentreOf(*bands, DeviceFrame::Delete);
  Click(dx, dy);
  Draw();
  KeepPicture("device-tree.png");

  EXPECT_TRUE(VELMOR::test::FrameOf(*bands).deleteArmed);
  EXPECT_GE(VELMOR::test::FrameOf(*tool).colorPopup.GetControlIndex(), 0);
  // The collapsed source's child is drawn at half the width of a device row.
  const auto toolRow = manager.GetVariableByDevice(tool.get());
  const auto oscRow = manager.GetVariableByDevice(osc.get());
  EXPECT_NEAR(toolRow->Rect.W(), 0.5f * oscRow->Rect.W(), 0.5f);
}

}  // namespace
}  // namespace enginetest
