// The slider: pointer-to-value mapping by orientation, clamping at the ends,
// the double-click reset, the owner's draw condition, where the line is
// drawn, and a picture.
#include "widgets/SliderUI.h"

#include <vector>

#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::SliderUI;

// Gathers in reported, in order, each value a slider passes to its callback, so the tests can
// check how often it ran as well as the result. The base class supplies the hub and the canvas
// that Build connects a slider to.
class SliderUITest : public WidgetTest {
 protected:
  SliderUITest() {
    OpenEditor();
    AddBackground();
  }
  void Build(SliderUI& s, const IRECT& r, bool visible = true) {
    s.Construct(&hub, "Slider", IColor(255, 40, 90, 160), [this](double v) { reported.push_back(v); });
    s.InitCallbacks();
    s.Layout->SetRect(r, true);
    // Without a draw condition the slider paints nothing but still handles the pointer, which the
    // test of the owner's permission relies on.
    if (visible) s.DrawCondition = [](IGfx*, IControl*, VELMOR::Plane*) { return true; };
    s.Attach(g);
  }

  std::vector<double> reported;
};

TEST_F(SliderUITest, PressesMapAlongTheLongerSideAndClampAtTheEnds) {
  // The value is the distance from the left or top edge divided by the longer side: (150 - 100) /
  // 200 = 0.25. The other coordinate is ignored, as x = 500 in the vertical row shows, and equal
  // sides count as horizontal.
  struct Row {
    const char* name;
    IRECT rect;
    float x, y;
    double value;
  } rows[] = {{"horizontal, 50 from the left", IRECT(100, 100, 300, 120), 150, 110, 0.25},
              {"beyond the left end", IRECT(100, 100, 300, 120), 20, 110, 0.0},
              {"beyond the right end", IRECT(100, 100, 300, 120), 900, 110, 1.0},
              {"vertical, top edge", IRECT(100, 100, 120, 300), 110, 100, 0.0},
              {"vertical, bottom edge", IRECT(100, 100, 120, 300), 110, 300, 1.0},
              {"vertical, a quarter down", IRECT(100, 100, 120, 300), 500, 150, 0.25},
              {"square: horizontal position", IRECT(100, 100, 200, 200), 175, 110, 0.75}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SliderUI s;
    Build(s, row.rect);
    // The rows share the fixture's list, so it has to be emptied before each press.
    reported.clear();
    // Calling the handler directly skips hit testing, which is how a press at x = 20 can reach a
    // strip that starts at 100.
    s.MouseDown(s.Control, s.Rect(), row.x, row.y, kLeft);
    EXPECT_EQ(s.SliderValue, row.value);
    EXPECT_EQ(reported, std::vector<double>{row.value});
    EXPECT_TRUE(s.Held);
  }
}

TEST_F(SliderUITest, DragsFollowOnlyWhileHeld) {
  SliderUI s;
  Build(s, IRECT(100, 100, 300, 120));
  s.MouseDrag(s.Control, s.Rect(), 200.f, 110.f, 0.f, 0.f, kLeft);
  EXPECT_TRUE(reported.empty());
  s.MouseDown(s.Control, s.Rect(), 150.f, 110.f, kLeft);
  // Only x matters on a horizontal strip: 250 gives 0.75 even at y = 400, and 350 would give 1.25
  // and is clamped to 1.
  s.MouseDrag(s.Control, s.Rect(), 250.f, 400.f, 100.f, 290.f, kLeft);  // off the strip
  s.MouseDrag(s.Control, s.Rect(), 350.f, 400.f, 100.f, 0.f, kLeft);
  EXPECT_EQ(reported, (std::vector<double>{0.25, 0.75, 1.0}));
  s.MouseUp(s.Control, s.Rect(), 350.f, 400.f, kLeft);
  EXPECT_FALSE(s.Held);
}

