// The EQ editor on an offscreen editor: the gain view fits the response
// (+-7 dB at least, 1.1 dB above the largest gain, cuts of passes ignored,
// 30 dB at most), the state text round trip, the readout gestures (Q drag,
// typed gain, note names, mute and type icons, the Q wheel), the key the
// readout lights, its lit rows, the fit-view and spectrum buttons, and a
// picture with a spectrum under test-output/eq/.
#include "eq/EQGUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "devices/effects/FixedDataFFT.h"
#include "tests/widgets/WidgetTestRig.h"
#include "widgets/ContextMenu.h"
#include "widgets/ToolTips.h"

namespace {

using namespace widgetstest;
using VELMOR::EQGUI;
using namespace VELMOR::EQMath;

// Builds one EQ editor on the hub of the base fixture, with the menu and tooltips it may call on.
// No editor window is open until a test calls OpenEditor, so many tests drive the model and the
// gesture handlers directly.
class EQEditorTest : public WidgetTest {
 protected:
  EQEditorTest() {
    hub.Menu = new VELMOR::ContextMenu(&hub, "ContextMenu");
    // The handle takes ownership of the object the raw pointer already names; both must keep
    // naming the same one.
    hub.MenuHandle.reset(hub.Menu);
    hub.Tips = new VELMOR::ToolTips(&hub, "ToolTips");
    hub.TipsHandle.reset(hub.Tips);
    const IRECT rect(20.f, 20.f, 1180.f, 480.f);
    eq.Construct(&hub, "EQ:EQ", -1, &rect, nullptr, hub.Master->Plane.Layout.get());
    eq.UpdateBounds(rect, 40.f, 60.f);
  }

  // Makes a band the focused one without a pointer. The selection is emptied and the hover set
  // before UpdateReadoutRect, because the readout is laid out from them and the row rectangles the
  // tests ask for next depend on that layout.
  EQGUI::SplinePoint* Focus(EQGUI::SplinePoint* p) {
    eq.Chain.Selection.clear();
    eq.Chain.Hovered = p;
    eq.UpdateReadoutRect();
    return p;
  }
  // A click (press and release without moving) on a readout row.
  void ClickRow(int row, float fx = 0.5f) {
    // `fx` is the share of the row's width at which to click, 0.5 being its centre. Press and
    // release use the same point, so the editor sees a click and not a drag.
    const IRECT r = eq.GetReadoutRowRect(row);
    const float x = r.L + fx * r.W(), y = r.MH();
    ASSERT_TRUE(eq.OnReadoutDown(x, y, kLeft));
    ASSERT_TRUE(eq.OnReadoutUp(x, y, kLeft));
  }

