// The data-to-pixel bridge: reset and mapping, its view text, drag scroll and
// zoom with their limits, snap back, the glide on the toolkit's clock, and
// views read from texts.
#include "planes/DataPixelBridge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "planes/Hub.h"
#include "platform/common/StandIn.h"

using VELMOR::DataPixelBridge;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

const IMouseMod kLeft(true, false);

// Gives each test a fresh bridge and a clock that is moved by hand. The hub is declared before the
// bridge that is constructed with its address, so it is destroyed after it.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    // On the manual clock a glide ages by exactly what AdvanceMs adds, which lets the tests
    // compute its distances.
    standin::Clock::UseManual(true, 5'000'000'000ull);
  }
  void TearDown() override { standin::ResetAll(); }

  // The default plane is 1000 pixels long, so a fraction of the plane times 1000 is a pixel: PSP
  // 0.1 is pixel 100. The direction is set before Construct, which already leaves a fitted view
  // behind.
  void Build(IRECT rect = IRECT(0.f, 0.f, 1000.f, 100.f), bool horizontal = true) {
    bridge.Horizontal = horizontal;
    bridge.Construct(&hub, "Bridge", -1, &rect, nullptr, nullptr, false);
  }
  static void AdvanceMs(double ms) { standin::Clock::AdvanceNs(static_cast<uint64_t>(ms * 1e6)); }

  // A left-button drag from (x0, y) by (dx, dy) in one step, then the release.
  void Drag(float x0, float y, float dx, float dy, bool release = true) {
    bridge.HandleMouseDown(x0, y, kLeft);
    bridge.HandleMouseDrag(x0 + dx, y + dy, dx, dy, kLeft);
    // The release reports zero speed, so a plain Drag leaves no glide running that would move the
    // view later.
    if (release) bridge.HandleMouseUp(kLeft, false, x0 + dx, y + dy, 0.0, 0.0);
  }

  VELMOR::Hub hub;
  DataPixelBridge bridge;
};

}  // namespace

// A tenth of the plane stays free at each end, so data 0 to 1 covers Z = 0.9 - 0.1 = 0.8 of it. DS
// and DE are the data values at the plane's own edges: -0.1 / 0.8 = -0.125 and (1 - 0.1) / 0.8 =
// 1.125.
TEST_F(BridgeTest, ResetFitsTheDataBetweenTheMargins) {
  Build();
  const DataPixelBridge::View& v = bridge.Current;
  EXPECT_DOUBLE_EQ(v.Z, 0.8);
  EXPECT_DOUBLE_EQ(v.PSP, 0.1);
  EXPECT_DOUBLE_EQ(v.PEP, 0.9);
  EXPECT_DOUBLE_EQ(v.DS, -0.125);
  EXPECT_DOUBLE_EQ(v.DE, 1.125);
  EXPECT_EQ(bridge.GetViewState(), "<Z>0.8</Z><PSP>0.1</PSP><PEP>0.9</PEP><DS>-0.125</DS><DE>1.125</DE>");
  EXPECT_DOUBLE_EQ(bridge.DataToPixel(0.0), 100.0);
  EXPECT_DOUBLE_EQ(bridge.DataToPixel(1.0), 900.0);
  EXPECT_DOUBLE_EQ(bridge.PixelToData(500.0), 0.5);
  EXPECT_TRUE(bridge.IsDefaultView(0.01f));
}

// Pixels grow downwards, so on an inverted bridge data 0 lies near the bottom at 900, and DS
// belongs to the last pixel instead of the first.
TEST_F(BridgeTest, InvertedVerticalBridgeRunsUpwards) {
  Build(IRECT(0.f, 0.f, 100.f, 1000.f), false);
  EXPECT_DOUBLE_EQ(bridge.DataToPixel(0.0), 900.0);
  EXPECT_DOUBLE_EQ(bridge.DataToPixel(1.0), 100.0);
  EXPECT_DOUBLE_EQ(bridge.PixelToData(1000.0), bridge.Current.DS);
  EXPECT_DOUBLE_EQ(bridge.PixelToData(0.0), bridge.Current.DE);
}

