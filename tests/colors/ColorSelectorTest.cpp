// The colour selector: its layout and placement, the write-back of map,
// hue, row and hex edits into one stop, closing, and a Reset while it is open.
#include "foundation/ColorFunctions.h"
#include "tests/colors/EditorRig.h"

namespace colorstest {
namespace {

using ikit::igfx::IPattern;
using Selector = ColorManager::ColorSelectorPlane;

// One base colour feeds one member. Its stops differ on purpose: a saturated green at 0 and a
// grey, which has no hue, at 0.7. The offset and the angle of 33 let tests check that editing a
// stop's colour leaves both alone.
class ColorSelectorTest : public ::testing::Test, public EditorRig {
 protected:
  ColorSelectorTest() {
    manager->ClearBaseColors();
    manager->ClearOutputs();
    manager->RegisterColor("Key", &member);
    IPattern p = IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, {});
    p.AddStop(IColor(255, 10, 200, 30), 0.f);
    p.AddStop(IColor(255, 128, 128, 128), 0.7f);
    base().Color->SetPattern(p);
    base().Color->Angle = 33.f;
    manager->EvaluateOutputs();
  }
  // Looks the record up on each call, so it and Stop() still work after a reset has replaced the
  // base colours.
  ColorManager::BaseColor& base() { return *manager->FindBaseColor("Key"); }
  IColor Stop(int i) { return base().Color->Pattern.GetStop(i).mColor; }
  // Opens the editor, then the selector on the given stop, with a 20 by 20 rectangle around (x, y)
  // passed as the stop's place.
  Selector& OpenOn(int stop, float x = 400.f, float y = 200.f) {
    Open();
    manager->OpenSelector(g, base(), stop, IRECT(x - 10.f, y - 10.f, x + 10.f, y + 10.f));
    return *manager->Selector;
  }
  VELMOR::VelmorColor member;
};

TEST_F(ColorSelectorTest, ThePartsOfAPanelAt200By300) {
  Selector& s = *manager->Selector;
  s.Layout->SetRect(IRECT(0, 0, 200, 300), true);
  // Derives the parts from the rectangle just set. The hex field is the middle 40 percent of its
  // row, 9 + 0.3 * 182 = 63.6 to 136.4. The cursor covers the same area as the map, and the four
  // lower bars are 15 apart.
  s.UpdateLayout();
  const struct {
    IRECT got, expected;
  } cases[] = {{s.TitleBar, IRECT(7.5f, 7.5f, 192.5f, 22.5f)},    {s.CloseBox, IRECT(179.75f, 9.75f, 190.25f, 20.25f)},
               {s.HexRow, IRECT(9, 24, 191, 36)},                  {s.HexVar.Rect(), IRECT(63.6f, 24, 136.4f, 36)},
               {s.Map.Rect(), IRECT(7.5f, 41.25f, 192.5f, 232.5f)}, {s.Cursor.Rect(), IRECT(7.5f, 41.25f, 192.5f, 232.5f)},
               {s.HueBar, IRECT(9, 234, 191, 246)},                {s.BrightnessRow, IRECT(9, 249, 191, 261)},
               {s.SaturationRow, IRECT(9, 264, 191, 276)},         {s.AlphaRow, IRECT(9, 279, 191, 291)}};
  for (const auto& c : cases) EXPECT_TRUE(SameRect(c.got, c.expected));
}

TEST_F(ColorSelectorTest, ItOpensRightOfTheBaseColumnInsideTheEditorAboveTheOtherPlanes) {
  Selector& s = OpenOn(0);
  EXPECT_TRUE(SameRect(s.Rect(), IRECT(537.5f, 125, 740, 380)));
  EXPECT_TRUE(s.Visible);
  EXPECT_TRUE(s.Placed);
  // Controls with a higher index are drawn later: the panel lies beneath its own parts, and the
  // resizer stays above them all.
  EXPECT_LT(s.GetControlIndex(), s.Map.GetControlIndex());
  EXPECT_LT(s.Cursor.GetControlIndex(), s.HexVar.GetControlIndex());
  EXPECT_LT(s.HexVar.GetControlIndex(), manager->Resizer.GetControlIndex());
  EXPECT_EQ(s.HexText, "#ff0ac81e");
  // Moved by its title bar, it stays where it is for another stop.
  Down(s.TitleBar.MW(), s.TitleBar.MH());
  Drag(s.TitleBar.MW() + 20.f, s.TitleBar.MH() + 10.f, 20.f, 10.f);
  Up(s.TitleBar.MW() + 20.f, s.TitleBar.MH() + 10.f);
  // The rectangle given here is far from the earlier one and is ignored, because the panel is
  // already placed. Only the drag's 20 and 10 show in the position.
  manager->OpenSelector(g, base(), 1, IRECT(0, 0, 10, 10));
  EXPECT_TRUE(SameRect(s.Rect(), IRECT(557.5f, 135, 760, 390)));
  EXPECT_EQ(s.HexText, "#ff808080");
  KeepPicture("selector.png");
}

TEST_F(ColorSelectorTest, AnAlphaEditRebuildsTheColourFromSinglePrecisionHSV) {
  const struct {
    int stop;
    IColor expected;
    const char* hex;
  } cases[] = {{0, IColor(128, 10, 200, 29), "#800ac81d"}, {1, IColor(128, 127, 127, 127), "#807f7f7f"}};
  // Only alpha is edited, yet the channels may drop by one because the colour goes through HSV in
  // floats and is cut to whole numbers: 30 becomes 29, and 128 becomes 127.
  for (const auto& c : cases) {
    Selector& s = OpenOn(c.stop);
    s.AlphaNumber = 128.0;
    s.AlphaVar.Changer.OnChange();
    EXPECT_EQ(Stop(c.stop), c.expected);
    EXPECT_EQ(s.HexText, c.hex);
  }
  EXPECT_NEAR(base().Color->Pattern.GetStop(1).mOffset, 0.7f, 1e-6f);
  EXPECT_FLOAT_EQ(base().Color->Angle, 33.f);
  EXPECT_EQ(member.Pattern.GetStop(1).mColor, IColor(128, 127, 127, 127));
}

TEST_F(ColorSelectorTest, TheMapTheHueBarAndTheRows) {
  Selector& s = OpenOn(0);
  s.UpdateLayout();
  const IRECT m = s.Map.Rect();
  // The top left corner of the map is saturation 0 at full value, hence white. The drag then ends
  // 50 below the map and is clamped to its bottom edge, which is black.
  Down(m.L, m.T);
  EXPECT_EQ(Stop(0), IColor(255, 255, 255, 255));
  Drag(m.MW(), m.B + 50.f, 1.f, 1.f);
  EXPECT_EQ(Stop(0), IColor(255, 0, 0, 0));
  Up(m.MW(), m.B + 50.f);
  s.Saturation = 0.75f;
  s.MapY = 0.75f;
  s.Hue = 0.f;
  // Drawing refreshes the row numbers from the state set above. They run from -100 to 100 around
  // the middle: (0.75 - 0.5) * 200 = 50 for saturation, and -50 for brightness because MapY grows
  // downwards.
  Draw();
  EXPECT_DOUBLE_EQ(s.SaturationNumber, 50.0);
  EXPECT_DOUBLE_EQ(s.BrightnessNumber, -50.0);
  // A double click on a row returns its value to the middle, 0.5, which the row shows as 0.
  s.DoubleClick(s.SaturationRow.MW(), s.SaturationRow.MH());
  EXPECT_FLOAT_EQ(s.Saturation, 0.5f);
  s.DoubleClick(s.BrightnessRow.MW(), s.BrightnessRow.MH());
  EXPECT_FLOAT_EQ(s.MapY, 0.5f);
  Down(s.HueBar.R - 0.01f, s.HueBar.MH());
  Drag(s.HueBar.R + 40.f, s.HueBar.MH(), 40.f, 0.f);
  Up(s.HueBar.R + 40.f, s.HueBar.MH());
  EXPECT_FLOAT_EQ(s.Hue, 360.f);
  EXPECT_EQ(Stop(0), VELMOR::HSVToColor(0.0, 0.5f, 0.5f));  // 360 converts as 0
}

TEST_F(ColorSelectorTest, HexTextIsReadAsAColour) {
  Selector& s = OpenOn(0);
  const struct {
    const char* text;
    IColor expected;
  } cases[] = {{"#80ff0000", IColor(128, 255, 0, 0)}, {"ff0000", IColor(255, 255, 0, 0)}, {"zz", IColor(255, 0, 0, 0)}};
  // Eight digits carry alpha first, six digits without "#" get alpha 255, and text that isn't hex
  // gives opaque black rather than being refused.
  for (const auto& c : cases) {
    s.HexVar.Changer.SetValueFromText(c.text);
    EXPECT_EQ(Stop(0), c.expected) << c.text;
    EXPECT_EQ(s.HexText, c.text);  // kept as typed
  }
  s.HexVar.Changer.SetValueFromText("#80ff0000");
  // The text also updates the selector's own state: 0x80 is 128, and pure red has full saturation
  // and full value, which is the top of the map.
  EXPECT_EQ(s.Alpha, 128);
  EXPECT_FLOAT_EQ(s.Saturation, 1.f);
  EXPECT_FLOAT_EQ(s.MapY, 0.f);
}

TEST_F(ColorSelectorTest, TheCloseBoxAndPressesOutsideCloseAtTheNextIdleTick) {
  Selector& s = OpenOn(0);
  Click(s.CloseBox.MW(), s.CloseBox.MH());
  EXPECT_TRUE(manager->SelectorCloseRequest);
  // The click only raises the request. The panel stays attached until the idle tick, so it isn't
  // removed during its own mouse handling.
  EXPECT_TRUE(s.Attached());
  Idle();
  EXPECT_FALSE(s.Attached());
  EXPECT_FALSE(s.Placed || s.Visible);
  EXPECT_GT(manager->Resizer.GetControlIndex(), manager->ClipboardPreview.GetControlIndex());
  OpenOn(0);
  const IRECT title = manager->EditorPlane.Rect();
  Click(title.L + 1.f, title.T + 1.f);  // a bare part of the title bar
  EXPECT_TRUE(manager->SelectorCloseRequest);
}

TEST_F(ColorSelectorTest, AResetWhileItIsOpenLeavesItWritingNothing) {
  // Reset drops every base colour and makes new ones: the selector's gradient
  // is gone and must not be written; the panel closes at the next idle tick.
  Selector& s = OpenOn(0);
  // ResetTheme goes back to this text, so exporting the present graph first makes sure that "Key"
  // exists again afterwards.
  manager->CurrentThemeText = manager->ExportTheme();
  manager->ResetTheme();
  EXPECT_FALSE(s.Edited());
  EXPECT_TRUE(manager->SelectorCloseRequest);
  // Read from the new base colour. The map press and the hex text below must leave it unchanged,
  // although the panel is still attached.
  const IColor before = Stop(0);
  s.UpdateLayout();
  Down(s.Map.Rect().L, s.Map.Rect().T);
  Up(s.Map.Rect().L, s.Map.Rect().T);
  s.HexVar.Changer.SetValueFromText("#ff123456");
  EXPECT_EQ(Stop(0), before);
  Idle();
  EXPECT_FALSE(s.Attached());
}

}  // namespace
}  // namespace colorstest

