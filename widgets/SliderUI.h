// VELMOR::SliderUI: a bare value strip. A plane holding one value in 0..1
// that a press or drag sets from the pointer position and a double click
// resets to the middle, reporting every change through one callback. It
// draws a rounded strip with a thin white line at the value, but only while
// its owner's DrawCondition says so.
//
//   press    Held; the value follows the pointer (horizontal when the strip
//            is at least as wide as high, else vertical; 0 at the left or
//            top end).
//   drag     while Held, the same.
//   release  Held off.
//   double   back to 0.5 (reported even when it was 0.5 already).
// Modifiers are not read. Owners may write SliderValue directly; that runs
// no callback and asks for no redraw.
// Thread: ui. Owns its plane part and callables; the hub is observed.
#pragma once

#include <functional>

#include "foundation/VelmorColor.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"

namespace VELMOR {

class Hub;

class SliderUI : public Plane {
 public:
  using DrawConditionFunc = std::function<bool(ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*)>;

  SliderUI() = default;
  // Its callbacks point at it: a slider stays where it was built.
  SliderUI(const SliderUI&) = delete;
  SliderUI& operator=(const SliderUI&) = delete;

  // The plane's own style is never painted: the strip is all it shows.
  void Construct(VELMOR::Hub* hub, const std::string& name, const ikit::igfx::IColor& trackColor,
                 std::function<void(double)> valueCallback);
  // The owner calls it once, right after Construct.
  void InitCallbacks();
  void SetFromPosition(float x, float y, const IRECT& r);
  void ResetToCenter();

  double SliderValue = 0.5;
  VelmorColor TrackColor{ikit::igfx::IColor(255, 0, 0, 0)};  // may link to an owner's colour
  bool Held = false;
  std::function<void(double)> ValueCallback;
  // Asked before every drawing; nothing is drawn unless it returns true.
  DrawConditionFunc DrawCondition = [](ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*) { return false; };

 private:
  void Paint(ikit::igfx::IGfx& g, ikit::igfx::IControl* control, const IRECT& r);
};

}  // namespace VELMOR
