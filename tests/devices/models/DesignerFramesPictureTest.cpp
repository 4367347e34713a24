// The designer chain's frames on screen: the wave designer and the wave
// selector selected over the rendered wave, the selector's range and blend
// bars, the green cut markers, and a drag of a bar with the pointer.
#include "frames/DeviceTypes.h"
#include "frames/WaveDesignerFrame.h"
#include "frames/WaveSelectorFrame.h"
#include "render/BezierEvaluation.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::WaveGrab;
using VELMOR::WaveGrabLayout;
using VELMOR::WaveSelectorDevice;
using VELMOR::WaveSelectorFrame;

const ikit::igfx::IColor kSkinRange(255, 40, 220, 200);

class DesignerFramesPictureTest : public ScreenFixture {
 protected:
  DesignerFramesPictureTest() : ScreenFixture(true) {
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = 4096;
    manager.Chain.OnRenderSettled = [this] { ++designerSettled; };
  }
  int designerSettled = 0;
};

TEST_F(DesignerFramesPictureTest, TheSelectorsBarsStandOverTheWaveAndFollowThePointer) {
  manager.LoadDefaultDeviceChain();
  const auto devices = manager.GetAllDevices();
  ASSERT_EQ(devices.size(), 2u);
  auto* selector = devices[1]->As<WaveSelectorDevice>();
  ASSERT_NE(selector, nullptr);
  auto* frame = dynamic_cast<WaveSelectorFrame*>(VELMOR::test::FrameOrNull(selector));
  ASSERT_NE(frame, nullptr);
  static VELMOR::VelmorColor skinRange{kSkinRange};
  manager.Screen.SkinColor = [](std::string_view key) -> VELMOR::VelmorColor* {
    return key == "Devices.WaveSelector.StartEnd" ? &skinRange : nullptr;
  };
  OpenEditor();
  manager.Chain.processor.RequestRender();
  ASSERT_TRUE(TickUntil([this] { manager.Chain.processor.Process(); }, [this] { return designerSettled > 0; }));
  manager.UpdateAllDataDrawers();

  ShowSelected(devices[0]);
  KeepPicture("wave-designer-frame.png");
  EXPECT_TRUE(devices[0]->IsSelected());
  // The designer reads the curve editor's points: an edit there renders again.
  auto* designer = devices[0]->As<VELMOR::WaveDesignerDevice>();
  auto* designerFrame = dynamic_cast<VELMOR::WaveDesignerFrame*>(VELMOR::test::FrameOrNull(designer));
  ASSERT_NE(designerFrame, nullptr);
  EXPECT_EQ(designer->curve, &designerFrame->chain);
  ASSERT_EQ(designer->curve->Points.size(), 4u);
  EXPECT_TRUE(designer->processing->BaseStateEquals(designer));
  designerFrame->chain.Points[1]->yperc = 0.9;
  EXPECT_FALSE(designer->processing->BaseStateEquals(designer));
  designerFrame->chain.Points[1]->yperc = 1.0;
  ShowSelected(selector);
  KeepPicture("wave-selector-frame.png");
  ASSERT_GE(frame->grabPlane.GetControlIndex(), 0) << "the grab plane is on screen";

  // Press the start bar in the range band and drag it; the release marks the edit.
  const WaveGrabLayout layout = frame->CurrentLayout();
  const float x = static_cast<float>(layout.toPixel(selector->grab.WaveStart));
  const float y = 0.5f * (layout.top + layout.RangeBottom());
  const float to = static_cast<float>(layout.toPixel(0.35));
  Over(x, y);
  EXPECT_TRUE(selector->grab.hovered[WaveGrab::Start]);
  Down(x, y);
  EXPECT_TRUE(selector->grab.dragging[WaveGrab::Start]);
  Drag(to, y, to - x, 0.f);
  Up(to, y);
  EXPECT_NEAR(selector->grab.WaveStart, 0.35, 0.01);
  EXPECT_TRUE(manager.GetUserInteracted()) << "the release marked a user edit";
  Draw();
  KeepPicture("wave-selector-dragged.png");
  EXPECT_EQ(selector->grab.rangeColor.GetColor(), kSkinRange) << "the bars take the skin's colour";

  // Within the click radius the bar follows to the release, with neither a render nor an edit mark.
  selector->needsUpdate = false;
  ASSERT_FALSE(manager.GetUserInteracted());
  Over(to, y);
  Down(to, y);
  Drag(to + 2.f, y, 2.f, 0.f);
  Up(to + 2.f, y);
  EXPECT_NEAR(layout.toPixel(selector->grab.WaveStart), to + 2.f, 0.5);
  EXPECT_FALSE(selector->needsUpdate);
  EXPECT_FALSE(manager.GetUserInteracted());

  // The controls panel's rows edit the grab: the switch and the wave's options.
  ASSERT_TRUE(frame->cutRow && frame->cutRow->Variable);
  ASSERT_TRUE(frame->wavePanel && frame->panelRow);
  selector->grab.CutAtZeroCrossing = false;
  frame->cutRow->Variable->Changer.OnChange();
  EXPECT_TRUE(manager.GetUserInteracted());
  frame->wavePanel->Invert = true;
  frame->wavePanel->OnInvertRow();
  EXPECT_TRUE(selector->grab.wave.Invert);
  EXPECT_TRUE(manager.GetUserInteracted());
  EXPECT_FALSE(selector->processing->BaseStateEquals(selector)) << "both edits render again";
  selector->grab.wave.Symmetric = true;  // as a state text or the wave-table link sets it
  manager.OnIdle();
  EXPECT_TRUE(frame->wavePanel->Symmetric) << "the panel follows the grab";
}

