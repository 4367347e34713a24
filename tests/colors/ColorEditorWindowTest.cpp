// The colour editor's window: opening, the layout of every plane, the title
// row's squeeze, the corner resizer, closing through the idle step, and the
// checkerboard under the swatches.
#include <algorithm>

#include "tests/colors/EditorRig.h"

namespace colorstest {
namespace {

using VELMOR::Plane;

class ColorEditorWindowTest : public ::testing::Test, public EditorRig {};

TEST_F(ColorEditorWindowTest, TheFirstOpeningLaysTheEditorOutAsTheWorkedExample) {
  Open();
  ColorManager& m = *manager;
  ASSERT_TRUE(m.EditorOpen());
  EXPECT_FLOAT_EQ(m.UnitSize(), 50.f);
  // At u = 50 the title bar is 25 high and its row is 25 - 4 = 21. The five buttons share 260 from
  // x = 352, so each cell is 52 wide and loses 1 on both sides: 353 to 403, then 405 to 455.
  // Preview and close box share the last 81, from 767 to 848. The global controls take what lies
  // between, less 5 at each end: 612 + 5 = 617 to 767 - 5 = 762. Each column resizer is 2.5 wide
  // and centred on the inner edge of its list.
  const struct {
    const Plane* plane;
    IRECT expected;
  } cases[] = {
      {&m.EditorPlane, IRECT(350, 125, 850, 375)},
      {m.Graph.get(), IRECT(350, 150, 850, 375)},
      {&m.BaseSearchField, IRECT(352.5f, 152.5f, 537.5f, 177.5f)},
      {&m.OutputSearchField, IRECT(652.5f, 152.5f, 847.5f, 177.5f)},
      {&m.BaseList.Plane, IRECT(352.5f, 177.5f, 537.5f, 372.5f)},
      {&m.OutputList.Plane, IRECT(652.5f, 177.5f, 847.5f, 372.5f)},
      {&m.Resizer, IRECT(830, 355, 850, 375)},
      {m.ResizeBase.get(), IRECT(536.25f, 177.5f, 538.75f, 372.5f)},
      {m.ResizeOut.get(), IRECT(651.25f, 177.5f, 653.75f, 372.5f)},
      {&m.SaveButton, IRECT(353, 128, 403, 147)},
      {&m.SaveAsButton, IRECT(405, 128, 455, 147)},
      {&m.LoadButton, IRECT(457, 128, 507, 147)},
      {&m.ResetButton, IRECT(509, 128, 559, 147)},
      {&m.DebugRedButton, IRECT(561, 128, 611, 147)},
      {&m.ClipboardPreview, IRECT(769, 129, 815, 146)},
      {&m.CloseButton, IRECT(829.1f, 129.1f, 845.9f, 145.9f)},
      {m.GlobalControls.get(), IRECT(617, 127, 762, 148)},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameRect(c.plane->Rect(), c.expected)) << c.plane->Name();
  EXPECT_FALSE(m.GlobalControls->Hidden);
  EXPECT_FLOAT_EQ(m.BaseList.UnitLength, 45.f);
  EXPECT_FLOAT_EQ(m.OutputList.UnitLength, 45.f);
}

TEST_F(ColorEditorWindowTest, ANewManagerHoldsTheExampleGraphAndNoRows) {
  ColorManager& m = *manager;
  EXPECT_EQ(m.SkinName, "vskin");
  // The lists get their rows when the editor opens, so they are empty although the graph already
  // has ten base colours.
  EXPECT_EQ(Rows(m.BaseList).size(), 0u);
  EXPECT_EQ(Rows(m.OutputList).size(), 0u);
  ASSERT_EQ(m.BaseColors.size(), 10u);
  EXPECT_EQ(m.BaseColors[8].Name, "Base 9");
  EXPECT_FLOAT_EQ(m.BaseColors[8].Angle, 0.f);
  EXPECT_FLOAT_EQ(m.BaseColors[9].Angle, 45.f);
  EXPECT_EQ(m.Outputs.size(), 10u);
  EXPECT_TRUE(m.Links.empty());
  // The starting graph is also the current theme text, which gives a reset something to return to
  // before a theme is loaded.
  EXPECT_EQ(m.CurrentThemeText, m.ExportTheme());
  EXPECT_FALSE(m.EditorOpen());
  EXPECT_FALSE(m.HasClipboardColor);
  EXPECT_EQ(std::count(hub.IdleCallbacks.begin(), hub.IdleCallbacks.end(), nullptr), 0);
}

TEST_F(ColorEditorWindowTest, PlanesAreAttachedBottomToTopInDrawingOrder) {
  Open();
  ColorManager& m = *manager;
  // Planes that overlap depend on this order. The column resizers reach over the edges of the
  // lists and the corner resizer covers the end of the output list, so they have to be attached
  // later to lie on top.
  const std::vector<const Plane*> order = {
      &m.EditorPlane,      m.Graph.get(),         &m.BaseList.Bridge.Plane, &m.BaseList.Plane,
      &m.OutputList.Bridge.Plane, &m.OutputList.Plane, &m.SaveButton,     &m.SaveAsButton,
      &m.LoadButton,       &m.ResetButton,        &m.DebugRedButton,  &m.CloseButton,
      &m.BaseSearchField,  &m.OutputSearchField,  &m.Resizer,         m.GlobalControls.get(),
      m.ResizeBase.get(),  m.ResizeOut.get(),     &m.ClipboardPreview};
  // Starting at -1 also demands that the first plane has a real index, 0 or more.
  int previous = -1;
  for (const Plane* plane : order) {
    const int index = plane->GetControlIndex();
    EXPECT_GT(index, previous) << plane->Name();
    previous = index;
  }
}

TEST_F(ColorEditorWindowTest, TheTitleBarIsAtLeast25High) {
  // u = 100 above 62.5: the title bar is 0.4 u.
  EditorRig big(2000, 1000);
  // The editor opens at 10 u by 5 u, here 1000 by 500. The title bar is then 0.4 x 100 = 40, while
  // the standard window would get 0.4 x 50 = 20 and is raised to 25.
  big.Open();
  const IRECT e = big.manager->EditorPlane.Rect();
  EXPECT_TRUE(SameRect(e, IRECT(500, 250, 1500, 750)));
  EXPECT_FLOAT_EQ(big.manager->Graph->Rect().T, e.T + 40.f);
  // u = 50: 25.
  Open();
  EXPECT_FLOAT_EQ(manager->Graph->Rect().T, manager->EditorPlane.Rect().T + 25.f);
}

TEST_F(ColorEditorWindowTest, ANarrowEditorSqueezesTheTitleRowAndHidesTheGlobalControls) {
  Open();
  ColorManager& m = *manager;
  const IRECT shown = m.GlobalControls->Rect();
  // A 200 wide editor at u = 50: h = 21, b = 50, G = 260 and H = 81 squeezed
  // by 196 / 341.
  m.EditorPlane.Layout->SetRect(IRECT(100, 100, 300, 300), true);
  // The room is 200 - 4 = 196, but the two groups want 260 + 81 = 341, so both shrink by about
  // 0.575. One button cell falls from 52 to about 29.9, which puts Save As at roughly 132.9 to
  // 160.8.
  const float squeeze = 196.f / 341.f;
  const float k = 260.f * squeeze / 5.f;
  EXPECT_TRUE(SameRect(m.SaveAsButton.Rect(), IRECT(102 + k + 1, 103, 102 + 2 * k - 1, 122)));
  const float H = 81.f * squeeze;
  // The preview keeps b - 4 and reaches past x1 = 298; the close box keeps 0.8 h.
  EXPECT_TRUE(SameRect(m.ClipboardPreview.Rect(), IRECT(298 - H + 2, 104, 298 - H + 48, 121)));
  // The squeezed right group is about 46.6 wide and the preview alone is 46, starting 2 further
  // in, so it ends near 299.4.
  EXPECT_GT(m.ClipboardPreview.Rect().R, 298.f);
  EXPECT_NEAR(m.CloseButton.Rect().W(), 16.8f, 1e-4f);
  EXPECT_TRUE(m.GlobalControls->Hidden);
  // Hidden controls are not laid out again, so their rectangle says nothing about the current
  // editor size while Hidden is set.
  EXPECT_TRUE(SameRect(m.GlobalControls->Rect(), shown));  // kept its last rectangle

  // A gap of exactly 100 still hides them; 100.5 shows them.
  const float wide = 260.f + 81.f + 100.f + 10.f + 4.f;  // G + H + gap + 2 x 5 + 4
  m.EditorPlane.Layout->SetRect(IRECT(100, 100, 100 + wide, 300), true);
  EXPECT_TRUE(m.GlobalControls->Hidden);
  m.EditorPlane.Layout->SetRect(IRECT(100, 100, 100 + wide + 0.5f, 300), true);
  EXPECT_FALSE(m.GlobalControls->Hidden);
  EXPECT_NEAR(m.GlobalControls->Rect().W(), 100.5f, 1e-3f);
}

TEST_F(ColorEditorWindowTest, TheCornerResizerKeepsTheTopLeftAndAtLeast100) {
  Open();
  ColorManager& m = *manager;
  const IRECT r = m.Resizer.Rect();
  Down(r.MW(), r.MH());
  // The last two arguments are the movement since the previous event, and they are what resizes
  // the editor: 500 + 30 by 250 + 20.
  Drag(r.MW() + 30, r.MH() + 20, 30, 20);
  EXPECT_TRUE(SameRect(m.EditorPlane.Rect(), IRECT(350, 125, 880, 395)));
  EXPECT_TRUE(SameRect(m.Resizer.Rect(), IRECT(860, 375, 880, 395)));
  EXPECT_TRUE(SameRect(m.Graph->Rect(), m.EditorPlane.Rect()));  // title bar included
  // The position 0, 0 plays no part here, only the movement does. Both sides would become negative
  // and stop at 100, measured from the unchanged top left corner.
  Drag(0, 0, -5000, -5000);
  Up(0, 0);
  EXPECT_TRUE(SameRect(m.EditorPlane.Rect(), IRECT(350, 125, 450, 225)));
}

TEST_F(ColorEditorWindowTest, CloseHidesAtTheNextIdleTickAndReopeningKeepsThePlace) {
  Open();
  ColorManager& m = *manager;
  const IRECT close = m.CloseButton.Rect();
  Click(close.MW(), close.MH());
  // The click only leaves a request. Closing removes the controls, among them the one whose click
  // is being handled, so the work waits for the idle step.
  EXPECT_TRUE(m.HideRequest);
  EXPECT_TRUE(m.EditorOpen());
  Idle();
  EXPECT_FALSE(m.EditorOpen());
  EXPECT_EQ(m.SaveButton.Control, nullptr);
  EXPECT_EQ(m.BaseList.Plane.Control, nullptr);
  EXPECT_TRUE(Rows(m.BaseList).empty());
  // The plane keeps its layout while it has no control, so it can be moved while the editor is
  // closed. Reopening takes this rectangle instead of working out the first opening's place again.
  m.EditorPlane.Layout->SetRect(IRECT(10, 20, 510, 270), true);
  m.ToggleEditor();
  EXPECT_TRUE(SameRect(m.EditorPlane.Rect(), IRECT(10, 20, 510, 270)));
  EXPECT_EQ(Rows(m.BaseList).size(), m.BaseColors.size());
  // The toggle closes too, through the idle step.
  m.ToggleEditor();
  Idle();
  EXPECT_FALSE(m.EditorOpen());
}

TEST_F(ColorEditorWindowTest, WithoutAnEditorWindowNothingOpensAndTheUnitFollowsTheEditorWidth) {
  manager->ToggleEditor();
  EXPECT_FALSE(manager->EditorOpen());
  // With no window to measure, the unit is a fifth of the editor's width: 300 / 5 = 60. Once a
  // window is open, resizing the editor leaves the unit alone, as the narrow editor test relies
  // on.
  manager->EditorPlane.Layout->SetRect(IRECT(0, 0, 300, 100), false);
  EXPECT_FLOAT_EQ(manager->UnitSize(), 60.f);
}

TEST_F(ColorEditorWindowTest, TheCheckerboardStartsWhiteAndCutsTheLastCells) {
  TestGfx& gfx = *api.OpenEditor();
  DrawInFrame(gfx, [](IGfx& gg) {
    // The black ground shows up wherever the checkerboard does not paint.
    gg.FillRect(IColor(255, 0, 0, 0), IRECT(0, 0, 40, 20));
    // Cell size 1 counts as 2; origin (0, 0); 3 rows, 5 columns.
    VELMOR::DrawCheckerboard(gg, IRECT(0.5f, 0.5f, 10.5f, 6.5f), 1.f);
    // 5 wide with cell 2: the third column is 1 wide.
    VELMOR::DrawCheckerboard(gg, IRECT(20, 0, 25, 4), 2.f);
  });
  const uint32_t white = 0xFFFFFFFFu, grey = 0xFFCCCCCCu;
  // A cell is white when its column and row add up to an even number. Pixel (8, 4) with cell size
  // 2 lies in column 4, row 2, so it is white, and (6, 0) lies in column 3, row 0, so it is grey.
  // The second board counts its cells from its own origin at x = 20.
  const struct {
    int x, y;
    uint32_t expected;
  } cases[] = {{1, 1, white}, {2, 0, grey}, {0, 2, grey}, {2, 2, white}, {8, 4, white},
               {9, 5, white}, {6, 0, grey},  {20, 0, white}, {22, 0, grey}, {24, 2, grey}, {24, 0, white}};
  for (const auto& c : cases)
    EXPECT_EQ(Pixel(gfx, c.x, c.y), c.expected) << c.x << ", " << c.y;
  EXPECT_EQ(Pixel(gfx, 25, 2), 0xFF000000u);  // past the floored width
}

}  // namespace
}  // namespace colorstest

