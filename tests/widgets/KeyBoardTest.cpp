// The on-screen keyboard: key rectangles in the piano and uniform layouts,
// the note, position and frequency maps, presses by pointer (with and
// without a view), 128-key layouts, what the drawing shows, and a picture.
#include "widgets/KeyBoard.h"

#include <memory>

#include "planes/DataPixelBridge.h"
#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::KeyBoard;

// The fixture opens an editor with a plain background, and each test then builds its own keyboard
// on that surface. The tests call layout and mapping methods directly, feed pointer events
// straight into the keyboard's plane, or draw a frame and read pixels back. Most numbers follow
// from the plane's size: 48 keys hold 28 white ones, so a length of 280 gives white keys of 10
// units.
class KeyBoardTest : public WidgetTest {
 protected:
  KeyBoardTest() {
    OpenEditor();
    AddBackground();
  }
  // The fixture's constructor has already opened the editor, so g is there to attach to. The angle
  // stays at its default of 90, bottom to top, until a test changes it.
  void Build(KeyBoard& k, const IRECT& r) {
    k.Construct(&hub, "Keys", &r);
    k.Plane.Attach(g);
  }
  // Counts the flags in the keys themselves and does not look at PressedIndex, because the two can
  // differ: leaving the plane clears the flags but keeps the index.
  static int PressedCount(const KeyBoard& k) {
    int n = 0;
    for (const KeyBoard::Key& key : k.Keys) n += key.Pressed;
    return n;
  }
};

TEST_F(KeyBoardTest, ConstructGivesFortyEightKeysAndTheColours) {
  KeyBoard k;
  Build(k, IRECT(0, 0, 280, 40));
  ASSERT_EQ(k.Keys.size(), 48u);
  EXPECT_EQ(k.Keys[47].Note, 47.0);
  EXPECT_EQ(k.PressedIndex, -1);
  EXPECT_TRUE(k.Plane.DblAsSingleClick);
  EXPECT_EQ(k.Settings.Angle, 90);
  EXPECT_EQ(k.Settings.GridLineColor.GetColor(), IColor(255, 0, 186, 186));
  EXPECT_EQ(k.Settings.GridBackColor.GetColor(), IColor(255, 15, 14, 44));
  EXPECT_EQ(k.Settings.ActiveStyle.Shade150.GetColor(), IColor(255, 255, 127, 0));
  EXPECT_EQ(k.Settings.ActiveStyle.Shade200.GetColor(), IColor(255, 148, 0, 211));
  EXPECT_EQ(k.Settings.InactiveStyle.Shade50.GetColor(), IColor(255, 51, 51, 51));
  EXPECT_EQ(k.Keys[3].Color, KeyBoard::kUnsetColor);

  k.Keys[3].Pressed = true;
  // SetKeys rebuilds the keys, so the press set just above must be gone afterwards. The capacity
  // check shows that exactly 132 places are reserved.
  k.SetKeys(132, 12.0);
  EXPECT_EQ(k.Keys.size(), 132u);
  EXPECT_EQ(k.Keys.capacity(), 132u);
  EXPECT_EQ(k.FirstNote, 12.0);
  EXPECT_EQ(k.Keys[0].Note, 12.0);
  EXPECT_EQ(PressedCount(k), 0);
}