TEST_F(SliderUITest, ADoubleClickReportsThePressThenTheMiddleAndEndsTheDrag) {
  SliderUI s;
  Build(s, IRECT(100, 100, 300, 120));
  // With this off, the second click arrives as a double click and not as one more press.
  s.DblAsSingleClick = false;
  Down(150.f, 110.f);
  Up(150.f, 110.f);
  const IMouseMod mod = kLeft;
  g->HandleMouseDoubleClick(150.f, 110.f, &mod);
  EXPECT_EQ(reported, (std::vector<double>{0.25, 0.5}));
  // The double click has ended the hold, so this drag is ignored; otherwise x = 280 would set 0.9.
  s.MouseDrag(s.Control, s.Rect(), 280.f, 110.f, 160.f, 0.f, kLeft);
  EXPECT_EQ(s.SliderValue, 0.5);

  reported.clear();
  s.ResetToCenter();  // reported even though it is already the middle
  EXPECT_EQ(reported, std::vector<double>{0.5});
}

TEST_F(SliderUITest, DirectWritesRunNoCallbackAndAskForNoRedraw) {
  SliderUI s;
  Build(s, IRECT(100, 100, 300, 120));
  int redraws = 0;
  s.RedrawHook = [&] { ++redraws; };
  // Writing the field changes nothing but the number. An owner that wants it shown has to call
  // Redraw, as the drawing tests do.
  s.SliderValue = 0.9;
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(redraws, 0);
  s.MouseOver(s.Control, s.Rect(), 120.f, 110.f, kNoButton);  // hovering asks again
  EXPECT_EQ(redraws, 1);
}

TEST_F(SliderUITest, NothingIsDrawnUntilTheOwnerAllowsIt) {
  SliderUI s;
  Build(s, IRECT(100, 100, 300, 120), false);
  Frame(*g);
  EXPECT_EQ(Rgb(200.f, 110.f), kBackgroundRgb);
  s.MouseDown(s.Control, s.Rect(), 150.f, 110.f, kLeft);  // still reacts
  EXPECT_EQ(s.SliderValue, 0.25);
  s.DrawCondition = [](IGfx*, IControl*, VELMOR::Plane*) { return true; };
  s.Redraw(g);
  Frame(*g);
  // This is the fill colour given in Build, 40, 90, 160 in hex.
  EXPECT_EQ(Rgb(200.f, 110.f), 0x285AA0u);
  EXPECT_EQ(Rgb(150.f, 110.f), 0xFFFFFFu);  // the line 50 from the left edge
}

TEST_F(SliderUITest, ASquareSliderDrawsAHorizontalLine) {
  SliderUI s;
  Build(s, IRECT(100, 100, 200, 200));
  s.SliderValue = 0.3;
  s.Redraw(g);
  Frame(*g);
  EXPECT_EQ(Rgb(150.f, 130.f), 0xFFFFFFu);  // top + height x value
  // A vertical line for 0.3 would pass through this point, so finding the fill here rules one out.
  EXPECT_EQ(Rgb(130.f, 150.f), 0x285AA0u);
}

TEST_F(SliderUITest, Picture) {
  const double values[] = {0.0, 0.3, 0.5, 1.0};
  // The sliders are attached to the canvas, so they must outlive the frame and stay where they
  // are. Growing the vector moves the pointers, not the sliders.
  std::vector<std::unique_ptr<SliderUI>> sliders;
  for (size_t i = 0; i < std::size(values); ++i) {
    auto s = std::make_unique<SliderUI>();
    Build(*s, IRECT(40.f, 40.f + i * 30.f, 340.f, 60.f + i * 30.f));
    s->SliderValue = values[i];
    sliders.push_back(std::move(s));
  }
  auto v = std::make_unique<SliderUI>();
  Build(*v, IRECT(380.f, 40.f, 400.f, 150.f));
  v->SliderValue = 0.7;
  Frame(*g);
  KeepWidgetPng(*g, "sliders.png");
  // The second slider covers y 70 to 90, and its value of 0.3 puts the line at 40 + 0.3 * 300 =
  // 130.
  EXPECT_EQ(Rgb(130.f, 80.f), 0xFFFFFFu);
}

}  // namespace
