// The tag-text scanner rules, the tree and its lookups.
#include "foundation/Storage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using VELMOR::StorageItem;
using VELMOR::StorageProcessor;

// Compact picture of a tree: name[content] with children in parentheses.
std::string Shape(const StorageItem& node, const std::string& text) {
  std::string out = std::string(node.BareName());
  // The root has start -1 and prints without brackets, while an element with empty content still
  // prints "[]", so "A[]" and "Root" stay distinct.
  if (node.start >= 0) out += "[" + node.GetContent(text) + "]";
  if (!node.children.empty()) {
    out += "(";
    for (size_t i = 0; i < node.children.size(); ++i) {
      if (i) out += ",";
      out += Shape(*node.children[i], text);
    }
    out += ")";
  }
  return out;
}

// Each row compares the whole tree in Shape's notation. An opening tag that finds no closing tag
// of its name yields no node and its text stays in the content around it. With "<X>a<X>b</X>" the
// one closing tag goes to the first X, giving "a<X>b". In "<A><B></A></B>" B starts at 3, before A
// ends at 9, so B becomes A's child although it ends later, at 13.
TEST(StorageScanner, FollowsTheScannerRules) {
  struct Case {
    const char* name;
    std::string text;
    std::string shape;
  } cases[] = {
      {"one element", "<A>x</A>", "Root(A[x])"},
      {"nested same name", "<A><A>x</A></A>", "Root(A[<A>x</A>](A[x]))"},
      {"unclosed", "<A>x", "Root"},
      {"mismatched close", "<A>x</B>", "Root"},
      {"stray closing tag", "</B><A>1</A></C>", "Root(A[1])"},
      {"unclosed stretches", "<X>a<X>b</X>", "Root(X[a<X>b])"},
      {"lone less-than", "<A>1 < 2</A>", "Root(A[1 < 2])"},
      {"no tags", "plain text > here", "Root"},
      {"less-than without greater", "<A>x</A><B", "Root(A[x])"},
      {"empty element", "<A></A><B>2</B>", "Root(A[],B[2])"},
      {"crossing tags nest", "<A><B></A></B>", "Root(A[<B>](B[</A>]))"},
      {"siblings", "<A>1</A><B>2</B>", "Root(A[1],B[2])"},
      {"empty tag name", "<>x</>", "[x]"},
      {"unclosed after complete", "<A>1</A><A>2", "Root(A[1])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StorageItem root = StorageProcessor::Process(c.text);
    // This row's shape string is not compared; the child is checked directly, because its stored
    // name is the bare pair of brackets.
    if (std::string(c.name) == "empty tag name") {
      ASSERT_EQ(root.children.size(), 1u);
      EXPECT_EQ(root.children[0]->name, "<>");
      EXPECT_EQ(root.children[0]->GetContent(c.text), "x");
      continue;
    }
    EXPECT_EQ(Shape(root, c.text), c.shape);
  }
}

TEST(StorageScanner, PositionsOfAnElement) {
  const std::string text = "<A>x</A>";
  const StorageItem root = StorageProcessor::Process(text);
  ASSERT_EQ(root.children.size(), 1u);
  const StorageItem& a = *root.children[0];
  EXPECT_EQ(a.name, "<A>");
  EXPECT_EQ(a.start, 0);
  // The end is the index of the last character of the closing tag, not one past it. The length
  // with tags is therefore 7 - 0 + 1 = 8, and without them 8 - 3 - 4 = 1.
  EXPECT_EQ(a.end, 7);
  EXPECT_EQ(a.ContentLength(true), 8);
  EXPECT_EQ(a.ContentLength(false), 1);
  EXPECT_EQ(a.GetContent(text, true), "<A>x</A>");
  EXPECT_EQ(root.name, "Root");
  // The root stands for no tag in the text: a negative start marks it, and its end is the largest
  // 32-bit integer.
  EXPECT_EQ(root.start, -1);
  EXPECT_EQ(root.end, 2147483647);
}

TEST(StorageScanner, StopNameEndsTheScan) {
  const std::string text = "<Doc><S><K>1</K></S><Big><Z>9</Z></Big></Doc>";
  // The stop tag closes <Doc>; its content is measured as if "</Doc>" stood there.
  const StorageItem root = StorageProcessor::Process(text, "S");
  // Doc runs from 0 to 19, the end of "</S>", which is 20 characters. Taking off 5 for "<Doc>" and
  // 6 for the assumed "</Doc>" leaves 9, so the content is "<S><K>1</" and breaks off inside the
  // closing tag of K. S and K were closed normally and keep their full contents.
  EXPECT_EQ(Shape(root, text), "Root(Doc[<S><K>1</](S[<K>1</K>](K[1])))");
  const StorageItem* doc = root.Find("Doc");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->end, static_cast<int32_t>(text.find("</S>") + 3));
  // Big comes after the stop tag, so it was never scanned into the tree.
  EXPECT_EQ(doc->Find("Big"), nullptr);

  // A stray stop tag before anything: nothing after it is read.
  const std::string early = "</S><A>x</A>";
  EXPECT_TRUE(StorageProcessor::Process(early, "S").children.empty());
}