TEST_F(KeyBoardTest, KeyRectanglesFollowTheOrientation) {
  KeyBoard k;
  Build(k, IRECT(0, 0, 280, 40));
  const IRECT r(0.f, 0.f, 280.f, 40.f);
  struct Row {
    const char* name;
    double note;
    int angle;
    bool uniform;
    IRECT want;
  } rows[] = {
      {"white C, left to right", 0, 180, false, IRECT(0.f, 0.f, 10.f, 40.f)},
      {"black C#, hangs from the top", 1, 180, false, IRECT(5.8333f, 0.f, 11.6667f, 24.7214f)},
      {"white E", 4, 180, false, IRECT(20.f, 0.f, 30.f, 40.f)},
      {"white C, right to left", 0, 0, false, IRECT(270.f, 0.f, 280.f, 40.f)},
      {"black C#, hangs from the bottom", 1, 0, false, IRECT(268.3333f, 15.2786f, 274.1667f, 40.f)},
      {"uniform C#", 1, 180, true, IRECT(5.8333f, 0.f, 11.6667f, 40.f)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const IRECT got = k.KeyRect(row.note, r, row.angle, row.uniform);
    EXPECT_NEAR(got.L, row.want.L, 1e-3f);
    EXPECT_NEAR(got.T, row.want.T, 1e-3f);
    EXPECT_NEAR(got.R, row.want.R, 1e-3f);
    EXPECT_NEAR(got.B, row.want.B, 1e-3f);
  }
  const IRECT tall(0.f, 0.f, 40.f, 480.f);
  EXPECT_NEAR(k.KeyRect(0, tall, 90, false).B, 480.f, 1e-3f);  // bottom to top
  EXPECT_NEAR(k.KeyRect(0, tall, 270, false).T, 0.f, 1e-3f);   // top to bottom
  // On an upright keyboard the depth runs across the width. Black keys start at the left edge for
  // 90 degrees and at the right edge for 270.
  EXPECT_NEAR(k.KeyRect(1, tall, 90, false).R, 40.f * 0.618034f, 1e-3f);
  EXPECT_NEAR(k.KeyRect(1, tall, 270, false).L, 40.f * (1.f - 0.618034f), 1e-3f);
  // 8 / 5.8333 is 1.37, hence key 1. In the piano layout the same point would be on white C, since
  // y 39 lies below the black keys. A point past the end gives -1 rather than the nearest key.
  EXPECT_EQ(k.KeyAtPoint(8.f, 39.f, r, 180), 1);  // the uniform layout
  EXPECT_EQ(k.KeyAtPoint(400.f, 10.f, r, 180), -1);
}

// With 128 keys the white keys used to be spread over 70 slots, so the last
// five white keys lay beyond the keyboard's end.
TEST_F(KeyBoardTest, AllWhiteKeysOfAPartialOctaveFitTheKeyboard) {
  // 128 keys are ten full octaves with 70 white keys, plus the eight notes C to G with five more.
  // 750 / 75 gives the white key width of 10 checked at the end.
  KeyBoard k;
  Build(k, IRECT(0, 0, 750, 40));
  k.SetKeys(128, 0.0);
  const IRECT r(0.f, 0.f, 750.f, 40.f);
  float rightmost = 0.f;
  for (const KeyBoard::Key& key : k.Keys) {
    const IRECT kr = k.KeyRect(key.Note, r, 180, false);
    EXPECT_GE(kr.L, -1e-3f) << key.Note;
    EXPECT_LE(kr.R, 750.f + 1e-3f) << key.Note;
    rightmost = std::max(rightmost, kr.R);
  }
  EXPECT_NEAR(rightmost, 750.f, 1e-3f);  // note 127 (G) ends the keyboard
  EXPECT_NEAR(k.KeyRect(127, r, 180, false).W(), 10.f, 1e-3f);
}

// A position is the centre of a key as a fraction of the keyboard, (note - FirstNote + 0.5) / key
// count. Snapping picks a key centre and clamps, so 2.0 lands on the last key, 47. Frequencies
// count from note 9 at A4 / 32, which makes note 69 equal to A4.
TEST_F(KeyBoardTest, PositionsNotesAndFrequencies) {
  KeyBoard k;
  Build(k, IRECT(0, 0, 280, 40));
  EXPECT_DOUBLE_EQ(k.NoteToPosition(0.0), 0.5 / 48.0);
  EXPECT_DOUBLE_EQ(k.SnapPosition(0.0), 0.5 / 48.0);
  EXPECT_DOUBLE_EQ(k.SnapPosition(2.0), k.NoteToPosition(47.0));
  EXPECT_NEAR(k.FrequencyToPosition(440.0 / 32.0 * std::pow(2.0, 3.0 / 12.0)), k.NoteToPosition(12.0), 1e-12);
  k.SetKeys(132, 0.0);
  // 0.5 * 132 - 0.5 is note 65.5, and 440 * 2^(-3.5 / 12) is 359.46.
  EXPECT_EQ(k.GetFrequencyText(0.5), "359.46 Hz");  // note 65.5
  // The top frequency belongs to the far edge of the last key, note 131.5, not to its centre.
  EXPECT_NEAR(k.GetTopFrequency(), 440.0 / 32.0 * std::pow(2.0, (131.5 - 9.0) / 12.0), 1e-9);
  // The tuning is read at the time of the call, so a new A4 moves the map without rebuilding the
  // keys.
  hub.Tune->A4 = 432.0;
  EXPECT_NEAR(k.FrequencyToPosition(432.0), k.NoteToPosition(69.0), 1e-12);
}

TEST_F(KeyBoardTest, PressNoteRoundsHalvesAwayFromZero) {
  KeyBoard k;
  Build(k, IRECT(0, 0, 280, 40));
  k.SetKeys(128, 0.0);
  k.PressNote(60.4);
  EXPECT_TRUE(k.Keys[60].Pressed);
  // Rounding halves to even would give 60 here and leave the old key pressed. The new press also
  // releases key 60, as only one key is held at a time.
  k.PressNote(60.5);
  EXPECT_FALSE(k.Keys[60].Pressed);
  EXPECT_TRUE(k.Keys[61].Pressed);
  EXPECT_EQ(PressedCount(k), 1);
  int redraws = 0;
  // The hook is set after the first presses, so it counts only the repeated one.
  k.Plane.RedrawHook = [&] { ++redraws; };
  k.PressNote(61.0);  // already pressed
  EXPECT_EQ(redraws, 0);
}

TEST_F(KeyBoardTest, DraggingMovesTheSinglePressedKeyAndReleaseClearsIt) {
  KeyBoard k;
  Build(k, IRECT(0, 0, 480, 40));
  k.Settings.Angle = 180;  // left to right, 10 units per key slot
  k.Plane.MouseDown(k.Plane.Control, k.Plane.Rect(), 105.f, 20.f, kLeft);
  EXPECT_EQ(k.PressedIndex, 10);
  k.Plane.MouseDrag(k.Plane.Control, k.Plane.Rect(), 125.f, 20.f, 20.f, 0.f, kLeft);
  EXPECT_EQ(k.PressedIndex, 12);
  EXPECT_TRUE(k.Keys[12].Pressed);
  EXPECT_EQ(PressedCount(k), 1);
  k.Plane.MouseUp(k.Plane.Control, k.Plane.Rect(), 125.f, 20.f, kLeft);
  EXPECT_EQ(k.PressedIndex, -1);
  EXPECT_EQ(PressedCount(k), 0);

  k.Plane.MouseDown(k.Plane.Control, k.Plane.Rect(), 105.f, 20.f, kLeft);
  // After this the flags and the index disagree on purpose, so PressedIndex alone does not tell
  // whether a key is shown as pressed.
  k.Plane.OnMouseOut(g, k.Plane.Control, k.Plane.Rect());
  EXPECT_EQ(PressedCount(k), 0);
  EXPECT_EQ(k.PressedIndex, 10);  // kept
}

// The filter's keyboard has no view; a press on it used to dereference the
// missing view.
TEST_F(KeyBoardTest, WithoutAViewPressesMapAlongThePlane) {
  struct Row {
    int angle;
    float x, y;
    int index;
  } rows[] = {{90, 20.f, 475.f, 0}, {90, 20.f, 5.f, 47}, {270, 20.f, 5.f, 0}, {180, 5.f, 20.f, 0}, {0, 5.f, 20.f, 47}};
  // The slots are 10 units long. At angle 90 counting starts at the bottom, so y 475 is 5 units in
  // and gives key 0, while y 5 gives key 47. Angle 0 counts from the right in the same way.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    KeyBoard k;
    const bool wide = row.angle == 0 || row.angle == 180;
    Build(k, wide ? IRECT(0, 0, 480, 40) : IRECT(0, 0, 40, 480));
    k.Settings.Angle = row.angle;
    k.Plane.MouseDown(k.Plane.Control, k.Plane.Rect(), row.x, row.y, kLeft);
    EXPECT_EQ(k.PressedIndex, row.index);
  }
}

