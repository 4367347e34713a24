// The main window: its layout arithmetic, the output panel's texts, the
// view clamp, and the side menu's and output panel's gestures on the main
// object with an open editor.
#include "tests/support/EmbeddedFonts.h"
#include "graphics/IGfxSkia.h"
#include <filesystem>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainLayout.h"
#include "app/OutputReadout.h"
#include "app/VelmorThumpkin.h"
#include "app/ViewPort.h"
#include "colors/ColorManager.h"
#include "frames/OscillatorFrame.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/DeviceFrames.h"

namespace {

using apptest::Plugin;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
namespace ML = VELMOR::MainLayout;

// Compares the four edges one by one with non-fatal checks, so one call reports each edge that is
// off and the test goes on. A tolerance of 0 demands exact equality, which the backdrop test
// relies on.
void ExpectRectNear(const IRECT& a, const IRECT& b, float tolerance) {
  EXPECT_NEAR(a.L, b.L, tolerance);
  EXPECT_NEAR(a.T, b.T, tolerance);
  EXPECT_NEAR(a.R, b.R, tolerance);
  EXPECT_NEAR(a.B, b.B, tolerance);
}

TEST(MainWindowLayout, UnitSidePanelAndMasterBounds) {
  const IRECT design(0.f, 0.f, 1200.f, 500.f);
  // The menu frame of the default layout lies one unit inside the side panel.
  EXPECT_NEAR(ML::Unit(design), 7.2949, 1e-3);
  ExpectRectNear(ML::SidePanel(design), IRECT(0.f, 0.f, 125.f, 500.f), 1e-3f);
  // A 600 x 250 editor: the content is 600 wide and 250 - 18.75 high, at the top.
  ExpectRectNear(ML::MasterBounds(600.f, 250.f), IRECT(0.f, 0.f, 600.f, 231.25f), 1e-4f);
  // The top edge 27.75 is 0.12 x 231.25, the same share that gives 60 of a height of 500 in the
  // output panel test. A scaling of 1.25 leaves that share unenlarged.
  ExpectRectNear(ML::MasterArea(IRECT(0.f, 0.f, 600.f, 231.25f), 1.25f), IRECT(0.f, 27.75f, 600.f, 231.25f), 1e-4f);
}

TEST(MainWindowLayout, TheOutputPanelIsThreeTimesAsWideAsHighAndHoldsItsParts) {
  const IRECT root(0.f, 0.f, 1200.f, 500.f);
  // The 60 is 0.12 x 500; at a scaling of 1.5, k is 1.2 and makes it 72. The panel's top lies one
  // unit down, at 7.2949, so its bottom edge comes to 60 - 3.2 = 56.8, or 72 - 3.2 = 68.8 in the
  // last case.
  const struct {
    float scaling;
    float height;  // of the panel
  } cases[] = {{1.0f, 60.f - 3.2f - 7.2949f}, {1.25f, 60.f - 3.2f - 7.2949f}, {1.5f, 72.f - 3.2f - 7.2949f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scaling);
    const ML::OutputPanel o = ML::LayOutOutputPanel(root, 7.2949, 16.0, c.scaling);
    EXPECT_NEAR(o.Panel.W(), 3.f * o.Panel.H(), 1e-3f);
    EXPECT_NEAR(o.Panel.R, 1200.f - 7.2949f, 1e-3f);
    EXPECT_NEAR(o.Panel.T, 7.2949f, 1e-3f);
    // k = clamp(0.8 x scaling, 1, 2): 1 up to a scaling of 1.25.
    EXPECT_NEAR(o.Panel.H(), c.height, 1e-3f);
    // Left and top edges must not cross the panel's at all, while right and bottom edges, which
    // carry the rounding of a position plus a size, get 0.001 of slack.
    for (const IRECT& part : {o.Velocity, o.Gain, o.Readout, o.StrokeFill, o.ViewControl}) {
      EXPECT_GE(part.L, o.Panel.L);
      EXPECT_LE(part.R, o.Panel.R + 1e-3f);
      EXPECT_GE(part.T, o.Panel.T);
      EXPECT_LE(part.B, o.Panel.B + 1e-3f);
    }
    EXPECT_NEAR(o.Velocity.W(), 4.f * o.Velocity.H(), 1e-3f);
    // The gain part takes 0.63 of a common width, so dividing by 0.63 recovers that width; the gap
    // before the readout is 0.12 of it. Changing one fraction in the layout means changing it here
    // too.
    EXPECT_NEAR(o.Readout.L - o.Gain.R, 0.12f * (o.Gain.W() / 0.63f), 1e-3f);
  }
}

TEST(MainWindowLayout, ThePageTabsKeepTheGapOfTheLogoButton) {
  const IRECT logo(92.5717f, 12.f, 121.6134f, 58.f);
  // The gap is 125.0254 - 121.6134 = 3.412, measured from the logo's right edge to the given x.
  // The second tab starts that far below the first: 103.331 + 3.412 = 106.743. Both tabs are
  // 91.331 high.
  const ML::Tabs tabs = ML::PageTabs(logo, 125.0254f);
  ExpectRectNear(tabs.Presets, IRECT(125.0254f, 12.f, 153.7755f, 103.331f), 2e-3f);
  ExpectRectNear(tabs.Config, IRECT(125.0254f, 106.7431f, 153.7755f, 198.0741f), 2e-3f);
  // Resized: the vertical gap still equals the horizontal one.
  const IRECT big(185.f, 24.f, 243.f, 116.f);
  const ML::Tabs scaled = ML::PageTabs(big, 250.f);
  EXPECT_NEAR(scaled.Config.T - scaled.Presets.B, 250.f - big.R, 1e-3f);
}

// The about panel of a 1200 x 500 editor: the drawing's square is 0.7 of
// its width, centred, and the credits band lies from 0.2 to 0.8 of the
// square's width and 0.8 to 0.98 of its height.
TEST(MainWindowLayout, TheAboutSquareIsCentredAndHoldsTheCreditsBand) {
  const IRECT about(552.7606f, 66.5693f, 874.335f, 433.4307f);
  const IRECT square = ML::AboutSquare(about);
  // The area is 321.574 wide and 366.861 high, so the width is the smaller side and the square
  // measures 0.7 x 321.574 = 225.102, centred on (713.548, 250).
  ExpectRectNear(square, IRECT(600.9966f, 137.449f, 826.0990f, 362.551f), 2e-3f);
  ExpectRectNear(ML::CreditsBand(square), IRECT(646.0171f, 317.5306f, 781.0784f, 358.0490f), 2e-3f);
  // A wide area: the height decides, the square stays centred.
  ExpectRectNear(ML::AboutSquare(IRECT(0.f, 0.f, 400.f, 100.f)), IRECT(165.f, 15.f, 235.f, 85.f), 1e-4f);
}

TEST(MainWindowLayout, TheBackdropShrinksByOneUnitExceptOnTheRightWhileTheOptionsAreOpen) {
  const IRECT r(0.f, 0.f, 960.f, 460.f);
  ExpectRectNear(ML::BackdropShape(r, false, 7.f), r, 0.f);
  // With a unit of 7 the left and top edges move in to 7 and the bottom to 460 - 7 = 453, while
  // the right edge stays at 960. With the options closed the unit has no effect.
  ExpectRectNear(ML::BackdropShape(r, true, 7.f), IRECT(7.f, 7.f, 960.f, 453.f), 0.f);
}

TEST(MainWindowLayout, TheAccentRunsDownTheContentsCentreLine) {
  const ikit::igfx::IPattern accent = ML::AccentGradient(IRECT(0.f, 0.f, 600.f, 231.25f));
  // Fatal on a wrong count, because the lookups below index stops 0 to 2.
  ASSERT_EQ(accent.NStops(), 3);
  const ikit::igfx::IColor edge(255, 0x00, 0x7d, 0x8f), middle(255, 0x00, 0xfa, 0xb8);
  EXPECT_EQ(accent.GetStop(0).mColor, edge);
  EXPECT_EQ(accent.GetStop(1).mColor, middle);
  EXPECT_EQ(accent.GetStop(2).mColor, edge);
  EXPECT_FLOAT_EQ(accent.GetStop(1).mOffset, 0.5f);
  // The top centre maps to offset 0, the bottom centre to 1.
  double x = 300.0, y = 0.0;
  accent.mTransform.TransformPoint(x, y);
  EXPECT_NEAR(y, 0.0, 1e-5);
  // TransformPoint writes its result back into x and y, so both have to be set again before the
  // second point is mapped.
  x = 300.0;
  y = 231.25;
  accent.mTransform.TransformPoint(x, y);
  EXPECT_NEAR(y, 1.0, 1e-5);
}

TEST(MainWindowLayout, TheShortestRenderLengthOfTheSelectedSamplers) {
  // Each range holds a first value, a last value and a length per step. Its length is (last -
  // first + 1) x step + first - 0.5, and the shortest one is shown. In the last row the three give
  // 99.5, 19.5 and 1 x 2 + 5 - 0.5 = 6.5, so 6.50 wins. With no range the text is a dash.
  const struct {
    std::vector<ML::SamplerRange> ranges;
    const char* text;
  } rows[] = {
      {{}, "-"},
      {{{0.0, 99.0, 1.0}}, "99.50"},
      {{{10.0, 109.0, 0.5}}, "59.50"},  // 100 x 0.5 + 10 - 0.5
      {{{0.0, 99.0, 1.0}, {0.0, 1999.0, 0.01}, {5.0, 5.0, 2.0}}, "6.50"},
  };
  for (const auto& row : rows) EXPECT_EQ(ML::ShortestRenderLengthText(row.ranges), row.text);
}

TEST(OutputReadoutText, PeakGainAndVelocityTexts) {
  // Without the limiter the text is gain + 20 log10(peak): a peak of 0.5 is -6.02 dB, and 10 dB of
  // gain makes it 3.98. Clipping starts above 0 dB, so exactly 0.00 does not count. With the
  // limiter on, the text is AUTO and clipping stays false, even for 10 dB over a full-scale peak.
  const struct {
    double gain, peak;
    bool limiter;
    const char* text;
    bool clipping;
  } peaks[] = {
      {0.0, 0.5, false, "-6.02", false},
      {10.0, 0.5, false, "3.98", true},
      {0.0, 0.0, false, "-320.00", false},  // a silent render: 1e-16
      {0.0, 1.0, false, "0.00", false},
      {-20.0, 0.5, true, "AUTO", false},
      {10.0, 1.0, true, "AUTO", false},
  };
  for (const auto& c : peaks) {
    SCOPED_TRACE(c.text);
    const VELMOR::OutputReadout::Peak p = VELMOR::OutputReadout::PeakText(c.gain, c.peak, c.limiter);
    EXPECT_EQ(p.Text, c.text);
    EXPECT_EQ(p.Clipping, c.clipping);
  }
  EXPECT_EQ(VELMOR::OutputReadout::GainText(-3.5), "-3.50 dB");
  // Values are rounded to two decimals, not cut: 0.004 becomes 0.00 and 9.999 becomes 10.00.
  EXPECT_EQ(VELMOR::OutputReadout::GainText(0.004), "0.00 dB");
  EXPECT_EQ(VELMOR::OutputReadout::GainText(9.999), "10.00 dB");
  // The velocity comes in as text, and zero gets a word of its own in place of 0%.
  EXPECT_EQ(VELMOR::OutputReadout::VelocityText("0"), "OFF");
  EXPECT_EQ(VELMOR::OutputReadout::VelocityText("100"), "100%");
  EXPECT_EQ(VELMOR::OutputReadout::VelocityText("37"), "37%");
}

TEST(ViewPortClamp, TheDataCoversTheViewFromItsStartLimitToItsEndLimit) {
  const struct {
    double start, end, wantStart, wantEnd;
  } cases[] = {
      {0.1, 0.9, 0.15, 0.95},        // end pulled up to 0.95
      {0.3, 1.5, 0.125, 1.325},      // start pulled back to 0.125
      {-0.5, 1.2, -0.5, 1.2},        // zoomed in: unchanged
      {0.2, 0.7, 0.45, 0.95},        // narrower than the span: the end limit wins
      {0.125, 0.95, 0.125, 0.95},    // the fitted view
  };
  // The limits are 0.125 for the start and 1 - 0.05 = 0.95 for the end, and a correction shifts
  // both ends so the width stays. For 0.2 to 0.7, pulling the start back gives 0.125 to 0.625; the
  // end is then short of 0.95, so the view moves on by 0.325 to 0.45 to 0.95. The end has to be
  // corrected last for this result.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
    double s = c.start, e = c.end;
    VELMOR::ViewPort::ClampView(s, e, 0.125f, 0.05f);
    EXPECT_NEAR(s, c.wantStart, 1e-6);
    EXPECT_NEAR(e, c.wantEnd, 1e-6);
  }
}

