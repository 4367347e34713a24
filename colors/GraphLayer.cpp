// The graph layer of the colour editor.
// Thread: ui. Owns nothing.
#include "colors/GraphLayer.h"

#include <cmath>
#include <limits>

#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// The first top-level row of that name is hidden by its list's search.
bool RowHidden(const VarTable& list, const std::string& name) {
  const VarTable::RowPtr row = list.GetVarByName(name);
  return row && row->Hidden;
}

}  // namespace

// Only constructs the plane. Manager is still null here, and the layer neither draws nor reacts
// until SetupRemotes has appended the handlers.
ColorManager::GraphLayer::GraphLayer(VELMOR::Hub* hub) { ConstructIn(hub, "GraphLayer", nullptr); }

void ColorManager::GraphLayer::DrawLink(IGfx& g, float x1, float y1, float x2, float y2, const IColor& color,
                                        float thickness) {
  // Half the horizontal distance, kept positive so that the curve leaves to the right even when
  // the target lies to the left. From x 100 to 300 both control points sit at 200; from 300 to 100
  // they sit at 400 and 0, which makes an S-shaped loop.
  const float h = std::fabs(x2 - x1) / 2.f;
  g.PathClear();
  g.PathMoveTo(x1, y1);
  g.PathCubicBezierTo(x1 + h, y1, x2 - h, y2, x2, y2);
  g.PathStroke(ikit::igfx::IPattern(color), thickness);
}

void ColorManager::GraphLayer::DrawLinks(IGfx& g, const IRECT& r) {
  if (Manager == nullptr) return;
  const float thickness = 0.016f * Manager->UnitSize();
  for (const Link& link : Manager->Links) {
    if (RowHidden(Manager->BaseList, link.Base) || RowHidden(Manager->OutputList, link.Output)) continue;
    const IRECT b = Manager->GetBaseNodeRect(link.Base);
    const IRECT o = Manager->GetOutputNodeRect(link.Output);
    // Written as a negated comparison so that a NaN width is skipped along with an empty
    // rectangle.
    if (!(b.W() > 0.f) || !(o.W() > 0.f)) continue;
    const float x1 = b.R - 0.05f * b.W();
    const float y1 = (b.T + b.B) / 2.f;
    const float x2 = o.L + 0.05f * o.W();
    // This height falls in the lower part of the node, where GetGeometry also places the socket.
    const float y2 = o.T + 0.625f * o.H();
    // The control points share the heights of the ends, so the curve stays between y1 and y2 and
    // cannot enter the view when both ends are above it or both below. A link with one end on each
    // side is still drawn.
    if ((y1 < r.T && y2 < r.T) || (y1 > r.B && y2 > r.B)) continue;
    const IColor color = link.Base == Manager->SelectedBase ? IColor(255, 255, 255, 255) : IColor(255, 120, 120, 120);
    DrawLink(g, x1, y1, x2, y2, color, thickness);
  }
  constexpr double kNone = std::numeric_limits<double>::lowest();
  // The lowest double stands for no pointer position, so the band stays undrawn until both
  // coordinates hold something else.
  if (Manager->PendingLink && Manager->PendingLinkX != kNone && Manager->PendingLinkY != kNone) {
    const IRECT b = Manager->GetBaseNodeRect(Manager->PendingLinkBase);
    if (b.W() > 0.f)
      DrawLink(g, b.R - 0.05f * b.W(), (b.T + b.B) / 2.f, static_cast<float>(Manager->PendingLinkX),
               static_cast<float>(Manager->PendingLinkY), IColor(150, 255, 255, 255), thickness);
  }
}

void ColorManager::GraphLayer::SetupRemotes() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawLinks(*g, r);
  });
  Append(RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    if (Manager != nullptr) Moving = true;
  });
  Append(RemoteMouseDragFuncs,
         [this](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy, const IMouseMod&) {
           if (Manager == nullptr) return;
           // The two steps are independent: the band follows the pointer whenever a link is
           // pending, while the editor moves only after a press on this layer has set Moving.
           if (Manager->PendingLink) {
             Manager->PendingLinkX = x;
             Manager->PendingLinkY = y;
             Redraw();
           }
           if (Moving) Manager->MoveEditor(dx, dy, 20.f);
         });
  Append(RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    // Cleared before the manager is checked, so a release ends the move in every case.
    Moving = false;
    if (Manager != nullptr && Manager->PendingLink) {
      Manager->PendingLink = false;
      Manager->PendingLinkBase.clear();
      Redraw();
    }
  });
  Append(RemoteMouseDoubleFuncs, [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {});
}

}  // namespace VELMOR
