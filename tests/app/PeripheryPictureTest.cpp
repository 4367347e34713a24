// The options table on the configuration page and the range selector over
// the work area, drawn in the whole editor and kept as pictures under
// test-output/app/; and their places: the table inside the options panel
// with every row inside it, the selector inside the work area with its
// buttons inside its panel.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "app/VelmorThumpkin.h"
#include "foundation/TransportRates.h"
#include "graphics/IGfxSkia.h"
#include "graphics/IGraphicsTypes.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/EmbeddedFonts.h"

namespace {

using ikit::igfx::IRECT;

template <class Done>
bool IdlePeripheryUntil(VELMOR::VelmorThumpkin& main, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    main.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void KeepPeripheryPicture(ikit::igfx::IGfx& g, const std::string& name) {
  g.SetAllControlsDirty();
  ikit::igfx::IRECTList rects;
  rects.Add(IRECT(0.f, 0.f, static_cast<float>(g.Width()), static_cast<float>(g.Height())));
  g.SetAllControlsClean();
  g.Draw(rects);
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "app";
  std::filesystem::create_directories(dir);
  auto* skia = dynamic_cast<ikit::igfx::IGfxSkia*>(&g);
  ASSERT_NE(skia, nullptr);
  auto image = skia->GetDrawingSurface()->MakeImageSnapshot();
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->EncodePNG((dir / name).string()));
}

bool Within(const IRECT& outer, const IRECT& r) {
  return r.L >= outer.L - 0.01f && r.T >= outer.T - 0.01f && r.R <= outer.R + 0.01f && r.B <= outer.B + 0.01f;
}

TEST(PeripheryPicture, TheOptionsTableAndTheRangeSelectorInTheEditor) {
  standin::ResetAll();
  const double rate = VELMOR::TransportRates::SampleRate.load();
  const double beat = VELMOR::TransportRates::SamplesPerBeat.load();
  VELMOR::TransportRates::SampleRate = 48000.0;
  VELMOR::TransportRates::SamplesPerBeat = 24000.0;
  {
    apptest::Plugin p;
    VELMOR::VelmorThumpkin& main = p.main;
    p.OpenWindow(nullptr);
    p.LayoutUI(p.GetUI());
    ikit::igfx::IGfx* g = p.GetUI();
    ASSERT_NE(g, nullptr);
    testfonts::RegisterEmbeddedFonts(*g);
    ASSERT_TRUE(IdlePeripheryUntil(main, [&] { return main.mAttached && main.Playback.PublishedPeak.load() > 0.0; }));

    // The configuration page with its settings table.
    main.SetPresetPanelOpen(true);
    main.SetSidePanelButtons(false);
    main.OnIdle();
    const VELMOR::VarTable& table = main.Opts.Options;
    ASSERT_NE(table.Plane.Control, nullptr) << "the table is in the editor";
    KeepPeripheryPicture(*g, "editor-options-table.png");
    const IRECT t = table.Plane.Rect();
    EXPECT_TRUE(Within(IRECT(main.Win.Options.Rect().L, 0.f, main.Win.About.Rect().L, main.Win.SaveGlobal.Rect().T), t))
        << "between the page tabs and the about panel, above the configuration buttons";
    ASSERT_EQ(table.LaidOut.size(), 10u);
    const float row = t.H() / 11.f;
    for (const VELMOR::VarTable::LaidOutRow& laid : table.LaidOut) {
      const auto shown = laid.Row.lock();
      ASSERT_TRUE(shown);
      if (shown->Hidden) continue;  // the zoom speed while wheel zoom is off
      EXPECT_TRUE(Within(t, laid.Rect));
      EXPECT_NEAR(laid.Rect.H(), 0.7f * row, 0.01f) << "every row and one more share the height";
    }
    main.SetPresetPanelOpen(false);
    main.OnIdle();
    EXPECT_EQ(table.Plane.Control, nullptr);

    // A decaying 60 Hz tone of 300 ms in the range selector, 100 ms selected.
    std::vector<double> tone(14400);
    for (size_t i = 0; i < tone.size(); ++i) {
      const double t = static_cast<double>(i) / 48000.0;
      tone[i] = 0.8 * std::exp(-8.0 * t) * std::sin(2.0 * 3.14159265358979 * 60.0 * t);
    }
    VELMOR::SampleLibrary::Sample* sample = main.Samples.AddSampleData("tone", 48000.0, tone, {});
    VELMOR::ThumpkinDevice* sampler =
        main.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::Sampler, -1, nullptr, false);
    ASSERT_NE(sampler, nullptr);
    main.OpenRangeSelector(sample, sampler, true);
    VELMOR::RangeSelector& range = main.Range;
    ASSERT_TRUE(IdlePeripheryUntil(main, [&] { return !range.LoadRunning && !range.SelectRunning; }));
    range.SelStart = 2400.0;
    range.SelEnd = 7200.0;
    range.RequestSelection();
    ASSERT_TRUE(IdlePeripheryUntil(main, [&] { return !range.SelectRunning; }));
    KeepPeripheryPicture(*g, "editor-range-selector.png");
    EXPECT_EQ(range.LengthText(), "100.000 ms");
    EXPECT_TRUE(Within(main.Win.WorkRect, range.Main.Rect()));
    for (const VELMOR::Plane* b : {static_cast<const VELMOR::Plane*>(&range.Closer),
                                   static_cast<const VELMOR::Plane*>(&range.SampleToDevices),
                                   static_cast<const VELMOR::Plane*>(&range.Finisher), static_cast<const VELMOR::Plane*>(&range.View.Plane)})
      EXPECT_TRUE(Within(range.Main.Rect(), b->Rect())) << b->Name();
    range.CloseRequest = true;
    main.OnIdle();
    EXPECT_FALSE(range.IsAttached());
  }
  VELMOR::TransportRates::SampleRate = rate;
  VELMOR::TransportRates::SamplesPerBeat = beat;
  standin::ResetAll();
}

}  // namespace