  // Declared in the derived fixture, so it is destroyed before the base's hub, to which it was
  // given a pointer.
  EQGUI eq;
};

// Steps one band through gains that exercise the margin and the upper limit, then replaces it with
// a low pass.
TEST_F(EQEditorTest, GainViewFitsTheResponse) {
  EXPECT_NEAR(eq.ShownGainRange(), 7.0, 1e-3);  // flat: the 7 dB floor
  // A 20 dB peak plus the 1.1 dB margin gives the 21.1 expected below.
  auto* bell = eq.AddFilter(1000, Bell, 1.0, 20.0);
  eq.FitView();
  EXPECT_NEAR(eq.ShownGainRange(), 21.1, 0.01);
  // Writing the attribute is a plain store, so UpdateFilterMod has to follow before FitView can
  // see the new gain. A cut counts by its size: 12 + 1.1 = 13.1.
  bell->dblattri[kGain] = -12.0;
  eq.UpdateFilterMod(bell, true, false, false);
  eq.FitView();
  EXPECT_NEAR(eq.ShownGainRange(), 13.1, 0.01);
  // 30 + 1.1 would be 31.1, which the upper limit brings back to 30.
  bell->dblattri[kGain] = 30.0;
  eq.UpdateFilterMod(bell, true, false, false);
  eq.FitView();
  EXPECT_NEAR(eq.ShownGainRange(), 30.0, 0.01);
  // The bell has to go first, or its 30 dB would hide what the low pass does to the view.
  eq.Chain.DeletePoint(bell, true);
  eq.AddFilter(500, LowPass, 0.707, -2.7);  // its stop band does not widen the view
  eq.FitView();
  EXPECT_NEAR(eq.ShownGainRange(), 7.0, 1e-3);
  // The gain axis shows the same mapping as the curve's points.
  EXPECT_NEAR(eq.GainAxis.GainToPixel(6.f), eq.GainToPixel(6.0), 0.05);
}

// Saves an editor with two bands, loads the text into a second editor and compares points,
// attributes and the computed response; a broken text must then leave the loaded state alone.
TEST_F(EQEditorTest, StateTextRoundTrip) {
  const std::string fresh = eq.StateToString();
  // An editor without bands already writes all four sections.
  for (const char* part : {"<EQ>", "<EQ-Chain>", "<DPB>", "<GDPB>"}) EXPECT_NE(fresh.find(part), std::string::npos);
  eq.AddFilter(120, HighPass, 0.707, -2.7);
  auto* bell = eq.AddFilter(900, Bell, 3.0, 5.0);
  // One band is muted, so that the off flag also has to survive the trip.
  bell->dblattri[kOff] = 1.0;
  eq.UpdateResponse();
  const std::string text = eq.StateToString();

  // A separate editor on the same hub, with its own name and the same bounds, so that nothing but
  // the text carries the bands over.
  EQGUI other;
  const IRECT rect(20.f, 20.f, 1180.f, 480.f);
  other.Construct(&hub, "EQ:Other", -1, &rect, nullptr, hub.Master->Plane.Layout.get());
  other.UpdateBounds(rect, 40.f, 60.f);
  ASSERT_TRUE(other.StringToState(text));
  // The response is computed again before it is compared with the first editor's.
  other.UpdateResponse();
  ASSERT_EQ(other.Chain.Points.size(), eq.Chain.Points.size());
  for (size_t i = 0; i < eq.Chain.Points.size(); ++i) {
    const auto &a = *other.Chain.Points[i], &b = *eq.Chain.Points[i];
    EXPECT_EQ(a.xperc, b.xperc);
    EXPECT_EQ(a.yperc, b.yperc);
    // Equal lengths are required before the loop reads both lists by the same index.
    ASSERT_EQ(a.dblattri.size(), b.dblattri.size());
    for (size_t k = 0; k < a.dblattri.size(); ++k) EXPECT_NEAR(a.dblattri[k], b.dblattri[k], 1e-9) << i << " " << k;
  }
  EXPECT_EQ(other.Model.Filters.size(), 2u);
  for (size_t i = 0; i < eq.Model.Response.size(); ++i)
    ASSERT_NEAR(other.Model.Response[i], eq.Model.Response[i], 1e-9 * eq.Model.Response[i]) << i;
  // A chain that cannot be read is refused with false, and the two filters loaded earlier stay in
  // place.
  EXPECT_FALSE(other.StringToState("<EQ><EQ-Chain>not a chain</EQ-Chain></EQ>"));
  EXPECT_EQ(other.Model.Filters.size(), 2u);
}

TEST_F(EQEditorTest, ReadoutDragsQAndTypesGain) {
  auto* bell = Focus(eq.AddFilter(1000, Bell, 1.0, -2.7));
  // Q row, left half: a drag upward raises Q.
  const IRECT q = eq.GetReadoutRowRect(3);
  // A quarter of the way along the row, well inside its left half.
  const float x = q.L + q.W() * 0.25f, y = q.MH();
  ASSERT_TRUE(eq.OnReadoutDown(x, y, kLeft));
  EXPECT_EQ(eq.ReadoutModeNow, EQGUI::kModeQ);
  // Ten moves of 8 pixels each, 80 in all. The position falls by 8 with each step to match the
  // delta of -8, and upward is negative.
  for (int i = 1; i <= 10; ++i) eq.OnReadoutDrag(x, y - 8.f * i, 0.f, -8.f, kLeft);
  eq.OnReadoutUp(x, y - 80.f, kLeft);
  EXPECT_GT(bell->dblattri[kQ], 1.2);
  EXPECT_EQ(eq.ReadoutModeNow, EQGUI::kModeNone);

  // A click on the gain row opens an entry with the gain; "6" sets 6 dB.
  ClickRow(2);
  // The entry starts from the band's present gain, written with two decimals and its unit.
  EXPECT_EQ(eq.EntryText, "-2.70dB");
  ASSERT_TRUE(eq.TextEntryCompletion);
  // Calls the completion with the typed text directly, so no text entry has to be shown.
  eq.TextEntryCompletion("6");
  EXPECT_NEAR(bell->dblattri[kGain], 6.0, 1e-9);
  // The gain lives in three places that must agree: the attribute, the point's height on the curve
  // and the response, which is a linear factor of about 1.995 for 6 dB.
  EXPECT_NEAR(bell->yperc, YForGain(6.0), 1e-12);
  EXPECT_NEAR(20.0 * std::log10(eq.GetResponseAt(1000, false)), 6.0, 1e-3);
}

// The same drag as for a bell, but here it moves the handle's gain, and Q is derived from that
// gain.
TEST_F(EQEditorTest, LowPassQFollowsItsHandle) {
  auto* lp = Focus(eq.AddFilter(1000, LowPass, 0.707, -2.7));
  const double before = lp->dblattri[kQ];
  const IRECT q = eq.GetReadoutRowRect(3);
  const float x = q.L + q.W() * 0.25f, y = q.MH();
  ASSERT_TRUE(eq.OnReadoutDown(x, y, kLeft));
  for (int i = 1; i <= 10; ++i) eq.OnReadoutDrag(x, y - 8.f * i, 0.f, -8.f, kLeft);
  eq.OnReadoutUp(x, y - 80.f, kLeft);
  EXPECT_GT(lp->dblattri[kGain], -2.7);
  // Q must equal the conversion of the new handle gain; setting one without the other would fail
  // here.
  EXPECT_NEAR(lp->dblattri[kQ], HandleToQ(8, lp->dblattri[kGain]), 1e-9);
  EXPECT_GT(lp->dblattri[kQ], before);
}

TEST_F(EQEditorTest, NoteNamesTypedIntoTheFrequency) {
  // Lower case, a note followed by a unit, and a plain number all have to end at 440 Hz.
  for (const char* typed : {"a4", "A4 Hz", "440"}) {
    SCOPED_TRACE(typed);
    // Each round starts with a new band at 2000 Hz, so the entry's opening text is the same every
    // time; the band is deleted at the end of the round.
    auto* bell = Focus(eq.AddFilter(2000, Bell, 1.0, 3.0));
    ClickRow(0);
    EXPECT_EQ(eq.EntryText, "2000.00 Hz");
    eq.TextEntryCompletion(typed);
    EXPECT_NEAR(bell->dblattri[kFrequency], 440.0, 1e-6);
    // The point must move along the axis too, not just the stored frequency.
    EXPECT_NEAR(bell->xperc, eq.Model.Axis.PositionOf(440.0), 1e-9);
    eq.Chain.DeletePoint(bell, true);
  }
}

TEST_F(EQEditorTest, MuteAndTypeIconsAndTheWheel) {
  auto* a = eq.AddFilter(300, Bell, 1.0, 4.0);
  auto* b = eq.AddFilter(3000, Bell, 1.0, 4.0);
  // An added band becomes the focused one, so the hover is cleared to let the selection decide
  // what the rows act on.
  eq.Chain.Hovered = nullptr;
  eq.Chain.Selection = {a, b};
  // The selection is made by hand, so its rectangle has to be given as well before the readout is
  // laid out.
  eq.Chain.SelectionRect = IRECT(400.f, 150.f, 700.f, 250.f);
  eq.UpdateReadoutRect();
  // One click on the mute row switches both selected bands off, and the next switches both on
  // again.
  ClickRow(5);
  EXPECT_EQ(a->dblattri[kOff], 1.0);
  EXPECT_EQ(b->dblattri[kOff], 1.0);
  ClickRow(5);
  EXPECT_EQ(a->dblattri[kOff], 0.0);
  EXPECT_EQ(b->dblattri[kOff], 0.0);

  Focus(a);
  // The two ends of the icon row: the first icon sets a high pass, the seventh a low pass.
  const IRECT first = eq.GetTypeIconRect(0), last = eq.GetTypeIconRect(6);
  ASSERT_TRUE(eq.OnReadoutDown(first.MW(), first.MH(), kLeft));
  eq.OnReadoutUp(first.MW(), first.MH(), kLeft);
  EXPECT_EQ(a->dblattri[kType], double(HighPass));
  ASSERT_TRUE(eq.OnReadoutDown(last.MW(), last.MH(), kLeft));
  eq.OnReadoutUp(last.MW(), last.MH(), kLeft);
  EXPECT_EQ(a->dblattri[kType], double(LowPass));

  Focus(b);
  eq.OnReadoutWheel(0.f, 0.f, 1.f);
  // One wheel step multiplies Q by 2^0.2, about 1.149, so five steps double it.
  EXPECT_NEAR(b->dblattri[kQ], std::pow(2.0, 0.2), 1e-9);
  // Without a limit, 61 steps from 1.0 would reach 2^12.2, about 4700; Q stops at kMaxQ instead,
  // and the 120 steps back stop at kMinQ.
  for (int i = 0; i < 60; ++i) eq.OnReadoutWheel(0.f, 0.f, 1.f);
  EXPECT_NEAR(b->dblattri[kQ], kMaxQ, 1e-9);
  for (int i = 0; i < 120; ++i) eq.OnReadoutWheel(0.f, 0.f, -1.f);
  EXPECT_NEAR(b->dblattri[kQ], kMinQ, 1e-12);
}

TEST_F(EQEditorTest, KeyboardMovesTheFocusedBandToAKey) {
  auto* bell = Focus(eq.AddFilter(1000, Bell, 1.0, 4.0));
  const IRECT keys = eq.KeyBoard.Plane.Rect();
  // The key of A4 (note 69): its centre on the axis.
  const double centre = (69.0 + 0.5) / 132.0;
  // The pixel is a float and cannot carry the position exactly, so the tolerance of 1e-12 below is
  // met only if the band snaps to the key's centre, 69.5 / 132 or about 0.5265.
  const float x = static_cast<float>(eq.FreqBridge.DataToPixel(centre));
  eq.OnKeyboardDown(x, keys.MH(), kLeft);
  EXPECT_NEAR(bell->xperc, centre, 1e-12);
  EXPECT_NEAR(bell->dblattri[kFrequency], 440.0, 1e-9);
  const double before = bell->xperc;
  eq.OnKeyboardDown(x + 200.f, keys.MH(), kRight);  // the right button scrolls instead
  EXPECT_EQ(bell->xperc, before);
}

// The notes of the keyboard's pressed keys.
std::vector<double> PressedNotes(const VELMOR::KeyBoard& keyboard) {
  std::vector<double> notes;
  // Notes are listed in the order of the keys, and the list is empty when no key is pressed.
  for (const auto& key : keyboard.Keys)
    if (key.Pressed) notes.push_back(key.Note);
  return notes;
}

// Each row sets up one thing the readout can show, draws the readout and compares the pressed keys
// with the expected notes.
TEST_F(EQEditorTest, TheReadoutLightsTheKeyOfTheFrequencyItShows) {
  OpenEditor();
  struct Row {
    const char* name;
    std::function<void()> show;
    std::vector<double> pressed;
  } rows[] = {
      {"a focused band at 440 Hz: A4", [&] { Focus(eq.AddFilter(440.0, Bell, 1.0, 4.0)); }, {69.0}},
      {"the first selected band at 1000 Hz: B5 (83.2)",
       [&] {
         // 1000 Hz lies at 69 + 12 * log2(1000 / 440), about 83.2, and lights key 83. The second
         // band at 3000 Hz must light none.
         auto* first = eq.AddFilter(1000.0, Bell, 1.0, 4.0);
         auto* second = eq.AddFilter(3000.0, Bell, 1.0, 4.0);
         eq.Chain.Hovered = nullptr;  // an added band is the focused one
         eq.Chain.Selection = {first, second};
         eq.Chain.SelectionRect = IRECT(400.f, 150.f, 700.f, 250.f);
       },
       {83.0}},
      {"the pointer hovering at 440 Hz: A4",
       [&] {
         // Stands for a pointer over the curve: the plane's hover flag and coordinates are set
         // directly, with no band near to take the focus.
         eq.FreqBridge.Plane.Hovered = true;
         eq.FreqBridge.Plane.X = eq.Chain.XPercToPixel(eq.Model.Axis.PositionOf(440.0));
         eq.FreqBridge.Plane.Y = 200.f;
       },
       {69.0}},
      {"nothing to show", [] {}, {}},
  };
  // Every round first removes points until two are left and clears hover and selection, so no row
  // sees the bands of the one before.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    while (eq.Chain.Points.size() > 2) eq.Chain.DeletePoint(eq.Chain.Points[1].get(), true);
    eq.Chain.Hovered = nullptr;
    eq.Chain.Selection.clear();
    eq.FreqBridge.Plane.Hovered = false;
    // Key 20 is pressed beforehand, so drawing has to release it as well as light the right key;
    // the last row expects no key at all.
    eq.KeyBoard.PressNote(20.0);  // a key left over from before
    row.show();
    eq.DrawReadout(*g);
    EXPECT_EQ(PressedNotes(eq.KeyBoard), row.pressed);
  }
}