// The designer's curve spans the work area's height; with the split line
// lowered into the work area the device's drawing rectangle starts below
// it, and only what lies inside that rectangle shows.
TEST_F(DesignerFramesPictureTest, TheDesignersCurveShowsOnlyInsideTheDrawingArea) {
  manager.LoadDefaultDeviceChain();
  auto* designer = manager.GetAllDevices().front()->As<VELMOR::WaveDesignerDevice>();
  ASSERT_NE(designer, nullptr);
  auto* frame = dynamic_cast<VELMOR::WaveDesignerFrame*>(VELMOR::test::FrameOrNull(designer));
  ASSERT_NE(frame, nullptr);
  OpenEditor();
  ShowSelected(designer);
  manager.Screen.SplitFraction = 0.4f;  // the split line at 200
  manager.UpdateBounds();
  VELMOR::BezierChain& curve = frame->chain;
  const IRECT drawing = frame->GetDrawRect(true, true, false, false);
  ASSERT_GT(drawing.T, curve.Plane.Rect().T + 60.f);
  EXPECT_TRUE(curve.Plane.LayerFunctionOn);
  Draw();
  KeepPicture("wave-designer-below-the-split.png");
  // Pixels on and around the curve at the column of a cycle position.
  const auto inked = [&](double xperc) {
    const float x = curve.XPercToPixel(xperc);
    const float y = curve.YPercToPixel(VELMOR::BezierEvaluation::GetValueAt(xperc, &curve.Points, true));
    int count = 0;
    for (int dy = -3; dy <= 3; ++dy) {
      const uint32_t rgb = planestest::Pixel(*g, static_cast<int>(x), static_cast<int>(y) + dy) & 0xffffffu;
      count += rgb != 0x14131eu && rgb != 0x1a1928u ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(inked(0.5), 0) << "the curve's middle, inside the drawing rectangle";
  EXPECT_EQ(inked(0.2), 0) << "its rise to the peak, above it";
  EXPECT_EQ(inked(0.3), 0) << "its fall from the peak, above it";
}

TEST(WaveGrabLayoutTest, BlendBarsWinInTheirBandAndRangeBarsInTheirs) {
  WaveGrabLayout layout;  // rows 0..100, split at 80: range band 0..60, blend band 60..80
  layout.bottom = 100.f;
  layout.split = 80.f;
  layout.unit = 4.f;
  layout.toPixel = [](double p) { return 1000.0 * p; };
  WaveGrab grab;  // bars at 250 and 750, the blend bars on top of them
  struct Row {
    float x, y;
    WaveGrab::Handle hit;
  } rows[] = {{250.f, 30.f, WaveGrab::Start},     {250.f, 70.f, WaveGrab::BlendStart}, {753.f, 10.f, WaveGrab::End},
              {747.f, 65.f, WaveGrab::BlendEnd},  {255.f, 30.f, WaveGrab::None},       {250.f, 90.f, WaveGrab::None},
              {250.f, 60.f, WaveGrab::BlendStart}, {750.f, 0.f, WaveGrab::End}};
  for (const Row& row : rows) EXPECT_EQ(layout.Hit(grab, row.x, row.y), row.hit) << row.x << "," << row.y;
  EXPECT_EQ(layout.Tolerance(), 4.f);
  EXPECT_EQ(layout.BarWidth(), 1.f);
}

}  // namespace
}  // namespace enginetest
