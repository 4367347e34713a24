// The device base and its lanes, as models: types and tags, ids, the common
// lanes, lane ranges and the render-state copy.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ManagerFixture.h"
#include "tests/support/DeviceFrames.h"

namespace {

using namespace enginetest;
using VELMOR::DeviceAutomation;

// Walks the type numbers in step with a table of tags and asks the kinds for each pair in both
// directions, then tries values that belong to no kind.
TEST(ThumpkinDeviceTypeTest, TagsAndTypesMapBothWays) {
  const VELMOR::DeviceKinds& kinds = VELMOR::ThumpkinDeviceKinds();
  // The position in this table fixes the type number: entry t - 1 belongs to type t, so "TH-OSC"
  // is type 1 and "TH-FILT" is type 15. Reordering the entries breaks the pairing.
  const char* tags[] = {"TH-OSC", "TH-WD", "TH-WS", "TH-ENV", "TH-EQ", "TH-SMPLR", "TH-PTCH", "TH-SAT",
                        "TH-CLIP", "TH-DIST", "TH-TOOL", "TH-ROOM", "TH-DSPR", "TH-MB", "TH-FILT"};
  for (int t = 1; t <= 15; ++t) {
    SCOPED_TRACE(tags[t - 1]);
    EXPECT_EQ(kinds.Tag(static_cast<ThumpkinDevice::Type>(t)), tags[t - 1]);
    EXPECT_EQ(kinds.TypeOf(tags[t - 1]), t);
  }
  EXPECT_EQ(kinds.Tag(ThumpkinDevice::None), "");
  // One past the last tag: a number beyond the table gives the empty tag instead of reading out of
  // range.
  EXPECT_EQ(kinds.Tag(static_cast<ThumpkinDevice::Type>(16)), "");
  EXPECT_EQ(kinds.TypeOf("th-osc"), ThumpkinDevice::None);  // case matters
  // The trailing blank makes the text unknown, so a caller has to trim a tag before looking it up.
  EXPECT_EQ(kinds.TypeOf("TH-OSC "), ThumpkinDevice::None);
  EXPECT_EQ(kinds.TypeOf(""), ThumpkinDevice::None);
}

class ThumpkinDeviceTest : public ManagerFixture {};

// Checks each common lane in four places: the lane's row, its curve, the processing part's state
// and the row's variable.
TEST_F(ThumpkinDeviceTest, SourcesGetThreeCommonLanesAndEffectsFour) {
  struct Expected {
    const char* key;
    const char* label;
    double value;
    // The height of the curve's first and last points; 0.5 is the middle, used by lanes whose
    // default lies at the centre of their range.
    double curveEnd;
  };
  auto source = AddSource(manager, "src", 0.5, 0.5);
  auto effect = AddEffect(manager, "fx", 0.5);
  // The first lane has the same key in sources and effects, "Mix-Vol", but label and default
  // differ: a source shows VOL at 0, an effect MIX at 1.
  const Expected sourceLanes[] = {{"Mix-Vol", "VOL", 0.0, 0.5}, {"Pan", "PAN", 0.0, 0.5}, {"Width", "WIDTH", 100.0, 1.0}};
  const Expected effectLanes[] = {
      {"Mix-Vol", "MIX", 1.0, 1.0}, {"Gain", "GAIN", 0.0, 0.5}, {"Pan", "PAN", 0.0, 0.5}, {"Width", "WIDTH", 100.0, 1.0}};
  // A failed ASSERT leaves just this lambda, which is enough to keep the loop from indexing lanes
  // or states that are not there.
  const auto check = [](ThumpkinDevice& device, const Expected* expected, size_t count) {
    ASSERT_EQ(device.lanes.size(), count);
    // Build empties the processing part's own states before ConstructDevice, so the count here
    // comes from the lanes alone.
    ASSERT_EQ(device.dsp->laneStates.size(), count);  // one state per lane, in lane order
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(expected[i].key);
      DeviceAutomation& row = RowOfLane(device, device.lanes[i]);
      EXPECT_EQ(row.lane.Key, expected[i].key);
      EXPECT_EQ(row.lane.Label, expected[i].label);
      EXPECT_DOUBLE_EQ(row.lane.Value, expected[i].value);
      EXPECT_TRUE(row.lane.UseValue);
      EXPECT_EQ(device.dsp->laneStates[i]->lane, device.lanes[i]);
      // Two points are needed before front and back can be read as the two ends of the curve.
      ASSERT_GE(row.curve.Points.size(), 2u);
      EXPECT_EQ(row.curve.Points.front()->yperc, expected[i].curveEnd);
      EXPECT_EQ(row.curve.Points.back()->yperc, expected[i].curveEnd);
      ASSERT_TRUE(row.GetVar());
      EXPECT_EQ(row.GetVar()->Name, expected[i].label);
    }
  };
  check(*source, sourceLanes, 3);
  check(*effect, effectLanes, 4);
  // Sources have no gain lane and leave the pointer null; code that handles both sorts of device
  // has to test it.
  EXPECT_EQ(source->gainLane, nullptr);
  EXPECT_EQ(effect->gainLane, effect->lanes[1]);
  // The effect's mix is shown in percent and stored as a fraction.
  EXPECT_DOUBLE_EQ(effect->mixLane->ToDisplay(effect->mixLane->Value), 100.0);
}

