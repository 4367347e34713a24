// The device tree as text: nesting and order, only current sub-chains, round
// trips, the two chains' bans, unique ids, damaged texts that leave the tree
// as it was, and the designer chain's built-in trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "TextDevices.h"
#include "engine/DesignerDefaultTree.h"
#include "foundation/StringUtils.h"

namespace {

using namespace enginetest;
using VELMOR::StorageItem;
using VELMOR::StorageProcessor;
using VELMOR::Tag;
using Type = ThumpkinDevice::Type;

// Lists the tag names of the direct children in text order and does not go deeper. A null item
// gives an empty list, so a failed Find shows up as a mismatch in the comparison.
std::vector<std::string> Names(const StorageItem* item) {
  std::vector<std::string> names;
  if (item != nullptr)
    for (const auto& child : item->children) names.emplace_back(child->BareName());
  return names;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice
  // in "aaa". The ids and whole tags searched for here do not overlap themselves.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The tree tests share one nested example tree. The fixture's manager plays the main chain, and
// tests that need a second or a designer chain construct it themselves.
class DeviceTreeTextTest : public TreeFixture {
 protected:
  // An oscillator with an envelope child that has an EQ child, then a
  // saturator at the top level.
  void BuildNestedTree() {
    // Parents have to be added before their children, since each call takes the parent's pointer.
    // The result is OSC(ENV(EQ)) followed by SAT.
    osc = Add(Type::Oscillator);
    env = Add(Type::Envelope, osc);
    eq = Add(Type::EQ, env);
    sat = Add(Type::Saturator);
  }
  // Null until BuildNestedTree ran. The four pointers do not own their devices, so they must not
  // be followed once the tree was deleted or replaced by a read.
  ThumpkinDevice* osc = nullptr;
  ThumpkinDevice* env = nullptr;
  ThumpkinDevice* eq = nullptr;
  ThumpkinDevice* sat = nullptr;
};

TEST_F(DeviceTreeTextTest, ATreeIsWrittenNestedWithChildrenFirst) {
  BuildNestedTree();
  const std::string text = manager.DevicesToString();
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* tree = root.Find("TH-Devices");
  ASSERT_NE(tree, nullptr);
  // Only the two top-level devices may appear here. An envelope or EQ in this list would mean that
  // the nesting was lost.
  EXPECT_EQ(Names(tree), (std::vector<std::string>{"TH-OSC", "TH-SAT"}));
  const StorageItem* oscItem = tree->Find("TH-OSC");
  EXPECT_EQ(Names(oscItem).front(), "Children");
  EXPECT_EQ(Names(oscItem->Find("Children")), (std::vector<std::string>{"TH-ENV"}));
  const StorageItem* envItem = oscItem->Find("Children")->Find("TH-ENV");
  EXPECT_EQ(Names(envItem).front(), "Children");
  EXPECT_EQ(Names(envItem->Find("Children")), (std::vector<std::string>{"TH-EQ"}));
  EXPECT_EQ(Names(tree->Find("TH-SAT")).front(), "IsSelected");  // no children: no "Children"
  // Each id occurs once in the whole text, so no device is written both inside its parent and a
  // second time beside it.
  for (ThumpkinDevice* device : {osc, env, eq, sat}) EXPECT_EQ(Count(text, device->DeviceID), 1u);
}

TEST_F(DeviceTreeTextTest, OnlyTheCurrentBandOfAMultibandIsWritten) {
  ThumpkinDevice* bands = Add(Type::Multiband);
  const auto row = manager.GetVariableByDevice(bands);
  ASSERT_EQ(row->SubChains.size(), 3u);
  // Goes into the band that is current when it is added, which is band 0 on a fresh multiband. The
  // clipper therefore belongs to band 0 and the tool, added after the switch, to band 1.
  ThumpkinDevice* low = Add(Type::Clipper, bands);
  manager.Chain.SetCurrentSubChain(bands, 1);
  ThumpkinDevice* mid = Add(Type::Tool, bands);
  // Back to band 0 before writing. The text then holds the clipper and leaves out the tool,
  // although the tool is still in the tree.
  manager.Chain.SetCurrentSubChain(bands, 0);
  const std::string text = manager.DevicesToString();
  EXPECT_EQ(Count(text, low->DeviceID), 1u);
  EXPECT_EQ(Count(text, mid->DeviceID), 0u);
}

TEST_F(DeviceTreeTextTest, ATreeReadsBackAsItWasWritten) {
  BuildNestedTree();
  // Knob, pan and selection are moved away from their starting values. With defaults the round
  // trip would also succeed if the reader ignored them.
  Knob(env)->knob = 0.875;
  sat->panLane->Value = -0.5;
  manager.SelectDevice(env, false);
  const std::string text = manager.DevicesToString();

  DeviceManager other;
  other.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), false, KnobKinds());
  // The text holds a signal length for each device, so both chains get the same one before their
  // texts are compared.
  other.Chain.SignalLength = manager.Chain.SignalLength;
  ASSERT_TRUE(LoadTree(other, text));
  other.Table.UpdateVarRects();
  // Compared inside EXPECT_TRUE, so a failure does not print two complete tree texts.
  EXPECT_TRUE(other.DevicesToString() == text);
  ASSERT_NE(other.GetSelectedDevice(), nullptr);
  EXPECT_EQ(other.GetSelectedDevice()->DeviceID, env->DeviceID);
  // A device that was just read has no rendered output yet, so each must ask for an update.
  for (ThumpkinDevice* device : other.GetAllDevices()) EXPECT_TRUE(device->needsUpdate);

