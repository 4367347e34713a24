// Where the effects' keyboards stand in the main window, with the initial
// sound and a filter added under its oscillator: the filter's dimmed
// keyboard takes the main keyboard strip's place (the oscillator's keyboard
// rectangle for the same view) and its response the device's data area; the
// EQ's editor starts right of that strip, its keyboard and gain strips as
// tall as the work area's top margin. Both through a resize and the side
// panel's split. Pictures under test-output/app/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "devices/models/EQDevice.h"
#include "frames/EQFrame.h"
#include "frames/FilterFrame.h"
#include "frames/OscillatorFrame.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/support/DeviceFrames.h"

namespace {

using ikit::igfx::IRECT;
using VELMOR::ThumpkinDevice;

// Layouts compute edges as sums, which may differ in the last bit.
void ExpectNear(const IRECT& a, const IRECT& b) {
  EXPECT_NEAR(a.L, b.L, 1e-3f);
  EXPECT_NEAR(a.T, b.T, 1e-3f);
  EXPECT_NEAR(a.R, b.R, 1e-3f);
  EXPECT_NEAR(a.B, b.B, 1e-3f);
}

class EffectKeyboardPlacementTest : public apptest::EditorPictureTest {
 protected:
  ThumpkinDevice* Oscillator() {
    const auto oscillators = Main().MainChain->GetDevicesOfType<ThumpkinDevice>(ThumpkinDevice::Oscillator);
    return oscillators.empty() ? nullptr : oscillators.front();
  }
  VELMOR::EQFrame* EQ() {
    const auto eqs = Main().MainChain->GetDevicesOfType<VELMOR::EQDevice>(ThumpkinDevice::EQ);
    return eqs.empty() ? nullptr : static_cast<VELMOR::EQFrame*>(VELMOR::test::FrameOrNull(eqs.front()));
  }
  void Select(ThumpkinDevice* device) {
    Main().MainChain->SelectDevice(device, false);
    Main().OnIdle();
  }
  // The situations both devices are checked in; `undo` brings the layout back.
  struct Layout {
    const char* name;
    const char* file;  // the picture's name part
    std::function<void(ThumpkinDevice&)> apply;
    std::function<void(ThumpkinDevice&)> undo;
  };
  std::vector<Layout> Layouts() {
    return {
        {"as the editor opens", "", nullptr, nullptr},
        {"the window resized to 1000 x 400", "1000x400",
         [this](ThumpkinDevice&) { g->ResizeEditor(1000, 400, 1.f, false); },
         [this](ThumpkinDevice&) { g->ResizeEditor(1200, 500, 1.f, false); }},
        {"the selected device's side panel splits the layout", "split",
         [](ThumpkinDevice& d) { VELMOR::test::FrameOf(d).SetSidePanel(true, 2.2f); },
         [](ThumpkinDevice& d) { VELMOR::test::FrameOf(d).SetSidePanel(false, 2.2f); }},
    };
  }
};

TEST_F(EffectKeyboardPlacementTest, TheFiltersKeyboardStandsWhereTheMainKeyboardStripIs) {
  VELMOR::VelmorThumpkin& main = Main();
  ThumpkinDevice* osc = Oscillator();
  ASSERT_NE(osc, nullptr);
  ThumpkinDevice* filter = main.MainChain->AddDeviceOfType(ThumpkinDevice::Filter, -1, osc, true);
  ASSERT_NE(filter, nullptr);
  main.OnIdle();
  ASSERT_TRUE(filter->IsSelected());
  auto& frame = static_cast<VELMOR::FilterFrame&>(VELMOR::test::FrameOf(*filter));
  auto& oscKeys = static_cast<VELMOR::OscillatorFrame&>(VELMOR::test::FrameOf(*osc)).pitchEditor.keyboard;
  const VELMOR::KeyBoard& keys = frame.keyboard;
  apptest::KeepPicture(*g, "editor-filter-selected.png");

  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    if (layout.apply) layout.apply(*filter);
    main.OnIdle();
    if (layout.apply) apptest::KeepPicture(*g, std::string("editor-filter-selected-") + layout.file + ".png");
    const IRECT strip = main.KPB.GetDataRect(true);
    ExpectNear(keys.Plane.Rect(), strip);
    // The strip keeps to the work area's height (inside the content).
    EXPECT_EQ(main.KPB.Plane.Rect().T, main.Window.WorkRect.T);
    EXPECT_EQ(main.KPB.Plane.Rect().B, main.Window.WorkRect.B);
    EXPECT_TRUE(apptest::OnScreen(keys.Plane));
    EXPECT_FALSE(keys.Settings.Active);
    ExpectNear(frame.display.Rect(), main.CDCVP.Data.GetDataRect(true));  // the device's data area

    // The keys stand along the strip, notes rising from its bottom: a white
    // key spans the strip's width, the lowest key sits on its bottom edge,
    // the highest slot of the even layout ends at its top.
    const int angle = keys.Settings.Angle;
    const IRECT lowest = keys.KeyRect(0.0, strip, angle, false);
    EXPECT_NEAR(lowest.B, strip.B, 1e-3f);
    EXPECT_NEAR(lowest.L, strip.L, 1e-3f);
    EXPECT_NEAR(lowest.R, strip.R, 1e-3f);
    EXPECT_LT(lowest.T, lowest.B);
    EXPECT_NEAR(keys.KeyRect(127.0, strip, angle, true).T, strip.T, 1e-3f);
    EXPECT_LT(keys.KeyRect(60.0, strip, angle, false).B, lowest.T) << "a higher note stands higher";

    // The oscillator's keyboard, for the same view, covers the same place.
    Select(osc);
    ExpectNear(oscKeys.Plane.Rect(), keys.Plane.Rect());
    Select(filter);
    if (layout.undo) {
      layout.undo(*filter);
      main.OnIdle();
      ExpectNear(keys.Plane.Rect(), main.KPB.GetDataRect(true));
    }
  }
  // Another effect selected: the dimmed keys stay in the strip's place.
  Select(&EQ()->device);
  apptest::KeepPicture(*g, "editor-eq-selected-filter-in-chain.png");
}