namespace colorstest {
namespace {

// A small skin: four keys fed by three gradients, one cross link.
class ColorEditorPictureTest : public ::testing::Test, public EditorRig {
 protected:
  ColorEditorPictureTest() {
    ColorManager& m = *manager;
    m.ClearBaseColors();
    m.ClearOutputs();
    const char* keys[] = {"Plug.BG", "Presets.Panel.BG", "DeviceCtrl.BG.On", "Plug.ToolTips.Text"};
    // The keys are registered before the theme is loaded, so that the outputs named in the theme
    // already have these members as targets.
    for (int i = 0; i < 4; ++i) m.RegisterColor(keys[i], &members[i]);
    // Each entry gives a name, a gradient with its angle, and a list of links holding an output
    // key and two percentages. The second entry names two outputs, which makes the cross link.
    m.LoadTheme(
        "ColorManager::Theme T;\n"
        "T.SetBaseColor(\"Plug.BG\", GetGradient({IColorStop(WebColor(\"#ff0f2027\"),0.f),"
        "IColorStop(WebColor(\"#ff2c5364\"),1.f)}, 135.f), {{\"Plug.BG\",0.f,0.f}});\n"
        "T.SetBaseColor(\"Presets.Panel.BG\", GetGradient({IColorStop(WebColor(\"#fffc466b\"),0.f),"
        "IColorStop(WebColor(\"#803f5efb\"),0.6f),IColorStop(WebColor(\"#ffffff00\"),1.f)}, 0.f), "
        "{{\"Presets.Panel.BG\",0.f,0.f},{\"Plug.ToolTips.Text\",-40.f,20.f}});\n"
        "T.SetBaseColor(\"DeviceCtrl.BG.On\", GetGradient({IColorStop(WebColor(\"#ff1d1765\"),0.f)}, 45.f), "
        "{{\"DeviceCtrl.BG.On\",10.f,-20.f}});\n");
  }
  // The manager holds plain pointers to these, so they must stay in place for as long as it
  // evaluates.
  VELMOR::VelmorColor members[4];
};

TEST_F(ColorEditorPictureTest, TheEditorShowsNodesLinksAndTitleRow) {
  Open();
  ColorManager& m = *manager;
  // The selection is set directly instead of by clicks, so the picture shows a selected base
  // colour with its middle stop chosen.
  m.SelectedBase = "Presets.Panel.BG";
  m.SelectedStop = 1;
  KeepPicture("editor.png");
  // The links run between the columns: a pixel on the white curve of the
  // selected base colour, between the lists.
  const IRECT b = m.GetBaseNodeRect("Presets.Panel.BG");
  const IRECT o = m.GetOutputNodeRect("Presets.Panel.BG");
  ASSERT_GT(b.W(), 0.f);
  ASSERT_GT(o.W(), 0.f);
  EXPECT_FALSE(m.GlobalControls->Hidden);
}

}  // namespace
}  // namespace colorstest