  // Read back into the same manager: the old tree goes, the new one is equal.
  const auto before = manager.GetAllDevices();
  // The pointers saved in "before" are used from here on for comparison only, as their devices
  // leave the tree with this call.
  ASSERT_TRUE(LoadTree(manager, text));
  EXPECT_TRUE(manager.DevicesToString() == text);
  for (ThumpkinDevice* device : manager.GetAllDevices())
    EXPECT_EQ(std::find(before.begin(), before.end(), device), before.end());
}

// A tree is laid out and selected once, after its last device was read:
// the device its text marks as selected, told once; no device read before
// it is selected on the way (reading many devices stays linear).
TEST_F(DeviceTreeTextTest, ReadingATreeSelectsOnceAtTheEnd) {
  BuildNestedTree();
  manager.SelectDevice(eq, false);
  const std::string text = manager.DevicesToString();
  DeviceManager other;
  other.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), false, KnobKinds());
  int selections = 0, snaps = 0;
  // Both links are called as part of a selection, which makes them usable as counters of how often
  // one took place.
  other.Links.PlaceViewPortScales = [&] { ++selections; };
  other.Links.ApplyKeySnap = [&] { ++snaps; };
  std::vector<std::string> told;
  VELMOR::DeviceKind& saturator = *other.Chain.Kinds.Find(Type::Saturator);
  // The init capture copies the present creator before the assignment replaces it. Calling
  // saturator.create inside the lambda instead would make it call itself without end.
  saturator.create = [&told, base = saturator.create](VELMOR::DeviceHost* h, VELMOR::DeviceChain* c) {
    auto device = base(h, c);
    device->onSelected = [&told] { told.push_back("TH-SAT"); };
    return device;
  };
  VELMOR::DeviceKind& eqKind = *other.Chain.Kinds.Find(Type::EQ);
  eqKind.create = [&told, base = eqKind.create](VELMOR::DeviceHost* h, VELMOR::DeviceChain* c) {
    auto device = base(h, c);
    device->onSelected = [&told] { told.push_back("TH-EQ"); };
    return device;
  };
  // The text marks the EQ, which is read before the saturator. A reader that selected each device
  // in passing would also tell the saturator, and would count four selections instead of one.
  ASSERT_TRUE(LoadTree(other, text));
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(snaps, 1);
  EXPECT_EQ(told, std::vector<std::string>{"TH-EQ"});
  ASSERT_NE(other.GetSelectedDevice(), nullptr);
  EXPECT_EQ(other.GetSelectedDevice()->DeviceID, eq->DeviceID);
  // The list comes from the laid-out table, so all four rows being there without a layout call in
  // the test shows that the read did it.
  EXPECT_EQ(other.GetListedDevices().size(), 4u);  // laid out at the end

  // One device read into a tree keeps the selection unless its text marks it.
  const std::string one = manager.DeviceToString(sat);
  const StorageItem root = StorageProcessor::Process(one);
  selections = 0;
  ThumpkinDevice* read = other.StringToDevice(*root.children.front(), nullptr, one, -1);
  ASSERT_NE(read, nullptr);
  // The selection is applied once more after the read, though it ends on the same device as
  // before.
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(other.GetSelectedDevice()->DeviceID, eq->DeviceID);
  EXPECT_EQ(other.GetListedDevices().size(), 5u);
}

