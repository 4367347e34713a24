// The layout rectangle tree and the default layout table.
// Thread: ui. Owns the root and the table.
#include "planes/LayoutManager.h"

#include <algorithm>
#include <cmath>

#include "graphics/IControl.h"
#include "planes/RectHelpers.h"

namespace VELMOR {
namespace {

// Two decimals, halves away from zero, in double precision.
double AtHundredths(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

// Rounds each edge before comparing: 10.004 equals 10.0, but 10.006 becomes 10.01 and differs.
bool SameAtHundredths(const IRECT& a, const IRECT& b) {
  return AtHundredths(a.L) == AtHundredths(b.L) && AtHundredths(a.T) == AtHundredths(b.T) &&
         AtHundredths(a.R) == AtHundredths(b.R) && AtHundredths(a.B) == AtHundredths(b.B);
}

// An entry is tested before its children, and a match ends the search at all levels. Nested
// rectangles are applied as written, not offset by the entry around them.
bool Search(const std::vector<LayoutManager::ControlLayout>& entries, LayoutManager::LayoutRect& rect) {
  for (const auto& entry : entries) {
    if (entry.Name == rect.Name) {
      rect.SetRect(entry.Rect, false);
      return true;
    }
    if (!entry.Children.empty() && Search(entry.Children, rect)) return true;
  }
  return false;
}

}  // namespace

LayoutManager::LayoutRect::LayoutRect(std::string name) : Name(std::move(name)) {}

LayoutManager::LayoutRect::~LayoutRect() {
  // shared_from_this no longer works here; the parent drops expired entries.
  if (auto parent = Parent.lock()) {
    auto& list = parent->Children;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return c.expired(); }), list.end());
  }
}

LayoutManager::LayoutRect* LayoutManager::LayoutRect::SetRect(const IRECT& r, bool propagate) {
  // A change too small to count is not stored, so later ones are still measured against the last
  // accepted rectangle and slow movement adds up until it shows.
  if (SameAtHundredths(r, Rect)) return this;
  if (propagate) {
    // A copy: a child's own update may change this list (a control's resize hook).
    const auto children = Children;
    // Rect must still hold the old value here, as it is the source of the mapping. When a parent
    // goes from 0..100 to 0..200, a child at 10..30 moves to 20..60.
    for (const auto& weak : children)
      if (auto child = weak.lock()) child->SetRect(MapRectBetween(Rect, r, child->Rect), true);
  }
  // Stored before the control is told, so a bounds hook that calls SetRect with the same rectangle
  // returns at the comparison above.
  Rect = r;
  if (Control != nullptr && Control->GetRECT() != r) {
    Control->SetBoundsAndTarget(r);
    // The bounds hook may have removed the control (then Control is null).
    if (Control != nullptr) Control->SetDirty(false, -1);
  }
  return this;
}

void LayoutManager::LayoutRect::AddChild(LayoutRect* child) {
  if (child == nullptr) return;
  // Taken before the list is touched, so a child without a shared owner throws and leaves the list
  // as it was. A former parent's list is not changed; call RemoveFromParent first when moving a
  // child.
  std::shared_ptr<LayoutRect> owned = child->shared_from_this();  // throws std::bad_weak_ptr
  Children.push_back(owned);
  child->SetParent(this);
}

void LayoutManager::LayoutRect::RemoveChild(LayoutRect* child) {
  Children.erase(std::remove_if(Children.begin(), Children.end(),
                                [child](const std::weak_ptr<LayoutRect>& c) {
                                  auto locked = c.lock();
                                  return !locked || locked.get() == child;
                                }),
                 Children.end());
  if (child != nullptr) child->Parent.reset();
}

void LayoutManager::LayoutRect::RemoveFromParent() {
  if (auto parent = Parent.lock()) parent->RemoveChild(this);
}

void LayoutManager::LayoutRect::SetParent(LayoutRect* parent) {
  if (parent == nullptr) {
    Parent.reset();
    return;
  }
  Parent = parent->shared_from_this();  // throws std::bad_weak_ptr
}

// A child with a control gets its callback twice with the same value, so callbacks must tolerate
// repeats. A child that does not follow its parent is skipped with its whole subtree.
void LayoutManager::LayoutRect::Hide(bool hide) {
  if (Control != nullptr) {
    Control->Hide(hide);
    if (HideCallback != nullptr && *HideCallback) (*HideCallback)(hide);
  }
  // Iterates over a copy because a callback may add or remove children.
  const auto children = Children;
  for (const auto& weak : children) {
    auto child = weak.lock();
    if (!child || !child->FollowParentVisibility) continue;
    child->Hide(hide);
    if (child->HideCallback != nullptr && *child->HideCallback) (*child->HideCallback)(hide);
  }
}

LayoutManager::LayoutManager(VELMOR::Hub* hub) : Hub(hub), Root(std::make_shared<LayoutRect>("ROOT")) {
  Root->Rect = IRECT(0.f, 0.f, 1200.f, 500.f);
}

// The rectangle joins first and is placed second; its own children, if it has some already, are
// not moved by the table's placement.
LayoutManager::LayoutRect* LayoutManager::Attach(LayoutRect* rect, LayoutRect* parent) {
  if (rect == nullptr) return nullptr;
  (parent != nullptr ? parent : Root.get())->AddChild(rect);
  LoadFor(rect);
  return rect;
}

// Without a matching entry the rectangle keeps what it had, which for a new one is 100 x 100 at
// the origin.
void LayoutManager::LoadFor(LayoutRect* rect) const {
  if (rect != nullptr) Search(Table, *rect);
}

}  // namespace VELMOR
