// Shared fixtures of the widget tests: an offscreen editor context (from the
// plane tests), a hub with layout manager and master plane, pixel counts and
// PNG output under THUMPKIN_TEST_OUTPUT_DIR "/widgets/".
// Thread: ui (the test's main thread). Owns what the fixtures make.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "graphics/IGfxSkia.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "tests/planes/PlanesTestSupport.h"

namespace widgetstest {

using planestest::TestApi;
using planestest::TestDelegate;
using planestest::TestGfx;

inline std::string OutputPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "widgets";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline void KeepPng(ikit::igfx::IGfxSkia& g, const std::string& name) {
  if (auto img = g.GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(OutputPath(name));
}

// Premultiplied 0xAARRGGBB of a device pixel.
inline uint32_t Pixel(ikit::igfx::IGfxSkia& g, int x, int y) { return planestest::Pixel(g, x, y); }
inline int Alpha(uint32_t pixel) { return static_cast<int>(pixel >> 24); }

// Device pixels of a rectangle (in pixels) whose alpha is above `minAlpha`.
inline int CountInk(ikit::igfx::IGfxSkia& g, int l, int t, int r, int b, int minAlpha = 0) {
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
      if (Alpha(Pixel(g, x, y)) > minAlpha) ++n;
  return n;
}

// Draws in one frame through a control covering the editor (transparent
// background unless `background` has alpha).
inline void DrawFrame(TestGfx& g, const std::function<void(ikit::igfx::IGfx&)>& draw,
                      ikit::igfx::IColor background = ikit::igfx::IColor(0, 0, 0, 0)) {
  planestest::DrawInFrame(g, [&](ikit::igfx::IGfx& gfx) {
    if (background.A > 0) gfx.FillRect(background, ikit::igfx::IRECT(0, 0, float(gfx.Width()), float(gfx.Height())));
    draw(gfx);
  });
}

// A hub with the plane tests' editor, a layout manager, an image manager
// and a master plane covering the editor.
struct HubRig {
  explicit HubRig(int w = 1200, int h = 500) : api(w, h) {
    hub.API = &api;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Images = new VELMOR::ImageManager();
    hub.Master = new VELMOR::PlugMaster(&hub, "PlugMaster");
    hub.ShareManagers();
  }
  TestApi api;
  VELMOR::Hub hub;
};

}  // namespace widgetstest
