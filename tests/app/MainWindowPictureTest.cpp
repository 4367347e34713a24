// The whole editor with the initial sound, drawn offscreen at scale 1 and 2
// and kept as pictures under test-output/app/; and what a user sees in it:
// the panels in their places, inside the window and apart.
#include <gtest/gtest.h>

#include <chrono>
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

using apptest::Plugin;
using ikit::igfx::IRECT;

// Idle ticks until `done` (the clock is the real one: renders run on workers).
template <class Done>
bool IdleWindowUntil(VELMOR::VelmorThumpkin& main, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    main.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void DrawAll(ikit::igfx::IGfx& g) {
  g.SetAllControlsDirty();
  ikit::igfx::IRECTList rects;
  rects.Add(IRECT(0.f, 0.f, static_cast<float>(g.Width()), static_cast<float>(g.Height())));
  g.SetAllControlsClean();
  g.Draw(rects);
}

void KeepEditorPicture(ikit::igfx::IGfx& g, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "app";
  std::filesystem::create_directories(dir);
  auto* skia = dynamic_cast<ikit::igfx::IGfxSkia*>(&g);
  ASSERT_NE(skia, nullptr);
  auto image = skia->GetDrawingSurface()->MakeImageSnapshot();
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->EncodePNG((dir / name).string()));
}

bool Inside(const IRECT& outer, const IRECT& r) {
  return r.L >= outer.L - 0.01f && r.T >= outer.T - 0.01f && r.R <= outer.R + 0.01f && r.B <= outer.B + 0.01f;
}

bool Overlap(const IRECT& a, const IRECT& b) { return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B; }

class MainWindowPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    mRate = VELMOR::TransportRates::SampleRate.load();
    mBeat = VELMOR::TransportRates::SamplesPerBeat.load();
    VELMOR::TransportRates::SampleRate = 48000.0;
    VELMOR::TransportRates::SamplesPerBeat = 24000.0;  // 120 beats per minute
  }
  void TearDown() override {
    VELMOR::TransportRates::SampleRate = mRate;
    VELMOR::TransportRates::SamplesPerBeat = mBeat;
    standin::ResetAll();
  }
  double mRate = 0.0, mBeat = 0.0;
};

TEST_F(MainWindowPictureTest, TheWholeEditorDrawsWithTheInitialSoundAtScaleOneAndTwo) {
  Plugin p;
  VELMOR::VelmorThumpkin& main = p.main;
  ikit::igfx::IGfx* g = nullptr;
  p.OpenWindow(nullptr);
  p.LayoutUI(p.GetUI());
  g = p.GetUI();
  ASSERT_NE(g, nullptr);
  testfonts::RegisterEmbeddedFonts(*g);
  ASSERT_TRUE(IdleWindowUntil(main, [&] { return main.mAttached && main.Playback.PublishedPeak.load() > 0.0; }));
  ASSERT_FALSE(main.MainChain->GetListedDevices().empty());
  // Attaching keeps a device selected: its controls show in the side menu.
  EXPECT_NE(main.MainChain->GetSelectedDevice(), nullptr);

  const VELMOR::MainWindow& w = main.Win;
  const IRECT window(0.f, 0.f, 1200.f, 500.f);
  // Every panel inside the window; the side menu, the output panel and the
  // work area apart.
  for (const IRECT& r : {w.SidePanel, w.WorkRect, w.OutputPanel.Rect(), main.MainChain->Table.Plane.Rect()}) {
    EXPECT_TRUE(Inside(window, r)) << r.L << " " << r.T << " " << r.R << " " << r.B;
    EXPECT_GT(r.W(), 10.f);
    EXPECT_GT(r.H(), 10.f);
  }
  EXPECT_FALSE(Overlap(w.SidePanel, w.WorkRect));
  EXPECT_FALSE(Overlap(w.OutputPanel.Rect(), w.WorkRect));
  EXPECT_FALSE(Overlap(main.MainChain->Table.Plane.Rect(), w.OutputPanel.Rect()));
  EXPECT_FALSE(Overlap(main.MainChain->Table.Plane.Rect(), w.WorkRect));
  const VELMOR::Plane* parts[] = {&w.GainAdjuster, &w.Readout,    &w.Velocity,
                                  &w.StrokeFill,   &w.ViewControl, &main.EnvelopeSwitch};
  for (const VELMOR::Plane* part : parts)
    EXPECT_TRUE(Inside(w.OutputPanel.Rect(), part->Rect())) << part->Name();
  const VELMOR::Plane* buttons[] = {&w.ShowOptions, &w.Compare.Panel, &w.Undo,     &w.Redo,
                                    &w.Export,      &w.Speaker,       &w.KeySnap,  &w.DecibelScale,
                                    &w.ShowGrid,    &w.ViewLoop.Plane, &w.DevicePanel, &main.Presets.PresetBar.Bar,
                                    &main.Presets.PresetBar.SaveButton};
  for (const VELMOR::Plane* button : buttons)
    EXPECT_TRUE(Inside(w.MenuBorder.Rect(), button->Rect())) << button->Name();

  // The grid's labels keep to the keyboard bridge's margin band.
  EXPECT_NEAR(main.CDCVP.Grid.LabelBand, 0.05f * main.KPB.Plane.Rect().H(), 1e-3f);
  EXPECT_GT(main.CDCVP.Grid.LabelBand, 10.f);
  EXPECT_LT(main.CDCVP.Grid.LabelBand, 30.f);
  // The work area's drawing passes a resize on to the view port and the chains.
  g->SetResizing(true);
  DrawAll(*g);
  EXPECT_TRUE(main.CDCVP.Resizing);
  EXPECT_TRUE(main.MainChain->Screen.Resizing);
  g->SetResizing(false);
  DrawAll(*g);
  EXPECT_FALSE(main.CDCVP.Resizing);
  EXPECT_FALSE(main.MainChain->Screen.Resizing);
  KeepEditorPicture(*g, "editor-initial-sound-scale-1.png");
  g->ApplyScreenScale(2.f);
  main.OnIdle();
  DrawAll(*g);
  KeepEditorPicture(*g, "editor-initial-sound-scale-2.png");
  // The note envelope's panel opened from its switch, and the options panel.
  g->ApplyScreenScale(1.f);
  main.EnvelopePanel.OpenRequest = true;
  main.OnIdle();
  DrawAll(*g);
  KeepEditorPicture(*g, "editor-note-envelope-open.png");
  main.EnvelopePanel.CloseRequest = true;
  main.OnIdle();
  main.SetPresetPanelOpen(true);
  main.OnIdle();
  DrawAll(*g);
  KeepEditorPicture(*g, "editor-options-presets.png");
  EXPECT_TRUE(Inside(w.Options.Rect(), main.Presets.B_FactoryPresets.Rect()));
  EXPECT_TRUE(Inside(window, main.Presets.PresetBrowser.BrowserPlane.Rect()));
  main.SetSidePanelButtons(false);
  EXPECT_TRUE(main.Presets.B_FactoryPresets.Hidden) << "the presets page's buttons go with it";
  DrawAll(*g);
  KeepEditorPicture(*g, "editor-options-config.png");
}

}  // namespace
