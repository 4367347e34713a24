// The oscillator's root note and pitch adjuster: arrows, drags (key snap and
// the right button, kept to the release), the reset, the linked point and
// its state text, and the EQ bands below the oscillator moving with it.
#include "devices/models/OscillatorRootNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ModelsFixture.h"
#include "devices/models/EQDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "foundation/PitchText.h"
#include "frames/EQFrame.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::OscillatorDevice;
using Hit = VELMOR::OscillatorRootNote::Hit;
using Button = VELMOR::OscillatorRootNote::Button;

// Ten pixels stand for one semitone at this side: RootDragFor(3.4) is -34, so a press at 100 is
// dragged to 66.
constexpr float kRootAxisSide = 660.f;  // a drag over it moves 66 semitones

class OscillatorRootNoteTest : public ModelsFixture {
 protected:
  // The table tests call this once per row, so each row starts from a new device with default
  // points and no link.
  OscillatorDevice* AddOscillator() { return Add(ThumpkinDevice::Oscillator)->As<OscillatorDevice>(); }
  // Pixels of a drag that moves `semitones` (upwards is negative y).
  static float RootDragFor(double semitones) { return static_cast<float>(-semitones * kRootAxisSide / 66.0); }
};

// With no link made, GetLinkedPoint still returns a point: it falls back to the lowest one, which
// in the default curve is the last.
TEST_F(OscillatorRootNoteTest, AFreshOscillatorsRootIsItsLowestPointG1) {
  OscillatorDevice* osc = AddOscillator();
  EXPECT_EQ(osc->rootNote.GetLinkedPoint(), osc->pitchCurve.Points.back().get());
  EXPECT_EQ(VELMOR::NoteNumberToName(osc->rootNote.RootNoteNumber(), 0), "G1");
  EXPECT_EQ(VELMOR::NoteNumberToName(osc->rootNote.RootNoteNumber(), 1), "");
  // An offset of +100 cents shows G#1 and changes no pitch.
  osc->rootNote.keyOffset = 100.0;
  EXPECT_EQ(VELMOR::NoteNumberToName(osc->rootNote.RootNoteNumber(), 0), "G#1");
  EXPECT_EQ(osc->keyboardStartNote, 0.0);
  // Two equally low points: the later one is the root.
  osc->pitchCurve.Points.front()->yperc = osc->pitchCurve.Points.back()->yperc;
  EXPECT_EQ(osc->rootNote.GetLinkedPoint(), osc->pitchCurve.Points.back().get());
}

// Each row runs as one gesture: press at 100, an optional drag, a release, then an optional double
// click. The arrows act on the press, while Hit::None starts a drag whose distance is added to the
// start note.
TEST_F(OscillatorRootNoteTest, ArrowsDragsAndResetMoveTheStartNote) {
  struct Row {
    const char* name;
    // Copied to the pitch curve's KeySnap, which the adjuster follows as well.
    bool snap;
    double start;
    Hit hit;
    Button button;
    double dragSemitones;  // NAN: no drag
    // NAN releases at the press position, so the release adds no movement.
    double releaseSemitones;
    // Sent after the full press and release, so on an arrow it is the second step: 0 goes to 1 by
    // the press and to 2 by the double click. Off the arrows it resets the note to 0.
    bool doubleClick;
    double expected;
  } rows[] = {
      {"up arrow", false, 0.0, Hit::Up, Button::Left, NAN, NAN, false, 1.0},
      {"down arrow", false, 0.5, Hit::Down, Button::Left, NAN, NAN, false, -0.5},
      {"up arrow, snap from 1.4", true, 1.4, Hit::Up, Button::Left, NAN, NAN, false, 2.0},
      {"double click up: 2 in all", false, 0.0, Hit::Up, Button::Left, NAN, NAN, true, 2.0},
      {"double click down", false, 3.0, Hit::Down, Button::Left, NAN, NAN, true, 1.0},
      {"double click elsewhere resets", false, 7.25, Hit::None, Button::Left, NAN, NAN, true, 0.0},
      {"drag up 3.4, no snap", false, 0.0, Hit::None, Button::Left, 3.4, 3.4, false, 3.4},
      {"drag up 3.4 with snap", true, 0.0, Hit::None, Button::Left, 3.4, 3.4, false, 3.0},
      {"snap base rounded", true, 1.6, Hit::None, Button::Left, -3.4, -3.4, false, -1.0},
      {"right button: a tenth", false, 0.0, Hit::None, Button::Right, 5.0, 5.0, false, 0.5},
      {"full side clamps at +24", false, 0.0, Hit::None, Button::Left, 66.0, 66.0, false, 24.0},
      {"down clamps at -24", false, -20.0, Hit::None, Button::Left, -10.0, -10.0, false, -24.0},
      // The release lands the last step with the button of the press.
      {"left snap drag, release further", true, 0.0, Hit::None, Button::Left, 3.4, 5.6, false, 6.0},
      {"right drag, release further", false, 0.0, Hit::None, Button::Right, 3.0, 4.0, false, 0.4},
  };
  // With snap the start note is rounded before the movement is added. From 1.6 a drag of -3.4
  // starts at 2 and lands on -1; unrounded it would reach -1.8 and land on -2. In the same way the
  // up arrow takes 1.4 to 2, not to 2.4.
  for (const Row& row : rows) {
    OscillatorDevice* osc = AddOscillator();
    osc->pitchCurve.KeySnap = row.snap;
    osc->keyboardStartNote = row.start;
    // Cleared so that the check below shows that the gesture itself set it.
    osc->interacted = false;
    VELMOR::OscillatorRootNote& adjuster = osc->rootNote;
    adjuster.Press(100.f, row.hit, row.button);
    if (!std::isnan(row.dragSemitones)) adjuster.Drag(100.f + RootDragFor(row.dragSemitones), kRootAxisSide);
    // The release position counts as a last drag step. The right button row drags 3 semitones
    // (0.3) and releases at 4, which gives 0.4; a release that forgot the button would give 4.
    adjuster.Release(100.f + (std::isnan(row.releaseSemitones) ? 0.f : RootDragFor(row.releaseSemitones)),
                     kRootAxisSide);
    if (row.doubleClick) adjuster.DoubleClick(row.hit);
    EXPECT_NEAR(osc->keyboardStartNote, row.expected, 1e-9) << row.name;
    EXPECT_TRUE(osc->interacted) << row.name;
    EXPECT_TRUE(osc->needsUpdate) << row.name;
  }
}

