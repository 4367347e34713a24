// VELMOR::Button: the push button and multi-state switch. A plane with one
// style per state; it paints the current state's style, shrinks it while
// pressed and steps to the next state on every release. One state is a push
// button, two a toggle, more a cycling selector. The state is the plane's
// value in 0..1 (state / (states - 1)).
//
//   press    the current state's style Scale *= PressFactor (PressEffect).
//   release  the press is undone; then, unless SkipNextAdvance was set (it
//            is cleared), the state steps to the next one, wrapping to 0.
// Owners append their own callbacks behind the button's in the MouseUp list,
// so they read the state the release just selected, and drive the state
// from their model with SetState, which runs none of their callbacks.
// Thread: ui. Owns its plane part and state styles; the hub is observed.
#pragma once

#include <vector>

#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"

namespace VELMOR {

class Hub;

class Button : public Plane {
 public:
  Button() = default;
  // Its callbacks point at it: a button stays where it was built.
  Button(const Button&) = delete;
  Button& operator=(const Button&) = delete;

  // Builds an unbound plane (the parameter index is not used), installs the
  // callbacks, keeps double clicks as double clicks, gives two states of
  // the style (the plane's default style without one) and applies Enabled.
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx = -1, const IRECT* rect = nullptr,
                 const PlaneStyle* style = nullptr, LayoutManager::LayoutRect* parent = nullptr,
                 bool useLayoutManager = false);
  // Replaces every state style by `count` copies of the style (the default
  // style without one).
  void SetStateStyles(int count, const PlaneStyle* style);
  // The current state, always a valid index of States (0 without states).
  int GetState() const;
  // Selects a state and redraws, without running any owner callback; the
  // current state changes nothing. Out-of-range states are limited.
  void SetState(int state);
  // A disabled button ignores the mouse and is painted at DisabledBlend.
  void SetEnabled(bool enabled);
  void RemoteFunctions();
  int StateCount() const { return static_cast<int>(States.size()); }

  // The hub is the plane's own (Plane::Hub), set by Construct.
  std::vector<PlaneStyle> States;
  bool PressEffect = true;
  float PressFactor = 0.95f;
  bool Enabled = true;
  ikit::igfx::IBlend EnabledBlend{0, 1.f};
  ikit::igfx::IBlend DisabledBlend{0, 0.2f};
  bool SkipNextAdvance = false;

 private:
  // The value the state lives in: the plane's, or for a plane bound to a
  // host parameter its control's while attached.
  double StateValue() const;
  PlaneStyle* CurrentStyle();
  void PaintState(ikit::igfx::IGfx& g, ikit::igfx::IControl* control, const IRECT& rect);
  void OnPress();
  void OnRelease();
};

}  // namespace VELMOR