// The pointer moving from a band onto its readout: the curve's hover goes
// (its node no longer shows hovered) and the curve is drawn again, while the
// panel stays beside the band and its rows take their gestures; leaving the
// panel lets the band go.
TEST_F(EQEditorTest, HoveringTheReadoutClearsTheCurvesHoverAndKeepsThePanel) {
  OpenEditor();
  EQGUI::SplinePoint* band = Focus(eq.AddFilter(1000.0, Bell, 1.0, 4.0));
  // A copy, because the editor's own rectangle is computed again further down.
  const IRECT panel = eq.ReadoutRect;
  ASSERT_GT(panel.W(), 0.f);
  int redrawn = 0;
  // The previous hook is kept and called from the new one, so counting redraws does not switch off
  // what the editor does with them.
  const auto hook = eq.Chain.Plane.RedrawHook;
  eq.Chain.Plane.RedrawHook = [&] {
    ++redrawn;
    if (hook) hook();
  };
  const IRECT bridge = eq.FreqBridge.Plane.Rect();
  // The move is sent to the frequency bridge's plane, which takes the pointer over the curve and
  // the readout alike.
  eq.FreqBridge.Plane.MouseOver(nullptr, bridge, panel.MW(), panel.MH(), kNoButton);
  EXPECT_EQ(eq.Chain.Hovered, nullptr) << "the curve's hover goes";
  EXPECT_GT(redrawn, 0) << "and the curve is drawn again";
  // The hover is already null here, so the panel can keep its place only because the editor still
  // remembers the band it was shown for.
  eq.UpdateReadoutRect();
  EXPECT_EQ(eq.ReadoutRect, panel) << "the panel stays beside the band";
  EXPECT_EQ(eq.ShownBand(), band);
  // Still over the panel: its Q row takes a drag.
  eq.FreqBridge.Plane.MouseOver(nullptr, bridge, panel.MW(), panel.MH() + 1.f, kNoButton);
  const IRECT q = eq.GetReadoutModeRect(EQGUI::kModeQ);
  ASSERT_TRUE(eq.OnReadoutDown(q.MW(), q.MH(), kLeft));
  EXPECT_EQ(eq.ReadoutModeNow, EQGUI::kModeQ);
  const double before = band->dblattri[kQ];
  for (int i = 1; i <= 5; ++i) eq.OnReadoutDrag(q.MW(), q.MH() - 8.f * i, 0.f, -8.f, kLeft);
  eq.OnReadoutUp(q.MW(), q.MH() - 40.f, kLeft);
  EXPECT_GT(band->dblattri[kQ], before);
  // Away from the panel and the band: nothing is focused any more.
  eq.FreqBridge.Plane.MouseOver(nullptr, bridge, bridge.L + 5.f, bridge.T + 5.f, kNoButton);
  EXPECT_EQ(eq.FocusedBand(), nullptr);
}

