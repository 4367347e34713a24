// The sample length selectors: drag steps in both directions, click versus
// drag, typed lengths, commits passed between the two selectors of a group,
// SetLength, the hover animation, tiny size units, and a picture.
#include "widgets/MultiSampleLengthSelector.h"

#include "foundation/TransportRates.h"
#include "tests/widgets/WidgetTestRig.h"
#include "widgets/CursorAnimation.h"

namespace {

using namespace widgetstest;
using VELMOR::MultiSampleLengthSelector;
using VELMOR::SampleLength;
using VELMOR::SampleLengthSelector;

constexpr double kBar = 96000.0;  // 4 beats of 24000 samples (120 bpm at 48 kHz)

class SampleLengthSelectorTest : public WidgetTest {
 protected:
  SampleLengthSelectorTest() {
    VELMOR::TransportRates::SampleRate = 48000.0;
    VELMOR::TransportRates::SamplesPerBeat = 24000.0;
    OpenEditor();
    AddBackground();
    hub.Cursor = new VELMOR::CursorAnimation(&hub, "CursorAnimation");
    hub.CursorHandle.reset(hub.Cursor);
    // The main window's "ViewLoop": milliseconds only, then bar fractions only.
    group.Construct(2, &hub, "ViewLoop");
    group.Plane.Layout->SetRect(IRECT(100.f, 100.f, 340.f, 140.f), true);
    Ms().Plane.Layout->SetRect(IRECT(100.f, 100.f, 220.f, 140.f), true);
    Bars().Plane.Layout->SetRect(IRECT(220.f, 100.f, 340.f, 140.f), true);
    SampleLength& ms = Ms().Length;
    ms.mBarsAllowed = ms.mHzAllowed = ms.mNoteAllowed = false;
    ms.mUnit = SampleLength::Milliseconds;
    ms.mMinFraction = VELMOR::Break{1.0, 512.0};
    ms.mMaxFraction = VELMOR::Break{8.0, 1.0};
    SampleLength& bars = Bars().Length;
    bars.mMsAllowed = bars.mHzAllowed = bars.mNoteAllowed = false;
    bars.mMaxFraction = VELMOR::Break{8.0, 1.0};
    group.OnLengthCommit = [this](SampleLengthSelector& s) { committedBy.push_back(&s); };
    group.SetLength(kBar / 16.0, SampleLength::Bars, true);
    for (auto& s : group.Selectors) s->Plane.Attach(g);
    Frame(*g);
  }
  ~SampleLengthSelectorTest() override {
    VELMOR::TransportRates::SampleRate = 0.0;
    VELMOR::TransportRates::SamplesPerBeat = 0.0;
  }
  SampleLengthSelector& Ms() { return *group.Selectors[0]; }
  SampleLengthSelector& Bars() { return *group.Selectors[1]; }
  void Press(SampleLengthSelector& s, float y) { s.Plane.MouseDown(s.Plane.Control, s.Plane.Rect(), s.Plane.Rect().MW(), y, kLeft); }
  void DragTo(SampleLengthSelector& s, float y) {
    s.Plane.MouseDrag(s.Plane.Control, s.Plane.Rect(), s.Plane.Rect().MW(), y, 0.f, 0.f, kLeft);
  }
  void Release(SampleLengthSelector& s, float y) { s.Plane.MouseUp(s.Plane.Control, s.Plane.Rect(), s.Plane.Rect().MW(), y, kLeft); }

