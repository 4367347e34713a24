// VELMOR::PlaneRow: one plane of a screen part written as data: the plane,
// its layout key (which is also its name), the layout rectangle it hangs
// under or the rectangle it starts at, its style, its flags and tooltip, and
// what it draws and what a press and a click on it do. A part lists its planes as a table of rows and
// BuildPlanes constructs them in table order by one loop, so the part reads
// as what it shows rather than as wiring code.
// Thread: ui (setup, while the part is built). Rows observe their planes,
// parents and styles; the planes take copies of the style and the callbacks.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "planes/LayoutManager.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"

namespace VELMOR {

class Hub;

// A plane of any kind, with the kind's own Construct (a button builds its
// states, a value field its changer); the rows need not know the kinds.
class PlaneRef {
 public:
  template <class P>
  PlaneRef(P& plane)  // NOLINT(google-explicit-constructor): rows name planes directly
      : mPlane(&plane),
        mConstruct([](Plane& p, Hub* hub, const std::string& key, const IRECT* rect, const PlaneStyle* style,
                      LayoutManager::LayoutRect* parent, bool useLayoutManager) {
          static_cast<P&>(p).Construct(hub, key, -1, rect, style, parent, useLayoutManager);
        }) {}

  Plane& Get() const { return *mPlane; }
  void Construct(Hub* hub, const std::string& key, const IRECT* rect, const PlaneStyle* style,
                 LayoutManager::LayoutRect* parent, bool useLayoutManager) const {
    mConstruct(*mPlane, hub, key, rect, style, parent, useLayoutManager);
  }

 private:
  using ConstructFunc = void (*)(Plane&, Hub*, const std::string&, const IRECT*, const PlaneStyle*,
                                 LayoutManager::LayoutRect*, bool);
  Plane* mPlane;
  ConstructFunc mConstruct;
};

struct PlaneRow {
  enum Flag : unsigned {
    kNone = 0,
    kNoStyle = 1u << 0,        // draws no style of its own (DrawStyle off)
    kIgnoreMouse = 1u << 1,    // the mouse passes through it
    kHidden = 1u << 2,         // hidden until its part shows it
    kDoubleAsClick = 1u << 3,  // a double click counts as two single clicks
    kOwnPlace = 1u << 4,       // the parent's child, not placed by the layout table
  };

  PlaneRef plane;
  std::string key;                    // the layout key and the plane's name
  LayoutManager::LayoutRect* parent;  // null: the layout root (none with kOwnPlace)
  const PlaneStyle* style = nullptr;  // null: the plane's default style
  const IRECT* rect = nullptr;        // where it starts (null: its parent's rectangle, else the editor's)
  unsigned flags = kNone;
  const char* toolTip = nullptr;
  PlaneGfxFunc draw = nullptr;     // appended to its drawing
  PlaneMouseFunc press = nullptr;  // appended to its mouse-down
  PlaneMouseFunc click = nullptr;  // appended to its mouse-up
};

// Constructs each row's plane in order and gives it its flags, tooltip and
// callbacks.
void BuildPlanes(Hub* hub, std::span<const PlaneRow> rows);

// What rows usually hand over: a step that a press or a click runs wherever
// it lands, and a drawing that runs only when there is a graphics context.
PlaneMouseFunc RunStep(std::function<void()> step);
PlaneGfxFunc DrawWith(std::function<void(ikit::igfx::IGfx&, const IRECT&)> draw);

}  // namespace VELMOR