TEST(StorageLookup, FindTakesTheFirstChildOfTheName) {
  const std::string text = "<R><A></A><A>2</A><B><C>3</C></B><D>4</D></R>";
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* r = root.Find("R");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Find("R"), r);           // its own name
  EXPECT_EQ(r->Find("A"), nullptr);     // first A is empty: none, the second is not looked at
  EXPECT_EQ(r->Find("C"), nullptr);     // not a direct child
  ASSERT_NE(r->Find("C", true), nullptr);
  EXPECT_EQ(r->Find("C", true)->GetContent(text), "3");
  EXPECT_EQ(r->GetChildContent(text, "D"), "4");
  EXPECT_EQ(r->GetChildContent(text, "Q"), "");
  EXPECT_EQ(root.Find("A", true), nullptr);  // the empty A ends the search in R; nothing else has A
}

TEST(StorageLookup, NonRecursiveFindOnNestedSameName) {
  const std::string text = "<A><A>x</A></A>";
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* a = root.Find("A");
  ASSERT_NE(a, nullptr);
  // The outer element is returned; its content still holds the inner pair, which would not be
  // there had the inner one been found.
  EXPECT_EQ(a->GetContent(text), "<A>x</A>");
}

TEST(StorageLookup, FindAllAndContainsAny) {
  const std::string text = "<W>1<W>2</W><X><W>3</W><W></W></X></W>";
  const StorageItem root = StorageProcessor::Process(text);
  const auto all = root.FindAll("W");
  // The text has four W elements: the outer one, "2", "3" and an empty one. The empty one is left
  // out, and the rest come in the order in which they open, so the outer one is at index 0.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1]->GetContent(text), "2");
  EXPECT_EQ(all[2]->GetContent(text), "3");
  const StorageItem* w = root.Find("W");
  EXPECT_TRUE(w->ContainsAny({"X"}));
  EXPECT_FALSE(w->ContainsAny({"Q", "W2"}));
  // The root's only direct child is W; X lies one level further down and is reached only with the
  // recursive flag.
  EXPECT_FALSE(root.ContainsAny({"X"}));
  EXPECT_TRUE(root.ContainsAny({"X"}, true));
  // An empty list of names matches nothing, even when the whole subtree may be searched.
  EXPECT_FALSE(w->ContainsAny({}, true));
}

TEST(StorageLookup, GetDoubleReadsNumbersAndRaisesForText) {
  const std::string text = "<A>0.5</A><B></B><C>abc</C><D>nan</D><E>1e999</E><F>-2 rest</F>";
  const StorageItem root = StorageProcessor::Process(text);
  EXPECT_DOUBLE_EQ(root.children[0]->GetDouble(text), 0.5);
  // Empty content reads as 0 here, unlike text that is not a number, which raises.
  EXPECT_DOUBLE_EQ(root.children[1]->GetDouble(text), 0.0);
  EXPECT_THROW(root.children[2]->GetDouble(text), std::invalid_argument);
  EXPECT_THROW(root.children[4]->GetDouble(text), std::out_of_range);
  // Only the leading number counts; what follows it is ignored.
  EXPECT_DOUBLE_EQ(root.children[5]->GetDouble(text), -2.0);
  // The finite form for indexes and sizes never gives NaN or infinity.
  const double expected[] = {0.5, 7, 7, 7, 7, -2};
  // The 7 is the fallback passed in. Empty, non-numeric, NaN and out-of-range contents all return
  // it, so the empty B gives 7 here but 0 from GetDouble.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(root.children[i]->GetFiniteDouble(text, 7), expected[i]) << i;
}

