// VELMOR::ToolTips: one help text shown near the pointer once the pointer
// has rested over a region for a while. One per plug-in instance, held by
// the hub; screens write the region and the text (the hub's tooltip callback
// does it for planes with a tooltip text), and the tooltip decides frame by
// frame whether the tip shows.
//
// The resting rule, checked in every drawn frame (the plane redraws every
// frame until the rule has settled: the trail holds only the pointer's place
// and the tip is shown or not for good; it redraws again once the pointer,
// Enabled, Delay, Region, Text or TextScale changes):
//   trail    the pointer positions of the last Delay x 60 / 1000 frames
//            (45 at 750 ms); resting while they spread less than 5 units on
//            both axes.
//   resting  the first resting frame starts a Delay timer; once it ran out
//            and the pointer lies in Region, the tip shows, and stays while
//            the pointer keeps resting in Region.
//   moving   any larger spread (or Enabled off) hides the tip at once and
//            disarms the timer. The trail is never cleared.
// A hidden tip keeps its plane at (-1, -1, 1, 1), on screen but invisible,
// so that the per-frame update keeps running.
// Thread: ui. Owns its plane, style, trail and text; the hub is observed.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "planes/Timeout.h"

namespace VELMOR {

class Hub;

class ToolTips {
 public:
  // Builds the plane under the master plane's rectangle; it ignores the mouse.
  ToolTips(VELMOR::Hub* hub, const std::string& name);
  ToolTips(const ToolTips&) = delete;
  ToolTips& operator=(const ToolTips&) = delete;

  void RemoteFunctions();
  // The per-frame update of the resting rule; draws the tip when it shows.
  void UpdateFrame(ikit::igfx::IGfx& g);
  // Whether the last update showed the tip, and the box it was drawn in
  // (empty while hidden or when no place was found).
  bool IsShowing() const { return mShowing; }
  const ikit::igfx::IRECT& TipRect() const { return mTipRect; }

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  bool Enabled = true;
  float Delay = 750.f;  // milliseconds
  Timeout Timer;
  bool Armed = false;
  float MouseX = 0.f;
  float MouseY = 0.f;
  PlaneStyle Style;
  std::deque<std::pair<double, double>> Trail;  // oldest first
  ikit::igfx::IRECT Region;
  std::string Text = "init";  // lines separated by "<br>"
  float TextScale = 1.f;

 private:
  // What a settled rule depends on.
  struct FrameInputs {
    float x = 0.f, y = 0.f;
    bool enabled = true;
    float delay = 0.f;
    ikit::igfx::IRECT region;
    std::string text;
    float textScale = 1.f;
  };
  // The pointer and the tip are as in the settled frame (no allocation: asked
  // at every frame check).
  bool SettledOn(ikit::igfx::IGfx& g) const;
  size_t TrailLimit() const;
  void Decide(ikit::igfx::IGfx& g);
  void HidePlane();
  void DrawTip(ikit::igfx::IGfx& g);

  bool mSettled = false;
  FrameInputs mSettledOn;
  bool mShowing = false;
  ikit::igfx::IRECT mTipRect;
};

}  // namespace VELMOR