TEST_F(BridgeTest, DragAlongScrollsAndAcrossZoomsAboutTheAnchor) {
  Build();
  Drag(500.f, 50.f, 100.f, 0.f);
  EXPECT_NEAR(bridge.GetStartPixel(), 200.0, 1e-6);
  EXPECT_NEAR(bridge.GetEndPixel(), 1000.0, 1e-6);
  EXPECT_TRUE(bridge.IsDefaultView(0.01f));  // moved, not zoomed

  bridge.ResetView(false, false);
  // The zoom is multiplied, not added to: 0.8 * 1.1 = 0.88. Data 0.5 sits under the press at pixel
  // 500 and has to stay there.
  Drag(500.f, 50.f, 0.f, 10.f);  // ten units down: ten percent closer, the middle stays
  EXPECT_NEAR(bridge.Current.Z, 0.88, 1e-9);
  EXPECT_NEAR(bridge.DataToPixel(0.5), 500.0, 1e-6);
  EXPECT_FALSE(bridge.IsDefaultView(0.01f));
}

TEST_F(BridgeTest, ZoomAndScrollStayWithinTheirLimits) {
  Build();
  for (int i = 0; i < 100; ++i) Drag(500.f, 50.f, 0.f, 50.f);  // far in: 100 steps get 1 / 0.01 pixels each
  EXPECT_NEAR(bridge.Current.Z, 10.0, 1e-5);
  for (int i = 0; i < 100; ++i) Drag(500.f, 50.f, 0.f, -50.f);
  EXPECT_NEAR(bridge.Current.Z, 0.25, 1e-5);

  bridge.ResetView(false, false);
  // 150 units across add 150 percent: 0.8 * 2.5 = 2.
  Drag(500.f, 50.f, 0.f, 150.f);  // zoomed in (Z 2)
  // Both ends move by the same distance, so the zoom stays at 2 and the scroll limit alone decides
  // where the data stops.
  bridge.Scroll(-50000.f, -50000.f, true);
  EXPECT_NEAR(bridge.Current.PEP, 0.25, 1e-9);  // a quarter of the plane still shows data
  bridge.Scroll(50000.f, 50000.f, true);
  EXPECT_NEAR(bridge.Current.PSP, 0.75, 1e-9);
}

