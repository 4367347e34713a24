// A device's common state text and its lanes' text: element order and
// defaults, round trips, what the device's own reader sees, selection and
// views read back, and numbers that are ignored or stop the read.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "TextDevices.h"
#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "tests/support/DeviceFrames.h"

namespace {

using namespace enginetest;
using VELMOR::LaneModel;
using VELMOR::StorageItem;
using VELMOR::StorageProcessor;
using VELMOR::Tag;

std::vector<std::string> Names(const StorageItem& item) {
  std::vector<std::string> names;
  for (const auto& child : item.children) names.emplace_back(child->BareName());
  return names;
}

// The content of the element reached through `path` (each step the first
// child of that name).
std::string At(const std::string& text, const std::vector<std::string>& path) {
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* item = &root;
  for (const std::string& name : path) {
    item = item->Find(name);
    if (item == nullptr) return "<missing>";
  }
  return item->GetContent(text, false);
}

class DeviceBaseTextTest : public TreeFixture {
 protected:
  // The device's element as the tree text writes it.
  std::string Element(ThumpkinDevice* device) { return manager.DeviceToString(device); }
  // The device's element with the content of every element `name` (or of
  // the first only) replaced.
  std::string WithContent(ThumpkinDevice* device, const std::string& name, const std::string& content,
                          bool firstOnly) {
    const std::regex element("<" + name + ">[^<]*</");
    const std::string text = Element(device);
    EXPECT_TRUE(std::regex_search(text, element)) << name;
    return std::regex_replace(text, element, "<" + name + ">" + content + "</",
                              firstOnly ? std::regex_constants::format_first_only
                                        : std::regex_constants::format_default);
  }
  // Reads `element` into `device` as the tree reader does.
  bool Read(ThumpkinDevice* device, const std::string& element) {
    const StorageItem root = StorageProcessor::Process(element);
    return device->StringToBaseState(root.children.front().get(), element);
  }
};

TEST_F(DeviceBaseTextTest, TheCommonBlockWritesItsElementsInOrderWithTheDefaults) {
  ThumpkinDevice* eq = Add(ThumpkinDevice::EQ);
  const std::string text = eq->BaseStateToString();
  const StorageItem root = StorageProcessor::Process(text);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"IsSelected", "DeviceID", "DeviceSignalLength",
                                                   "TH-GeneralOptions", "Knob"}));
  EXPECT_EQ(Names(*root.Find("TH-GeneralOptions")),
            (std::vector<std::string>{"DeviceAutomations", "DrawAdjuster", "OSCColorIndex", "IsPinned", "DeviceIsOn",
                                      "DeviceIsSolo", "DeviceIsCollapsed", "SidePanelIsOpen", "SidePanelWidthPerc",
                                      "DeviceViews", "DeviceInactiveWeight"}));
  EXPECT_EQ(Names(*root.Find("TH-GeneralOptions")->Find("DeviceAutomations")),
            (std::vector<std::string>{"Mix-Vol", "Gain", "Pan", "Width"}));
  EXPECT_TRUE(std::regex_match(At(text, {"DeviceID"}), std::regex("[0-9a-f]{16}")));
  EXPECT_EQ(At(text, {"DeviceSignalLength"}), "480");
  const std::pair<const char*, const char*> general[] = {
      {"OSCColorIndex", "0"},     {"IsPinned", "0"},        {"DeviceIsOn", "1"},
      {"DeviceIsSolo", "0"},      {"DeviceIsCollapsed", "0"}, {"SidePanelIsOpen", "0"},
      {"DeviceInactiveWeight", "0.5"}};
  for (const auto& [name, value] : general) {
    SCOPED_TRACE(name);
    EXPECT_EQ(At(text, {"TH-GeneralOptions", name}), value);
  }
  EXPECT_NE(text.find("<DeviceViews></DeviceViews>"), std::string::npos);
  // The float 2.2 is written with the digits it really holds.
  EXPECT_EQ(At(text, {"TH-GeneralOptions", "SidePanelWidthPerc"}), "2.2000000476837158");
  EXPECT_EQ(At(text, {"TH-GeneralOptions", "DrawAdjuster"}),
            "<ModeA>0</ModeA><OnWeight>0.699999988079071</OnWeight><OffWeight>0.1000000014901161</OffWeight>"
            "<IsOn>0</IsOn><OnLocked>0</OnLocked>");
  // A lane: its four elements, the adjuster closed at 0.3.
  const std::string pan = At(text, {"TH-GeneralOptions", "DeviceAutomations", "Pan"});
  EXPECT_EQ(Names(StorageProcessor::Process(pan)),
            (std::vector<std::string>{"Value", "UseValue", "DrawAdjuster", "BezierChain"}));
  EXPECT_EQ(At(pan, {"Value"}), "0");
  EXPECT_EQ(At(pan, {"UseValue"}), "1");
  EXPECT_EQ(At(pan, {"DrawAdjuster", "OffWeight"}), "0.300000011920929");
}

