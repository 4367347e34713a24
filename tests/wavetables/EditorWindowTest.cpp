// The wave-table editor window: its first table, the morph position and the
// preview, the snap button, the paste button's glow, its state element, and
// pictures of the whole window.
#include <gtest/gtest.h>

#include <cmath>

#include "ClipboardFixture.h"
#include "EditorRig.h"
#include "WaveFixtures.h"
#include "foundation/Storage.h"
#include "planes/SteadyClock.h"

namespace {

using namespace wavetest;
using VELMOR::StorageProcessor;
using VELMOR::WaveShapes;

// Drives the wave-table editor window through its members and simulated mouse input, then checks
// the live table, the render copy, the state text and the drawn pixels. Build sets up the window,
// by default with three starting waves; Build(false) leaves its table empty. Tests that draw or
// send the pointer through the graphics g must call Show first, while a direct MouseUp on a button
// needs only Build. A morph position or a snap click rebuilds the preview line, and the tests read
// the result back from MorphWave.
class EditorWindowTest : public EditorTest {};

TEST_F(EditorWindowTest, ANewWindowHoldsASineASquareAndATriangle) {
  Build();
  ASSERT_EQ(window.Table.Waves.size(), 3u);
  // The shape codes of the sine, square and triangle, in order of position. The positions can be
  // compared exactly because 0, 0.5 and 1 have exact binary forms.
  const int shapes[] = {0, 2, 3};
  const double positions[] = {0.0, 0.5, 1.0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(window.Table.Waves[i]->WFT, shapes[i]);
    EXPECT_EQ(window.Table.Waves[i]->Pos, positions[i]);
  }
  EXPECT_FALSE(window.Table.SnapToFullWave);
  EXPECT_EQ(window.SnapButton.GetState(), 0);
  EXPECT_EQ(window.Table.Render.Entries.size(), 3u);
  EXPECT_EQ(window.Strip.Name(), "OSC1:WaveTableEditor:WTE:WaveTableEditor");
  EXPECT_EQ(window.View3D.Name(), "OSC1:WaveTableEditor:P_3D");
  EXPECT_EQ(window.Settings.Rows.Plane.Name(), "OSC1:WaveTableEditorWaveGUI:VT_WaveGUI");

  // With a null library the window starts without waves and without objects in its scene, so code
  // that uses such a window must cope with an empty table.
  WaveTableEditorGUI bare;
  bare.Construct(&hub, "Bare", nullptr);
  EXPECT_TRUE(bare.Table.Waves.empty());
  EXPECT_TRUE(bare.Scene.Objects.empty());
}

TEST_F(EditorWindowTest, MorphPositionIsClampedAndThePreviewCrossfades) {
  Build();
  window.SetMorphPosition(1.7);
  EXPECT_EQ(window.MorphPosition, 1.0);
  window.SetMorphPosition(-0.2);
  EXPECT_EQ(window.MorphPosition, 0.0);

  // The morph marker is the preview's line: at 0.3 it crossfades 0.4 of the
  // sine and 0.6 of the square; with snap it is the square alone.
  window.SetMorphPosition(0.3);
  // Point i stands for phase i / 256, so point 100 is phase 0.390625.
  ASSERT_EQ(window.MorphWave->Points.size(), 256u);
  for (int i : {10, 100, 200}) {
    const double phase = i / 256.0;
    const double expected = 0.4 * WaveShapes::ShapeValue(0, phase, 888) + 0.6 * WaveShapes::ShapeValue(2, phase, 888);
    EXPECT_NEAR(window.MorphWave->Points[i].y, expected * window.ScaleY, 1e-12);
    // The line stands at position minus 0.5, scaled, which puts the middle of the table at x = 0.
    // Position 0.3 gives -0.2 times ScaleX.
    EXPECT_NEAR(window.MorphWave->Points[i].x, (0.3 - 0.5) * window.ScaleX, 1e-12);
  }
  window.SnapButton.MouseUp(nullptr, window.SnapButton.Rect(), 0.f, 0.f, kLeft);
  ASSERT_TRUE(window.Table.SnapToFullWave);
  for (int i : {10, 100, 200}) {
    // Position 0.3 is 0.2 away from the square and 0.3 from the sine, so snapping picks the
    // square. The line also moves to that wave's own position, although the morph position was not
    // set again.
    EXPECT_NEAR(window.MorphWave->Points[i].y, WaveShapes::ShapeValue(2, i / 256.0, 888) * window.ScaleY, 1e-12);
    EXPECT_NEAR(window.MorphWave->Points[i].x, 0.0, 1e-12);  // position 0.5
  }
}

TEST_F(EditorWindowTest, ThePreviewOfAnEmptyTableIsAFlatLineThroughTheMiddle) {
  Build(false);
  Show();
  // The rectangle is 256 wide and 100 high, so one pixel across is 1/256 of the cycle and the
  // middle row is 150.
  const IRECT r(100.f, 100.f, 356.f, 200.f);
  DrawFrame(*g, [&](IGfx& gfx) { window.DrawRemoteWave(gfx, r); }, IColor(255, 0, 0, 0));
  // The line must cross row 150 at two distant columns in the same colour, while ten rows higher
  // there is only the black background. The mask drops alpha, so black compares equal to 0.
  EXPECT_GT(Alpha(widgetstest::Pixel(*g, 200, 150)), 0);
  EXPECT_EQ(widgetstest::Pixel(*g, 200, 150) & 0xFFFFFF, widgetstest::Pixel(*g, 300, 150) & 0xFFFFFF);
  EXPECT_EQ(widgetstest::Pixel(*g, 200, 140) & 0xFFFFFF, 0u);

  // A constant wave of +1 lies 0.4 of the height above the middle.
  window.Table.CreateWave(0.5, 2, 888);  // square: +1 over the first half
  DrawFrame(*g, [&](IGfx& gfx) { window.DrawRemoteWave(gfx, r); }, IColor(255, 0, 0, 0));
  // Column 160 is phase 60/256, in the first half of the square, so the line lies at 150 - 40 =
  // 110. Column 300 is phase 200/256, in the second half at -1, which gives 150 + 40 = 190. A lone
  // wave is read at every position, so the morph position has no effect here.
  EXPECT_NE(widgetstest::Pixel(*g, 160, 110) & 0xFFFFFF, 0u);
  EXPECT_EQ(widgetstest::Pixel(*g, 160, 150) & 0xFFFFFF, 0u);
  EXPECT_NE(widgetstest::Pixel(*g, 300, 190) & 0xFFFFFF, 0u);
}

TEST_F(EditorWindowTest, TheSnapButtonTogglesAndReportsEachEdit) {
  Build();
  Show();
  const IRECT snap = window.SnapButton.Rect();
  Click(snap.MW(), snap.MH());
  EXPECT_TRUE(window.Table.SnapToFullWave);
  EXPECT_EQ(window.SnapButton.GetState(), 1);
  // The render copy has to follow the live flag at once, with no separate update by the caller.
  EXPECT_TRUE(window.Table.Render.SnapToFullWave);
  Click(snap.MW(), snap.MH());
  EXPECT_FALSE(window.Table.SnapToFullWave);
  EXPECT_EQ(window.SnapButton.GetState(), 0);
  EXPECT_EQ(edits, 2);
}

TEST_F(EditorWindowTest, TheStateElementRestoresTableSnapAndView) {
  Build();
  // Shape 7 keeps the seed it is given, so 77 has to survive the round trip. The position 0.25 is
  // also the text that is damaged further down.
  window.Table.CreateWave(0.25, 7, 77);
  window.SnapButton.MouseUp(nullptr, IRECT(), 0.f, 0.f, kLeft);
  window.Scene.rotX = 30.0;
  window.Scene.rotY = -12.5;
  window.Scene.cameraZoom = 0.75;
  window.Scene.RotateAroundGlobalAxis = false;
  const std::string text = window.StateToString();
  // Searching backwards from index 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(text.rfind("<WaveTableEditorGUI><WaveTable><WaveTableStorage>", 0), 0u);

  WaveTableEditorGUI other;
  other.Construct(&hub, "Other", &library);
  ASSERT_TRUE(other.StringToState(StorageProcessor::Process(text), text));
  EXPECT_EQ(other.Table.TableToString(), window.Table.TableToString());
  EXPECT_TRUE(other.Table.SnapToFullWave);
  EXPECT_EQ(other.SnapButton.GetState(), 1);
  EXPECT_EQ(other.Scene.rotX, 30.0);
  EXPECT_EQ(other.Scene.rotY, -12.5);
  EXPECT_EQ(other.Scene.cameraZoom, 0.75);
  EXPECT_FALSE(other.Scene.RotateAroundGlobalAxis);

  // No element: nothing changes, not even the snap button.
  WaveTableEditorGUI fresh;
  fresh.Construct(&hub, "Fresh", &library);
  const std::string before = fresh.Table.TableToString();
  const std::string foreign = "<WaveTable>" + text + "</WaveTable>";
  // Text without the window's element counts as success, so a caller cannot take true to mean that
  // something was restored.
  EXPECT_TRUE(fresh.StringToState(StorageProcessor::Process("<Other>1</Other>"), "<Other>1</Other>"));
  EXPECT_EQ(fresh.Table.TableToString(), before);
  EXPECT_EQ(fresh.SnapButton.GetState(), 0);

  // A damaged table text is reported and the table kept.
  std::string damaged = text;
  // The 15 characters are the whole of the Pos element. If the text held no such element, find
  // would return npos and replace would throw, so the test cannot pass on undamaged text.
  damaged.replace(damaged.find("<Pos>0.25</Pos>"), 15, "<Pos>zero</Pos>");
  EXPECT_FALSE(fresh.StringToState(StorageProcessor::Process(damaged), damaged));
  EXPECT_EQ(fresh.Table.TableToString(), before);
}

class PasteGlowTest : public EditorTest {
 protected:
  // Held as a member so that it spans the whole test, whose steps change the clipboard through
  // ClipboardFile and CopyToClipboard.
  wavetest::ClipboardScope clipboard;
};

TEST_F(PasteGlowTest, ThePasteButtonLightsWhileATableWaitsOnTheClipboard) {
  Build();
  Show();
  const auto idle = [&](int n) {
    for (int i = 0; i < n; ++i) window.OnIdle();
  };
  VELMOR::ClipboardFile(VELMOR::Path());
  idle(10);
  EXPECT_EQ(window.PasteGlow, 0.f);
  ASSERT_TRUE(window.Table.CopyToClipboard());
  idle(1);  // the 11th call probes
  EXPECT_EQ(window.PasteGlow, 0.5f);
  EXPECT_TRUE(window.PasteHighlight);
  // Ten idle calls hold one probe, and a probe moves the glow halfway to its goal: 0.5, 0.75,
  // 0.875 and so on. These 300 calls make 30 probes, enough for the rounding to end at exactly 1.
  idle(300);  // single precision reaches 1 after 25 probes
  EXPECT_EQ(window.PasteGlow, 1.f);
  VELMOR::ClipboardFile(VELMOR::Path());
  idle(10);
  // With the table gone the glow halves at each probe instead of dropping to 0. The highlight is
  // still on at 0.5 and off at 0.25.
  EXPECT_EQ(window.PasteGlow, 0.5f);
  EXPECT_TRUE(window.PasteHighlight);
  idle(10);
  EXPECT_EQ(window.PasteGlow, 0.25f);
  EXPECT_FALSE(window.PasteHighlight);
}

TEST_F(EditorWindowTest, PictureOfTheWindow) {
  Build();
  auto custom = wavetest::CustomWave(library, wavetest::SineCycle(2048, 0.8, 0.0, 0.1), 0.75);
  custom->WaveDesignerStorage = "<OSCWaveDesigner>x</OSCWaveDesigner>";
  window.Table.AddWave(custom);
  // The wave went straight into the table, so the window is told to bring itself up to date before
  // the picture is taken.
  window.UpdateWaveTable();
  window.SetMorphPosition(0.3);
  Show();
  Frame(*g);
  KeepWavePng(*g, "editor_window.png");
  // The background fills the window; the 3D view draws lines over it.
  EXPECT_NE(Rgb(kL + 40.f, kT + 200.f), kBackgroundRgb);
  EXPECT_GT(CountInk(*g, int(kL), int(kT), int(kR), int(kB)), 1000);

  // The strip's menu over empty bar space, revealed by hovering "+".
  Hover(StripX(0.6), StripY());
  window.OnIdle();
  ASSERT_TRUE(menu.IsOpen());
  Frame(*g);
  const IRECT plus = menu.Current.Points.back().Rect;
  Hover(plus.MW(), plus.MH());
  Frame(*g);
  KeepWavePng(*g, "editor_window_menu.png");
}

}  // namespace