  MultiSampleLengthSelector group;
  std::vector<SampleLengthSelector*> committedBy;
};

TEST_F(SampleLengthSelectorTest, TheGroupBuildsTwoSelectorsAndStartsAtASixteenth) {
  ASSERT_EQ(group.Selectors.size(), 2u);
  EXPECT_EQ(Ms().Plane.Name(), "ViewLoop:SLS0");
  EXPECT_EQ(Bars().Plane.Name(), "ViewLoop:SLS1");
  EXPECT_EQ(Ms().Plane.UserData, &Ms());
  EXPECT_TRUE(Ms().Plane.Cached);
  EXPECT_FALSE(Ms().Plane.DrawStyle);
  EXPECT_EQ(Ms().ArrowBlend.mMethod, 8);
  EXPECT_EQ(Ms().ArrowBlend.mWeight, 0.1f);
  EXPECT_EQ(group.Selected, &Bars());
  EXPECT_TRUE(Bars().IsSelected);
  EXPECT_FALSE(Ms().IsSelected);
  EXPECT_EQ(Bars().Length.mText, "1 / 16");
  EXPECT_EQ(Ms().Length.mText, "125.00 ms");
  EXPECT_FALSE(Bars().Committed);  // passed on at once
  EXPECT_EQ(committedBy, std::vector<SampleLengthSelector*>{&Bars()});
  // The arrows rest at their end values: no weight.
  const std::vector<double> up = Bars().UpArrow->GetValues();
  ASSERT_EQ(up.size(), 5u);
  EXPECT_EQ(up[4], 0.0);
  EXPECT_EQ(up[1], 100.0);
  EXPECT_EQ(Bars().DownArrow->GetValues()[3], 140.0);
}

TEST_F(SampleLengthSelectorTest, DraggingUpTwoAndAHalfStepsDoublesTwiceAndBackRestores) {
  SampleLengthSelector& s = Bars();
  Press(s, 120.f);
  EXPECT_EQ(s.StepPixels, 20);  // the size unit at 1200 x 500, truncated
  DragTo(s, 120.f - 2.4f * 20.f);
  EXPECT_EQ(s.Steps, -2);
  EXPECT_EQ(s.Length.mText, "1 / 4");
  DragTo(s, 120.f);
  EXPECT_EQ(s.Length.mText, "1 / 16");
  DragTo(s, 120.f + 20.f);  // one step down halves
  EXPECT_EQ(s.Length.mText, "1 / 32");
  Release(s, 140.f);
  EXPECT_TRUE(s.Committed);
  EXPECT_TRUE(s.Changed);
}

TEST_F(SampleLengthSelectorTest, ADragOfLessThanHalfAStepCommitsWithoutAChange) {
  SampleLengthSelector& s = Bars();
  Press(s, 120.f);
  DragTo(s, 111.f);  // beyond the click radius, under half a step
  Release(s, 111.f);
  EXPECT_TRUE(s.Committed);
  EXPECT_FALSE(s.Changed);
  EXPECT_EQ(s.Length.mText, "1 / 16");
  EXPECT_FALSE(hub.TextEntry->IsOpen());
}

TEST_F(SampleLengthSelectorTest, AClickOpensATextEntryThatTakesOnlyItsUnit) {
  SampleLengthSelector& s = Bars();
  Press(s, 120.f);
  DragTo(s, 122.f);  // within the click radius
  Release(s, 122.f);
  ASSERT_TRUE(hub.TextEntry->IsOpen());
  EXPECT_EQ(hub.TextEntry->Owner, s.Plane.Control);
  EXPECT_EQ(hub.TextEntry->Text, "1 / 16");
  Frame(*g);
  g->ApplyTextEntryResult("3 / 16");
  EXPECT_EQ(s.Length.mText, "3 / 16");
  EXPECT_DOUBLE_EQ(s.Length.mLength, 3.0 * kBar / 16.0);
  EXPECT_TRUE(s.Committed);
  EXPECT_TRUE(s.Changed);

  s.Committed = s.Changed = false;
  s.OnTextEntered("letters only");
  s.OnTextEntered("");
  EXPECT_EQ(s.Length.mText, "3 / 16");
  EXPECT_FALSE(s.Committed);
  EXPECT_FALSE(s.Changed);
  s.OnTextEntered("3/16");  // the same length: no commit
  EXPECT_FALSE(s.Committed);
}

TEST_F(SampleLengthSelectorTest, ACommitInOneSelectorReachesTheOtherAndTheOwner) {
  SampleLengthSelector& ms = Ms();
  Press(ms, 120.f);  // selects the millisecond selector
  Release(ms, 120.f);
  EXPECT_EQ(group.Selected, &ms);
  EXPECT_TRUE(ms.IsSelected);
  EXPECT_FALSE(Bars().IsSelected);
  Frame(*g);
  g->ApplyTextEntryResult("500");
  ASSERT_TRUE(ms.Committed);
  committedBy.clear();
  ms.OnCommit(ms);  // the owner's idle step
  EXPECT_EQ(Bars().Length.mText, "1 / 4");
  EXPECT_EQ(committedBy, std::vector<SampleLengthSelector*>{&ms});

  // The source is always the selected selector, whichever one commits.
  Bars().OnCommit(Bars());
  EXPECT_EQ(committedBy.back(), &ms);
}

TEST_F(SampleLengthSelectorTest, SetLengthSelectsByUnitAndMayLeaveTheCommitPending) {
  group.SetLength(kBar / 2.0, SampleLength::Milliseconds, false);
  EXPECT_EQ(group.Selected, &Ms());
  EXPECT_TRUE(Ms().Committed);
  EXPECT_EQ(Ms().Length.mText, "1000.00 ms");
  EXPECT_EQ(Bars().Length.mText, "1 / 2");

  Ms().Committed = false;
  group.SetLength(kBar, SampleLength::Hertz, false);  // no selector of that unit
  EXPECT_EQ(group.Selected, &Ms());
  EXPECT_FALSE(Ms().IsSelected);
  EXPECT_FALSE(Bars().IsSelected);
  EXPECT_TRUE(Ms().Committed);
}

TEST_F(SampleLengthSelectorTest, HoveringPlaysTheCursorAnimationOverTheSelector) {
  SampleLengthSelector& s = Bars();
  s.Plane.MouseOverOnce(s.Plane.Control, s.Plane.Rect(), 280.f, 120.f, kNoButton);
  EXPECT_TRUE(hub.Cursor->Pending);
  EXPECT_DOUBLE_EQ(hub.Cursor->CenterX, 280.0);
  EXPECT_TRUE(s.Plane.AlwaysRedraw);
  EXPECT_TRUE(s.HoverPending);
  Frame(*g);  // the arrows are at rest: back to cached drawing
  EXPECT_FALSE(s.Plane.AlwaysRedraw);
  EXPECT_FALSE(s.HoverPending);
}

// A size unit below 1 used to truncate to a step of 0 pixels, and the drag
// divided by it.
TEST_F(SampleLengthSelectorTest, ATinySizeUnitStillStepsOnePixelAtATime) {
  const IRECT tiny(0.f, 0.f, 2.f, 2.f);
  hub.Master->SetBounds(&tiny);
  SampleLengthSelector& s = Bars();
  Press(s, 120.f);
  EXPECT_EQ(s.StepPixels, 1);
  DragTo(s, 112.f);
  EXPECT_EQ(s.Steps, -8);
  EXPECT_EQ(s.Length.mText, "8 / 1");  // clamped to the maximum
}

TEST_F(SampleLengthSelectorTest, Picture) {
  Ms().Plane.Style.FillColor = VELMOR::VelmorColor(IColor(255, 40, 44, 56));
  Bars().Plane.Style.BorderColor = VELMOR::VelmorColor(IColor(255, 255, 127, 0));
  Bars().Plane.MouseOverOnce(Bars().Plane.Control, Bars().Plane.Rect(), 280.f, 120.f, kNoButton);
  for (auto& s : group.Selectors) s->Plane.Redraw(g);
  Frame(*g);
  KeepWidgetPng(*g, "length_selectors.png");
  EXPECT_GT(Rgb(220.f, 120.f) >> 16, 0x80u);  // the selected selector's border
}

}  // namespace