TEST_F(EQEditorTest, TheRowUnderThePointerIsLitUnlessAGestureOrAnEntryHoldsAnother) {
  OpenEditor();
  AddBackground();
  Focus(eq.AddFilter(1000.0, Bell, 1.0, 4.0));
  // Packs the colour as 0xRRGGBB without alpha, the form the pixel is compared in.
  const auto rgb = [](IColor c) { return uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | uint32_t(c.B); };
  const uint32_t hover = rgb(eq.Style.ReadoutHover.GetColor());
  const uint32_t entry = rgb(eq.Style.TextEntry.GetColor());
  // A pixel near the left end of a mode's row, clear of its text.
  const auto rowPixel = [&](int mode) {
    // The sample point is set in from the left by 0.4 of the row's height, so it scales with the
    // row.
    const IRECT r = eq.GetReadoutModeRect(mode);
    return Rgb(r.L + 0.4f * r.H(), r.MH());
  };
  const IRECT q = eq.GetReadoutModeRect(EQGUI::kModeQ);
  // The pointer stays over the Q row for the whole test, so Q would be lit again whenever neither
  // a gesture nor an entry held another row.
  eq.FreqBridge.Plane.Hovered = true;
  eq.FreqBridge.Plane.X = q.MW();
  eq.FreqBridge.Plane.Y = q.MH();
  const auto draw = [&] {
    // The frame comes first and the readout is painted over it, so the pixels read afterwards
    // belong to the latest state.
    Frame(*g);
    eq.DrawReadout(*g);
  };
  draw();
  EXPECT_EQ(rowPixel(EQGUI::kModeQ), hover) << "hovered";
  EXPECT_NE(rowPixel(EQGUI::kModeGain), hover);

  const IRECT gain = eq.GetReadoutModeRect(EQGUI::kModeGain);
  ASSERT_TRUE(eq.OnReadoutDown(gain.MW(), gain.MH(), kLeft));
  draw();
  EXPECT_EQ(rowPixel(EQGUI::kModeGain), hover) << "the gesture's row";
  EXPECT_NE(rowPixel(EQGUI::kModeQ), hover) << "no hover while a gesture runs";
  // Press and release at one point count as a click, which turns the row from the hover colour to
  // the entry colour.
  ASSERT_TRUE(eq.OnReadoutUp(gain.MW(), gain.MH(), kLeft));  // a click: the gain's entry opens
  draw();
  EXPECT_EQ(rowPixel(EQGUI::kModeGain), entry);
  EXPECT_NE(rowPixel(EQGUI::kModeQ), hover) << "no hover while an entry is open";
}