// The view ports on screen start with the views the core starts with alone,
// number for number (their texts are saved with every state), and a view
// port built over a core takes the core's views in place of its own.
TEST(ViewPortStart, TheViewPortsStartWithTheCoresViewsAndTakeThemOver) {
  Plugin p;
  const VELMOR::ViewPort* ports[] = {&p.main.CDCVP, &p.main.WTDVP};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const VELMOR::ViewPortState& core = p.core.ViewPorts[static_cast<size_t>(i)];
    // Both views are dereferenced just below, so a missing one has to end the test here.
    ASSERT_TRUE(core.Time && core.Amplitude);
    EXPECT_EQ(ports[i]->Data.Current, *core.Time);
    EXPECT_EQ(ports[i]->Scale.Current, *core.Amplitude);
    EXPECT_EQ(ports[i]->StateText(), core.Text());
  }
  VELMOR::ViewPortState state = p.core.ViewPorts[0];
  state.Time->PSP = -0.5;
  state.Time->PEP = 2.0;
  state.Time->Z = 2.5;
  p.main.CDCVP.TakeViews(state);
  // Comparing the state texts covers what a save would write, the amplitude view included, and not
  // just the three values changed above.
  EXPECT_EQ(p.main.CDCVP.StateText(), state.Text());
}

