// VELMOR::PlugMaster: the topmost plane of the editor. Its rectangle covers
// the editor; inside it lies the content rectangle ("<name>:PlugBounds"),
// the parent of the main panels, which can be shown scaled down. It defines
// the size unit every widget sizes strokes, margins, fonts and handles with,
// so the interface scales with the content rectangle. Its bounds listener
// (one per editor opening) reports each resize and rescale of the graphics
// context to the bounds callback.
// Thread: ui (built on setup by the main object's Construct). Owns its plane
// and the content rectangle (shared with the layout tree).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graphics/IControl.h"
#include "planes/LayoutManager.h"
#include "planes/Plane.h"

namespace VELMOR {

class Hub;

class PlugMaster {
 public:
  // A 1 x 1 control that draws nothing and answers no mouse event; its
  // resize and rescale hooks run the master plane's bounds callback.
  class PlugBoundsListener : public ikit::igfx::IControl {
   public:
    explicit PlugBoundsListener(VELMOR::Hub* hub);
    void Draw(ikit::igfx::IGfx&) override {}
    void OnResize() override { Notify(); }
    void OnRescale() override { Notify(); }

    VELMOR::Hub* Hub;

   private:
    void Notify();
  };

  PlugMaster(VELMOR::Hub* hub, const std::string& name);
  PlugMaster(const PlugMaster&) = delete;
  PlugMaster& operator=(const PlugMaster&) = delete;

  // Constructs the plane under the root (through the layout manager), the
  // content rectangle under it, sizes both to the editor (the open one's
  // pixel size, else the configured 1200 x 500) and switches the plane's
  // caching, drawing and style off: it carries rectangles and events only.
  void Construct(VELMOR::Hub* hub, const std::string& name);
  // 0.25 x the smaller side of a 100 x 618.034 rectangle fitted into the
  // content rectangle of the hub's master plane, times the factor (about
  // 20.2 at 1200 x 500).
  float GetSizeUnit(float factor = 1.f) const;
  LayoutManager::LayoutRect* GetContentRect() const { return Content.get(); }
  // Sets the plane's rectangle and the content rectangle (whole, or scaled
  // by ContentScale at the alignment fractions in scaled-content mode), both
  // with propagation. Null changes nothing. Returns the content rectangle.
  IRECT* SetBounds(const IRECT* r);
  // A handler that does nothing on the main lists of the plane's mouse,
  // resize and mouse-out events: the master plane takes them, so they end here.
  void RemoteFunctions();

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  std::shared_ptr<LayoutManager::LayoutRect> Content;
  std::function<void()> BoundsCallback;  // the main object's re-layout
  bool ScaledContent = false;
  float ContentScale = 0.75f;
  float ContentAlignX = 0.5f;
  float ContentAlignY = 0.f;
  std::function<void()> Action;  // toggles the scaled-content mode
};

}  // namespace VELMOR
