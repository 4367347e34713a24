// The waveform drawer: what it watches (each change redraws exactly once),
// rendering only the visible span, column folding with and without the
// pyramid, heights, silence in both drawing modes, the direct drawing's
// orientation, and pictures of every mode.
#include "widgets/DataDrawer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/SyncEngine.h"
#include "planes/DataPixelBridge.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/DebugDraw.h"

using VELMOR::DataDrawer;
using ikit::igfx::IColor;
using ikit::igfx::IRECT;

namespace {

// A kick: a falling sine under a decaying level, 48 kHz.
std::vector<double> Kick(int n) {
  std::vector<double> v(static_cast<size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / 48000.0;
    const double f = 50.0 + 150.0 * std::exp(-t / 0.05);
    phase += 2.0 * std::numbers::pi * f / 48000.0;
    v[static_cast<size_t>(i)] = 0.95 * std::sin(phase) * std::exp(-t / 0.35) + (i % 2 ? 0.02 : -0.02) * std::exp(-t / 0.01);
  }
  return v;
}

class DataDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IRECT plane(100, 0, 1100, 500);
    bridge.Construct(&rig.hub, "Bridge", -1, &plane, nullptr, nullptr, false);
    drawer.Bind(&rig.hub, IRECT(100, 50, 1100, 450));
    drawer.Bridge = &bridge;
    drawer.Data = &samples;
  }
  void TearDown() override { VELMOR::DebugDrawSwitch = false; }

  // n samples shown from pixel a to pixel b.
  void Show(std::vector<double> data, double a, double b, bool pyramid = true) {
    samples = std::move(data);
    *bridge.Resolution = static_cast<int32_t>(samples.size());
    bridge.SetViewFromPixels(0.0, static_cast<double>(samples.size()), a, b, false, true);
    if (pyramid) drawer.SetData(samples);
  }

  // Counts the runs of the draw callback (and draws nothing).
  int CountingRenders(int paints) {
    int runs = 0;
    drawer.DrawCallback = [&](auto*, IRECT&, const ikit::igfx::IBlend&, IColor*) { ++runs; };
    widgetstest::DrawFrame(*g, [&](ikit::igfx::IGfx& gfx) {
      for (int i = 0; i < paints; ++i) {
        drawer.CheckChanged();
        drawer.Render(gfx);
      }
    });
    return runs;
  }

  widgetstest::HubRig rig;
  VELMOR::DataPixelBridge bridge;
  DataDrawer drawer;
  std::vector<double> samples;
  widgetstest::TestDelegate delegate;
  std::unique_ptr<widgetstest::TestGfx> g = std::make_unique<widgetstest::TestGfx>(delegate, 1200, 500);
};

TEST_F(DataDrawerTest, TheOwnersSettingsAreKeptAndBindGivesTheBoundOnes) {
  VELMOR::DataDrawer fresh;
  EXPECT_FALSE(fresh.Kept.Bound);
  EXPECT_EQ(fresh.Kept.Modes, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(fresh.Kept.LineWidth, 1.f);
  EXPECT_EQ(fresh.Kept.SecondLineWidth, 1.f);
  EXPECT_FALSE(fresh.Kept.OwnerDrawn);
  EXPECT_EQ(fresh.Kept.OwnerFlagSource, nullptr);

  // An owner's settings outlive Bind, except the bound ones.
  const bool flag = true;
  fresh.Kept = {true, {7, 8}, 2.5f, 0.5f, true, &flag};
  fresh.Bind(&rig.hub, IRECT(0, 0, 10, 10));
  EXPECT_FALSE(fresh.Kept.Bound);
  EXPECT_EQ(fresh.Kept.Modes, (std::array<int32_t, 2>{2, 1}));
  EXPECT_EQ(fresh.Kept.LineWidth, 2.5f);
  EXPECT_EQ(fresh.Kept.SecondLineWidth, 0.5f);
  EXPECT_TRUE(fresh.Kept.OwnerDrawn);
  EXPECT_EQ(fresh.Kept.OwnerFlagSource, &flag);
}

TEST_F(DataDrawerTest, EachWatchedChangeRedrawsExactlyOnce) {
  Show(Kick(4800), 100, 1100);
  bool ownerFlag = false;
  drawer.OwnerFlag.Point(&ownerFlag);
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"gain", [&] { drawer.Gain = 0.5f; }},
      {"gain to NaN", [&] { drawer.Gain = std::numeric_limits<float>::quiet_NaN(); }},
      {"gain stays NaN", nullptr},
      {"outline mode", [&] { drawer.OutlineMode = true; }},
      {"debug switch", [&] { VELMOR::DebugDrawSwitch = true; }},
      {"owner flag", [&] { ownerFlag = true; }},
      {"rectangle", [&] { drawer.Rect.T += 10.f; }},
      {"owner sets Redraw", [&] { drawer.Redraw = true; }},
  };
  EXPECT_EQ(CountingRenders(3), 0);  // nothing changed since Bind
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.change) c.change();
    EXPECT_EQ(CountingRenders(3), c.change ? 1 : 0);
  }
}