TEST_F(BridgeTest, SnapBackResetsAViewZoomedOutBelowTheFit) {
  Build();
  bridge.SnapBack = true;
  int resets = 0;
  bridge.OnReset = [&] { ++resets; };
  // The release is held back so that the view can be seen below the fit before the mouse-up below
  // snaps it back.
  Drag(500.f, 50.f, 0.f, -30.f, false);
  EXPECT_LT(bridge.Current.Z, 0.8);
  bridge.HandleMouseUp(kLeft, true, 500.f, 20.f, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(bridge.Current.Z, 0.8);
  EXPECT_EQ(resets, 1);
}

// The speed falls with the glide's age as (1 - age / 4000) to a fixed power. At 0.1 pixels per
// millisecond, 100 ms would cover 10 pixels undamped. The loop measures equal 100 ms steps, since
// steps of different length couldn't be compared, and lets the other 900 ms of each second pass in
// one unmeasured step.
TEST_F(BridgeTest, GlideSlowsDownAndEndsAfterFourSeconds) {
  Build();
  int edits = 0;
  bridge.OnViewEdited = [&] { ++edits; };
  bridge.HandleMouseDown(500.f, 50.f, kLeft);
  bridge.HandleMouseDrag(520.f, 50.f, 20.f, 0.f, kLeft);
  bridge.HandleMouseUp(kLeft, true, 520.f, 50.f, 0.1, 0.0);  // a tenth of a unit per millisecond
  EXPECT_TRUE(bridge.InertiaActive);
  EXPECT_EQ(edits, 1);

  double start = bridge.GetStartPixel();
  double previousStep = 1e9;
  for (double ms : {1000.0, 1000.0, 1000.0}) {
    AdvanceMs(100.0);
    bridge.StepInertia();
    const double step = bridge.GetStartPixel() - start;
    start = bridge.GetStartPixel();
    EXPECT_GT(step, 0.0);
    EXPECT_LT(step, previousStep);  // slower each time
    previousStep = step;
    AdvanceMs(ms - 100.0);
    bridge.StepInertia();
    start = bridge.GetStartPixel();
  }
  // The loop used up 3000 ms, so this step ends at age 3100: 10 * 0.225 to that power is about 0.9
  // pixels. The next step ends at 4100, past the glide's life.
  const double decayed = 10.0 * std::pow(1.0 - 3100.0 / 4000.0, 1.618033988749895);
  AdvanceMs(100.0);
  bridge.StepInertia();
  EXPECT_NEAR(bridge.GetStartPixel() - start, decayed, 1e-3);
  AdvanceMs(1000.0);
  bridge.StepInertia();
  EXPECT_FALSE(bridge.InertiaActive);

  bridge.StartInertia(500.f, 50.f, 1.0, 0.0, false);
  bridge.HandleMouseDown(500.f, 50.f, kLeft);  // a press stops it
  EXPECT_FALSE(bridge.InertiaActive);
}

// A held glide has no decay: 0.1 pixels per millisecond gives 100 pixels in each of the six
// seconds, two of them beyond the usual end.
TEST_F(BridgeTest, HeldGlideKeepsItsSpeedBeyondFourSeconds) {
  Build();
  bridge.HoldGlide = true;
  bridge.StartInertia(500.f, 50.f, 0.1, 0.0, true);
  double start = bridge.GetStartPixel();
  for (int i = 0; i < 6; ++i) {
    AdvanceMs(1000.0);
    bridge.StepInertia();
    EXPECT_NEAR(bridge.GetStartPixel() - start, 100.0, 1e-3);
    start = bridge.GetStartPixel();
    bridge.HoldGlide = false;  // once held, the glide stays held
  }
  EXPECT_TRUE(bridge.InertiaActive);
  bridge.InertiaActive = false;
  bridge.StepInertia();
  EXPECT_FALSE(bridge.HoldGlide);
}

// A positive InitialZoom fixes the zoom: neither the part of the drag that runs across nor the
// wheel may move it from 2. With -1 the reset goes back to the usual fit, which starts at pixel
// 100.
TEST_F(BridgeTest, InitialZoomAndLockKeepTheirPromises) {
  Build();
  bridge.InitialZoom = 2.0;
  bridge.ResetView(false, false);
  Drag(500.f, 50.f, 40.f, 30.f);
  // Wheel zoom is switched on so that the wheel would change the zoom if InitialZoom didn't hold
  // it.
  bridge.WheelZoom = bridge.WheelZoomAllowed = true;
  bridge.HandleMouseWheel(500.f, 50.f, 1.f, 1.f, kLeft);
  EXPECT_NEAR(bridge.Current.Z, 2.0, 1e-9);

  bridge.InitialZoom = -1.0;
  bridge.ResetView(false, false);
  bridge.Locked = true;
  const DataPixelBridge::View before = bridge.Current;
  Drag(500.f, 50.f, 40.f, 30.f);
  bridge.WheelScroll = false;
  bridge.HandleMouseWheel(500.f, 50.f, 1.f, 1.f, kLeft);
  bridge.StartInertia(500.f, 50.f, 1.0, 0.0, false);
  AdvanceMs(100.0);
  bridge.StepInertia();
  EXPECT_EQ(bridge.Current, before);
  // The lock stops the mouse and the glide but not a direct call: the start moves from 100 to 110.
  bridge.Scroll(10.f, 10.f, false);
  EXPECT_NEAR(bridge.GetStartPixel(), 110.0, 1e-6);
}

// A refused text must leave the view untouched, and 1e400 is refused because it is too large for a
// double. The data ends may be missing from a text that is taken.
TEST_F(BridgeTest, ViewsFromTextsAreTakenOnlyWhenSound) {
  Build();
  const DataPixelBridge::View reset = bridge.Current;
  struct Row {
    const char* name;
    const char* text;
    bool taken;
  } rows[] = {
      {"stored view", "<Z>2.9765262610766134</Z><PSP>-0.9626099557188783</PSP><PEP>2.0139162720685366</PEP>"
                      "<DS>0.3234004818330287</DS><DE>0.6593625709977493</DE>", true},
      {"letters", "<Z>abc</Z><PSP>0.1</PSP><PEP>0.9</PEP>", false},
      {"end before start", "<Z>0.8</Z><PSP>0.9</PSP><PEP>0.1</PEP>", false},
      {"not finite", "<Z>1e400</Z><PSP>0.1</PSP><PEP>0.9</PEP>", false},
      {"negative zoom", "<Z>-1</Z><PSP>0</PSP><PEP>1</PEP>", false},
      {"no zoom reads as 1", "<PSP>0</PSP><PEP>1</PEP>", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bridge.Current = reset;
    const VELMOR::StorageItem node = VELMOR::StorageProcessor::Process(row.text);
    EXPECT_EQ(bridge.SetViewState(node, row.text), row.taken);
    if (!row.taken) {
      EXPECT_EQ(bridge.Current, reset);
    }
  }
  // This reads what the last row left behind, so the row without a zoom has to stay last.
  EXPECT_DOUBLE_EQ(bridge.Current.Z, 1.0);
}

TEST_F(BridgeTest, AViewBeyondTheZoomLimitsIsBroughtWithinThem) {
  // Views saved by an owner whose resolution was 48000 steps, read back while
  // the bridge still counts its own 100 steps (an owner restores its view
  // before it sets its resolution): the zoom is held at the nearer limit
  // about the plane's middle, where the same data stays.
  Build();
  ASSERT_EQ(*bridge.Resolution, 100);
  // The middle's data value is (0.5 - PSP) / Z: (0.5 + 400) / 1000 = 0.4005 in the first row and
  // (0.5 - 0.3) / 0.01 = 20 in the second. Holding the zoom must not change it.
  struct Row {
    const char* name;
    const char* text;
    double zoom;
    double middleData;
  } rows[] = {
      {"zoomed in at 48 kHz", "<Z>1000</Z><PSP>-400</PSP><PEP>600</PEP><DS>0.4</DS><DE>0.401</DE>",
       bridge.MaxGestureZoom(), 0.4005},
      {"zoomed far out", "<Z>0.01</Z><PSP>0.3</PSP><PEP>0.31</PEP><DS>-30</DS><DE>70</DE>",
       bridge.MinGestureZoom(), 20.0},
      {"within the limits stays as saved", "<Z>2</Z><PSP>-0.5</PSP><PEP>1.5</PEP><DS>0.25</DS><DE>0.75</DE>", 2.0,
       0.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bridge.ResetView(false, false);
    const VELMOR::StorageItem node = VELMOR::StorageProcessor::Process(row.text);
    ASSERT_TRUE(bridge.SetViewState(node, row.text));
    const DataPixelBridge::View& v = bridge.Current;
    EXPECT_NEAR(v.Z, row.zoom, 1e-9 * row.zoom);
    // Z and the two ends describe the same span, so a held zoom has to move the ends with it; the
    // data values at the plane's edges follow in the same way.
    EXPECT_NEAR(v.PEP - v.PSP, row.zoom, 1e-9 * row.zoom);
    EXPECT_NEAR(bridge.PixelToData(500.0), row.middleData, 1e-9 * std::fabs(row.middleData));
    EXPECT_NEAR(bridge.PixelToData(0.0), v.DS, 1e-6);
    EXPECT_NEAR(bridge.PixelToData(1000.0), v.DE, 1e-6);
  }
  EXPECT_NEAR(bridge.MaxGestureZoom(), 10.0, 1e-5);  // 100 steps on 1000 pixels, 100 pixels a step
}

// A view is refused when its own text couldn't restore it. 0.10000000000000001 reads as the same
// double as 0.1, which leaves no span between the ends. This works on texts alone, without a
// bridge or a plane.
TEST(BridgeViewText, EveryViewTakenFromATextReadsBackFromItsOwnText) {
  struct Row {
    const char* name;
    const char* text;
    bool taken;
  } rows[] = {
      {"small but written", "<Z>0.000001</Z><PSP>0.5</PSP><PEP>0.500001</PEP>", true},
      {"zoom too small to write", "<Z>1e-60</Z><PSP>0</PSP><PEP>1</PEP>", false},
      {"ends too close to write apart", "<Z>1</Z><PSP>0.1</PSP><PEP>0.10000000000000001</PEP>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto view = VELMOR::BridgeViewFromText(VELMOR::StorageProcessor::Process(row.text), row.text, {});
    ASSERT_EQ(view.has_value(), row.taken);
    if (!view) continue;
    const std::string again = VELMOR::BridgeViewToText(*view);
    const auto reread = VELMOR::BridgeViewFromText(VELMOR::StorageProcessor::Process(again), again, {});
    ASSERT_TRUE(reread.has_value());
    EXPECT_DOUBLE_EQ(reread->Z, view->Z);
    EXPECT_DOUBLE_EQ(reread->PEP - reread->PSP, view->PEP - view->PSP);
  }
}

// With no size, turning pixels into fractions of the plane would divide by zero, and a NaN in the
// view would spread to later results. Once the plane has a size, a reset has to give the normal
// fit.
TEST_F(BridgeTest, ZeroSizedPlaneKeepsItsView) {
  Build(IRECT(0.f, 0.f, 0.f, 0.f));
  EXPECT_TRUE(std::isfinite(bridge.Current.Z));
  EXPECT_TRUE(std::isfinite(bridge.Current.PSP));
  bridge.Plane.Layout->Rect = IRECT(0.f, 0.f, 1000.f, 100.f);
  bridge.ResetView(false, false);
  EXPECT_DOUBLE_EQ(bridge.Current.PSP, 0.1);
}

TEST_F(BridgeTest, VerticalScrollThumbFollowsTheView) {
  Build(IRECT(0.f, 0.f, 100.f, 1000.f), false);
  bridge.Inverted = false;
  bridge.ResetView(false, false);
  EXPECT_FALSE(bridge.IsScrollable());
  EXPECT_EQ(bridge.GetScrollThumbRect(), IRECT(0.f, 100.f, 100.f, 900.f));  // the whole track
  // The two arguments move the start and the end separately: 100 - 400 = -300 and 900 + 1200 =
  // 2100.
  bridge.Scroll(-400.f, 1200.f, false);  // data from -300 to 2100: three times the track
  EXPECT_TRUE(bridge.IsScrollable());
  const IRECT thumb = bridge.GetScrollThumbRect();
  // The track runs from 100 to 900. Of 2400 data pixels 400 lie above it and 1200 below, so the
  // thumb goes from about 233.3 to 500, a third of the track.
  EXPECT_NEAR(thumb.T, 100.0 + 400.0 / 2400.0 * 800.0, 1e-3);
  EXPECT_NEAR(thumb.B, 900.0 - 1200.0 / 2400.0 * 800.0, 1e-3);

  bridge.Horizontal = true;
  const float lowest = std::numeric_limits<float>::lowest();
  // A horizontal bridge has no vertical thumb, and a rectangle of lowest floats says so.
  EXPECT_EQ(bridge.GetScrollThumbRect(), IRECT(lowest, lowest, lowest, lowest));
}

// Extreme views are brought within the limits when read, so the written text differs from the
// row's. Reading that text must change nothing more, which is why the two texts are compared
// exactly.
TEST_F(BridgeTest, AViewTakenFromATextWritesATextThatReadsBackToTheSameView) {
  Build();
  struct Row {
    const char* name;
    const char* text;
  } rows[] = {
      {"zoom far beyond the largest", "<Z>1e150</Z>"},
      {"zoom far below the smallest", "<Z>1e-11</Z><PSP>0</PSP><PEP>1</PEP>"},
      {"huge ends", "<Z>1</Z><PSP>-1e200</PSP><PEP>1e200</PEP><DS>-1e300</DS><DE>1e300</DE>"},
      {"within the limits", "<Z>2</Z><PSP>-0.5</PSP><PEP>1.5</PEP><DS>0.25</DS><DE>0.75</DE>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bridge.ResetView(false, false);
    ASSERT_TRUE(bridge.SetViewState(VELMOR::StorageProcessor::Process(row.text), row.text));
    const std::string written = bridge.GetViewState();
    SCOPED_TRACE(written);
    DataPixelBridge again;
    again.Horizontal = true;
    // The second bridge needs the same plane size, because the zoom limits depend on it and other
    // limits could change the view again.
    const IRECT rect(0.f, 0.f, 1000.f, 100.f);
    again.Construct(&hub, "Again", -1, &rect, nullptr, nullptr, false);
    ASSERT_TRUE(again.SetViewState(VELMOR::StorageProcessor::Process(written), written));
    EXPECT_EQ(again.GetViewState(), written);
  }
}
