// The button: state styles, states, the enabled look, the state painter and
// the press and release steps (see the header).
// Thread: ui. Owns nothing beyond the button's members; the painter's layer
// is released before it returns.
#include "widgets/Button.h"

#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/PlaneGraphics.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IMouseMod;

// Treats the button's state as a number in 0..1 and turns it into an index only when a style is
// needed. Construct sets up the plane, then hangs the button's own steps into the plane's callback
// lists. Drawing goes from the pre-draw list to PaintState, while a press and a release go to
// OnPress and OnRelease. All three find their style through CurrentStyle, so whatever changes the
// value also changes which style they touch.
void Button::Construct(VELMOR::Hub* hub, const std::string& name, int, const IRECT* rect, const PlaneStyle* style,
                       LayoutManager::LayoutRect* parent, bool useLayoutManager) {
  Plane::Construct(hub, name, -1, rect, style, parent, useLayoutManager);
  RemoteFunctions();
  SetDblAsSingleClick(false);
  // The button paints its state style; the plane's style only lends its
  // Blend to the painting of the cached drawing.
  Style.Visible = false;
  SetStateStyles(2, style);
  SetEnabled(Enabled);
}

void Button::SetStateStyles(int count, const PlaneStyle* style) {
  States.clear();
  const PlaneStyle copy = style != nullptr ? *style : PlaneStyle();
  States.assign(static_cast<size_t>(std::max(0, count)), copy);
}

double Button::StateValue() const {
  if (ParamIdx != -1 && Control != nullptr) return Control->GetValue(0);
  return Value;
}

int Button::GetState() const {
  const int n = StateCount();
  if (n <= 1) return 0;
  // The product is rounded to float before truncation because state / (n - 1) need not multiply
  // back exactly: with 50 states, 1/49 * 49 is just below 1 in double and would truncate to 0, but
  // in float it is 1. Values in between fall to the lower state: with three states, 0.4 gives 0.8
  // and so state 0.
  const float scaled = static_cast<float>(static_cast<double>(n - 1) * StateValue());
  if (!(scaled > 0.f)) return 0;  // also a NaN value
  return std::min(static_cast<int>(scaled), n - 1);
}

void Button::SetState(int state) {
  const int n = StateCount();
  // The inner max keeps the upper limit at 0 when there are no states; std::clamp is undefined
  // when its upper limit is below its lower one.
  state = std::clamp(state, 0, std::max(0, n - 1));
  // Compares states, not values: with three states a value of 0.7 already means state 1, so
  // SetState(1) leaves it at 0.7.
  if (state == GetState()) return;
  const double value = n > 1 ? static_cast<double>(state) / static_cast<double>(n - 1) : 0.0;
  Value = value;
  if (ParamIdx != -1 && Control != nullptr) Control->SetValue(value, 0);
  Redraw();
}

void Button::SetEnabled(bool enabled) {
  Enabled = enabled;
  SetIgnoreMouse(!enabled);
  Style.Blend = enabled ? EnabledBlend : DisabledBlend;
}

PlaneStyle* Button::CurrentStyle() {
  if (States.empty()) return nullptr;
  return &States[static_cast<size_t>(GetState())];
}

void Button::PaintState(IGfx& g, IControl* control, const IRECT& rect) {
  if (!DrawStyle) return;
  const PlaneStyle* current = CurrentStyle();
  if (current == nullptr) return;
  PlaneStyle painted = *current;
  g.BeginLayer(control, rect, false);
  painted.Draw(g, rect);
  ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayer(layer, &painted.Blend);
}

void Button::OnPress() {
  if (!PressEffect) return;
  if (PlaneStyle* current = CurrentStyle()) current->Scale *= PressFactor;
}

void Button::OnRelease() {
  if (PressEffect) {
    // Must come before SetState: CurrentStyle follows the value, so after the step this would
    // enlarge the next state's style and leave the pressed one shrunk.
    if (PlaneStyle* current = CurrentStyle()) current->Scale *= 1.f / PressFactor;
  }
  if (SkipNextAdvance) {
    SkipNextAdvance = false;
    return;
  }
  const int next = GetState() + 1;
  // With two states, state 1 gives next = 2, which wraps to 0. With one state the result is 0
  // again, and SetState returns without a redraw.
  SetState(next < StateCount() ? next : 0);
  SkipNextAdvance = false;
}

void Button::RemoteFunctions() {
  // Goes to the front of the list, ahead of pre-draw functions already there, so that those paint
  // over the button's style.
  RemotePreDrawFuncs.insert(RemotePreDrawFuncs.begin(),
                            std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
                              if (g != nullptr) PaintState(*g, c, r);
                            }));
  Append(RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { OnPress(); });
  Append(RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { OnRelease(); });
  AppendNoOps(*this, {PlaneEvent::Draw, PlaneEvent::MouseDrag, PlaneEvent::MouseDouble, PlaneEvent::MouseOver,
                      PlaneEvent::MouseOverOnce, PlaneEvent::OnResize, PlaneEvent::MouseOut});
}

}  // namespace VELMOR