TEST_F(DeviceBaseTextTest, ADeviceWithoutItsOwnTextEndsWithNotAssigned) {
  auto plain = AddSource(manager, "plain", 0.5, 0.5);  // does not override slot 0
  const std::string text = plain->BaseStateToString();
  EXPECT_EQ(text.substr(text.size() - 12), "not assigned");
}

TEST_F(DeviceBaseTextTest, AWrittenDeviceReadsBackIntoAFreshOne) {
  auto* a = Knob(Add(ThumpkinDevice::Saturator));
  a->knob = 0.125;
  a->DeviceID = "0123456789abcdef";
  LaneModel& gain = *a->gainLane;
  gain.Value = -12.3456789012345678;
  gain.UseValue = false;
  gain.AdjusterSettings().IsOn = false;
  gain.AdjusterSettings().OffWeight = 0.75f;
  gain.Curve().Points.front()->yperc = 0.125;
  a->oscillogramAdjuster.ModeA = false;
  a->oscillogramAdjuster.OnLocked = true;
  a->OSCColorIndex = 3;
  a->IsPinned = true;
  a->DeviceIsOn = false;
  a->DeviceIsSolo = true;
  a->viewState.DeviceIsCollapsed = 2;
  a->viewState.SidePanelIsOpen = true;
  a->viewState.SidePanelWidthPerc = 3.f;
  a->viewState.DeviceInactiveWeight = 0.25f;
  a->views.list = {{"0123456789abcdef", "<IsOn>0</IsOn>"}, {"fedcba9876543210", ""}};
  const std::string text = Element(a);

  auto* b = Knob(Add(ThumpkinDevice::Saturator));
  ASSERT_TRUE(Read(b, text));
  EXPECT_EQ(b->knob, 0.125);
  EXPECT_EQ(b->DeviceID, "0123456789abcdef");
  EXPECT_EQ(b->gainLane->Value, gain.Value);  // 16 decimals are enough for this value
  EXPECT_FALSE(b->gainLane->UseValue);
  EXPECT_FALSE(b->gainLane->AdjusterSettings().IsOn);
  EXPECT_EQ(b->gainLane->AdjusterSettings().OffWeight, 0.75f);
  EXPECT_EQ(b->gainLane->Curve().Points.front()->yperc, 0.125);
  EXPECT_FALSE(b->oscillogramAdjuster.ModeA);
  EXPECT_TRUE(b->oscillogramAdjuster.OnLocked);
  EXPECT_EQ(b->OSCColorIndex, 3);
  EXPECT_TRUE(b->IsPinned);
  EXPECT_FALSE(b->DeviceIsOn);
  EXPECT_TRUE(b->DeviceIsSolo);
  EXPECT_EQ(b->viewState.DeviceIsCollapsed, 2);
  EXPECT_TRUE(b->viewState.SidePanelIsOpen);
  EXPECT_EQ(b->viewState.SidePanelWidthPerc, 2.2f);  // not read: the reader's own width stays
  EXPECT_EQ(b->viewState.DeviceInactiveWeight, 0.25f);
  ASSERT_EQ(b->views.list.size(), 2u);
  EXPECT_EQ(b->views.list[0].AdjusterText, "<IsOn>0</IsOn>");
  EXPECT_EQ(b->views.list[1].DeviceID, "fedcba9876543210");
  // The reader writes what it read (both unselected, the width aside).
  manager.SelectDevice(Add(ThumpkinDevice::Tool), false);
  b->viewState.SidePanelWidthPerc = a->viewState.SidePanelWidthPerc;
  EXPECT_EQ(b->BaseStateToString(), a->BaseStateToString());
}

TEST_F(DeviceBaseTextTest, LaneElementsWithoutALaneAreIgnored) {
  ThumpkinDevice* eq = Add(ThumpkinDevice::EQ);
  std::string text = Element(eq);
  const std::string marker = "<DeviceAutomations>";
  text.insert(text.find(marker) + marker.size(), Tag("Drive", Tag("Value", "77")));
  eq->panLane->Value = 0.5;
  ASSERT_TRUE(Read(eq, text));
  EXPECT_EQ(eq->panLane->Value, 0.0);
  for (LaneModel* lane : eq->lanes) EXPECT_NE(lane->Value, 77.0);
}