// The link is stored as the point's position in the curve, so loading has to check that index
// against the curve's own points before using it.
TEST_F(OscillatorRootNoteTest, TheLinkIsWrittenAsAnIndexAndBadIndexesUnlink) {
  OscillatorDevice* osc = AddOscillator();
  VELMOR::OscillatorRootNote& root = osc->rootNote;
  root.Link(osc->pitchCurve.Points.front());
  root.keyOffset = -12.5;
  const std::string state = osc->StateToString();
  // The whole element is matched, which fixes the order of the two keys as well as their number
  // format.
  EXPECT_NE(state.find("<RootNote><Offset>-12.5</Offset><LinkIdx>0</LinkIdx></RootNote>"), std::string::npos)
      << state;
  OscillatorDevice* loaded = AddOscillator();
  VELMOR::StorageItem item = VELMOR::StorageProcessor::Process(state);
  loaded->StringToState(&item, state);
  EXPECT_EQ(loaded->rootNote.GetLinkedPoint(), loaded->pitchCurve.Points.front().get());
  EXPECT_EQ(loaded->rootNote.keyOffset, -12.5);
  // Writing the loaded device again must give the same text, so nothing is lost or reformatted on
  // the way.
  EXPECT_EQ(loaded->StateToString(), state);

  struct Row {
    const char* text;
    bool linkedAfter;
    double offset;
  } rows[] = {{"<LinkIdx>-1</LinkIdx>", false, 0.0},
              {"<LinkIdx>2</LinkIdx>", false, 0.0},  // the number of points
              {"<LinkIdx>1.9</LinkIdx>", true, 0.0},
              {"<LinkIdx>x</LinkIdx><Offset>9000</Offset>", true, 2400.0},
              {"<Offset>-1e9</Offset>", true, -2400.0}};
  for (const Row& row : rows) {
    OscillatorDevice* fresh = AddOscillator();
    // Linked beforehand so that a row shows whether its text removes the link or leaves it.
    // Indexes -1 and 2 lie outside the two points and unlink; the unreadable x keeps the link. 1.9
    // stays linked too, which rounding it to 2 would not allow.
    fresh->rootNote.Link(fresh->pitchCurve.Points.front());
    const std::string text = row.text;
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    fresh->rootNote.StringToState(root, text);
    EXPECT_EQ(fresh->rootNote.Linked(), row.linkedAfter) << row.text;
    // Offsets are limited to 2400 either way: 9000 becomes 2400 and -1e9 becomes -2400. Rows
    // without an offset keep the default 0.
    EXPECT_EQ(fresh->rootNote.keyOffset, row.offset) << row.text;
  }
  // A deleted linked point: the lowest point is the root again.
  root.Link(osc->pitchCurve.Points.front());
  // Erased directly from the curve without telling the root note, which has to notice by itself
  // and also leave the index out of the state text.
  osc->pitchCurve.Points.erase(osc->pitchCurve.Points.begin());
  EXPECT_EQ(root.GetLinkedPoint(), osc->pitchCurve.Points.back().get());
  EXPECT_EQ(osc->StateToString().find("LinkIdx"), std::string::npos);
}

