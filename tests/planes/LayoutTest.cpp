// The layout rectangle tree: two-decimal no-ops, proportional propagation,
// the table search order, visibility and the bound control.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/IControl.h"
#include "planes/LayoutManager.h"

namespace {

using ikit::igfx::IRECT;
using LayoutRect = VELMOR::LayoutManager::LayoutRect;
using ControlLayout = VELMOR::LayoutManager::ControlLayout;

// Checks the tree of layout rectangles: how SetRect resizes the bound control and maps children,
// how Attach finds a starting rectangle in the table, and how Hide travels down. The tests build
// small trees by hand, without a hub or a graphics context, and put a counting control on a node
// to see what reaches it. Nodes come from make_shared because linking them needs shared ownership;
// parent and child links do not keep a node alive. Rectangles are compared edge by edge with float
// tolerance, so a failure names the edge.
void ExpectRect(const IRECT& got, const IRECT& want) {
  EXPECT_FLOAT_EQ(got.L, want.L);
  EXPECT_FLOAT_EQ(got.T, want.T);
  EXPECT_FLOAT_EQ(got.R, want.R);
  EXPECT_FLOAT_EQ(got.B, want.B);
}

// Stands in for a real control. It counts OnResize calls and still passes Hide on to the base
// class, so IsHidden() reports the true state.
class CountingControl : public ikit::igfx::IControl {
 public:
  explicit CountingControl(const IRECT& r) : IControl(r) {}
  void Draw(ikit::igfx::IGfx&) override {}
  void OnResize() override { ++resizes; }
  void Hide(bool hide) override {
    hides.push_back(hide);
    IControl::Hide(hide);
  }
  int resizes = 0;
  std::vector<bool> hides;
};

TEST(LayoutTest, EdgesEqualAtTwoDecimalsChangeNothing) {
  struct Case {
    const char* name;
    float from, to;
    bool changes;
  } cases[] = {{"10.001 vs 10.004", 10.001f, 10.004f, false},
               {"10.004 vs 10.006", 10.004f, 10.006f, true},
               {"halves away from zero", 10.005f, 10.0149f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = std::make_shared<LayoutRect>("p");
    auto child = std::make_shared<LayoutRect>("c");
    parent->AddChild(child.get());
    // Assigned directly, not through SetRect, so the starting position triggers neither the
    // comparison nor a resize.
    parent->Rect = IRECT(c.from, 0, 100, 100);
    child->Rect = IRECT(50, 50, 60, 60);
    CountingControl control(parent->Rect);
    parent->Control = &control;
    // Edges are compared after rounding to two decimals: 10.001 and 10.004 both give 10.00, a
    // no-op, while 10.006 gives 10.01 and counts as a move.
    parent->SetRect(IRECT(c.to, 0, 100, 100), true);
    // The comparison is exact on purpose: an ignored change keeps the old value and does not store
    // the nearly equal new one.
    EXPECT_EQ(parent->Rect.L == c.to, c.changes);
    EXPECT_EQ(control.resizes, c.changes ? 1 : 0);
    EXPECT_EQ(control.GetRECT().L == c.to, c.changes);
  }
}

TEST(LayoutTest, ChildrenFollowTheirParentProportionally) {
  auto root = std::make_shared<LayoutRect>("root");
  auto child = std::make_shared<LayoutRect>("child");
  auto grandchild = std::make_shared<LayoutRect>("grandchild");
  root->Rect = IRECT(0, 0, 100, 100);
  child->Rect = IRECT(10, 10, 20, 20);
  grandchild->Rect = IRECT(10, 10, 15, 20);
  root->AddChild(child.get());
  child->AddChild(grandchild.get());

  // The root doubles in width, so the child's 10 to 20 becomes 20 to 40. The grandchild filled the
  // left half of the child and still does, at 20 to 30. Heights keep their values.
  root->SetRect(IRECT(0, 0, 200, 100), true);
  ExpectRect(child->Rect, IRECT(20, 10, 40, 20));
  ExpectRect(grandchild->Rect, IRECT(20, 10, 30, 20));

  root->SetRect(IRECT(0, 0, 50, 50), false);  // without propagation the children stay
  ExpectRect(child->Rect, IRECT(20, 10, 40, 20));

  auto flat = std::make_shared<LayoutRect>("flat");  // zero width maps through 0.000001
  auto inner = std::make_shared<LayoutRect>("inner");
  flat->Rect = IRECT(5, 0, 5, 10);
  inner->Rect = IRECT(5, 0, 5, 10);
  flat->AddChild(inner.get());
  // Both widths start at zero and count as equal, so the inner rectangle takes the full new width,
  // 5 to 15, and no division by zero occurs.
  flat->SetRect(IRECT(5, 0, 15, 10), true);
  ExpectRect(inner->Rect, IRECT(5, 0, 15, 10));
}

TEST(LayoutTest, TableSearchIsDepthFirstAndAnEntryBeatsItsChildren) {
  VELMOR::LayoutManager manager(nullptr);
  ExpectRect(manager.Root->Rect, IRECT(0, 0, 1200, 500));
  EXPECT_EQ(manager.Root->Name, "ROOT");
  manager.Table.emplace_back(IRECT(0, 0, 1, 1), "A");
  manager.Table[0].Children.emplace_back(IRECT(0, 0, 2, 2), "deep");
  // Lies two levels below "A", yet it must win over the top-level "X" of width 4, because a branch
  // is searched to its end before the next entry.
  manager.Table[0].Children[0].Children.emplace_back(IRECT(0, 0, 3, 3), "X");
  manager.Table[0].Children.emplace_back(IRECT(0, 0, 9, 9), "P");
  // Has the same name as its own parent entry; the parent is tested first, so width 9 is expected
  // and not 8.
  manager.Table[0].Children[1].Children.emplace_back(IRECT(0, 0, 8, 8), "P");
  manager.Table.emplace_back(IRECT(0, 0, 4, 4), "X");
  struct Case {
    const char* name;
    float width;  // of the rectangle after joining; 100 when unchanged
  } cases[] = {{"X", 3}, {"P", 9}, {"A", 1}, {"x", 100}, {"missing", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rect = std::make_shared<LayoutRect>(c.name);
    EXPECT_EQ(manager.Attach(rect.get()), rect.get());
    // A rectangle joins the root even when the table has no entry for its name; it then keeps its
    // default width of 100. Names are case-sensitive, so "x" does not find "X".
    EXPECT_EQ(rect->GetParent(), manager.Root);
    EXPECT_FLOAT_EQ(rect->Rect.W(), c.width);
  }
}

TEST(LayoutTest, ChildListsForgetRemovedAndDestroyedRectangles) {
  auto parent = std::make_shared<LayoutRect>("p");
  auto a = std::make_shared<LayoutRect>("a");
  auto b = std::make_shared<LayoutRect>("b");
  parent->AddChild(a.get());
  parent->AddChild(b.get());
  {
    // Owned only by this block, so it is destroyed at the closing brace while the parent still
    // lists it.
    auto gone = std::make_shared<LayoutRect>("gone");
    parent->AddChild(gone.get());
    EXPECT_EQ(parent->Children.size(), 3u);
  }
  EXPECT_EQ(parent->Children.size(), 2u);  // a destroyed rectangle leaves its parent
  a->RemoveFromParent();
  ASSERT_EQ(parent->Children.size(), 1u);
  // Children holds weak references, so an entry has to be locked before it can be compared.
  EXPECT_EQ(parent->Children[0].lock(), b);
  EXPECT_EQ(a->GetParent(), nullptr);
  // This was the only owner, so the parent is destroyed here although b is still linked to it.
  parent.reset();
  EXPECT_EQ(b->GetParent(), nullptr);  // the parent reference no longer resolves
  EXPECT_FLOAT_EQ(b->Rect.R, 100.f);

  // An object on the stack has no shared owner, so it cannot supply the weak reference that both
  // link directions store, and linking throws.
  LayoutRect stack("not shared");
  EXPECT_THROW(b->AddChild(&stack), std::bad_weak_ptr);
  EXPECT_THROW(b->SetParent(&stack), std::bad_weak_ptr);
}

TEST(LayoutTest, HidingReachesFollowingChildrenAndRunsTheirCallbacks) {
  auto parent = std::make_shared<LayoutRect>("p");
  auto follower = std::make_shared<LayoutRect>("follower");
  auto loner = std::make_shared<LayoutRect>("loner");
  auto bare = std::make_shared<LayoutRect>("bare");
  // Opts this child out of its parent's visibility; its control must stay shown below.
  loner->FollowParentVisibility = false;
  for (auto* child : {follower.get(), loner.get(), bare.get()}) parent->AddChild(child);
  CountingControl parentControl(IRECT(0, 0, 10, 10)), followerControl(IRECT(0, 0, 5, 5)),
      lonerControl(IRECT(0, 0, 5, 5));
  parent->Control = &parentControl;
  follower->Control = &followerControl;
  loner->Control = &lonerControl;
  std::vector<std::string> calls;
  // The rectangles store only the address of these functions, so the variables must live until
  // Hide has run.
  std::function<void(bool)> onParent = [&](bool h) { calls.push_back(std::string("parent ") + (h ? "1" : "0")); };
  std::function<void(bool)> onFollower = [&](bool h) { calls.push_back(std::string("follower ") + (h ? "1" : "0")); };
  std::function<void(bool)> onBare = [&](bool h) { calls.push_back(std::string("bare ") + (h ? "1" : "0")); };
  parent->HideCallback = &onParent;
  follower->HideCallback = &onFollower;
  bare->HideCallback = &onBare;

  // The parent's own callback comes first, then the children in the order they were added.
  parent->Hide(true);
  EXPECT_TRUE(parentControl.IsHidden());
  EXPECT_TRUE(followerControl.IsHidden());
  EXPECT_FALSE(lonerControl.IsHidden());
  // A following child with a control: its own Hide and the parent's loop each
  // run its callback; without a control only the parent's loop does.
  EXPECT_EQ(calls, (std::vector<std::string>{"parent 1", "follower 1", "follower 1", "bare 1"}));
}

}  // namespace