TEST_F(DeviceTreeTextTest, ReadingWithAnItemReadsItsChildren) {
  BuildNestedTree();
  const std::string tree = manager.DevicesToString();
  // Elements before and after the tree make its position in the text differ from zero. The reader
  // has to use the item's place in the state and ignore its neighbours.
  const std::string state = Tag("Other", "x") + tree + Tag("More", "y");
  const StorageItem root = StorageProcessor::Process(state);
  manager.DeleteAllDevices();
  // The item belongs to the text it was parsed from, so the two are passed together. The same item
  // with the bare tree text would point at wrong places.
  ASSERT_TRUE(manager.StringToDevices(state, root.Find("TH-Devices")));
  EXPECT_TRUE(manager.DevicesToString() == tree);
  // Without an item a text of device elements is read at its top level.
  const StorageItem parsed = StorageProcessor::Process(tree);
  // Takes the inside of the wrapper, so that the device elements themselves stand at the top level
  // of the text.
  const std::string elements = parsed.Find("TH-Devices")->GetContent(tree, false);
  ASSERT_TRUE(manager.StringToDevices(elements));
  // Shape indents by two spaces for each level, so the strings show nesting as well as order.
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-OSC", "  TH-ENV", "    TH-EQ", "TH-SAT"}));
}

TEST_F(DeviceTreeTextTest, EachChainRefusesItsBannedElementsAndTheirChildren) {
  struct Case {
    const char* name;
    bool designer;
    std::string tags;  // top-level elements, the first with an EQ child
    std::vector<std::string> shape;
  };
  // Builds a small device element whose id ends in two letters of its tag: "TH-OSC" gives an id
  // ending in "OS". This keeps the ids within a case distinct, so no device has to be given a new
  // one.
  const auto element = [](const std::string& tag, const std::string& inner = "") {
    return Tag(tag, inner + Tag("DeviceID", "00000000000000" + tag.substr(3, 2)));
  };
  // Put below the refused element. If a ban dropped the parent but kept its children, TH-EQ would
  // show up in the resulting shape.
  const std::string eqChild = Tag("Children", element("TH-EQ"));
  const Case cases[] = {
      {"designer refuses an oscillator", true, element("TH-OSC", eqChild) + element("TH-TOOL"), {"TH-TOOL"}},
      {"designer refuses a distortion", true, element("TH-DIST", eqChild) + element("TH-WS"), {"TH-WS"}},
      {"main refuses a wave designer", false, element("TH-WD", eqChild) + element("TH-OSC"), {"TH-OSC"}},
      {"main refuses a wave selector", false, element("TH-WS", eqChild), {}},
      {"designer takes a wave designer", true, element("TH-WD", eqChild), {"TH-WD", "  TH-EQ"}},
      {"other names are skipped", false, element("TH-EQ") + Tag("Note", "x") + element("TH-SAT"), {"TH-EQ", "TH-SAT"}},
      {"unknown device tags are skipped", false, element("TH-XYZ", eqChild) + element("TH-CLIP"), {"TH-CLIP"}},
      {"no device elements: an empty tree", false, Tag("Note", "x"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new chain for each case, since its role is fixed in Construct and decides which elements
    // are refused.
    DeviceManager chain;
    chain.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), c.designer, KnobKinds());
    // Must succeed even when elements are refused or none is left. A ban or an unknown tag
    // shortens the tree and is not a failed read.
    ASSERT_TRUE(LoadTree(chain, Tag("TH-Devices", c.tags)));
    std::vector<std::string> shape;
    chain.Table.UpdateVarRects();
    // Marks a device with a parent by two spaces whatever its depth, which is enough because no
    // case nests deeper than one level.
    for (ThumpkinDevice* device : chain.GetListedDevices())
      shape.push_back((chain.GetParent(device) != nullptr ? "  " : "") + device->TypeToTag());
    EXPECT_EQ(shape, c.shape);
  }
}