TEST_F(DataDrawerTest, ShortDataRedrawsWhenTheOwnersValueChanges) {
  VELMOR::SyncEngine::SampleRate.store(48000.0);
  Show(Kick(48000), 100, 1100);  // 1000 ms, under the 2000 ms threshold
  int32_t value = 1;
  drawer.ShortDataSource = &value;
  EXPECT_EQ(CountingRenders(1), 0);  // the watch is off
  EXPECT_FALSE(drawer.ShortDataMode);
  drawer.ShortDataWatch = true;
  EXPECT_EQ(CountingRenders(2), 1);  // first value read
  EXPECT_TRUE(drawer.ShortDataMode);
  value = 2;
  EXPECT_EQ(CountingRenders(2), 1);
  Show(Kick(144000), 100, 1100);  // 3000 ms: no longer short
  value = 3;
  EXPECT_EQ(CountingRenders(2), 0);
  EXPECT_FALSE(drawer.ShortDataMode);
}

TEST_F(DataDrawerTest, AViewOutsideTheRectangleDrawsNothingAndStaysClean) {
  Show(Kick(4800), 1200, 2200);
  drawer.Redraw = true;
  EXPECT_EQ(CountingRenders(1), 0);
  EXPECT_FALSE(drawer.Redraw);
}

TEST_F(DataDrawerTest, ColumnsFoldTheirSamplesWithAndWithoutThePyramid) {
  const std::vector<double> kick = Kick(96000);  // 2 s over 1000 px: 96 samples per pixel
  Show(kick, 100, 1100);
  ASSERT_NEAR(drawer.SamplesPerPixel(), 96.0, 1e-9);
  const IRECT area(0, 0, 1200, 500);
  ASSERT_TRUE(drawer.ComputeColumns(area));
  const std::vector<DataDrawer::Column> withPyramid = drawer.WavePoints;
  ASSERT_EQ(withPyramid.size(), 2000u);  // 2 columns per pixel from 100 to the last sample at 1099.99

  drawer.Pyramid = VELMOR::MinMaxPyramid();
  ASSERT_TRUE(drawer.ComputeColumns(area));
  const std::vector<DataDrawer::Column> direct = drawer.WavePoints;
  ASSERT_EQ(direct.size(), withPyramid.size());
  for (size_t i = 0; i < direct.size(); i += 97) {
    SCOPED_TRACE(i);
    EXPECT_EQ(direct[i].x, withPyramid[i].x);
    // Direct folding takes first..last, where last is the first sample of the
    // next column (consecutive columns share it); the pyramid takes
    // first..last - 1 and may reach one block further at the edges.
    const double x = direct[i].x;
    const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(std::floor(96000 * bridge.PixelToData(x))), 0, 95999);
    const int64_t last = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(96000 * bridge.PixelToData(x + 0.5))), 0, 95999);
    const auto extremes = [&](int64_t a, int64_t b) {
      float lo = 1e9f, hi = -1e9f;
      for (int64_t k = a; k <= b; ++k) {
        lo = std::min(lo, static_cast<float>(kick[static_cast<size_t>(k)]));
        hi = std::max(hi, static_cast<float>(kick[static_cast<size_t>(k)]));
      }
      return std::make_pair(lo, hi);
    };
    EXPECT_EQ(std::make_pair(direct[i].min, direct[i].max), extremes(first, last));
    const auto own = extremes(first, std::max(first, last - 1));
    EXPECT_LE(withPyramid[i].min, own.first);
    EXPECT_GE(withPyramid[i].max, own.second);
    const auto wider = extremes(std::max<int64_t>(0, first - 64), std::min<int64_t>(95999, last + 64));
    EXPECT_GE(withPyramid[i].min, wider.first);
    EXPECT_LE(withPyramid[i].max, wider.second);
  }
}