TEST_F(ThumpkinDeviceTest, FreshDevicesHaveDistinctSixteenDigitHexIds) {
  auto a = AddSource(manager, "a", 0, 0);
  auto b = AddSource(manager, "b", 0, 0);
  // regex_match compares the whole text, so a longer id, a shorter one or one with capital letters
  // fails.
  const std::regex hex("[0-9a-f]{16}");
  EXPECT_TRUE(std::regex_match(a->DeviceID, hex)) << a->DeviceID;
  EXPECT_TRUE(std::regex_match(b->DeviceID, hex)) << b->DeviceID;
  EXPECT_NE(a->DeviceID, b->DeviceID);
  EXPECT_EQ(a->signalLength(), 480);  // the manager's signal length
  // As gives the device back for its own class and null for another; the two classes are separate
  // instances of the TestDevice template.
  EXPECT_EQ(a->As<SourceDevice>(), a.get());
  EXPECT_EQ(a->As<EffectDevice>(), nullptr);
  EXPECT_TRUE(VELMOR::test::FrameOf(*a).oscillogram.Kept.OwnerDrawn);  // a device draws its own oscillogram
}

// The third argument is the default: 0 lies within -30 to 30 and is kept, while 2 lies above the
// range 0 to 1 and is stored as 1.
TEST_F(ThumpkinDeviceTest, SetRangeStoresTheDefaultClampedIntoTheRange) {
  auto device = AddEffect(manager, "fx", 1.0);
  DeviceAutomation& row = RowOfLane(*device, device->panLane);
  const auto identity = [](double x) { return x; };
  row.SetRange(-30.0, 30.0, 0.0, nullptr, identity, identity);
  EXPECT_EQ(row.lane.Value, 0.0);
  EXPECT_EQ(row.variable.Changer.Min, -30.0);
  EXPECT_EQ(row.variable.Changer.Max, 30.0);
  row.SetRange(0.0, 1.0, 2.0, nullptr, identity, identity);
  EXPECT_EQ(row.lane.Value, 1.0);
}

TEST_F(ThumpkinDeviceTest, AnEditThroughTheValueEditorRequestsAnUpdateAndMarksTheLane) {
  auto device = AddEffect(manager, "fx", 1.0);
  // Cleared first, so that a flag left set by building or placing the device cannot satisfy the
  // check below.
  device->needsUpdate = false;
  DeviceAutomation& gain = RowOfLane(*device, device->gainLane);
  gain.variable.Changer.SetValue(6.0, true);
  gain.variable.Changer.OnChange();  // what the editor runs after an edit
  EXPECT_TRUE(device->needsUpdate);
  // Taking the mark also clears it, so the first call answers true and the second false.
  EXPECT_TRUE(gain.TakeValueEdited());
  EXPECT_FALSE(gain.TakeValueEdited());
}

