// The draw adjuster: toggle and weight gestures with their callbacks, drag
// scaling by the size unit, the locked mode, which content function draws
// at which weight, the five-value settings text, and a picture.
#include "widgets/DrawAdjuster.h"

#include <string>
#include <vector>

#include "planes/Plane.h"
#include "planes/RectHelpers.h"
#include "tests/widgets/WidgetTestRig.h"
#include "widgets/WidgetGeometry.h"

namespace {

using namespace widgetstest;
using VELMOR::DrawAdjuster;

// Each test gets a fresh fixture, so adjuster state and the log never carry over between tests,
// but they do build up across the gestures within one test.
class DrawAdjusterTest : public WidgetTest {
 protected:
  // The callbacks append to one shared log, so a test can compare the order of change and toggle
  // calls as well as their number.
  DrawAdjusterTest() {
    // A content rectangle whose size unit is 10.
    const IRECT content(0.f, 0.f, 600.f, 247.2136f);
    hub.Master->SetBounds(&content);
    adjuster.Hub = &hub;
    adjuster.HitRect = IRECT(0.f, 0.f, 100.f, 20.f);  // weight part 0..70, toggle part 70..100
    adjuster.OnChange = [this] { log.push_back("change"); };
    adjuster.OnToggle = [this] { log.push_back("toggle"); };
    // Lets drags count from the first move; with false, the gesture ends as a click and leaves the
    // weight alone.
    dragged.MovedBeyondClick = true;
  }
  // Runs a whole press, drag and release in the weight part (x = 10). Upward means a smaller y,
  // hence the negated delta; negative units drag downward.
  void DragUp(float units) {
    adjuster.OnMouseDown(10.f, 10.f);
    adjuster.OnMouseDrag(dragged, 10.f, 10.f - units, 0.f, -units);
    adjuster.OnMouseUp(10.f, 10.f - units);
  }