TEST_F(KeyBoardTest, WithAViewPressesFollowTheViewsMapping) {
  VELMOR::DataPixelBridge view;
  IRECT area(0, 0, 600, 40);
  view.Construct(&hub, "View", -1, &area, nullptr, nullptr, false);
  view.Horizontal = true;
  // The middle half of 48 keys is notes 12 to 35, so the loop below tries both ends of the visible
  // range and one note between them. Mapping along the plane would instead spread all 48 keys over
  // the width, 12.5 units each, and give other indices.
  view.ZoomToRange(0.25, 0.75);  // half the keys across the whole width
  KeyBoard k;
  Build(k, area);
  k.Settings.Angle = 180;
  k.View = &view;
  for (int note : {12, 20, 35}) {
    const float x = static_cast<float>(view.DataToPixel(k.NoteToPosition(note)));
    EXPECT_EQ(k.KeyIndexAtPixel(x, 20.f), note) << note;
  }
}

TEST_F(KeyBoardTest, PressedKeysShowTheirColourWithoutTheGrid) {
  KeyBoard k;
  Build(k, IRECT(0, 100, 480, 140));
  k.Settings.Angle = 180;
  // Without grid and shading the keys are filled with flat colours, which allows exact pixel
  // comparisons.
  k.Settings.FrequencyGrid = false;
  k.Settings.Shading = false;
  k.PressNote(2);  // D, a white key at x 20..30 with 48 keys over 480 (28 white keys)
  Frame(*g);
  // White keys are 480 / 28 = 17.14 wide, so 1.5 * dx is the middle of D and 0.5 * dx the middle
  // of C. The row y 135 is below the black keys, which end at about 124.7.
  const float dx = 480.f / 28.f;
  EXPECT_EQ(Rgb(1.5f * dx, 135.f), 0xFF7F00u);
  EXPECT_EQ(Rgb(0.5f * dx, 135.f), 0xFFFFFFu);
  k.Keys[0].Color = IColor(255, 0, 200, 0);
  k.SetActive(false);  // inactive: dimmed, presses released
  k.Plane.Redraw(g);
  Frame(*g);
  EXPECT_EQ(Rgb(0.5f * dx, 135.f), 0x00C800u);  // a key's own colour
  // D was orange before. It now has the inactive style's Shade50, 51 in each channel, because
  // SetActive released the press.
  EXPECT_EQ(Rgb(1.5f * dx, 135.f), 0x333333u);
}

