// The cursor animation: no editor, no animation; a second click on the same
// control shows nothing; the square stays inside the editor while the
// triangles keep to the true centre; the last frame fades to nothing and no
// frame follows it; and a picture of one frame.
#include "widgets/CursorAnimation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "platform/common/StandIn.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::CursorAnimation;

// Fixture that runs the animation on a manual clock, so progress depends only on AdvanceMs and not
// on how long a test takes.
class CursorAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    hub.API = &api;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.ShareManagers();
    animation = std::make_unique<CursorAnimation>(&hub, "CursorAnimation");
  }
  void TearDown() override {
    // The animation goes first, while the editor and the hub it was built on still exist.
    animation.reset();
    api.CloseEditor();
    standin::ResetAll();
  }
  static void AdvanceMs(double ms) { standin::Clock::AdvanceNs(static_cast<uint64_t>(ms * 1e6)); }

  TestApi api;
  VELMOR::Hub hub;
  std::unique_ptr<CursorAnimation> animation;
};

}  // namespace

TEST_F(CursorAnimationTest, NothingWithoutAnEditor) {
  ASSERT_TRUE(hub.PlayCursorAnimation);
  // The call goes through the hub, as a widget would make it. With no editor open it must neither
  // leave a pending run nor create a control.
  hub.PlayCursorAnimation(IRECT(10, 10, 50, 30));
  EXPECT_FALSE(animation->Pending);
  EXPECT_EQ(animation->Plane.Control, nullptr);
  EXPECT_EQ(animation->Plane.Name(), "PL:CursorAnimation");
}

TEST_F(CursorAnimationTest, RunsOnceForTheSameControlAndAgainAfterAnother) {
  TestGfx* g = api.OpenEditor();
  const IRECT first(100, 100, 140, 120);
  const IRECT second(300, 100, 340, 120);
  struct Step {
    const char* name;
    IRECT rect;
    bool runs;
  } steps[] = {{"first click", first, true},
               {"same control again", first, false},
               {"another control", second, true},
               {"the first again", first, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    animation->Play(step.rect);
    // Pending is set even for a repeated control; whether the animation really runs shows only
    // after the next frame.
    EXPECT_TRUE(animation->Pending);
    ASSERT_NE(animation->Plane.Control, nullptr);
    EXPECT_EQ(g->GetControl(g->NControls() - 1), animation->Plane.Control);  // on top
    Frame(*g);
    EXPECT_EQ(animation->Running, step.runs);
    // 444 ms is the whole run: the fade test below reaches half progress at 222 ms and the end at
    // 444 ms.
    AdvanceMs(444.0);
    Frame(*g);
    EXPECT_FALSE(animation->Running);
    EXPECT_TRUE(animation->Finished);
    animation->Finished = false;  // the main object's idle step
    animation->Plane.Remove(g);
  }
}

TEST_F(CursorAnimationTest, SquareStaysInsideTheEditorAroundTheTrueCentre) {
  api.OpenEditor();
  // The centre (1195, 495) is 5 units from the right and bottom edges of the 1200 by 500 editor,
  // so the square has to be pushed inwards while CenterX and CenterY stay put.
  animation->Play(IRECT(1190, 490, 1200, 500));
  const IRECT square = animation->Plane.Rect();
  const float side = 2.f * animation->SizeUnit();
  EXPECT_NEAR(square.W(), side, 1e-3f);
  EXPECT_FLOAT_EQ(square.R, 1200.f);
  EXPECT_FLOAT_EQ(square.B, 500.f);
  EXPECT_DOUBLE_EQ(animation->CenterX, 1195.0);
  EXPECT_DOUBLE_EQ(animation->CenterY, 495.0);
}

TEST_F(CursorAnimationTest, FramesFadeOutAndTheLastDrawsNothing) {
  TestGfx* g = api.OpenEditor();
  // A plain backdrop gives unlit pixels a known value: (20, 20, 30) reads back as 0xFF14141E.
  auto* backdrop = new FunctionControl(IRECT(0, 0, 1200, 500));
  backdrop->draw = [](IGfx& gg) { gg.FillRect(IColor(255, 20, 20, 30), IRECT(0, 0, 1200, 500)); };
  g->AddControl(backdrop, "", 0);
  animation->Play(IRECT(580, 230, 620, 270));
  const float u = animation->SizeUnit();
  const int x = 600;
  // Pixel row of the upper triangle at progress p. It climbs from 0.21 units above the centre at p
  // = 0 to 0.42 at p = 1, so each sample must follow it.
  auto upperY = [&](double p) { return static_cast<int>(250.0 - 0.21 * u - 0.21 * u * p); };

  Frame(*g);  // starts: the upper triangle 0.21 units above the centre, at weight 0.5
  const uint32_t lit = Pixel(*g, x, upperY(0.0) + 1);
  EXPECT_NE(lit, 0xFF14141Eu);
  AdvanceMs(222.0);
  backdrop->SetDirty(false);
  Frame(*g);
  const uint32_t dimmer = Pixel(*g, x, upperY(0.5) + 1);
  EXPECT_NE(dimmer, 0xFF14141Eu);
  // Compares the lowest colour byte only; a smaller value means the triangle has faded towards the
  // backdrop.
  EXPECT_LT(dimmer & 0xFF, lit & 0xFF);
  AdvanceMs(222.0);
  backdrop->SetDirty(false);
  Frame(*g);  // p = 1: weight 0, then the end
  EXPECT_EQ(Pixel(*g, x, upperY(1.0) + 1), 0xFF14141Eu);
  EXPECT_TRUE(animation->Finished);
  EXPECT_FALSE(Frame(*g)) << "an ended animation asks for no frame";

  // A picture of one frame, four times larger.
  TestDelegate delegate;
  TestGfx big(delegate, 120, 80, 4.f);
  // The state is set by hand instead of through Play, because DrawFrame is called directly on a
  // second graphics object. The centre (60, 40) is the middle of its 120 by 80 area.
  animation->Finished = false;
  animation->Running = true;
  animation->CenterX = 60.0;
  animation->CenterY = 40.0;
  animation->Timer.Start();
  // Must follow the timer's start; 100 of 444 ms puts the picture at a progress of about 0.23.
  AdvanceMs(100.0);
  DrawInFrame(big, [&](IGfx& gg) {
    gg.FillRect(IColor(255, 20, 20, 30), IRECT(0, 0, 120, 80));
    animation->DrawFrame(gg);
  });
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "widgets";
  std::filesystem::create_directories(dir);
  if (auto img = big.GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG((dir / "cursor-animation.png").string());
}

TEST_F(CursorAnimationTest, HubCallbackOutlivesTheAnimationHarmlessly) {
  api.OpenEditor();
  // The hub keeps its callback after this, so the call below must notice that its target is gone.
  // The test passes by returning normally.
  animation.reset();
  ASSERT_TRUE(hub.PlayCursorAnimation);
  hub.PlayCursorAnimation(IRECT(10, 10, 50, 30));  // nothing left to play
}