TEST_F(EQEditorTest, TheFitViewButtonGivesWayUnderThePressAndTheSpectrumButtonSitsBesideIt) {
  const IRECT fit = eq.FitViewPlane.Rect();
  const IRECT strip = eq.GainBridge.Plane.Rect();
  const IRECT keys = eq.KeyBoard.Plane.Rect();
  EXPECT_GE(fit.L, strip.L);
  EXPECT_LE(fit.R, strip.R);
  EXPECT_LE(fit.B, keys.T) << "in the gain strip above the keyboard";
  const IRECT spectrum = eq.SpectrumButton.Rect();
  // The spectrum button begins where the fit button ends, runs to the right edge of the gain strip
  // and is as high as the keyboard.
  EXPECT_EQ(spectrum.L, fit.R);
  EXPECT_EQ(spectrum.T, keys.T);
  EXPECT_EQ(spectrum.R, strip.R);
  EXPECT_EQ(spectrum.B, keys.B);

  // The button is of use only while fitting is off, so the test turns it off and shows the button
  // before pressing it.
  eq.FitViewOn = false;
  eq.FitViewPlane.Hide(false);
  eq.FitViewPlane.MouseDown(nullptr, fit, fit.MW(), fit.MH(), kLeft);
  const IRECT pressed = eq.FitViewPlane.Rect();
  // The pressed button shrinks to 80 percent about its centre: one 20 pixels wide becomes 16,
  // losing 2 on each side.
  EXPECT_NEAR(pressed.W(), 0.8f * fit.W(), 1e-3);
  EXPECT_NEAR(pressed.H(), 0.8f * fit.H(), 1e-3);
  EXPECT_NEAR(pressed.MW(), fit.MW(), 1e-3);
  EXPECT_NEAR(pressed.MH(), fit.MH(), 1e-3);
  // Release is handed the shrunken rectangle, yet the button must return to its full bounds;
  // otherwise it would get smaller with each click.
  eq.FitViewPlane.MouseUp(nullptr, pressed, fit.MW(), fit.MH(), kLeft);
  const IRECT released = eq.FitViewPlane.Rect();
  EXPECT_NEAR(released.L, fit.L, 1e-3);
  EXPECT_NEAR(released.T, fit.T, 1e-3);
  EXPECT_NEAR(released.R, fit.R, 1e-3);
  EXPECT_NEAR(released.B, fit.B, 1e-3);
  // A completed click turns fitting on, and the button then hides itself.
  EXPECT_TRUE(eq.FitViewOn);
  EXPECT_TRUE(eq.FitViewPlane.Hidden);
}