TEST_F(DataDrawerTest, ZoomedFarInWithoutAPyramidOnlyAThirdIsFolded) {
  std::vector<double> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[static_cast<size_t>(i)] = i / 100.0;
  Show(ramp, 100, 100 + 100 * 20.0, false);  // 20 px per sample: spp 0.05
  ASSERT_LE(drawer.SamplesPerPixel(), 1.0);
  ASSERT_TRUE(drawer.ComputeColumns(IRECT(100, 0, 1100, 500)));
  for (const DataDrawer::Column& c : drawer.WavePoints) {
    // Each column spans at most one sample step: trunc(first + 0.33) = first.
    EXPECT_EQ(c.min, c.max);
  }
  EXPECT_EQ(drawer.WavePoints[40].min, static_cast<float>(ramp[1]));  // x = 120: sample 1
}

TEST_F(DataDrawerTest, ThePyramidOfTheDrawersOwnDataIsBuiltWhenItDraws) {
  Show(Kick(96000), 100, 1100, false);
  drawer.SetData(std::vector<double>(96000, 0.25));  // other data: built at once
  EXPECT_TRUE(drawer.Pyramid.IsUsable());
  drawer.SetData(samples);  // its own: the old pyramid goes, none is built yet
  EXPECT_FALSE(drawer.Pyramid.IsUsable());
  const IRECT area(0, 0, 1200, 500);
  ASSERT_TRUE(drawer.ComputeColumns(area));
  EXPECT_TRUE(drawer.Pyramid.IsUsable());
  EXPECT_EQ(drawer.Pyramid.Written(), 96000);
  const std::vector<DataDrawer::Column> lazy = drawer.WavePoints;
  DataDrawer eager;
  eager.Bind(&rig.hub, IRECT(100, 50, 1100, 450));
  eager.Bridge = &bridge;
  const std::vector<double> copy = samples;
  eager.Data = &copy;
  eager.SetData(samples);  // not its own Data: built at once
  ASSERT_TRUE(eager.Pyramid.IsUsable());
  ASSERT_TRUE(eager.ComputeColumns(area));
  ASSERT_EQ(eager.WavePoints.size(), lazy.size());
  for (size_t i = 0; i < lazy.size(); ++i) {
    ASSERT_EQ(eager.WavePoints[i].min, lazy[i].min) << i;
    ASSERT_EQ(eager.WavePoints[i].max, lazy[i].max) << i;
  }
}

TEST_F(DataDrawerTest, AStalePyramidIsNotUsed) {
  Show(std::vector<double>(5000, 0.5), 100, 1100);
  samples.assign(5000, -0.25);  // changed without SetData, same length
  drawer.SetData(std::vector<double>(4000, 0.5));  // a pyramid of another length
  ASSERT_TRUE(drawer.ComputeColumns(IRECT(0, 0, 1200, 500)));
  EXPECT_EQ(drawer.WavePoints[10].max, -0.25f);
}

TEST_F(DataDrawerTest, HeightsFollowGainTopAndBottomValues) {
  const IRECT clamp(0, 0, 1200, 500);  // drawer rect 50..450: H 400, cy 250
  EXPECT_FLOAT_EQ(drawer.ValueToY(1.0, 250, clamp), 50);
  EXPECT_FLOAT_EQ(drawer.ValueToY(-1.0, 250, clamp), 450);
  drawer.Gain = 2.f;
  EXPECT_FLOAT_EQ(drawer.ValueToY(0.25, 250, clamp), 150);
  EXPECT_FLOAT_EQ(drawer.ValueToY(100.0, 250, IRECT(0, 40, 10, 460)), 40);  // clamped
  drawer.Gain = 1.f;
  drawer.TopValue = drawer.BottomValue = 0.3;
  EXPECT_FLOAT_EQ(drawer.ValueToY(0.9, 250, clamp), 450);  // cy + H / 2
}

