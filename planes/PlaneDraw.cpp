// Drawing a plane: bookkeeping (pointer, wheel end, drag velocity, resize
// pulses), the cached layer, the style and draw callbacks, and the mask
// painters.
// Thread: ui (inside a paint). Owns nothing beyond the layers it begins.
#include <algorithm>
#include <cmath>

#include "foundation/RandomNumbers.h"
#include "graphics/IGfx.h"
#include "planes/Plane.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;

namespace {

// Destination-in: the mask keeps what lies under its opaque parts.
constexpr int kBlendDestinationIn = 5;

bool IsEmptyArea(const IRECT& r) { return r.R <= r.L || r.B <= r.T; }

// A layer whose bounds equal the target is painted as it is; any other is fitted into it. An empty
// layer paints nothing.
void PaintAt(IGfx& g, ILayerPtr& layer, const IRECT& at, const IBlend* blend) {
  if (!layer) return;
  if (layer->GetBounds() == at) g.PaintLayer(layer, blend);
  else g.PaintLayerFitted(layer, at, blend);
}

}  // namespace

// Compares the context's resize state with the one stored at the last paint, so a start or an end
// is noticed once, at the first paint after it.
void Plane::UpdateResizePulse(IGfx& g) {
  const bool resizing = g.IsResizing();
  if (resizing && !Resizing) ResizeStarted = true;
  if (!resizing && Resizing) ResizeEnded = true;
  Resizing = resizing;
  if (ResizeStarted) {
    // The duration is picked once per resize and the restarts below do not pick a new one, so
    // planes resized together need not fall due in the same frame.
    ResizeTimer.SetDuration(std::round(RandomDouble(100.0, 300.0)));
    ResizeTimer.Start();
    ResizeStarted = false;
    RequestRedraw();
  }
  if (ResizeEnded) {
    RequestRedraw();
    ResizeEnded = false;
  }
  if (Resizing && ResizeTimer.IsExpired()) {
    RequestRedraw();
    ResizeTimer.Start();
  }
}

void Plane::Draw(IGfx* gp, IControl* control, const IRECT& rect) {
  LogEvent("[Plane] Draw: ", nullptr);
  if (gp == nullptr) return;
  IGfx& g = *gp;
  const float width = static_cast<float>(g.Width()), height = static_cast<float>(g.Height());
  const IRECT& own = Layout->Rect;
  // The part of the plane inside the editor: in an editor 800 wide, a plane from -20 to 50 becomes
  // 0 to 50. One lying wholly outside collapses to zero width or height and leaves at the next
  // check.
  const IRECT visible(std::clamp(own.L, 0.f, width), std::clamp(own.T, 0.f, height), std::clamp(own.R, 0.f, width),
                      std::clamp(own.B, 0.f, height));
  if (IsEmptyArea(rect) || IsEmptyArea(visible)) return;
  // A dragged plane marks itself dirty in each paint, so another paint follows and the velocity
  // keeps being updated even while the mouse rests.
  if (Dragging && Control != nullptr) Control->MarkDirtyIfAttached();

  float px = 0.f, py = 0.f;
  g.GetMouseLocation(px, py);
  UpdatePosition(px, py);
  // No event marks the end of a wheel burst; the first paint after the timeout ends it.
  if (WheelTimeout.IsExpired()) EndWheelBurst(control, rect);
  if (Dragging) {
    TrackReversal(X, Y, DX, DY);
    UpdateVelocity(DX, DY);
  }
  UpdateResizePulse(g);

  // These exits come after the bookkeeping, so a transparent or switched-off plane still ends
  // wheel bursts and follows a resize. An uncached plane does not leave at zero opacity here.
  if (Cached && Opacity == 0.f) return;
  if (!DrawEnabled) return;
  if (rect.L >= width || rect.R <= 0.f || rect.T >= height || rect.B <= 0.f) return;

  // Clearing the flag also keeps the next line from using a null Control.
  if (Control == nullptr) Cached = false;  // drawn without a control: no cache to keep
  if (AlwaysRedraw && Cached && !Resizing) Control->Cache.Invalidate(&g);
  if (Control != nullptr) Control->Cache.Bind(Control->Stack);

  // While the editor is being resized, an uncached plane goes through a layer as well.
  const bool layered = Control != nullptr && (Cached || (Resizing && Control->Stack));
  // False means the held layer is still valid: the callbacks are skipped, End does nothing and
  // PaintCached shows the old drawing.
  const bool drawContent = layered ? Control->Cache.Begin(g, visible) : true;
  if (drawContent) {
    RunList(RemotePreDrawFuncs, StopRemotePreDrawFuncs, "CallRemotePreDrawFuncs", &g, control, this, rect);
    if (StopRemoteDrawFuncs) {
      // The stop works for one paint: a pre-draw callback that sets it suppresses both the style
      // and the draw callbacks, then it is cleared.
      StopRemoteDrawFuncs = false;
    } else {
      if (DrawStyle) Style.Draw(g, ScaleRectAboutCentre(rect, StyleScale));
      RunList(RemoteDrawFuncs, StopRemoteDrawFuncs, "CallRemoteDrawFuncs", &g, control, this, rect);
    }
  }
  if (layered) {
    Control->Cache.End(g);
    PaintCached(g, visible);
  }
}

void Plane::PaintCached(IGfx& g, const IRECT& visible) {
  const IRECT paint = IGfx::PixelAligned(visible, g.GetTotalScale());
  // The two weights multiply: a blend weight of 0.8 at opacity 0.5 paints at 0.4.
  const IBlend blend(Style.Blend.mMethod, Style.Blend.mWeight * Opacity);
  ILayerPtr* cached = Control->Cache.Layer();
  if (!LayerFunctionOn) {
    if (cached != nullptr && g.IsLayerValid(*cached)) PaintAt(g, *cached, paint, &blend);
    return;
  }
  // The mask painters cut the plane's drawing to their shape; the opacity
  // acts through the mask's weight.
  g.BeginLayer(nullptr, visible, false);
  // The painters share one layer, in this order, so the mask is their combined drawing.
  if (LayerFunction) LayerFunction(g, Layout->Rect);
  for (const PlaneLayerFunc& painter : LayerFunctions)
    if (painter) painter(g, Layout->Rect);
  ILayerPtr mask = g.EndLayer();
  // Tested only after EndLayer, so that the mask layer begun above is closed on this path too.
  if (cached == nullptr || !*cached) return;
  const IRECT area = (*cached)->GetBounds() == paint ? (*cached)->GetBounds() : paint;
  g.BeginLayer(nullptr, area, false);
  // Painted without a blend because the weight comes with the cut below; applied in both places,
  // 0.5 would act as 0.25.
  PaintAt(g, *cached, area, nullptr);
  const IBlend cut(kBlendDestinationIn, blend.mWeight);
  if (mask) g.PaintLayer(mask, &cut);
  ILayerPtr composed = g.EndLayer();
  PaintAt(g, composed, paint, nullptr);
}

}  // namespace VELMOR