// Drives the planes' mouse handlers directly on a plug-in with its editor open. Googletest builds
// a new fixture for each test, so settings changed by one gesture test do not carry over through
// the plug-in.
class MainWindowGestures : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    g = p.OpenEditor();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(p.main.mAttached);
  }
  void TearDown() override { standin::ResetAll(); }

  // Presses at the plane's centre, calling the plane itself rather than going through the window's
  // hit test. A movement is split into four equal drags, so dy = -40 arrives as four steps of -10;
  // without movement no drag is sent, which makes it a click. The rectangle is read once, so a
  // handler that changes the layout does not shift the later positions.
  void Press(VELMOR::Plane& plane, float dx = 0.f, float dy = 0.f) {
    const IRECT r = plane.Rect();
    const IMouseMod left(true, false);
    plane.MouseDown(nullptr, r, r.MW(), r.MH(), left);
    if (dx != 0.f || dy != 0.f) {
      for (int i = 1; i <= 4; ++i)
        plane.MouseDrag(nullptr, r, r.MW() + dx * i / 4.f, r.MH() + dy * i / 4.f, dx / 4.f, dy / 4.f, left);
    }
    plane.MouseUp(nullptr, r, r.MW() + dx, r.MH() + dy, left);
  }
  // Sends the double click alone. A test that wants the whole gesture calls Press first, for the
  // click that precedes it.
  void Double(VELMOR::Plane& plane) {
    const IRECT r = plane.Rect();
    plane.MouseDouble(nullptr, r, r.MW(), r.MH(), IMouseMod(true, false));
  }

  Plugin p;
  ikit::igfx::IGfx* g = nullptr;
};

