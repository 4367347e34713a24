// VELMOR::LayoutManager: the tree of named layout rectangles under "ROOT"
// (the editor's design size, 1200 x 500) that every plane's rectangle joins,
// and the default layout table that places a rectangle by its name when it
// joins. Children follow a changed parent proportionally.
// Thread: ui (built on setup by the main object's Construct). The manager
// owns the root and the table; a rectangle is owned by its plane (shared),
// its children and parent are weak references, its control and hide
// callback only observed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/IRECT.h"

namespace ikit::igfx {
class IControl;
class IGfx;
}

namespace VELMOR {

class Hub;

class LayoutManager {
 public:
  // One named rectangle. Always owned through std::shared_ptr: adding one
  // that is not, or setting such a parent, throws std::bad_weak_ptr.
  class LayoutRect : public std::enable_shared_from_this<LayoutRect> {
   public:
    explicit LayoutRect(std::string name = "");
    // Leaves its parent's child list first.
    ~LayoutRect();
    LayoutRect(const LayoutRect&) = delete;
    LayoutRect& operator=(const LayoutRect&) = delete;

    // Sets the rectangle unless all four edges agree with the current ones
    // at two decimals (then nothing at all changes). With propagation every
    // live child first follows, mapped from the old rectangle onto the new
    // one (recursively). A bound control whose bounds differ gets the new
    // bounds and is marked dirty.
    LayoutRect* SetRect(const ikit::igfx::IRECT& r, bool propagate);
    // Appends the child (no duplicate or cycle check) and becomes its parent;
    // the child's rectangle is not moved.
    void AddChild(LayoutRect* child);
    // Drops every entry of the child and every expired entry, then clears
    // the child's parent.
    void RemoveChild(LayoutRect* child);
    void RemoveFromParent();
    // Null clears the parent.
    void SetParent(LayoutRect* parent);
    // Hides or shows the bound control and runs the hide callback (only when
    // a control is bound), then does the same for every live child that
    // follows its parent's visibility, running that child's callback once
    // more after its own Hide.
    void Hide(bool hide);

    std::shared_ptr<LayoutRect> GetParent() const { return Parent.lock(); }

    std::vector<std::weak_ptr<LayoutRect>> Children;
    std::weak_ptr<LayoutRect> Parent;
    std::string Name;
    ikit::igfx::IRECT Rect{0.f, 0.f, 100.f, 100.f};
    ikit::igfx::IControl* Control = nullptr;          // the plane's control while attached
    std::function<void(bool)>* HideCallback = nullptr;  // the owning plane's
    bool FollowParentVisibility = true;
  };

  // An entry of the default layout table.
  struct ControlLayout {
    ControlLayout(const ikit::igfx::IRECT& rect, std::string name) : Name(std::move(name)), Rect(rect) {}
    std::string Name;
    ikit::igfx::IRECT Rect;
    std::vector<ControlLayout> Children;
  };

  explicit LayoutManager(VELMOR::Hub* hub);
  LayoutManager(const LayoutManager&) = delete;
  LayoutManager& operator=(const LayoutManager&) = delete;

  // The parent (the root when null) adds the rectangle, then the table is
  // searched for its name. Returns the rectangle.
  LayoutRect* Attach(LayoutRect* rect, LayoutRect* parent = nullptr);
  // Depth-first pre-order search of the table for the rectangle's exact
  // name: the first entry found sets the rectangle (no propagation); no
  // match changes nothing.
  void LoadFor(LayoutRect* rect) const;

  // Whether the manager's own control (its view of the rectangles) shows;
  // the developer menu turns it, and the main object draws it on top.
  void ToggleControl() { ControlShown = !ControlShown; }
  // The control: every rectangle of the tree whose plane is on screen (its
  // control attached and shown),
  // outlined with its name at its top left corner (the rectangles nest, so
  // the names of small ones may overlap).
  void DrawControl(ikit::igfx::IGfx& g) const;

  VELMOR::Hub* Hub = nullptr;
  bool ControlShown = false;
  std::shared_ptr<LayoutRect> Root;
  // Filled once by the main object; consulted only when a rectangle joins.
  std::vector<ControlLayout> Table;
};

}  // namespace VELMOR
