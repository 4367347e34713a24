// The whole editor drawn offscreen, as this folder's picture tests use it: a
// fixture that runs at 48 kHz and 120 beats per minute and resets the
// stand-ins around each test, opens an editor on the initial sound (the real
// clock: renders run on workers) and keeps pictures under test-output/app/;
// and the checks on what a user sees (inside, apart, on screen).
// Thread: ui (the test's main thread). Owns the plug-in of the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/VelmorThumpkin.h"
#include "foundation/TransportRates.h"
#include "graphics/IGfxSkia.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/PlaneGraphics.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/EmbeddedFonts.h"

namespace apptest {

// Idle ticks until `done` (false after 30 s).
template <class Done>
bool IdleUntil(VELMOR::VelmorThumpkin& main, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    main.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void DrawWhole(ikit::igfx::IGfx& g) {
  g.SetAllControlsDirty();
  ikit::igfx::IRECTList rects;
  rects.Add(ikit::igfx::IRECT(0.f, 0.f, static_cast<float>(g.Width()), static_cast<float>(g.Height())));
  g.SetAllControlsClean();
  g.Draw(rects);
}

// Draws the whole editor and keeps it as test-output/app/<name>.
inline void KeepPicture(ikit::igfx::IGfx& g, const std::string& name) {
  DrawWhole(g);
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "app";
  std::filesystem::create_directories(dir);
  auto* skia = dynamic_cast<ikit::igfx::IGfxSkia*>(&g);
  ASSERT_NE(skia, nullptr);
  auto image = skia->GetDrawingSurface()->MakeImageSnapshot();
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->EncodePNG((dir / name).string()));
}

inline bool Within(const ikit::igfx::IRECT& outer, const ikit::igfx::IRECT& r) {
  return r.L >= outer.L - 0.01f && r.T >= outer.T - 0.01f && r.R <= outer.R + 0.01f && r.B <= outer.B + 0.01f;
}

inline bool Overlap(const ikit::igfx::IRECT& a, const ikit::igfx::IRECT& b) {
  return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B;
}

// The plane is in the editor and drawn (attached, its control not hidden).
inline bool OnScreen(const VELMOR::Plane& p) { return p.Control != nullptr && !p.Control->IsHidden(); }

class EditorPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    mRate = VELMOR::TransportRates::SampleRate.load();
    mBeat = VELMOR::TransportRates::SamplesPerBeat.load();
    VELMOR::TransportRates::SampleRate = 48000.0;
    VELMOR::TransportRates::SamplesPerBeat = 24000.0;
    plugin = std::make_unique<Plugin>();
    plugin->OpenWindow(nullptr);
    plugin->LayoutUI(plugin->GetUI());
    g = plugin->GetUI();
    ASSERT_NE(g, nullptr);
    testfonts::RegisterEmbeddedFonts(*g);
    VELMOR::VelmorThumpkin& m = plugin->main;
    ASSERT_TRUE(IdleUntil(m, [&] { return m.mAttached && m.Core.Playback.PublishedPeak.load() > 0.0; }));
  }
  void TearDown() override {
    plugin.reset();
    VELMOR::TransportRates::SampleRate = mRate;
    VELMOR::TransportRates::SamplesPerBeat = mBeat;
    standin::ResetAll();
  }
  VELMOR::VelmorThumpkin& Main() { return plugin->main; }

  std::unique_ptr<Plugin> plugin;
  ikit::igfx::IGfx* g = nullptr;
  double mRate = 0.0, mBeat = 0.0;
};

}  // namespace apptest