TEST_F(MainWindowGestures, AClickTogglesTheGridAndADragTurnsItOn) {
  VELMOR::VelmorThumpkin& main = p.main;
  // A reference to the live setting: assigning to it prepares the state for the next gesture, and
  // reading it shows what the handler did.
  bool& grid = main.Core.State.Settings.ShowGrid;
  grid = true;
  Press(main.Buttons.ShowGrid);
  EXPECT_FALSE(grid);
  EXPECT_EQ(main.Buttons.ShowGrid.GetState(), 0);
  Press(main.Buttons.ShowGrid);
  EXPECT_TRUE(grid);
  grid = true;
  Press(main.Buttons.ShowGrid, 0.f, -40.f);
  EXPECT_TRUE(grid) << "a drag leaves it on";
  grid = false;
  // Read after the first drag, which may have changed the spacing too, so the comparison below
  // concerns the second drag alone.
  const double spacing = main.Buttons.GridSpacing;
  Press(main.Buttons.ShowGrid, 0.f, -40.f);
  EXPECT_TRUE(grid) << "a drag turns it on";
  EXPECT_NE(main.Buttons.GridSpacing, spacing) << "and edits the spacing";
  EXPECT_EQ(main.Buttons.ShowGrid.GetState(), 1);
}

TEST_F(MainWindowGestures, ADoubleClickOnTheTagsKeepsThemAsTheyWereAndResetsTheSize) {
  VELMOR::VelmorThumpkin& main = p.main;
  bool& tags = main.Core.State.Settings.ShowFreqLabels;
  tags = true;
  main.Buttons.LabelSize = 1.4;
  Press(main.Buttons.LabelAdjuster);  // the first click of the double click
  EXPECT_FALSE(tags);
  // The first click has already switched the tags off, so the double click has to take that toggle
  // back as well as reset the size from 1.4 to 1.0.
  Double(main.Buttons.LabelAdjuster);
  EXPECT_TRUE(tags);
  EXPECT_DOUBLE_EQ(main.Buttons.LabelSize, 1.0);
  Press(main.Buttons.LabelAdjuster);
  EXPECT_FALSE(tags) << "a single click still toggles";
}