TEST_F(ThumpkinDeviceTest, TopLevelParentAndChildrenFollowTheTree) {
  auto top = AddSource(manager, "top", 0, 0);
  auto child = AddEffect(manager, "child", 1.0, top.get());
  auto grandchild = AddEffect(manager, "grandchild", 1.0, child.get());
  auto sibling = AddEffect(manager, "sibling", 1.0, top.get());
  EXPECT_TRUE(top->IsTopLevel());
  EXPECT_FALSE(child->IsTopLevel());
  EXPECT_EQ(manager.GetParent(top.get()), nullptr);
  EXPECT_EQ(manager.GetParent(grandchild.get()), child.get());
  // The list holds all descendants, not just direct children: the grandchild comes right after its
  // own parent and before the sibling.
  EXPECT_EQ(manager.GetDeviceChildren(top.get()),
            (std::vector<ThumpkinDevice*>{child.get(), grandchild.get(), sibling.get()}));
  EXPECT_EQ(manager.GetVariableByDevice(nullptr), nullptr);
}

TEST_F(ThumpkinDeviceTest, TheLanesOutliveTheirRowsAndAFrameBuildsRowsForTheLanesThereAre) {
  // No row of the manager's table holds this device, so the test alone decides when its frame is
  // made and destroyed.
  auto device = std::make_shared<EffectDevice>();  // in no table: its frame can go
  device->Build(manager, "fx", ThumpkinDevice::Saturator, 1.0);
  std::unique_ptr<DeviceFrame> frame;
  // Makes a new frame and connects the device to it. It runs twice, and the second run finds a
  // device whose lanes already exist.
  const auto show = [&] {
    frame = std::make_unique<DeviceFrame>(*device, manager);
    device->ShowIn(*frame);
  };
  show();
  // This reference points into the frame and dies with it, which is why the row is fetched again
  // as `again` after the second show.
  DeviceAutomation& gain = RowOfLane(*device, device->gainLane);
  EXPECT_EQ(&device->gainLane->Curve(), &gain.curve);  // the row edits the lane's curve
  gain.curve.Points.front()->yperc = 0.25;
  gain.adjuster.OffWeight = 0.75f;
  // Taken while the row still exists, to be compared once the frame is gone.
  const std::string text = device->gainLane->AutomationToString();
  // A spacer and a lane added after the frame get their rows at once.
  device->AddLaneSpacer();
  VELMOR::LaneOptions options;
  options.key = "Late";
  VELMOR::LaneModel* late = device->AddLane(options);
  // The four common lanes and the late one make five rows; the spacer counts only as a table
  // variable, giving six there.
  ASSERT_EQ(VELMOR::test::FrameOf(*device).laneRows.size(), 5u);
  EXPECT_EQ(&VELMOR::test::FrameOf(*device).laneRows.back()->lane, late);
  EXPECT_EQ(VELMOR::test::FrameOf(*device).laneTable.GetVars()->size(), 6u);  // four lanes, the spacer, the late lane

  // From here the lane has no row, and its text must still contain the edits made through the old
  // one.
  frame.reset();
  EXPECT_EQ(device->gainLane->AutomationToString(), text);
  show();
  DeviceAutomation& again = RowOfLane(*device, device->gainLane);
  // The point height and the weight were set on the first frame's row, so finding them here shows
  // that the lane kept them.
  EXPECT_EQ(again.curve.Points.front()->yperc, 0.25);
  EXPECT_EQ(again.adjuster.OffWeight, 0.75f);
  EXPECT_EQ(VELMOR::test::FrameOf(*device).laneTable.GetVars()->size(), 6u);
}

// The parent oscillator is filled in by the manager's idle step: the envelope inside the source
// finds it, the EQ at the top level gets null.
TEST_F(ThumpkinDeviceTest, EnvelopesAndEqsFollowAnOscillatorParentOnIdle) {
  auto oscillator = AddSource(manager, "osc", 0, 0);
  auto envelope = std::make_shared<EffectDevice>();
  // Both devices share one test class; the type passed to Build is what makes them an envelope and
  // an EQ.
  envelope->Build(manager, "env", ThumpkinDevice::Envelope, 1.0);
  AddToTree(manager, envelope, oscillator.get());
  auto eq = std::make_shared<EffectDevice>();
  eq->Build(manager, "eq", ThumpkinDevice::EQ, 1.0);
  AddToTree(manager, eq);
  manager.OnIdle();
  EXPECT_EQ(envelope->ParentOscillator(), oscillator.get());
  EXPECT_EQ(eq->ParentOscillator(), nullptr);
}

}  // namespace
