// The device tree's text over a plain tree of nodes, without a screen:
// the text's shape, reading it back, and what a read skips or refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/StringUtils.h"
#include "render/DeviceTextNumbers.h"
#include "render/DeviceTreeText.h"

namespace {

using VELMOR::DeviceTree;
using VELMOR::DeviceTreeNode;
using VELMOR::StorageItem;
using VELMOR::StorageProcessor;
using VELMOR::Tag;
namespace TreeText = VELMOR::DeviceTreeText;

// Its knob is its whole state. Children are owned through unique_ptr, while parent is a plain back
// pointer that RemoveNode follows to find the list owning this node, so it must match the list the
// node sits in.
struct PlainNode : DeviceTreeNode {
  std::string tag;
  std::string name;
  std::string knob = "1";
  PlainNode* parent = nullptr;
  std::vector<std::unique_ptr<PlainNode>> children;

  std::string TypeToTag() const override { return tag; }
  const std::string& Name() const override { return name; }
  std::string BaseStateToString() override { return Tag("Knob", knob); }
  // The knob is stored before it is judged, so a refused node has already changed and the reader
  // has to take it out of the tree. Only the content bad is refused, which lets a case make a node
  // fail after it was added.
  bool StringToBaseState(const StorageItem* item, const std::string& text) override {
    knob = item->GetChildContent(text, "Knob");
    return knob != "bad";
  }
};

class PlainTree : public DeviceTree<PlainNode> {
 public:
  // Element names carry their angle brackets here, while AddNode gets the bare tag. C is in the
  // set although AddNode returns null for it, which gives the case of a taken name without a node.
  std::set<std::string> takes{"<A>", "<B>", "<C>"};
  std::vector<std::unique_ptr<PlainNode>> top;
  int read = 0;

  // A null parent adds to the top level. The name repeats the tag, so names reported as left out
  // can be compared with tags. The returned reference survives later additions, because the list
  // moves only its pointers and not the nodes.
  PlainNode& Add(PlainNode* parent, const std::string& tag, const std::string& knob) {
    auto& list = parent != nullptr ? parent->children : top;
    list.push_back(std::make_unique<PlainNode>());
    PlainNode& node = *list.back();
    node.tag = tag;
    node.name = tag;
    node.knob = knob;
    node.parent = parent;
    return node;
  }
  size_t Count() const { return CountBelow(top); }

  std::vector<PlainNode*> TopLevelNodes() const override { return Nodes(top); }
  std::vector<PlainNode*> ChildNodes(const PlainNode& node) const override { return Nodes(node.children); }
  bool TakesElement(const std::string& name) override { return takes.count(name) > 0; }
  // The position is ignored and the node goes to the end, so siblings keep the order of the text.
  // The knob starts empty instead of at its default 1, so a knob the read failed to set would show
  // in the written text.
  PlainNode* AddNode(std::string_view tag, PlainNode* parent, int position) override {
    if (tag == "C") return nullptr;  // taken but without a maker
    return &Add(parent, std::string(tag), "");
  }
  void NodeRead(PlainNode&) override { ++read; }
  // Erasing destroys the node with everything below it, so the reference is dead afterwards. The
  // node must still be in its parent's list, since erasing the end iterator is undefined.
  void RemoveNode(PlainNode& plain) override {
    auto& list = plain.parent != nullptr ? plain.parent->children : top;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == &plain; }));
  }

 private:
  // The pointers are borrowed and the list is a snapshot: it doesn't follow later additions, and a
  // removed node's pointer dangles.
  static std::vector<PlainNode*> Nodes(const std::vector<std::unique_ptr<PlainNode>>& list) {
    std::vector<PlainNode*> nodes;
    for (const auto& n : list) nodes.push_back(n.get());
    return nodes;
  }
  static size_t CountBelow(const std::vector<std::unique_ptr<PlainNode>>& list) {
    size_t count = list.size();
    for (const auto& n : list) count += CountBelow(n->children);
    return count;
  }
};

// Reads every element of the text's top level; the nodes read.
std::vector<DeviceTreeNode*> ReadAll(PlainTree& tree, const std::string& text,
                                     std::vector<std::string>* skipped = nullptr) {
  // The items are read together with the text they were parsed from, so the same string goes to
  // both calls. An error thrown for one element leaves this function at once, and the elements
  // after it aren't read.
  const StorageItem root = StorageProcessor::Process(text);
  std::vector<DeviceTreeNode*> nodes;
  for (const auto& element : root.children)
    if (element) nodes.push_back(TreeText::ReadNode(tree, *element, nullptr, text, -1, 0, skipped));
  return nodes;
}