TEST_F(MainWindowGestures, TheExportStartsOneDragPerPressOnlyBeyondItsHeight) {
  VELMOR::VelmorThumpkin& main = p.main;
  VELMOR::Button& b = main.Buttons.Export;
  const float h = b.Rect().H();
  Press(b, 0.5f * h, 0.f);
  EXPECT_EQ(main.Buttons.ExportDragsStarted, 0) << "shorter than 0.7 x its height";
  EXPECT_EQ(b.GetState(), 0);
  // Four steps of 0.75 x the height each: the first already passes the 0.7 threshold, and the
  // other three must not start a further drag.
  Press(b, 3.f * h, 0.f);
  EXPECT_EQ(main.Buttons.ExportDragsStarted, 1) << "four drag steps, one drag";
  EXPECT_EQ(b.GetState(), 0);
  // The distance counts downwards as well as sideways, and a new press may start a drag again.
  Press(b, 0.f, 3.f * h);
  EXPECT_EQ(main.Buttons.ExportDragsStarted, 2);
}

TEST_F(MainWindowGestures, TheReadoutSwitchesTheLimiterAndLeavesTheGain) {
  VELMOR::VelmorThumpkin& main = p.main;
  const bool before = main.Core.Playback.Limiter.load();
  const double gain = main.Core.Playback.GainDb.load();
  // Emptied so that the loop at the end sees just the indices this press adds.
  p.informed.clear();
  Press(main.Output.Readout);
  // The limiter flag is held twice, in the playback and in the settings, and one press has to flip
  // both or they would disagree.
  EXPECT_NE(main.Core.Playback.Limiter.load(), before);
  EXPECT_EQ(main.Core.State.Settings.Limiter, !before);
  EXPECT_EQ(main.Core.Playback.GainDb.load(), gain);
  EXPECT_TRUE(main.MainChain->GetUserInteracted()) << "the next idle step commits";
  for (int idx : p.informed) EXPECT_NE(idx, 0);
}

TEST_F(MainWindowGestures, ADoubleClickOnTheDecibelButtonTurnsTheScaleOn) {
  VELMOR::VelmorThumpkin& main = p.main;
  main.Core.State.Settings.ShowScale = true;
  Press(main.Buttons.DecibelScale);
  EXPECT_FALSE(main.Core.State.Settings.ShowScale);
  // The press before it left the scale off, so this shows the double click ending with the scale
  // on rather than as the first click left it.
  Double(main.Buttons.DecibelScale);
  EXPECT_TRUE(main.Core.State.Settings.ShowScale);
}