TEST_F(EQEditorTest, PlanesCarryTheLayoutTableNames) {
  // The first four names start with the name passed to Construct, "EQ:EQ"; the other four start
  // with "EQ:EQPlane" or "EQ:EQB".
  EXPECT_EQ(eq.FreqBridge.Plane.Name(), "EQ:EQ:DPB");
  EXPECT_EQ(eq.GainBridge.Plane.Name(), "EQ:EQ:GDPB");
  EXPECT_EQ(eq.Chain.Plane.Name(), "EQ:EQ:BezierChain");
  EXPECT_EQ(eq.KeyBoard.Plane.Name(), "EQ:EQ:KeyBoard");
  EXPECT_EQ(eq.DecibelScale.Name(), "EQ:EQPlane:DecibelScale");
  EXPECT_EQ(eq.SpectrumPlane.Name(), "EQ:EQPlane:Spectrum");
  EXPECT_EQ(eq.FitViewPlane.Name(), "EQ:EQPlane:FitView");
  EXPECT_EQ(eq.SpectrumButton.Name(), "EQ:EQB:Spectrum");
}

TEST_F(EQEditorTest, PressOutsideAnyBandChangesNothing) {
  eq.AddFilter(1000, Bell, 1.0, 4.0);
  // The band just added would otherwise be the focused one, and a press on the panel would act on
  // it.
  eq.Chain.Hovered = nullptr;
  eq.Chain.Selection.clear();
  // The whole chain as text, so a change to any saved value of any point would show in the
  // comparison at the end.
  const std::string before = eq.Chain.ChainToString();
  // Hovering shows the panel for the pointer's frequency and gain only.
  eq.FreqBridge.Plane.Hovered = true;
  eq.FreqBridge.Plane.X = 600.f;
  eq.FreqBridge.Plane.Y = 200.f;
  eq.UpdateReadoutRect();
  EXPECT_TRUE(eq.HoverOnly);
  EXPECT_GT(eq.ReadoutRect.W(), 0.f);
  const IRECT row = eq.GetReadoutRowRect(2);
  // The panel is visible, but with no band behind it a press on its gain row is refused, as are a
  // press on the curve and a release without a press.
  EXPECT_FALSE(eq.OnReadoutDown(row.MW(), row.MH(), kLeft));
  EXPECT_FALSE(eq.OnReadoutDown(600.f, 200.f, kLeft));
  EXPECT_FALSE(eq.OnReadoutUp(600.f, 200.f, kLeft));
  EXPECT_EQ(eq.Chain.ChainToString(), before);
}