// Ids stay unique: a device read with an id the tree already has gets a new
// one; the device that had it keeps it.
TEST_F(DeviceTreeTextTest, OnlyDevicesJustReadGetNewIds) {
  const std::string sameId = Tag("DeviceID", "1111111111111111");
  // Three devices of different types claim one id in a single read. The first to be read keeps it,
  // and the other two must differ from it and from each other.
  ASSERT_TRUE(manager.StringToDevices(Tag("TH-EQ", sameId) + Tag("TH-TOOL", sameId) + Tag("TH-CLIP", sameId)));
  const auto devices = manager.GetListedDevices();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0]->DeviceID, "1111111111111111");
  EXPECT_NE(devices[1]->DeviceID, devices[0]->DeviceID);
  EXPECT_NE(devices[2]->DeviceID, devices[0]->DeviceID);
  EXPECT_NE(devices[2]->DeviceID, devices[1]->DeviceID);

  // One device read into the tree beside the one it was copied from.
  const std::string copy = manager.DeviceToString(devices[1]);
  // Saved before the read, to show afterwards that the device already in the tree was not the one
  // to change.
  const std::string original = devices[1]->DeviceID;
  const StorageItem root = StorageProcessor::Process(copy);
  // The copy brings along the id of a device that is still in the tree, so the new device has to
  // take another one.
  ThumpkinDevice* pasted = manager.StringToDevice(*root.children.front(), nullptr, copy, 0);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(devices[1]->DeviceID, original);
  EXPECT_NE(pasted->DeviceID, original);
}

// A text that cannot be read whole is refused: the tree, its devices and the
// selection stay as they were.
// The manager's tree as "TAG(CHILD CHILD) TAG", its direct children in
// brackets.
std::string TreeShape(const VELMOR::DeviceTree<ThumpkinDevice>& tree, const ThumpkinDevice* parent = nullptr) {
  std::string shape;
  // Without a parent the walk starts at the top-level nodes, and each recursion goes over the
  // children of one node. An empty tree gives an empty string.
  for (ThumpkinDevice* node : parent != nullptr ? tree.ChildNodes(*parent) : tree.TopLevelNodes()) {
    if (!shape.empty()) shape += " ";
    shape += node->TypeToTag();
    // Brackets are written only around existing children, so a leaf reads "TH-SAT" and the example
    // tree becomes "TH-OSC(TH-ENV(TH-EQ)) TH-SAT".
    if (!tree.ChildNodes(*node).empty()) shape += "(" + TreeShape(tree, node) + ")";
  }
  return shape;
}