TEST(DeviceTreeTest, ATreeIsWrittenChildrenFirstAndReadsBackToTheSameText) {
  PlainTree tree;
  PlainNode& a = tree.Add(nullptr, "A", "1");
  PlainNode& b = tree.Add(&a, "B", "2");
  tree.Add(&b, "A", "3");
  tree.Add(&a, "B", "4");
  // A node without a tag has no element to be written in, so six nodes are added but five appear
  // in the text.
  tree.Add(nullptr, "", "skipped: no tag");
  tree.Add(nullptr, "B", "5");
  const std::string text = TreeText::TreeToString(tree);
  // Within each element the Children part stands before the node's own Knob: the outer A lists
  // both its B nodes before its knob 1.
  const std::string expected =
      Tag("TH-Devices",
          Tag("A", Tag("Children", Tag("B", Tag("Children", Tag("A", Tag("Knob", "3"))) + Tag("Knob", "2")) +
                                       Tag("B", Tag("Knob", "4"))) +
                       Tag("Knob", "1")) +
              Tag("B", Tag("Knob", "5")));
  EXPECT_EQ(text, expected);

  PlainTree copy;
  const StorageItem root = StorageProcessor::Process(text);
  // The written text has one TH-Devices element around the devices, so the loop starts one level
  // lower than ReadAll does.
  for (const auto& element : root.children.front()->children)
    TreeText::ReadNode(copy, *element, nullptr, text, -1, 0);
  EXPECT_EQ(TreeText::TreeToString(copy), text);
  // One call for each node made, at whatever depth: knobs 1 to 5.
  EXPECT_EQ(copy.read, 5);
}

TEST(DeviceTreeTest, AReadSkipsWhatTheTreeDoesNotMakeAndLeavesOutWhatItCannotRead) {
  std::string deep = Tag("A", Tag("Knob", "0"));
  // The first A counts as one level and the loop adds kMaxDepth - 1 more. With a limit of 3 it
  // would run twice and give three nested A elements.
  for (int i = 1; i < TreeText::kMaxDepth; ++i) deep = Tag("A", Tag("Children", deep));
  struct Case {
    const char* name;
    std::string text;
    bool throws;      // the top-level device itself cannot be read
    size_t nodes;     // left in the tree
    std::string left;  // the devices left out below it
  };
  // Skipping and leaving out differ: an unknown name or one without a maker makes no node and
  // isn't reported, while a damaged or refused child is reported by name. In the broken tag case
  // the outer and inner A remain, C goes unmentioned and only B is listed. In the last case B on
  // top makes kMaxDepth + 1 levels, so the innermost A goes and kMaxDepth nodes remain.
  const Case cases[] = {
      {"unknown names are skipped", Tag("X", Tag("Knob", "1")) + Tag("A", Tag("Children", Tag("Z", ""))), false, 1,
       ""},
      {"a taken name without a maker is skipped", Tag("C", "") + Tag("B", Tag("Children", Tag("C", ""))), false, 1,
       ""},
      {"a child that cannot be read is left out, its parent and sibling stay",
       Tag("A", Tag("Children", Tag("B", "") + Tag("B", Tag("Knob", "bad")))), false, 2, "B"},
      {"a child with a broken tag is left out, its parent and sibling stay",
       Tag("A", Tag("Children", "<B><Knob>1</Kno></B>" + Tag("C", "") + Tag("A", ""))), false, 2, "B"},
      {"a device whose own text is damaged is not read", "<A><Knob>1</Knb>" + Tag("Children", Tag("B", "")) + "</A>",
       true, 0, ""},
      {"nesting as deep as allowed", deep, false, static_cast<size_t>(TreeText::kMaxDepth), ""},
      {"one level deeper leaves out the deepest", Tag("B", Tag("Children", deep)), false,
       static_cast<size_t>(TreeText::kMaxDepth), "A"},
  };
  for (const Case& c : cases) {
    PlainTree tree;
    std::vector<std::string> skipped;
    bool threw = false;
    // Only the text error is caught, so an exception of another type still fails the test. The
    // count afterwards also shows that a device that threw isn't left half read in the tree.
    try {
      ReadAll(tree, c.text, &skipped);
    } catch (const VELMOR::DeviceTextError&) {
      threw = true;
    }
    std::string left;
    for (const std::string& name : skipped) left += name;
    EXPECT_EQ(threw, c.throws) << c.name;
    EXPECT_EQ(tree.Count(), c.nodes) << c.name;
    EXPECT_EQ(left, c.left) << c.name;
  }
}

TEST(DeviceTreeTest, OnlyWholeElementsCountAsWhole) {
  // The A element is closed, but the B after it never gets its end tag. The A must count as whole
  // despite the damage behind it, and the root item over the same text must not.
  const std::string text = Tag("A", Tag("Knob", "1")) + "<B><Knob>2</Knob>";
  const StorageItem root = StorageProcessor::Process(text);
  EXPECT_TRUE(TreeText::IsWholeElement(*root.children.front(), text));
  EXPECT_FALSE(TreeText::IsWholeElement(root, text));
}

}  // namespace
