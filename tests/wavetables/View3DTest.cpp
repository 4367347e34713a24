// The 3D view of the editor window: its objects and their counts, the
// markers, the gestures that turn and zoom it, the sliders' scales and when
// the sliders show; and a picture.
#include <gtest/gtest.h>

#include <cmath>

#include "EditorRig.h"
#include "WaveFixtures.h"

namespace {

using namespace wavetest;
using VELMOR::Simple3D;
using VELMOR::WaveShapes;

// Adds scene helpers to the editor fixture. The tests tell scene objects apart by Id: 0 is a copy,
// 1 a wave line, 2 the morph marker and 3 the hover marker once it is filled. A table position p
// lies at x = (p - 0.5) * ScaleX, which is the sum behind the x values expected below.
class View3DTest : public EditorTest {
 protected:
  int CountKind(int kind) const {
    int n = 0;
    for (const auto& object : window.Scene.Objects) n += object && object->Id == kind ? 1 : 0;
    return n;
  }
  // The pointers are borrowed from objects the scene owns, so they must not be kept across a
  // rebuild; the tests fetch them again after a change. Null entries are skipped, as in CountKind.
  std::vector<const Simple3D::Object3D*> OfKind(int kind) const {
    std::vector<const Simple3D::Object3D*> result;
    for (const auto& object : window.Scene.Objects)
      if (object && object->Id == kind) result.push_back(object.get());
    return result;
  }
  // Stores the value before running the callback, so a callback that reads the slider already sees
  // it. The callback is called by hand because no mouse event does it here.
  void SetSlider(VELMOR::SliderUI& slider, double value) {
    slider.SliderValue = value;
    slider.ValueCallback(value);
  }
};

TEST_F(View3DTest, ADeferredSceneWaitsUntilTheViewIsShown) {
  // Has to be on before Build() and the table update, or those could already fill the scene.
  window.DeferScene = true;
  Build();
  window.UpdateWaveTable();
  EXPECT_TRUE(window.Scene.Objects.empty()) << "nothing built while no window shows it";
  Show();
  EXPECT_EQ(CountKind(0), 150);
  EXPECT_EQ(window.Scene.Objects.size(), 150u + 3u + 2u);
  // Attached, a change rebuilds at once.
  SetSlider(window.CopiesSlider, 0.0);
  EXPECT_EQ(CountKind(0), 0);
}

TEST_F(View3DTest, TheSceneHoldsCopiesWavesAndTwoSharedMarkers) {
  Build();
  EXPECT_EQ(CountKind(0), 150);
  EXPECT_EQ(CountKind(1), 3);
  EXPECT_EQ(CountKind(2), 1);  // the morph marker
  EXPECT_EQ(window.Scene.Objects.size(), 150u + 3u + 2u);
  // The scene and the window hold the same marker objects, so refilling a marker's points changes
  // the scene without a rebuild. They come last, after 150 copies and 3 wave lines, hence the
  // indices 153 and 154.
  EXPECT_EQ(window.Scene.Objects[153], window.MorphWave);
  EXPECT_EQ(window.Scene.Objects[154], window.HoverWave);
  EXPECT_TRUE(window.HoverWave->Points.empty());
  for (const auto* object : OfKind(1)) ASSERT_EQ(object->Points.size(), 256u);
  // Wave lines lie at their positions; the copies fade with depth.
  EXPECT_NEAR(OfKind(1)[1]->Points[0].x, 0.0, 1e-12);
  EXPECT_TRUE(OfKind(0)[0]->FadeByDistance);
  EXPECT_FLOAT_EQ(OfKind(0)[0]->FadeBase, 0.2f);
  EXPECT_EQ(OfKind(1)[0]->Thickness, 1.f);
  EXPECT_EQ(window.MorphWave->Thickness, 2.f);

  // The slider's 0 to 1 stands for 0 to 300 copies, so 1/300 gives exactly one.
  struct Row {
    const char* name;
    double slider;
    int copies;
  } rows[] = {{"none", 0.0, 0}, {"one, at the start", 1.0 / 300.0, 1}, {"all", 1.0, 300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetSlider(window.CopiesSlider, row.slider);
    EXPECT_EQ(CountKind(0), row.copies);
    const auto copies = OfKind(0);
    if (!copies.empty()) {
      EXPECT_NEAR(copies[0]->Points[0].x, -0.5 * window.ScaleX, 1e-12);
    }
    if (copies.size() == 300) {
      // 300 copies have 299 gaps between them, so the step is 1/299 of the table and not 1/300.
      EXPECT_NEAR(copies[1]->Points[0].x, (1.0 / 299.0 - 0.5) * window.ScaleX, 1e-12);
    }
  }
}

TEST_F(View3DTest, OneWaveAtPointThreeFillsEveryCopy) {
  Build(false);
  window.Table.CreateWave(0.3, 3, 888);
  window.UpdateWaveTable();
  const auto lines = OfKind(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0]->Points[0].x, (0.3 - 0.5) * window.ScaleX, 1e-12);
  // A single wave has no neighbour to blend with, so each copy has its heights, whatever the
  // copy's own position.
  for (const auto* copy : OfKind(0))
    for (int i : {0, 64, 200}) ASSERT_NEAR(copy->Points[i].y, lines[0]->Points[i].y, 1e-12);

  window.Table.Clear();
  window.UpdateWaveTable();
  // An empty table leaves out the two markers as well, not just copies and wave lines.
  EXPECT_TRUE(window.Scene.Objects.empty());
}

TEST_F(View3DTest, TheHoverMarkerFollowsTheStripWithinTheTable) {
  Build();
  window.ShowMorphWave = false;
  window.Strip.Hovered = true;
  // Position 1.4 lies beyond the table's end; the marker must stop at 1, where x is (1 - 0.5) *
  // ScaleX.
  window.Strip.MenuX = static_cast<float>(window.Strip.PositionToX(1.4));
  window.UpdateHoverWave();
  window.UpdateMorphWave();
  ASSERT_EQ(window.HoverWave->Points.size(), 256u);
  EXPECT_EQ(window.HoverWave->Id, 3);
  EXPECT_NEAR(window.HoverWave->Points[0].x, 0.5 * window.ScaleX, 1e-12);  // position 1
  // Point 64 of 256 is phase 0.25, the peak of the triangle that stands at position 1.
  EXPECT_NEAR(window.HoverWave->Points[64].y, WaveShapes::ShapeValue(3, 0.25, 888) * window.ScaleY, 1e-12);
  EXPECT_TRUE(window.MorphWave->Points.empty());
  // Away from the strip the marker falls back to position 0.
  window.Strip.Hovered = false;
  window.UpdateHoverWave();
  EXPECT_NEAR(window.HoverWave->Points[0].x, -0.5 * window.ScaleX, 1e-12);
}

TEST_F(View3DTest, DragsTurnAndZoomAndADoubleClickResets) {
  Build();
  VELMOR::Plane& view = window.View3D;
  const IRECT r = view.Rect();
  view.MouseDown(nullptr, r, 300.f, 200.f, kLeft);
  // A pixel turns the view by 0.3: from the reset angles, 45 + 10 * 0.3 = 48 and 17 - 20 * 0.3 =
  // 11.
  view.MouseDrag(nullptr, r, 310.f, 180.f, 10.f, -20.f, kLeft);
  view.MouseUp(nullptr, r, 310.f, 180.f, kLeft);
  EXPECT_DOUBLE_EQ(window.Scene.rotY, 48.0);
  EXPECT_DOUBLE_EQ(window.Scene.rotX, 11.0);
  EXPECT_FALSE(window.DragRotate);

  view.MouseDown(nullptr, r, 300.f, 200.f, kRight);
  EXPECT_TRUE(window.DragZoom);
  view.MouseDrag(nullptr, r, 300.f, 0.f, 0.f, -200.f, kRight);
  // Zoom moves by 0.01 a pixel and stops at 0.01. The next drag counts from that floor, so 10
  // pixels back give 0.11 at once.
  EXPECT_DOUBLE_EQ(window.Scene.cameraZoom, 0.01);
  view.MouseDrag(nullptr, r, 300.f, 10.f, 0.f, 10.f, kRight);
  EXPECT_DOUBLE_EQ(window.Scene.cameraZoom, 0.11);
  view.MouseUp(nullptr, r, 300.f, 10.f, kRight);

  // Inverted, the same 10 pixels to the right take 3 off again, from 48 to 45.
  window.Scene.InvertHorizontalDrag = true;
  view.MouseDown(nullptr, r, 300.f, 200.f, kLeft);
  view.MouseDrag(nullptr, r, 310.f, 200.f, 10.f, 0.f, kLeft);
  EXPECT_DOUBLE_EQ(window.Scene.rotY, 45.0);

  // The last drag already brought rotY back to 45, so the reset shows in rotX, which goes from 11
  // to 17, and in the zoom, from 0.11 to 1.5.
  view.MouseDouble(nullptr, r, 300.f, 200.f, kLeft);
  EXPECT_EQ(window.Scene.rotX, 17.0);
  EXPECT_EQ(window.Scene.rotY, 45.0);
  EXPECT_EQ(window.Scene.cameraZoom, 1.5);
}

TEST_F(View3DTest, TheSlidersScaleTheAxes) {
  Build();
  EXPECT_EQ(window.ScaleY, 0.33);  // until a slider moves
  SetSlider(window.RSlider, 0.25);
  EXPECT_EQ(window.ScaleX, 0.5);
  SetSlider(window.GSlider, 1.0);
  EXPECT_EQ(window.ScaleY, 0.647213595499958);
  SetSlider(window.BSlider, 0.75);
  EXPECT_EQ(window.ScaleZ, 1.5);
  // Fetched after the last slider has moved, so its points carry the three new scales: x is 0.25
  // and z is -0.75 at the first point.
  const auto line = OfKind(1)[2];  // the triangle at 1
  EXPECT_NEAR(line->Points[0].x, 0.5 * 0.5, 1e-12);
  EXPECT_NEAR(line->Points[0].z, -0.5 * 1.5, 1e-12);
  EXPECT_NEAR(line->Points[64].y, 1.0 * 0.647213595499958, 1e-12);
}

TEST_F(View3DTest, TheSlidersShowUntilTwoHundredMillisecondsAfterThePointerLeft) {
  Build();
  Show();
  window.CopiesSlider.Hovered = true;
  EXPECT_TRUE(window.SlidersVisible());
  window.CopiesSlider.Hovered = false;  // the pointer leaves now
  AdvanceMs(199);
  EXPECT_TRUE(window.SlidersVisible());
  // At exactly 200 ms the sliders are gone; the limit itself no longer counts as visible.
  AdvanceMs(1);
  EXPECT_FALSE(window.SlidersVisible());
  // The window's idle step counts the slider column as touched.
  Hover(window.RSlider.Rect().MW(), window.RSlider.Rect().MH());
  // With the slider's own flag cleared, only the pointer's place over the column is left for
  // OnIdle() to go by.
  window.RSlider.Hovered = false;
  window.OnIdle();
  EXPECT_TRUE(window.SlidersVisible());
}

TEST_F(View3DTest, PictureOfTheView) {
  Build();
  auto custom = CustomWave(library, SineCycle(2048, 0.9, 0.0, 0.25), 0.25);
  // CustomWave has already applied the options, so a flag set afterwards needs ApplyOptions()
  // again before it shows in the wave.
  custom->NormalizeWave = true;
  custom->ApplyOptions();
  window.Table.AddWave(custom);
  window.Table.CreateWave(0.75, 7, 888);
  window.UpdateWaveTable();
  window.SetMorphPosition(0.6);
  Show();
  AdvanceMs(500);  // the sliders have gone
  DrawFrame(*g, [&](IGfx& gfx) {
    const IRECT r(100.f, 20.f, 1100.f, 480.f);
    gfx.FillRoundRect(IColor(255, 14, 11, 37), r, 20.f);
    window.Draw3D(gfx, r);
  }, kBackground);
  KeepWavePng(*g, "view_3d.png");
  EXPECT_GT(CountInk(*g, 100, 20, 1100, 480), 1000);
}

}  // namespace
