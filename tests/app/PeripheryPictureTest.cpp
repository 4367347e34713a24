// The options table on the configuration page and the range selector over
// the work area, drawn in the whole editor and kept as pictures under
// test-output/app/; and their places: the table inside the options panel
// with every row inside it, the selector inside the work area with its
// buttons inside its panel and the sampler's Keep/Extend/Fit panel in its
// play area; and what closing the options leaves on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frames/SamplerFrame.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/support/DeviceFrames.h"

namespace {

using ikit::igfx::IRECT;

using PeripheryPicture = apptest::EditorPictureTest;

TEST_F(PeripheryPicture, TheOptionsTableAndTheRangeSelectorInTheEditor) {
  VELMOR::VelmorThumpkin& main = Main();

  // The configuration page with its settings table.
  main.SetPresetPanelOpen(true);
  main.SetSidePanelButtons(false);
  main.OnIdle();
  const VELMOR::VarTable& table = main.Options.Options;
  ASSERT_NE(table.Plane.Control, nullptr) << "the table is in the editor";
  apptest::KeepPicture(*g, "editor-options-table.png");
  const IRECT t = table.Plane.Rect();
  const IRECT page(main.Window.Options.Rect().L, 0.f, main.Window.About.Rect().L, main.Buttons.SaveGlobal.Rect().T);
  EXPECT_TRUE(apptest::Within(page, t))
      << "between the page tabs and the about panel, above the configuration buttons";
  ASSERT_EQ(table.LaidOut.size(), 10u);
  const float row = t.H() / 11.f;
  for (const VELMOR::VarTable::LaidOutRow& laid : table.LaidOut) {
    const auto shown = laid.Row.lock();
    ASSERT_TRUE(shown);
    if (shown->Hidden) continue;  // the zoom speed while wheel zoom is off
    EXPECT_TRUE(apptest::Within(t, laid.Rect));
    EXPECT_NEAR(laid.Rect.H(), 0.7f * row, 0.01f) << "every row and one more share the height";
  }
  main.SetPresetPanelOpen(false);
  main.OnIdle();
  EXPECT_EQ(table.Plane.Control, nullptr);
  // Nothing of either page stays on screen once the options are closed.
  const VELMOR::PresetManager& presets = main.Presets;
  for (const VELMOR::Plane* p : {static_cast<const VELMOR::Plane*>(&presets.B_AddPreset),
                                 static_cast<const VELMOR::Plane*>(&presets.B_NewFolder),
                                 static_cast<const VELMOR::Plane*>(&presets.B_FactoryPresets),
                                 static_cast<const VELMOR::Plane*>(&main.Window.About)})
    EXPECT_FALSE(apptest::OnScreen(*p)) << p->Name();

  // A decaying 60 Hz tone of 300 ms in the range selector, 100 ms selected.
  std::vector<double> tone(14400);
  for (size_t i = 0; i < tone.size(); ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    tone[i] = 0.8 * std::exp(-8.0 * t) * std::sin(2.0 * 3.14159265358979 * 60.0 * t);
  }
  VELMOR::SampleLibrary::Sample* sample = main.Core.Samples.AddSampleData("tone", 48000.0, tone, {});
  VELMOR::ThumpkinDevice* sampler =
      main.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::Sampler, -1, nullptr, false);
  ASSERT_NE(sampler, nullptr);
  main.OpenRangeSelector(sample, sampler, true);
  VELMOR::RangeSelector& range = main.Range;
  ASSERT_TRUE(apptest::IdleUntil(main, [&] { return !range.LoadRunning && !range.SelectRunning; }));
  range.SelStart = 2400.0;
  range.SelEnd = 7200.0;
  range.RequestSelection();
  ASSERT_TRUE(apptest::IdleUntil(main, [&] { return !range.SelectRunning; }));
  apptest::KeepPicture(*g, "editor-range-selector.png");
  EXPECT_EQ(range.LengthText(), "100.000 ms");
  EXPECT_TRUE(apptest::Within(main.Window.WorkRect, range.Main.Rect()));
  for (const VELMOR::Plane* b : {static_cast<const VELMOR::Plane*>(&range.Closer),
                                 static_cast<const VELMOR::Plane*>(&range.SampleToDevices),
                                 static_cast<const VELMOR::Plane*>(&range.Finisher),
                                 static_cast<const VELMOR::Plane*>(&range.View.Plane)})
    EXPECT_TRUE(apptest::Within(range.Main.Rect(), b->Rect())) << b->Name();
  // The sampler's options panel in the play area, right of the length read-out.
  const auto* frame = dynamic_cast<const VELMOR::SamplerFrame*>(VELMOR::test::FrameOrNull(sampler));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(apptest::OnScreen(frame->options));
  EXPECT_TRUE(apptest::Within(range.PlayControl.Rect(), frame->options.Rect()));
  EXPECT_FALSE(apptest::Overlap(range.ReadoutRect, frame->options.Rect()));
  range.CloseRequest = true;
  main.OnIdle();
  EXPECT_FALSE(range.IsAttached());
}

}  // namespace