namespace colorstest {
namespace {

class ColorEditorCloseTest : public ::testing::Test, public EditorRig {};

TEST_F(ColorEditorCloseTest, ClosingTheEditorTakesTheSelectorAlongAndKeepsItsVisibleFlag) {
  Open();
  ColorManager& m = *manager;
  m.OpenSelector(g, m.BaseColors[0], 0, IRECT(390, 190, 410, 210));
  ASSERT_TRUE(m.Selector->Attached());
  // Closing is a request as well, carried out at the idle tick. Unlike the close box, this route
  // leaves Visible set while it clears Placed.
  m.HideRequest = true;
  Idle();
  EXPECT_FALSE(m.Selector->Attached());
  EXPECT_FALSE(m.Selector->Placed);
  EXPECT_TRUE(m.Selector->Visible);
  // The requests wait for an editor window.
  api.CloseEditor();
  g = nullptr;
  m.SelectorCloseRequest = true;
  // Without an editor window the tick must leave the request standing instead of clearing it
  // unserved.
  Idle();
  EXPECT_TRUE(m.SelectorCloseRequest);
}

TEST_F(ColorEditorCloseTest, AResizeHandleIsLitWhileThePointerIsOnIt) {
  Open();
  ColorManager& m = *manager;
  const IRECT h = m.ResizeOut->Rect();
  Move(h.MW(), h.MH());
  Draw();
  const uint32_t lit = Pixel(*g, static_cast<int>(h.MW()), static_cast<int>(h.MH()));
  // Moves 40 to the left, off the handle. The new frame is needed because the pixel is read from
  // what was last drawn, at the same spot as before.
  Move(h.MW() - 40.f, h.MH());
  Draw();
  const uint32_t dark = Pixel(*g, static_cast<int>(h.MW()), static_cast<int>(h.MH()));
  EXPECT_GT(lit & 0xFFu, dark & 0xFFu);
}

}  // namespace
}  // namespace colorstest