TEST_F(KeyBoardTest, Picture) {
  // The keyboards are held by pointers that last to the end of the test, so all six are still
  // alive when the single Frame below draws them.
  auto piano = std::make_unique<KeyBoard>();
  Build(*piano, IRECT(20, 20, 860, 80));
  piano->Settings.Angle = 180;
  piano->Settings.FrequencyGrid = false;
  piano->PressNote(16);
  auto grid = std::make_unique<KeyBoard>();
  Build(*grid, IRECT(20, 100, 860, 140));
  grid->Settings.Angle = 180;
  grid->SetKeys(132, 0.0);
  grid->PressNote(45);
  grid->PressNote(45);
  auto vertical = std::make_unique<KeyBoard>();
  Build(*vertical, IRECT(900, 20, 940, 480));
  vertical->SetKeys(128, 0.0);
  vertical->Settings.FrequencyGrid = false;
  vertical->PressNote(61);
  auto verticalGrid = std::make_unique<KeyBoard>();
  Build(*verticalGrid, IRECT(960, 20, 1000, 480));
  verticalGrid->SetKeys(128, 0.0);
  verticalGrid->PressNote(64);
  auto uniform = std::make_unique<KeyBoard>();
  Build(*uniform, IRECT(20, 160, 860, 200));
  uniform->Settings.Angle = 0;
  uniform->Settings.Uniform = true;
  uniform->Settings.FrequencyGrid = false;
  uniform->PressNote(5);
  auto inactive = std::make_unique<KeyBoard>();
  Build(*inactive, IRECT(20, 220, 860, 260));
  inactive->Settings.Angle = 180;
  inactive->Settings.FrequencyGrid = false;
  inactive->SetActive(false);
  Frame(*g);
  KeepWidgetPng(*g, "keyboards.png");
  // The point is inside the second keyboard, the one with the frequency grid.
  EXPECT_NE(Rgb(440.f, 120.f), kBackgroundRgb);
}

}  // namespace