TEST_F(DeviceBaseTextTest, TheDevicesOwnReaderSeesNeitherChildrenNorTheCommonElements) {
  auto* parent = Knob(Add(ThumpkinDevice::Oscillator));
  auto* child = Knob(Add(ThumpkinDevice::Envelope, parent));
  parent->knob = 0.25;
  child->knob = 0.75;
  const std::string text = Element(parent);
  ASSERT_NE(text.find("<Children>"), std::string::npos);
  auto* reader = Knob(Add(ThumpkinDevice::Oscillator));
  ASSERT_TRUE(Read(reader, text));
  EXPECT_EQ(reader->seen, (std::vector<std::string>{"IsSelected", "DeviceID", "DeviceSignalLength", "Knob"}));
  EXPECT_EQ(reader->knob, 0.25);

  // Read from a text with more behind it (as in a tree), the own reader is
  // given the device's element alone, with and without children.
  auto* lone = Knob(Add(ThumpkinDevice::Tool));
  for (const auto& [first, tag] : {std::pair<std::string, std::string>{text, "TH-OSC"}, {Element(lone), "TH-TOOL"}}) {
    SCOPED_TRACE(tag);
    const std::string tree = first + Element(child);
    const StorageItem root = StorageProcessor::Process(tree);
    auto* again = Knob(Add(tag == "TH-OSC" ? ThumpkinDevice::Oscillator : ThumpkinDevice::Tool));
    ASSERT_TRUE(again->StringToBaseState(root.children.front().get(), tree));
    EXPECT_EQ(again->seenText.rfind("<" + tag + ">", 0), 0u);
    EXPECT_EQ(again->seenText.substr(again->seenText.size() - tag.size() - 3), "</" + tag + ">");
    EXPECT_EQ(again->seenText.find("Children"), std::string::npos);
    EXPECT_EQ(again->seenText.find("TH-GeneralOptions"), std::string::npos);
    EXPECT_EQ(again->seenText.find("TH-ENV"), std::string::npos) << "nothing behind the element";
  }
}

TEST_F(DeviceBaseTextTest, AStateMarkedSelectedSelectsTheDevice) {
  ThumpkinDevice* a = Add(ThumpkinDevice::EQ);
  ThumpkinDevice* b = Add(ThumpkinDevice::Tool);
  ASSERT_EQ(manager.GetSelectedDevice(), a);
  std::string text = Element(b);
  text.replace(text.find("<IsSelected>0"), 13, "<IsSelected>1");
  ASSERT_TRUE(Read(b, text));
  EXPECT_EQ(manager.GetSelectedDevice(), b);
}

TEST_F(DeviceBaseTextTest, StoredViewsForOneIdAreAppliedInTheirOrder) {
  ThumpkinDevice* a = Add(ThumpkinDevice::EQ);
  ThumpkinDevice* b = Add(ThumpkinDevice::Tool);
  b->oscillogramAdjuster.IsOn = true;
  b->oscillogramAdjuster.ModeA = true;
  a->views.list = {{b->DeviceID, Tag("OnWeight", "0.25") + Tag("IsOn", "0")},
                   {b->DeviceID, Tag("OnWeight", "0.5")},
                   {"no such device", Tag("OnWeight", "0.9")},
                   {b->DeviceID, Tag("ModeA", "0") + Tag("OnWeight", "x")}};  // the weight cannot be read
  a->views.Restore();
  EXPECT_EQ(b->oscillogramAdjuster.OnWeight, 0.5f);  // the second view's; the last one's cannot be read
  EXPECT_FALSE(b->oscillogramAdjuster.IsOn);         // from the first view, kept by the others
  EXPECT_FALSE(b->oscillogramAdjuster.ModeA);

  // Capture stores every device's adjuster, in tree order.
  a->views.Capture();
  ASSERT_EQ(a->views.list.size(), 2u);
  EXPECT_EQ(a->views.list[1].DeviceID, b->DeviceID);
  EXPECT_EQ(a->views.list[1].AdjusterText, b->oscillogramAdjuster.WriteState());
  // The lock look while views are stored and the advanced handling is on.
  EXPECT_TRUE(VELMOR::test::FrameOf(*a).oscillogramControl.RoundMarker);
  manager.Links.AdvancedOscillograms = [] { return true; };
  a->views.UpdateLock();
  EXPECT_FALSE(VELMOR::test::FrameOf(*a).oscillogramControl.RoundMarker);
}