TEST_F(MainWindowGestures, TheLogoOpensTheOptionsAndTheCatcherClosesThem) {
  VELMOR::VelmorThumpkin& main = p.main;
  VELMOR::MainWindow& w = main.Window;
  EXPECT_FALSE(w.OptionsOpen);
  EXPECT_TRUE(w.OptionsCatcher.Hidden);
  Press(main.Buttons.ShowOptions);
  EXPECT_TRUE(w.OptionsOpen);
  EXPECT_EQ(main.Buttons.ShowOptions.GetState(), 1);
  EXPECT_FALSE(w.OptionsCatcher.Hidden);
  EXPECT_EQ(main.Buttons.PresetsTab.GetState(), 1);
  EXPECT_EQ(main.Buttons.ConfigTab.GetState(), 0);
  // The catcher starts below the output panel: a press there closes.
  EXPECT_GE(w.OptionsCatcher.Rect().T, main.Output.Panel.Rect().B);
  // The two tabs exclude each other: choosing one must clear the state of the other, and the
  // options stay open meanwhile.
  Press(main.Buttons.ConfigTab);
  EXPECT_EQ(main.Buttons.PresetsTab.GetState(), 0);
  EXPECT_EQ(main.Buttons.ConfigTab.GetState(), 1);
  EXPECT_FALSE(w.OptionsConfig.Hidden);
  Press(w.OptionsCatcher);
  EXPECT_FALSE(w.OptionsOpen);
  EXPECT_TRUE(w.OptionsCatcher.Hidden);
  EXPECT_EQ(main.Buttons.ShowOptions.GetState(), 0);
}

TEST_F(MainWindowGestures, TheDevicesFadeBehindTheOpenOptionsAndComeBackAfter) {
  VELMOR::VelmorThumpkin& main = p.main;
  auto oscillators = main.MainChain->GetDevicesOfType<VELMOR::ThumpkinDevice>(VELMOR::ThumpkinDevice::Oscillator);
  ASSERT_FALSE(oscillators.empty());
  auto* frame = dynamic_cast<VELMOR::OscillatorFrame*>(VELMOR::test::FrameOrNull(oscillators.front()));
  ASSERT_NE(frame, nullptr);
  // The opacity is recorded rather than assumed to be 1, since closing the options has to bring
  // back whatever value the plane had.
  const float before = frame->pitchEditor.keyboard.Plane.Opacity;
  Press(main.Buttons.ShowOptions);
  EXPECT_FLOAT_EQ(frame->pitchEditor.keyboard.Plane.Opacity, 0.1f);
  EXPECT_TRUE(main.MainChain->Screen.MainMenuOpen);
  Press(main.Window.OptionsCatcher);
  EXPECT_FLOAT_EQ(frame->pitchEditor.keyboard.Plane.Opacity, before);
  EXPECT_FALSE(main.MainChain->Screen.MainMenuOpen);
}

TEST_F(MainWindowGestures, ADeviceHandsOnlyAViewDragToTheWorkArea) {
  VELMOR::VelmorThumpkin& main = p.main;
  VELMOR::ViewPort& vp = main.CDCVP;
  // Zoomed in first, so that there is earlier data outside the view for the rightward drag to
  // reach.
  vp.Data.ZoomToRange(0.3, 0.6);
  const IRECT r = vp.Data.Plane.Rect();
  const IMouseMod right(false, true);
  const double start = vp.Data.Current.DS;
  // A drag that is no view drag leaves the view alone.
  main.ForwardDragToViewPort(nullptr, r, r.MW() + 40.f, r.MH(), 40.f, 0.f, IMouseMod(true, false), false);
  EXPECT_EQ(vp.Data.Current.DS, start);
  EXPECT_EQ(vp.Interaction, 0);
  // The press and release go to the view port's own plane, and the drags between them arrive
  // through the main object as a device would forward them. Interaction is 1 while this lasts and
  // returns to 0 on release.
  vp.Data.Plane.MouseDown(nullptr, r, r.MW(), r.MH(), right);
  for (int i = 1; i <= 4; ++i)
    main.ForwardDragToViewPort(nullptr, r, r.MW() + 10.f * i, r.MH(), 10.f, 0.f, right, true);
  EXPECT_LT(vp.Data.Current.DS, start) << "dragged right, the view moves to earlier data";
  EXPECT_EQ(vp.Interaction, 1);
  vp.Data.Plane.MouseUp(nullptr, r, r.MW() + 40.f, r.MH(), right);
  EXPECT_EQ(vp.Interaction, 0);
}

