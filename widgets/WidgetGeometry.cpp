// Helpers shared by the widgets (see the header).
// Thread: ui. Owns nothing; the layers it begins are released before it returns.
#include "widgets/WidgetGeometry.h"

#include <algorithm>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IRECT;

// Sizes come from the hub's master plane when there is one, otherwise from a rectangle built out
// of the editor size, so a null hub still gives usable values. The fallback unit is a quarter of
// the fitted rectangle's shorter side: 80 wide and 494 high gives 20 at factor 1. Clipping is
// separate and works through two temporary layers.
float SizeUnitOf(const Hub* hub, float factor) {
  if (hub != nullptr && hub->Master != nullptr) return hub->Master->GetSizeUnit(factor);
  const IRECT fitted = FitRectInRect(ContentRectOf(hub), IRECT(0.f, 0.f, 100.f, 618.034f), 0.5, 0.5);
  return static_cast<float>(std::min<double>(fitted.W(), fitted.H()) * 0.25 * factor);
}

IRECT ContentRectOf(const Hub* hub) {
  if (hub != nullptr && hub->Master != nullptr && hub->Master->GetContentRect() != nullptr)
    return hub->Master->GetContentRect()->Rect;
  // These defaults stand for a null hub; otherwise EditorSize receives both as arguments.
  int w = 1200, h = 500;
  if (hub != nullptr) hub->EditorSize(w, h);
  return IRECT(0.f, 0.f, static_cast<float>(w), static_cast<float>(h));
}

ikit::igfx::IPattern OrientedColor(VelmorColor& color, const IRECT& r, bool overRect) {
  // Pattern and angle both come from the chain's end, so the angle of `color` itself is ignored
  // when it links onward.
  const VelmorColor* end = color.Drawn();
  return OrientPattern(*end, r, end->Angle, overRect);
}

void PaintRoundedClip(IGfx& g, ILayerPtr& content, const IRECT& bounds, float radius) {
  PaintRoundedClip(g, content, bounds, bounds, radius);
}

void PaintRoundedClip(IGfx& g, ILayerPtr& content, const IRECT& bounds, const IRECT& shape, float radius) {
  if (!content) return;
  g.BeginLayer(nullptr, bounds, false);
  // Only alpha matters here: 255 keeps content whole, 0 outside the shape erases it.
  g.FillRoundRect(IColor(255, 0, 0, 0), shape, radius);
  ILayerPtr mask = g.EndLayer();
  // A second layer confines the destination-in blend to the content; applied directly, it would
  // also erase what was already painted behind.
  g.BeginLayer(nullptr, bounds, false);
  g.PaintLayer(content, nullptr);
  const IBlend cut(ikit::igfx::kBlendDestinationIn, 1.f);
  // Without a mask the content is painted unclipped.
  if (mask) g.PaintLayer(mask, &cut);
  ILayerPtr composed = g.EndLayer();
  if (composed) g.PaintLayer(composed, nullptr);
}

}  // namespace VELMOR