// A number that a field cannot hold counts as missing: the field keeps its
// value and the rest is read.
struct ElementContent {
  const char* element;
  const char* content;
};

TEST_F(DeviceBaseTextTest, NumbersAFieldCannotHoldAreIgnored) {
  const ElementContent cases[] = {
      {"OSCColorIndex", "nan"},          {"OSCColorIndex", "inf"},          {"OSCColorIndex", "-1"},
      {"OSCColorIndex", "5"},            {"OSCColorIndex", "1e20"},         {"DeviceIsCollapsed", "3"},
      {"DeviceIsCollapsed", "-nan"},     {"DeviceIsCollapsed", "2147483648"}, {"IsPinned", "nan"},
      {"DeviceIsOn", "-inf"},            {"DeviceInactiveWeight", "1e300"}, {"DeviceInactiveWeight", "nan"},
      {"IsSelected", "nan"},             {"Value", "nan"},                  {"OnWeight", "1e39"},
      {"OffWeight", "?"},                {"IsOn", "nan"},
  };
  Add(ThumpkinDevice::Tool);  // the selected one
  for (const ElementContent& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.content);
    auto* device = Knob(Add(ThumpkinDevice::Clipper));
    std::string text = WithContent(device, c.element, c.content, false);
    text.replace(text.find("<Knob>"), 6, "<Knob>0.0625");  // a later element is still read
    const std::string before = device->BaseStateToString();
    ASSERT_TRUE(Read(device, text));
    EXPECT_EQ(device->knob, 0.0625);
    device->knob = 0.5;
    EXPECT_EQ(device->BaseStateToString(), before);
    EXPECT_NE(manager.GetSelectedDevice(), device);
  }
}

// Content that is no number, or beyond the range of a double, stops the read
// with a failure (and no exception).
TEST_F(DeviceBaseTextTest, ABadNumberKeepsItsFieldAndTheDeviceReads) {
  // Only a device's own reader that refuses its text ("Knob" of the test
  // device) leaves the device unread.
  const struct {
    ElementContent element;
    bool reads;
  } cases[] = {
      {{"DeviceSignalLength", "many"}, true}, {{"DeviceSignalLength", "1e999"}, true}, {{"OSCColorIndex", "x1"}, true},
      {{"IsPinned", "yes"}, true},            {{"Value", "abc"}, true},                {{"Value", "1e309"}, true},
      {{"UseValue", "-"}, true},              {{"xperc", "zero"}, true},               {{"byp", "nan"}, true},
      {{"Knob", "bad"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element.element) + " " + c.element.content);
    ThumpkinDevice* device = Add(ThumpkinDevice::Clipper);
    const std::string text = WithContent(device, c.element.element, c.element.content, true);
    bool read = !c.reads;
    EXPECT_NO_THROW(read = Read(device, text));
    EXPECT_EQ(read, c.reads);
  }
}

TEST_F(DeviceBaseTextTest, AnIdOrAViewLongerThanItsFieldCanBeIsDamagedAndNoted) {
  ThumpkinDevice* other = Add(ThumpkinDevice::Tool);
  ThumpkinDevice* device = Add(ThumpkinDevice::Clipper);
  const std::string longId(100000, 'a');
  const std::string views = Tag("View", Tag("DeviceID", other->DeviceID) + Tag("DrawAdj", Tag("ModeA", "1"))) +
                            Tag("View", Tag("DeviceID", longId) + Tag("DrawAdj", Tag("ModeA", "1")));
  std::string text = WithContent(device, "DeviceID", longId, true);
  text.replace(text.find("<DeviceViews></DeviceViews>"), 27, Tag("DeviceViews", views));
  std::vector<std::string> notes;
  {
    const VELMOR::ReadReport::Collect collect(notes);
    ASSERT_TRUE(Read(device, text));
  }
  EXPECT_TRUE(std::regex_match(device->DeviceID, std::regex("[0-9a-f]{16}"))) << "a fresh id";
  ASSERT_EQ(device->views.list.size(), 1u) << "the view of the long id is left out";
  EXPECT_EQ(device->views.list[0].DeviceID, other->DeviceID);
  EXPECT_EQ(device->BaseStateToString().find(longId), std::string::npos) << "nothing of it is saved back";
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("its id is 100000 characters long"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("1 stored oscillogram views"), std::string::npos) << notes[1];
}

}  // namespace