TEST_F(DeviceTreeTextTest, ADamagedTextKeepsEveryDeviceThatReads) {
  BuildNestedTree();
  manager.SelectDevice(eq, false);
  const std::string good = manager.DevicesToString();
  // Changes the first hit only. As children are written before their parent's own settings, the
  // first hit of a setting lies in the innermost device, the EQ, and the cases below count on
  // that. A search text that is not found fails the test, since the case would otherwise run on
  // the undamaged text.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  std::string deep = "<TH-Devices>";
  // Opens kMaxTreeDepth + 1 envelopes, and the line after the loop adds one more inside. With a
  // limit of 3 that makes 5 levels, two more than may be read.
  for (int i = 0; i <= DeviceManager::kMaxTreeDepth; ++i) deep += "<TH-ENV><Children>";
  deep += "<TH-ENV></TH-ENV>";
  for (int i = 0; i <= DeviceManager::kMaxTreeDepth; ++i) deep += "</Children></TH-ENV>";
  deep += "</TH-Devices>";
  const std::string whole = "TH-OSC(TH-ENV(TH-EQ)) TH-SAT";
  std::string deepest = "TH-ENV";
  // Wraps the tag kMaxTreeDepth - 1 times, which gives exactly the permitted depth: with a limit
  // of 3, "TH-ENV(TH-ENV(TH-ENV))".
  for (int i = 1; i < DeviceManager::kMaxTreeDepth; ++i) deepest = "TH-ENV(" + deepest + ")";

  // The cases show two grades of damage. A bad number in a common setting costs no device, while
  // broken markup or a refusal by the device's own reader costs that device with everything below
  // it. LeftOut names the top of a lost branch, so crossed nesting reports TH-ENV and not its EQ.
  // A start tag that was left open is not recognised as a device and is therefore not reported.
  const struct {
    const char* name;
    std::string text;
    std::string shape;     // of the tree read
    std::string leftOut;   // the devices left out, named
  } cases[] = {
      {"a device whose own reader refuses its text", replaced("<Knob>0.5", "<Knob>zz"), "TH-OSC(TH-ENV) TH-SAT",
       "TH-EQ"},
      {"a length beyond a double", replaced("<DeviceSignalLength>480", "<DeviceSignalLength>1e999"), whole, ""},
      {"a lane value that is no number", replaced("<Value>0</Value>", "<Value>o</Value>"), whole, ""},
      {"a lane value beyond a double", replaced("<Value>0</Value>", "<Value>1e309</Value>"), whole, ""},
      {"a curve point that is no number", replaced("<xperc>1</xperc>", "<xperc>one</xperc>"), whole, ""},
      {"a curve point that is not finite", replaced("<byp>0.5</byp>", "<byp>nan</byp>"), whole, ""},
      {"a mode flag that is no number", replaced("<UseValue>1</UseValue>", "<UseValue>?</UseValue>"), whole, ""},
      {"a broken tag in the innermost device", replaced("<DeviceIsSolo>0</DeviceIsSolo>", "<DeviceIsSolo>0</DeviceIsSol>"),
       "TH-OSC(TH-ENV) TH-SAT", "TH-EQ"},
      {"a broken tag in the last device", replaced("<TH-SAT><IsSelected>0</IsSelected>", "<TH-SAT><IsSelected>0</IsSel>"),
       "TH-OSC(TH-ENV(TH-EQ))", "TH-SAT"},
      {"crossed nesting", replaced("</TH-EQ></Children>", "</Children></TH-EQ>"), "TH-OSC TH-SAT", "TH-ENV"},
      {"a stray closing tag between devices", replaced("<TH-SAT>", "</TH-OSC><TH-SAT>"), whole, ""},
      {"an unclosed element", replaced("</TH-Devices>", "<TH-EQ></TH-Devices>"), whole, ""},
      {"a tag left open", replaced("<TH-SAT>", "<TH-SAT"), "TH-OSC(TH-ENV(TH-EQ))", ""},
      {"devices nested too deeply: the deepest are left out", deep, deepest, "TH-ENV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Adds to whatever the last case left in the tree. The expected shapes hold only what the text
    // contains, so each load must replace the old devices and not add to them.
    BuildNestedTree();
    // Starts as false, so an exception, which would skip the assignment, also fails the check that
    // the text was read.
    bool read = false;
    EXPECT_NO_THROW(read = LoadTree(manager, c.text));
    EXPECT_TRUE(read);
    std::string left;
    for (const std::string& name : manager.Chain.LeftOut) left += (left.empty() ? "" : " ") + name;
    EXPECT_EQ(TreeShape(static_cast<const VELMOR::DeviceTree<ThumpkinDevice>&>(manager.Chain)), c.shape);
    EXPECT_EQ(left, c.leftOut);
  }
  // A text cut short keeps the devices before the cut.
  for (int i = 1; i < 24; ++i) {
    // Multiplies before dividing, as i / 24 alone would be zero in whole numbers. A text of 2400
    // bytes is cut at 100, 200 and so on up to 2300.
    const size_t cut = good.size() * static_cast<size_t>(i) / 24;
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    EXPECT_NO_THROW(LoadTree(manager, good.substr(0, cut)));
    // rfind with position 0 asks whether the whole shape begins with the shape that was read. An
    // empty tree passes, but "TH-OSC(TH-ENV)" would not, because its closing bracket stands where
    // the whole shape has an opening one.
    EXPECT_EQ(whole.rfind(TreeShape(static_cast<const VELMOR::DeviceTree<ThumpkinDevice>&>(manager.Chain)), 0), 0u)
        << TreeShape(static_cast<const VELMOR::DeviceTree<ThumpkinDevice>&>(manager.Chain));
  }
}

TEST_F(DeviceTreeTextTest, TheDistortionDesignerTreeHoldsItsListedSettings) {
  const std::string text = VELMOR::DistortionDesignerTreeText();
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* tree = root.Find("TH-Devices");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(Names(tree), (std::vector<std::string>{"TH-WD", "TH-EQ", "TH-WS"}));
  // Follows the names down from an item and returns the text inside the last one. A name that is
  // not found ends in "<missing>", so the comparison fails with a readable value and no null
  // pointer is followed.
  const auto content = [&text](const StorageItem* item, std::initializer_list<const char*> path) {
    for (const char* name : path) {
      item = item != nullptr ? item->Find(name) : nullptr;
    }
    return item != nullptr ? item->GetContent(text, false) : std::string("<missing>");
  };
  const StorageItem* wd = tree->Find("TH-WD");
  const StorageItem* eqItem = tree->Find("TH-EQ");
  const StorageItem* ws = tree->Find("TH-WS");
  EXPECT_EQ(content(wd, {"IsSelected"}), "1");
  EXPECT_EQ(content(eqItem, {"IsSelected"}), "0");
  EXPECT_EQ(content(ws, {"IsSelected"}), "0");
  for (const StorageItem* device : {wd, eqItem, ws}) {
    // regex_match has to cover the whole string, so the id must be exactly 16 lower-case
    // hexadecimal digits with nothing around them.
    EXPECT_TRUE(std::regex_match(content(device, {"DeviceID"}), std::regex("[0-9a-f]{16}")));
    EXPECT_EQ(content(device, {"DeviceSignalLength"}), "4096");
    const std::pair<const char*, const char*> general[] = {
        {"OSCColorIndex", "0"}, {"IsPinned", "0"}, {"DeviceIsOn", "1"},         {"DeviceIsSolo", "0"},
        {"DeviceIsCollapsed", "0"}, {"SidePanelIsOpen", "0"}, {"SidePanelWidthPerc", "2.5"},
        {"DeviceInactiveWeight", "0.5"}};
    for (const auto& [name, value] : general) EXPECT_EQ(content(device, {"TH-GeneralOptions", name}), value) << name;
  }
  // The first device has three lanes and no Gain, whereas the other two have four, which is why
  // the table below has 3 + 4 + 4 = 11 rows.
  EXPECT_EQ(Names(wd->Find("TH-GeneralOptions")->Find("DeviceAutomations")),
            (std::vector<std::string>{"Mix-Vol", "Pan", "Width"}));
  // One expected lane: its value as written in the text, and the height at which its curve lies.
  struct Lane {
    const StorageItem* device;
    const char* key;
    const char* value;
    const char* height;
  };
  const Lane lanes[] = {{wd, "Mix-Vol", "0", "0.5"},     {wd, "Pan", "0", "0.5"},       {wd, "Width", "100", "1"},
                        {eqItem, "Mix-Vol", "1", "1"},   {eqItem, "Gain", "0", "0.5"},  {eqItem, "Pan", "0", "0.5"},
                        {eqItem, "Width", "100", "1"},   {ws, "Mix-Vol", "1", "1"},     {ws, "Gain", "0", "0.5"},
                        {ws, "Pan", "0", "0.5"},         {ws, "Width", "100", "1"}};
  for (const Lane& lane : lanes) {
    SCOPED_TRACE(lane.key);
    // The lane's text is cut out and parsed again, so the new items refer to laneText and must be
    // read with it, not with the full tree text.
    const std::string laneText = content(lane.device, {"TH-GeneralOptions", "DeviceAutomations", lane.key});
    const StorageItem laneRoot = StorageProcessor::Process(laneText);
    EXPECT_EQ(laneRoot.GetChildContent(laneText, "Value"), lane.value);
    EXPECT_EQ(laneRoot.GetChildContent(laneText, "UseValue"), "1");
    const std::string curve = laneRoot.GetChildContent(laneText, "BezierChain");
    EXPECT_NE(curve.find("<DPBDataSizeMs>92.8798185941043073</DPBDataSizeMs>"), std::string::npos);
    EXPECT_NE(curve.find("<LogScale>0</LogScale>"), std::string::npos);
    // Two points at the same height make a flat curve. The search includes both tags, so a height
    // of 1 is not found within a longer number.
    EXPECT_EQ(Count(curve, "<yperc>" + std::string(lane.height) + "</yperc>"), 2u);
  }
  // The settings are compared as text, so the digits must be written exactly like this. An equal
  // number in another notation would fail.
  const std::string wdCurve = content(wd, {"BezierChain"});
  EXPECT_NE(wdCurve.find("<xperc>0</xperc><yperc>0.5</yperc>"), std::string::npos);
  EXPECT_NE(wdCurve.find("<xperc>0.00000001</xperc><yperc>0</yperc>"), std::string::npos);
  EXPECT_NE(wdCurve.find("<xperc>0.3086608011603873</xperc><yperc>0.0437709875404835</yperc>"), std::string::npos);
  EXPECT_NE(wdCurve.find("<xperc>1</xperc><yperc>1</yperc>"), std::string::npos);
  EXPECT_NE(wdCurve.find("<xperc>1</xperc><yperc>0.5</yperc>"), std::string::npos);
  // Together with the five points looked up above this proves that the curve holds those and no
  // others. Two of them share the position 1, which makes a vertical step there from 1 to 0.5.
  EXPECT_EQ(Count(wdCurve, "<splinepoint>"), 5u);

  const std::string eqCurve = content(eqItem, {"EQ", "EQ-Chain"});
  EXPECT_NE(eqCurve.find("<DPBDataSizeMs>2.2675736961451247</DPBDataSizeMs>"), std::string::npos);
  EXPECT_NE(eqCurve.find("<xperc>0.5417740622782136</xperc><yperc>0.4658249914646149</yperc>"), std::string::npos);
  EXPECT_EQ(Count(eqCurve, "<splinepoint>"), 3u);
  // The complete content is compared here, so the order of the elements counts as well as their
  // values.
  EXPECT_EQ(content(eqItem, {"EQ", "DPB"}),
            "<Z>0.9784916740688308</Z><PSP>0</PSP><PEP>0.9784916850165127</PEP><DS>0</DS><DE>1.0219810912170646</DE>");
  EXPECT_EQ(content(eqItem, {"EQ", "GDPB"}),
            "<Z>4.0601500211895942</Z><PSP>-1.5037591012471032</PSP><PEP>2.5563907532030314</PEP>"
            "<DS>0.3703703130951956</DS><DE>0.6166666588745789</DE>");
  EXPECT_EQ(content(ws, {"WaveGrab"}),
            "<WaveStart>0.3091723910111035</WaveStart><WaveEnd>0.7178304055328918</WaveEnd><Wave><VelmorWave>1"
            "</VelmorWave><Pos>0</Pos><NormalizeWave>1</NormalizeWave><Invert>0</Invert><ZeroOffset>0</ZeroOffset>"
            "<WaveBlend>0</WaveBlend><Symmetric>1</Symmetric><SymmetryUseLeft>1</SymmetryUseLeft><WFT>6</WFT>"
            "</Wave><CutAtZeroCrossing>0</CutAtZeroCrossing>");
}

// A suite of its own for the trees a designer chain loads by itself. The fixture's manager serves
// as the main chain that holds the owner device.
class DesignerDefaultsTest : public TreeFixture {};

TEST_F(DesignerDefaultsTest, TheDesignerChainStartsWithItsDefaultTree) {
  // The creators come with Construct, which loads the tree through them.
  DeviceManager designer;
  designer.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true, KnobKinds());
  designer.Table.UpdateVarRects();
  std::vector<std::string> tags;
  for (ThumpkinDevice* device : designer.GetListedDevices()) tags.push_back(device->TypeToTag());
  // Without an owner the default is the short tree of two devices. The distortion below brings in
  // the one with an EQ between them.
  EXPECT_EQ(tags, (std::vector<std::string>{"TH-WD", "TH-WS"}));
  EXPECT_EQ(designer.GetSelectedDevice(), designer.GetFirstDevice());

  // With a distortion as its owner: the built-in tree, as the text holds it.
  ThumpkinDevice* distortion = manager.AddDeviceOfType(Type::Distortion, -1, nullptr, false);
  // The owner is handed over as a weak reference, so the distortion must stay in the manager's
  // tree while the default tree is chosen.
  designer.Chain.Owner = distortion->weak_from_this();
  // Has to follow the assignment of the owner, which decides the tree that is loaded. The three
  // tags expected below show that it replaces the two devices loaded by Construct.
  designer.LoadDefaultDeviceChain();
  designer.Table.UpdateVarRects();
  tags.clear();
  for (ThumpkinDevice* device : designer.GetListedDevices()) tags.push_back(device->TypeToTag());
  EXPECT_EQ(tags, (std::vector<std::string>{"TH-WD", "TH-EQ", "TH-WS"}));
  EXPECT_EQ(designer.GetSelectedDevice()->TypeToTag(), "TH-WD");
  // Comes from the Mix-Vol value 0 that the built-in text holds for this device.
  EXPECT_EQ(designer.GetSelectedDevice()->mixLane->Value, 0.0);
  const std::string text = VELMOR::DistortionDesignerTreeText();
  // Finding each id in the text shows that the devices kept the ids they were read with and were
  // not given new ones.
  for (ThumpkinDevice* device : designer.GetListedDevices()) EXPECT_NE(text.find(device->DeviceID), std::string::npos);

  // The main chain has no built-in tree.
  const auto before = manager.GetAllDevices();
  manager.LoadDefaultDeviceChain();
  // Compares the pointers, so the devices must be the same objects as before and not an equal tree
  // built anew.
  EXPECT_EQ(manager.GetAllDevices(), before);
}

}  // namespace