TEST_F(MainWindowGestures, TheConfigurationPageOpensAndClosesTheColourEditor) {
  VELMOR::VelmorThumpkin& main = p.main;
  Press(main.Buttons.ShowOptions);
  Press(main.Buttons.ConfigTab);
  EXPECT_FALSE(main.Buttons.ColorEditor.Hidden);
  EXPECT_NE(main.Buttons.ColorEditor.Control, nullptr);
  VELMOR::ColorManager& colors = *main.mHub.Colors;
  Press(main.Buttons.ColorEditor);
  EXPECT_TRUE(colors.EditorOpen());
  EXPECT_EQ(colors.BaseList.GetVars()->size(), colors.BaseColors.size());
  // The editor over the plug-in in the default theme, as a picture.
  if (auto* skia = dynamic_cast<ikit::igfx::IGfxSkia*>(g)) testfonts::RegisterEmbeddedFonts(*skia);
  g->SetAllControlsDirty();
  ikit::igfx::IRECTList all;
  all.Add(IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height())));
  // Marked clean before drawing, not after, so this call cannot wipe a repaint request that a
  // control makes while it is drawn.
  g->SetAllControlsClean();
  g->Draw(all);
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "colors";
  std::filesystem::create_directories(dir);
  // The picture is kept only for a Skia context; with another one the checks that follow still
  // run.
  if (auto* skia = dynamic_cast<ikit::igfx::IGfxSkia*>(g))
    skia->GetDrawingSurface()->MakeImageSnapshot()->EncodePNG((dir / "editor-over-plugin.png").string());
  Press(main.Buttons.ColorEditor);
  // The second press is followed by one round of the idle callbacks before the editor is expected
  // to be closed. Empty entries are skipped.
  for (auto& idle : main.mHub.IdleCallbacks)
    if (idle) idle();
  EXPECT_FALSE(colors.EditorOpen());
  Press(main.Buttons.PresetsTab);
  EXPECT_TRUE(main.Buttons.ColorEditor.Hidden);
}

TEST_F(MainWindowGestures, TheUndoAndRedoButtonsFollowTheActiveHistory) {
  VELMOR::VelmorThumpkin& main = p.main;
  // Two commits, so that there is an earlier state to go back to. No idle step runs before the
  // checks below, so the buttons have to follow without one.
  main.Core.CommitState();
  main.Core.CommitState();
  ASSERT_TRUE(main.Core.State.CanUndo());
  EXPECT_FLOAT_EQ(main.Buttons.Undo.Opacity, 1.f);
  EXPECT_FALSE(main.Buttons.Undo.IgnoreMouse);
  EXPECT_FLOAT_EQ(main.Buttons.Redo.Opacity, 0.2f) << "nothing to redo";
  EXPECT_TRUE(main.Buttons.Redo.IgnoreMouse);
  main.Core.State.LoadPending = false;
  // Taken from the active slot's history, as the undo acts on that slot; one press must move its
  // index back by exactly one.
  const int before = main.Core.State.Histories[main.Core.State.ActiveSlot].Index();
  Press(main.Buttons.Undo);
  EXPECT_EQ(main.Core.State.Histories[main.Core.State.ActiveSlot].Index(), before - 1);
  EXPECT_FLOAT_EQ(main.Buttons.Redo.Opacity, 1.f);
}

}  // namespace

namespace {

TEST(LayerHighlight, RisesAndFallsForOneAndAHalfSecondsOnceEveryTwelve) {
  // The alpha is a triangle over the time since the offset: 0.75 s is halfway up, 1.5 s the peak,
  // 2.25 s halfway down, and from 3 s to 12 s it rests at 0. So 13.5 s is 1.5 s into the second
  // round, and 2.5 s with an offset of 1 is at the peak too. With 0.5 s and an offset of 2 the
  // time is negative and the alpha must still be 0.
  const struct {
    double seconds;
    float offset, alpha;
  } cases[] = {{0.0, 0.f, 0.f},   {0.75, 0.f, 0.5f}, {1.5, 0.f, 1.f},  {2.25, 0.f, 0.5f},
               {3.0, 0.f, 0.f},   {11.9, 0.f, 0.f},  {13.5, 0.f, 1.f}, {2.5, 1.f, 1.f},
               {0.5, 2.f, 0.f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " " + std::to_string(c.offset));
    EXPECT_NEAR(VELMOR::ZIndexes::HighlightAlpha(c.seconds, c.offset), c.alpha, 1e-6f);
  }
}

}  // namespace