TEST_F(DataDrawerTest, SilenceIsALineOrABandAtTheCentre) {
  struct Case {
    const char* name;
    int n;  // 2000: envelope (spp 2); 400000: segments (spp 400)
  } cases[] = {{"envelope", 2000}, {"segments", 400000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(std::vector<double>(static_cast<size_t>(c.n), 0.0), 100, 1100);
    drawer.Redraw = true;
    widgetstest::TestGfx canvas(delegate, 1200, 500);
    widgetstest::DrawFrame(canvas, [&](ikit::igfx::IGfx& gfx) { drawer.Render(gfx); });
    EXPECT_GE(widgetstest::CountInk(canvas, 100, 249, 1100, 251, 100), 990);
    EXPECT_EQ(widgetstest::CountInk(canvas, 0, 0, 1200, 247), 0);
    EXPECT_EQ(widgetstest::CountInk(canvas, 0, 253, 1200, 500), 0);
  }
}

TEST_F(DataDrawerTest, PositiveValuesAreDrawnAboveTheCentreByBothDrawings) {
  Show(std::vector<double>(3000, 0.6), 100, 1100);
  drawer.Redraw = true;
  widgetstest::TestGfx canvas(delegate, 1200, 500);
  widgetstest::DrawFrame(canvas, [&](ikit::igfx::IGfx& gfx) {
    drawer.Render(gfx);
    drawer.DrawData(gfx, IRECT(0, 0, 90, 100), samples, ikit::igfx::IPattern(IColor(255, 0, 255, 0)), {});
  });
  EXPECT_GT(widgetstest::CountInk(canvas, 100, 50, 1100, 249, 100), 0);
  EXPECT_EQ(widgetstest::CountInk(canvas, 100, 252, 1100, 500), 0);
  EXPECT_GT(widgetstest::CountInk(canvas, 0, 0, 90, 49, 100), 0);  // direct drawing: +1 at the top
  EXPECT_EQ(widgetstest::CountInk(canvas, 0, 52, 90, 100), 0);
}

TEST_F(DataDrawerTest, DirectDrawingStrokesFourColumnsPerPixel) {
  drawer.DrawData(*g, IRECT(10, 10, 20, 30), Kick(480), ikit::igfx::IPattern(IColor(255, 0, 255, 0)), {});
  EXPECT_EQ(drawer.DataPoints.size(), 41u);  // x = 10, 10.25, ... 20
  EXPECT_EQ(drawer.DataPoints.back().x, 20.f);
  drawer.DrawData(*g, IRECT(10, 10, 20, 30), {}, ikit::igfx::IPattern(IColor(255, 0, 255, 0)), {});
  EXPECT_EQ(drawer.DataPoints.size(), 41u);  // empty samples: nothing happens
}

TEST_F(DataDrawerTest, PictureOfEveryDrawingMode) {
  // Four drawers in four bands over one bridge: envelope filled, envelope
  // outline, zoomed out (segments), and zoomed in (segments); the sampler's
  // preview below them.
  widgetstest::TestGfx canvas(delegate, 1200, 500);
  struct Band {
    const char* name;
    int n;
    bool outline;
    IColor colour;
  } bands[] = {{"envelope filled", 96000, false, IColor(255, 255, 127, 0)},
               {"envelope outline", 96000, true, IColor(255, 90, 200, 255)},
               {"segments, zoomed out", 480000, false, IColor(255, 255, 90, 140)},
               {"segments, zoomed in", 600, false, IColor(255, 160, 255, 120)}};
  widgetstest::DrawFrame(canvas, [&](ikit::igfx::IGfx& gfx) {
    for (int i = 0; i < 4; ++i) {
      const Band& b = bands[i];
      DataDrawer d;
      const float top = 5.f + 100.f * i;
      d.Bind(&rig.hub, IRECT(100, top, 1100, top + 95.f));
      d.Bridge = &bridge;
      d.OutlineMode = b.outline;
      d.WaveColor = VELMOR::VelmorColor(b.colour);
      std::vector<double> data = Kick(b.n);
      *bridge.Resolution = b.n;
      bridge.SetViewFromPixels(0.0, b.n, 100, 1100, false, true);
      d.Data = &data;
      d.SetData(data);
      d.Redraw = true;
      gfx.DrawRect(IColor(255, 70, 70, 70), d.Rect);
      d.Render(gfx);
    }
    drawer.DrawData(gfx, IRECT(100, 410, 1100, 495), Kick(96000), ikit::igfx::IPattern(IColor(255, 0, 255, 0)), {});
    gfx.DrawRect(IColor(255, 70, 70, 70), IRECT(100, 410, 1100, 495));
  }, IColor(255, 20, 18, 40));
  widgetstest::KeepPng(canvas, "waveforms.png");
  // Each band holds ink of its own colour near its start.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(bands[i].name);
    int own = 0;
    for (int y = 5 + 100 * i; y < 100 + 100 * i; ++y) {
      for (int x = 101; x < 140; ++x) {
        const uint32_t p = widgetstest::Pixel(canvas, x, y);
        const IColor& c = bands[i].colour;
        if (std::abs(int((p >> 16) & 0xFF) - c.R) < 8 && std::abs(int((p >> 8) & 0xFF) - c.G) < 8 &&
            std::abs(int(p & 0xFF) - c.B) < 8)
          ++own;
      }
    }
    EXPECT_GT(own, 20);
  }
}

}  // namespace