TEST(StorageLookup, GetContentWithoutCutsFromFirstToLastChild) {
  const std::string text = "<T><H>h</H><Wave>1</Wave><M>m</M><Wave>2</Wave><Wave>3</Wave><E>e</E></T>";
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* t = root.Find("T");
  ASSERT_NE(t, nullptr);
  // The cut is one stretch from the start of the first Wave to the end of the last, so M, which
  // stands between them, goes too. Only H and E remain.
  EXPECT_EQ(t->GetContentWithout(text, "<Wave>"), "<T><H>h</H><E>e</E></T>");
  EXPECT_EQ(t->GetContentWithout(text, "<None>"), text);
  EXPECT_EQ(t->GetContentWithout(text, "Wave"), text);  // the name goes with its brackets
  // The single T spans the whole text, so cutting it leaves nothing.
  EXPECT_EQ(root.GetContentWithout(text, "<T>"), "");
}

TEST(StorageLookup, LookupsStayInsideAShorterText) {
  const std::string text = "<A>0123456789</A>";
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem& a = *root.children[0];
  // The element's positions come from the 17-character text, where its content starts at 3.
  // Applied to a 5-character text, the content is clipped to what is there, "01".
  EXPECT_EQ(a.GetContent("<A>01"), "01");
  EXPECT_EQ(a.GetContent(""), "");
  EXPECT_EQ(a.GetContentWithout("<A>", "<B>"), "<A>");
}

TEST(StorageTree, CopiesShareChildrenAndDeepTreesFreeSafely) {
  const std::string text = "<A><B>1</B></A>";
  StorageItem root = StorageProcessor::Process(text);
  StorageItem copy = root;
  // Copying a node copies the pointers to its children, so a change made to a child through one
  // copy shows in the other.
  EXPECT_EQ(copy.children[0].get(), root.children[0].get());

  // Deeply nested elements: building, searching and freeing do not recurse.
  const int depth = 200000;
  std::string deep;
  // Each level takes 3 characters for "<a>" and 4 for "</a>".
  deep.reserve(static_cast<size_t>(depth) * 7);
  for (int i = 0; i < depth; ++i) deep += "<a>";
  deep += "x";
  for (int i = 0; i < depth; ++i) deep += "</a>";
  {
    // The tree is freed at the closing brace of this block, which makes the release of 200000
    // nested nodes part of the test. One call level per node could exhaust the stack.
    const StorageItem tree = StorageProcessor::Process(deep);
    EXPECT_EQ(tree.FindAll("a").size(), static_cast<size_t>(depth));
    // No element has this name, so the search cannot stop early and has to go through the full
    // depth.
    EXPECT_EQ(tree.Find("b", true), nullptr);
    EXPECT_TRUE(tree.ContainsAny({"a"}, true));
  }
}

TEST(StorageTree, BuildTreeScansWhenGivenNoRecords) {
  const std::string text = "<A>1</A>";
  std::vector<StorageProcessor::TagRecord> none;
  // An empty record list is treated like a missing one: the text is scanned instead of giving a
  // root without children.
  EXPECT_EQ(StorageProcessor::BuildTree(text, &none).children.size(), 1u);
  EXPECT_EQ(StorageProcessor::BuildTree(text).children.size(), 1u);
  std::vector<StorageProcessor::TagRecord> records;
  StorageProcessor::ScanTags(text, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tag, "<A>");
  // Records use the same inclusive end as the nodes, and their tag keeps its brackets.
  EXPECT_EQ(records[0].end, 7);
}

TEST(StorageTree, WriterAndReaderAgree) {
  // The inner tags are built first and become the content of State, giving
  // "<State><Gain>0.25</Gain><On>1</On></State>", which the scanner must split into the same
  // parts.
  const std::string text = VELMOR::Tag("State", VELMOR::Tag("Gain", VELMOR::ToStringFixed(0.25)) +
                                                    VELMOR::Tag("On", VELMOR::BoolToString(true)));
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* state = root.Find("State");
  ASSERT_NE(state, nullptr);
  EXPECT_DOUBLE_EQ(state->Find("Gain")->GetDouble(text), 0.25);
  EXPECT_EQ(state->GetChildContent(text, "On"), "1");
}

}  // namespace
