// The slider: pointer mapping, reset and the masked strip painter (see the
// header).
// Thread: ui. Owns nothing beyond the slider's members; the painter's layers
// are released before it returns.
#include "widgets/SliderUI.h"

#include <algorithm>

#include "graphics/IGfx.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IMouseMod;

void SliderUI::Construct(VELMOR::Hub* hub, const std::string& name, const IColor& trackColor,
                         std::function<void(double)> valueCallback) {
  TrackColor = VelmorColor(trackColor);
  ValueCallback = std::move(valueCallback);
  ConstructIn(hub, name, nullptr);
  DrawStyle = false;
}

void SliderUI::InitCallbacks() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
    if (g != nullptr) Paint(*g, c, r);
  });
  Append(RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) {
    Held = true;
    SetFromPosition(x, y, r);
  });
  Append(RemoteMouseDragFuncs,
         [this](IControl*, Plane*, const IRECT& r, float x, float y, float, float, const IMouseMod&) {
           if (Held) SetFromPosition(x, y, r);
         });
  Append(RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Held = false; });
  Append(RemoteMouseDoubleFuncs,
         [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { ResetToCenter(); });
  // The owner's DrawCondition usually looks at the hover state: ask it again.
  Append(RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Redraw(); });
}

void SliderUI::SetFromPosition(float x, float y, const IRECT& r) {
  const float w = r.W();
  const float h = r.H();
  const float t = w >= h ? (x - r.L) / w : (y - r.T) / h;
  double v = static_cast<double>(t);
  if (!(v > 0.0)) v = 0.0;  // also an empty strip's NaN
  if (v > 1.0) v = 1.0;
  SliderValue = v;
  if (ValueCallback) ValueCallback(SliderValue);
  Redraw();
}

void SliderUI::ResetToCenter() {
  SliderValue = 0.5;
  if (ValueCallback) ValueCallback(0.5);
  Redraw();
}

void SliderUI::Paint(IGfx& g, IControl* control, const IRECT& r) {
  if (!DrawCondition || !DrawCondition(&g, control, this)) return;
  const float w = r.W();
  const float h = r.H();
  const float radius = static_cast<float>(0.2 * std::min<double>(w, h));
  g.FillRoundRect(TrackColor.GetColor(), r, radius);

  g.BeginLayer(nullptr, r, false);
  const IColor white(255, 255, 255, 255);
  if (w > h) {
    const float p = static_cast<float>(r.L + static_cast<double>(w) * SliderValue);
    g.DrawLine(white, p, r.T, p, r.B, nullptr, 2.f);
  } else {
    const float p = static_cast<float>(r.T + static_cast<double>(h) * SliderValue);
    g.DrawLine(white, r.L, p, r.R, p, nullptr, 2.f);
  }
  ILayerPtr line = g.EndLayer();
  // The line is cut to the rounded strip, so its ends follow the corners.
  PaintRoundedClip(g, line, r, radius);
}

}  // namespace VELMOR
