// VELMOR::DrawAdjuster: a small two-part bar that decides how strongly some
// content is drawn. The left part (the weight part) shows the content,
// drawn by a function of the owner, at OnWeight while on and OffWeight
// while off; a vertical drag there sets the current weight. The right part
// (the toggle part) is an on/off switch with a marker. Not a plane: its
// owner keeps it as a member, hands it rectangles when drawing, forwards
// its plane's Draw, MouseDown, MouseDrag and MouseUp to it and stores its
// five settings (DrawAdjusterSettings, its base) in its own state text.
// An adjuster can instead show and change settings a model keeps
// (BindSettings); its own base fields then go unused.
//
//   press on the toggle part   switches on/off at once (OnChange, OnToggle)
//   press while locked         always a weight-part press
//   click on the weight part   off: switches on; on: flips ModeA
//                              (ClickTogglesOnOff: toggles on/off instead)
//   drag from the weight part  once beyond the click radius: switches on
//                              (DragSwitchesOn), then 4 size units of
//                              travel cover the weight range 0.1 .. 1,
//                              upwards raising it
// Every toggle, drag and click sets Changed, which the owner reads and clears.
// Thread: ui. Owns its colours and callables; the hub, the owner's plane,
// the content functions and bound settings are observed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/DrawAdjusterSettings.h"
#include "foundation/Storage.h"
#include "foundation/VelmorColor.h"
#include "graphics/IGraphicsTypes.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;
class Plane;

class DrawAdjuster : public DrawAdjusterSettings {
 public:
  // Draws the content into a rectangle with a blend (its weight is the
  // current weight).
  using ContentFunc = std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&, const ikit::igfx::IBlend&)>;

  DrawAdjuster();

  // The settings it shows and changes: its own, or the bound ones. A copy
  // of a bound adjuster is bound to the same settings.
  DrawAdjusterSettings& Settings() {
    return boundSettings != nullptr ? *boundSettings : static_cast<DrawAdjusterSettings&>(*this);
  }
  const DrawAdjusterSettings& Settings() const {
    return boundSettings != nullptr ? *boundSettings : static_cast<const DrawAdjusterSettings&>(*this);
  }
  // Binds the adjuster to settings that outlive it.
  void BindSettings(DrawAdjusterSettings& settings) { boundSettings = &settings; }

  // The weight part spans WeightFraction of the width from the left edge,
  // the toggle part the rest; both the full height. `drawRect` picks
  // DrawRect, else HitRect.
  ikit::igfx::IRECT GetWeightRect(bool drawRect) const;
  ikit::igfx::IRECT GetToggleRect(bool drawRect) const;

  // Hits use `a`; drawing uses `b`, or `a` when `b` is NoRect().
  void Draw(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& a, const ikit::igfx::IRECT& b);
  void OnMouseDown(float x, float y);
  void OnMouseDrag(const Plane& plane, float x, float y, float dx, float dy);
  void OnMouseUp(float x, float y);

  VELMOR::Hub* Hub = nullptr;  // gives the size unit; set by the owner before the first drag
  float WeightFraction = 0.7f;
  bool RoundMarker = true;
  bool Changed = false;
  bool OnWeightFixed = false;
  bool DragSwitchesOn = true;
  bool ClickTogglesOnOff = false;
  const ContentFunc* DrawMain = nullptr;  // the owner's; null draws nothing
  const ContentFunc* DrawAlt = nullptr;   // while on and not ModeA; falls back to DrawMain
  const ContentFunc* DrawOff = nullptr;   // while off; falls back to DrawMain
  std::function<void()> OnChange = [] {};
  std::function<void()> OnToggle = [] {};
  VelmorColor OnColor;
  ikit::igfx::IPattern LockedPattern{ikit::igfx::IColor(255, 255, 127, 0)};
  VelmorColor OffColor;
  VelmorColor WeightBackground;
  VelmorColor ToggleBackground;
  ikit::igfx::IRECT HitRect;
  ikit::igfx::IRECT DrawRect;
  bool PressedInWeight = false;
  bool PressSeen = false;
  bool Dragged = false;
  bool HoverWeight = false;  // set by the owner's hover handling
  bool HoverToggle = false;

 private:
  DrawAdjusterSettings* boundSettings = nullptr;  // null: its own (the base)
  static ikit::igfx::IRECT WeightPart(const ikit::igfx::IRECT& r, float fraction);
  static ikit::igfx::IRECT TogglePart(const ikit::igfx::IRECT& r, float fraction);
  void Toggle();
};

}  // namespace VELMOR