TEST_F(EQEditorTest, PictureWithSpectrum) {
  OpenEditor();
  AddBackground();
  eq.AddFilter(60, HighPass, 0.707, -2.7);
  eq.AddFilter(110, Bell, 1.5, 6.0);
  auto* focused = eq.AddFilter(2500, Bell, 2.0, -8.0);
  eq.AddFilter(9000, HighShelf, 1.0, 4.0);
  eq.UpdateResponse();
  // A kick: a falling sine with a click, filtered by the response.
  const double fs = 48000;
  // Half a second at 48000 samples per second.
  std::vector<double> kick(24000);
  for (size_t i = 0; i < kick.size(); ++i) {
    const double t = double(i) / fs;
    // The phase is the integral of 45 + 120 * exp(-30 t), so the pitch falls from 165 Hz towards
    // 45 Hz, while the level decays to about 5 percent by the end.
    kick[i] = std::sin(2.0 * 3.141592653589793 * (45.0 * t + 120.0 * (1.0 - std::exp(-t * 30.0)) / 30.0)) *
              std::exp(-t * 6.0);
    // The click lasts 200 samples, about 4 ms, and fades in a straight line from 0.3 to nothing.
    if (i < 200) kick[i] += 0.3 * std::sin(double(i) * 1.7) * (1.0 - double(i) / 200.0);
  }
  VELMOR::FixedDataFFT fft;
  fft.SampleRate = fs;
  fft.SetBlockSize(VELMOR::FixedDataFFT::BlockSizeFor(kick.size(), fs));
  fft.Process(kick, eq.Model.Response, &eq.Model, true);
  ASSERT_EQ(eq.Model.Spectrum.size(), 1584u);
  // Set again because the high shelf was added last and would be the band in focus.
  Focus(focused);
  eq.KeyBoard.Settings.ActiveStyle.FillColor = VELMOR::VelmorColor(IColor(255, 200, 200, 205));
  eq.KeyBoard.Settings.ActiveStyle.UpdateShades();
  // The planes are attached in list order with rising z, so the scale and the spectrum lie below
  // the curve and the buttons on top.
  int z = 1;
  for (VELMOR::Plane* p : {&eq.DecibelScale, &eq.SpectrumPlane, &eq.Chain.Plane, &eq.FreqBridge.Plane,
                           &eq.GainBridge.Plane, &eq.KeyBoard.Plane, &eq.FitViewPlane,
                           static_cast<VELMOR::Plane*>(&eq.SpectrumButton)})
    p->Attach(g, z++);
  eq.FitView();
  // Marks all controls for drawing, so the single frame that follows contains the complete
  // picture.
  g->SetAllControlsDirty();
  Frame(*g);
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "eq";
  std::filesystem::create_directories(dir);
  if (auto img = g->GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG((dir / "eq_editor.png").string());
  // The band's fill lies under its centre, below the 0 dB line.
  const float x = eq.Chain.XPercToPixel(focused->xperc);
  // The band reaches -8 dB at its centre, so -4 dB lies halfway between the zero line and the
  // curve, where the fill must have changed the background colour.
  EXPECT_NE(Rgb(x, eq.GainToPixel(-4.0)), kBackgroundRgb);
  EXPECT_TRUE(std::filesystem::exists(dir / "eq_editor.png"));
}

}  // namespace