// Linking takes three calls: ToggleLink enters link mode, PointClicked records the click, and
// CompleteLink makes the link at the idle step. Until that last call the mode stays on and
// Linked() stays false.
TEST_F(OscillatorRootNoteTest, TheChainLinkButtonLinksTheNextClickedPoint) {
  enum Step { Toggle, ClickFirst, ClickNothing, Idle, DeleteFirst };
  struct Row {
    const char* name;
    std::vector<Step> steps;
    bool linkMode;
    bool linkedToFirst;  // else no link: the root is the lowest (last) point
  } rows[] = {
      {"button: link mode", {Toggle}, true, false},
      {"a click waits for the idle step", {Toggle, ClickFirst}, true, false},
      {"button, click, idle: linked", {Toggle, ClickFirst, Idle}, false, true},
      {"idle without a click keeps waiting", {Toggle, Idle}, true, false},
      {"a click beside the points: no link", {Toggle, ClickNothing, Idle}, false, false},
      {"button again: out of link mode", {Toggle, Toggle}, false, false},
      {"linked, button again: unlinked", {Toggle, ClickFirst, Idle, Toggle}, false, false},
      {"deleting the point ends the link", {Toggle, ClickFirst, Idle, DeleteFirst}, false, false},
  };
  for (const Row& row : rows) {
    OscillatorDevice* osc = AddOscillator();
    VELMOR::OscillatorRootNote& root = osc->rootNote;
    auto& points = osc->pitchCurve.Points;
    // This copy keeps the point alive after DeleteFirst erases it from the curve. Linked() must
    // still turn false then, so it has to depend on the curve's list and not just on the point's
    // lifetime.
    const auto first = points.front();
    for (Step step : row.steps) {
      if (step == Toggle) root.ToggleLink();
      if (step == ClickFirst) root.PointClicked(first.get());
      // A null point is still a click: the next idle step leaves link mode without a link. With no
      // click at all, the idle step keeps waiting.
      if (step == ClickNothing) root.PointClicked(nullptr);
      if (step == Idle) root.CompleteLink();
      if (step == DeleteFirst) points.erase(points.begin());
    }
    EXPECT_EQ(root.InLinkMode(), row.linkMode) << row.name;
    EXPECT_EQ(root.Linked(), row.linkedToFirst) << row.name;
    // Without a link the expected root is the last point, which also holds after the first one is
    // erased.
    EXPECT_EQ(root.GetLinkedPoint(), row.linkedToFirst ? first.get() : points.back().get()) << row.name;
  }
}

TEST_F(OscillatorRootNoteTest, EQBandsBelowTheOscillatorMoveWithTheStartNote) {
  OscillatorDevice* osc = AddOscillator();
  // Added with the oscillator as its parent, unlike the second EQ, which must keep its frequency
  // throughout.
  auto* below = Add(ThumpkinDevice::EQ, osc)->As<VELMOR::EQDevice>();
  auto* beside = Add(ThumpkinDevice::EQ)->As<VELMOR::EQDevice>();
  for (auto* eq : {below, beside})
    static_cast<VELMOR::EQFrame*>(VELMOR::test::FrameOrNull(eq))->editor.AddFilter(220.0, 0, 2.0, -6.0);
  // Reads the frequency of the curve's second point, which is the band added above.
  const auto hz = [](VELMOR::EQDevice* eq) {
    return eq->Curve().Points[1]->dblattri[VELMOR::EQMath::kFrequency];
  };
  osc->rootNote.Press(0.f, Hit::Up, Button::Left);  // +1
  osc->rootNote.Release(0.f, kRootAxisSide);
  // One semitone multiplies the frequency by 2^(1/12), so 220 Hz becomes about 233.08 Hz.
  EXPECT_NEAR(hz(below), 220.0 * std::pow(2.0, 1.0 / 12.0), 1e-6);
  EXPECT_NEAR(hz(beside), 220.0, 1e-9);
  osc->rootNote.Press(0.f, Hit::None, Button::Left);
  osc->rootNote.Drag(RootDragFor(12.0), kRootAxisSide);  // 1 + 12
  osc->rootNote.Release(RootDragFor(12.0), kRootAxisSide);
  // The bands follow the total shift: 13 semitones from 220 Hz give about 466.16 Hz. Release
  // repeats the drag's position and must not shift them again.
  EXPECT_NEAR(hz(below), 220.0 * std::pow(2.0, 13.0 / 12.0), 1e-6);
  osc->rootNote.DoubleClick(Hit::None);  // back to 0: the bands by the whole shift
  EXPECT_EQ(osc->keyboardStartNote, 0.0);
  EXPECT_NEAR(hz(below), 220.0, 1e-6);
  EXPECT_NEAR(hz(beside), 220.0, 1e-9);
}

}  // namespace
}  // namespace modelstest