  DrawAdjuster adjuster;
  VELMOR::Plane dragged;
  std::vector<std::string> log;
};

// The long OffWeight text is the float nearest 0.1 widened to double, so the exact comparison
// depends on the field staying a float.
TEST_F(DrawAdjusterTest, DefaultsWriteTheirFiveValues) {
  EXPECT_EQ(DrawAdjuster().WriteState(),
            "<ModeA>1</ModeA><OnWeight>1</OnWeight><OffWeight>0.1000000014901161</OffWeight><IsOn>1</IsOn>"
            "<OnLocked>0</OnLocked>");
}

// The source differs from the defaults in every field except OffWeight, so a field that was not
// written or read back would show up in the second WriteState.
TEST_F(DrawAdjusterTest, SettingsReadBackAndMissingOrBadValuesKeepTheirField) {
  DrawAdjuster source;
  source.ModeA = false;
  source.OnWeight = 0.35f;
  source.IsOn = false;
  source.OnLocked = true;
  const std::string text = source.WriteState();
  DrawAdjuster copy;
  EXPECT_TRUE(copy.ReadState(VELMOR::StorageProcessor::Process(text), text));
  EXPECT_EQ(copy.WriteState(), text);

  const std::string huge = "<OnWeight>1e300</OnWeight>";  // no float holds it
  EXPECT_FALSE(copy.ReadState(VELMOR::StorageProcessor::Process(huge), huge));
  EXPECT_EQ(copy.OnWeight, 0.35f);

  // A false result does not mean that nothing was applied: the valid IsOn and OffWeight are taken
  // although OnWeight cannot be read.
  const std::string partial = "<IsOn>0</IsOn><OnWeight>abc</OnWeight><OffWeight>2.5</OffWeight>";
  EXPECT_FALSE(copy.ReadState(VELMOR::StorageProcessor::Process(partial), partial));
  EXPECT_TRUE(copy.OnLocked);            // missing: unchanged
  EXPECT_EQ(copy.OnWeight, 0.35f);       // not a number: unchanged
  EXPECT_EQ(copy.OffWeight, 2.5f);       // not clamped on reading
  EXPECT_FALSE(copy.IsOn);
}

// With a size unit of 10, the full range of 1.0 takes 40 pixels: 20 up adds 0.5, so 0.4 becomes
// 0.9. The next 20 would give 1.4 and stops at 1, and 100 down stops at the lower bound of 0.1,
// not at 0.
TEST_F(DrawAdjusterTest, FourSizeUnitsOfTravelCoverTheWeightRange) {
  ASSERT_NEAR(VELMOR::SizeUnitOf(&hub), 10.f, 1e-3f);
  adjuster.OnWeight = 0.4f;
  DragUp(20.f);
  EXPECT_NEAR(adjuster.OnWeight, 0.9f, 1e-4f);
  DragUp(20.f);
  EXPECT_EQ(adjuster.OnWeight, 1.f);
  DragUp(-100.f);
  EXPECT_EQ(adjuster.OnWeight, 0.1f);
  EXPECT_TRUE(adjuster.Changed);

  adjuster.OnWeightFixed = true;  // drags leave OnWeight alone but still report
  log.clear();
  DragUp(20.f);
  EXPECT_EQ(adjuster.OnWeight, 0.1f);
  // One change comes from the drag step and one from the release.
  EXPECT_EQ(log, (std::vector<std::string>{"change", "change"}));
}

TEST_F(DrawAdjusterTest, ABoundAdjusterChangesTheModelsSettingsOnly) {
  VELMOR::DrawAdjusterSettings model;
  model.OnWeight = 0.4f;
  adjuster.BindSettings(model);
  DragUp(20.f);
  // There is no matching release here: the toggle part switches on the press itself.
  adjuster.OnMouseDown(90.f, 10.f);  // the toggle part
  EXPECT_NEAR(model.OnWeight, 0.9f, 1e-4f);
  EXPECT_FALSE(model.IsOn);
  EXPECT_EQ(adjuster.OnWeight, 1.f);  // its own fields stay as they were
  EXPECT_TRUE(adjuster.IsOn);
  // Copying a bound adjuster copies the binding, not the settings, so the copy refers to the same
  // model object.
  const DrawAdjuster copy = adjuster;
  EXPECT_EQ(&copy.Settings(), &model);
}

TEST_F(DrawAdjusterTest, ADragBelowTheClickRadiusChangesNothing) {
  dragged.MovedBeyondClick = false;
  DragUp(3.f);
  EXPECT_EQ(adjuster.OnWeight, 1.f);
  EXPECT_FALSE(adjuster.ModeA);  // released as a click in the weight part
}

// The drag that switches the adjuster on also moves the weight: 10 pixels are a quarter of the
// range, so 0.5 becomes 0.75. The toggle is reported before the two changes. In the second half
// the same travel takes OffWeight from its default 0.1 to 0.35.
TEST_F(DrawAdjusterTest, DraggingAnAdjusterThatIsOffSwitchesItOn) {
  adjuster.IsOn = false;
  adjuster.OnWeight = 0.5f;
  DragUp(10.f);
  EXPECT_TRUE(adjuster.IsOn);
  EXPECT_NEAR(adjuster.OnWeight, 0.75f, 1e-4f);
  EXPECT_EQ(log, (std::vector<std::string>{"toggle", "change", "change"}));

  adjuster.IsOn = false;
  adjuster.DragSwitchesOn = false;  // the off weight moves instead
  DragUp(10.f);
  EXPECT_FALSE(adjuster.IsOn);
  EXPECT_NEAR(adjuster.OffWeight, 0.35f, 1e-4f);
}

TEST_F(DrawAdjusterTest, PressesAndClicksByPart) {
  // The split lies at x = 70, so 30 is in the weight part, 85 in the toggle part and 300 outside
  // both. The expected logs also fix the callback order, which differs: the toggle part reports
  // change first, a click that switches reports toggle first.
  struct Row {
    const char* name;
    bool isOn;
    bool locked;
    bool clickToggles;
    float downX, upX;
    bool wantOn;
    bool wantModeA;
    std::vector<std::string> log;
  } rows[] = {
      {"toggle part switches off", true, false, false, 85.f, 85.f, false, true, {"change", "toggle"}},
      {"toggle part switches on", false, false, false, 85.f, 85.f, true, true, {"change", "toggle"}},
      {"click in the weight part flips ModeA", true, false, false, 30.f, 30.f, true, false, {"change"}},
      {"click in the weight part switches on", false, false, false, 30.f, 30.f, true, true, {"toggle", "change"}},
      {"click toggles when asked", true, false, true, 30.f, 30.f, false, true, {"toggle", "change"}},
      {"press and release outside", true, false, false, 300.f, 300.f, true, true, {}},
      {"locked: the toggle part is a weight press", true, true, false, 85.f, 85.f, true, false, {"change"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows share one adjuster, so each setting a gesture can alter is reset here; otherwise a
    // row would depend on the one before it.
    adjuster.IsOn = row.isOn;
    adjuster.OnLocked = row.locked;
    adjuster.ClickTogglesOnOff = row.clickToggles;
    adjuster.ModeA = true;
    adjuster.Changed = false;
    log.clear();
    adjuster.OnMouseDown(row.downX, 10.f);
    adjuster.OnMouseUp(row.upX, 10.f);
    EXPECT_EQ(adjuster.IsOn, row.wantOn);
    EXPECT_EQ(adjuster.ModeA, row.wantModeA);
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(adjuster.Changed, !row.log.empty());
    EXPECT_FALSE(adjuster.PressSeen);
  }
}

TEST_F(DrawAdjusterTest, ADragThatEndsOutsideStillCommits) {
  adjuster.OnMouseDown(10.f, 10.f);
  adjuster.OnMouseDrag(dragged, 10.f, 200.f, 0.f, 5.f);
  // Cleared after the drag step, so what is checked below can only come from the release.
  log.clear();
  adjuster.Changed = false;
  adjuster.OnMouseUp(500.f, 200.f);
  EXPECT_TRUE(adjuster.Changed);
  EXPECT_EQ(log, std::vector<std::string>{"change"});
  adjuster.OnMouseUp(500.f, 200.f);  // no press seen any more
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(DrawAdjusterTest, TheContentIsDrawnByTheFunctionOfTheStateAtItsWeight) {
  OpenEditor();
  std::vector<std::string> calls;
  auto recorder = [&](const char* name) {
    // The name is captured by value because the recorder's parameter is gone by the time the
    // content function runs; calls outlives every draw and is captured by reference.
    return DrawAdjuster::ContentFunc([&calls, name](IGfx&, const IRECT& r, const IBlend& blend) {
      calls.push_back(std::string(name) + " " + VELMOR::ToStringFixed(blend.mWeight, 1) + " " +
                      std::to_string(int(r.W())));
    });
  };
  // The adjuster stores only the addresses of these functions, so they must be named objects that
  // live through all the draws below.
  const DrawAdjuster::ContentFunc main = recorder("main"), alt = recorder("alt"), off = recorder("off");
  adjuster.OnWeight = 0.8f;
  adjuster.OffWeight = 0.3f;
  DrawInFrame(*g, [&](IGfx& gg) {
    // No content function is set yet, so this draw records nothing: seven draws give six entries.
    adjuster.Draw(gg, IRECT(0, 0, 100, 20), VELMOR::NoRect());
    adjuster.DrawMain = &main;
    adjuster.Draw(gg, IRECT(0, 0, 100, 20), IRECT(0, 0, 200, 20));  // drawn in the second rectangle
    adjuster.ModeA = false;
    adjuster.Draw(gg, IRECT(0, 0, 100, 20), VELMOR::NoRect());  // no alternative: the main one
    adjuster.DrawAlt = &alt;
    adjuster.Draw(gg, IRECT(0, 0, 100, 20), VELMOR::NoRect());
    adjuster.IsOn = false;
    // Without an off function the main one is used at OffWeight, even though ModeA is false and an
    // alternative is set.
    adjuster.Draw(gg, IRECT(0, 0, 100, 20), VELMOR::NoRect());
    adjuster.DrawOff = &off;
    adjuster.Draw(gg, IRECT(0, 0, 100, 20), VELMOR::NoRect());
    adjuster.OnLocked = true;  // behaves as on
    adjuster.Draw(gg, IRECT(0, 0, 100, 20), VELMOR::NoRect());
  });
  // The last number is the content width, 70 percent of the rectangle drawn in: 140 for the 200
  // wide one, 70 for the 100 wide ones.
  EXPECT_EQ(calls, (std::vector<std::string>{"main 0.8 140", "main 0.8 70", "alt 0.8 70", "main 0.3 70",
                                             "off 0.3 70", "alt 0.8 70"}));
  EXPECT_EQ(adjuster.HitRect, IRECT(0, 0, 100, 20));
}

TEST_F(DrawAdjusterTest, Picture) {
  OpenEditor();
  AddBackground();
  const DrawAdjuster::ContentFunc wave = [](IGfx& gg, const IRECT& r, const IBlend& blend) {
    for (int i = 0; i < 12; ++i) {
      const float x = r.L + r.W() * (i + 0.5f) / 12.f;
      const float h = r.H() * 0.4f * std::abs(std::sin(i * 0.7f));
      gg.DrawLine(IColor(255, 0, 220, 220), x, r.MH() - h, x, r.MH() + h, &blend, 2.f);
    }
  };
  struct Look {
    bool on, locked, round;
    float weight;
  } looks[] = {{true, false, true, 1.f}, {false, false, true, 0.3f}, {true, true, true, 0.6f},
               {true, false, false, 0.5f}};
  std::vector<DrawAdjuster> adjusters(std::size(looks));
  DrawInFrame(*g, [&](IGfx& gg) {
    gg.FillRect(kBackground, IRECT(0, 0, 1200, 500));
    for (size_t i = 0; i < adjusters.size(); ++i) {
      DrawAdjuster& a = adjusters[i];
      a.IsOn = looks[i].on;
      a.OnLocked = looks[i].locked;
      a.RoundMarker = looks[i].round;
      // Both weights get the same value, so the look that is off shows its listed weight too.
      a.OnWeight = a.OffWeight = looks[i].weight;
      a.DrawMain = &wave;
      a.Draw(gg, IRECT(40.f, 40.f + i * 50.f, 240.f, 80.f + i * 50.f), VELMOR::NoRect());
    }
  });
  KeepWidgetPng(*g, "draw_adjusters.png");
  // Samples the third adjuster, whose rectangle spans y 140 to 180: y = 160 is its middle, and
  // 0.85 of the width is the middle of the toggle part, which runs from 0.7 to 1.
  EXPECT_EQ(Rgb(40.f + 200.f * 0.85f, 60.f + 100.f), 0xFF7F00u);  // the locked marker is orange
}

}  // namespace