TEST_F(EffectKeyboardPlacementTest, TheEqEditorStandsRightOfTheMainKeyboardStripDownToTheWindowsContent) {
  VELMOR::VelmorThumpkin& main = Main();
  VELMOR::EQFrame* eq = EQ();
  ASSERT_NE(eq, nullptr);
  Select(&eq->device);
  ASSERT_TRUE(eq->device.IsSelected());
  apptest::KeepPicture(*g, "editor-eq-selected.png");
  VELMOR::DataPixelBridge& view = main.CDCVP.Data;
  const VELMOR::EQGUI& editor = eq->editor;

  std::vector<Layout> layouts = Layouts();
  layouts.push_back({"the work area zoomed in past the keyboard strip", "zoomed",
                     [&view](ThumpkinDevice&) { view.Scroll(-300.f, 300.f, true); },
                     [&view](ThumpkinDevice&) { view.ResetView(true, false); }});
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    if (layout.apply) layout.apply(eq->device);
    main.OnIdle();
    if (layout.apply) apptest::KeepPicture(*g, std::string("editor-eq-selected-") + layout.file + ".png");
    const IRECT work = view.Plane.Rect();
    const IRECT data = view.GetDataRect(true);
    const IRECT strip = main.KPB.Plane.Rect();
    const VELMOR::DataPixelBridge& level = main.CDCVP.Scale;
    const float margin = level.MarginStart * level.Plane.Rect().H();
    const IRECT r = editor.FreqBridge.Plane.Rect();
    if (&layout == &layouts.back()) {
      ASSERT_LT(data.L, strip.R) << "the device's data starts under the strip";
    }
    EXPECT_EQ(r.L, std::max(data.L, strip.R));
    EXPECT_GE(r.L, strip.R) << "nothing of the editor under the keyboard strip";
    EXPECT_NEAR(r.R, std::min(data.R, work.R - view.MarginEnd * work.W()), 1e-3f);
    EXPECT_NEAR(r.T, work.T + margin, 1e-3f);
    EXPECT_EQ(r.B, main.mHub.Master->Plane.Rect().B);
    const float s = std::trunc(margin);
    EXPECT_EQ(editor.KeyBoard.Plane.Rect().H(), s) << "the keyboard strip";
    EXPECT_EQ(editor.KeyBoard.Plane.Rect().B, r.B);
    EXPECT_EQ(editor.GainStripWidth, s) << "the gain strip";
    if (layout.undo) layout.undo(eq->device);
  }
}

}  // namespace
