// The master plane: construction, size unit, bounds, bounds listener.
// Thread: ui. Owns its plane and content rectangle.
#include "planes/PlugMaster.h"

#include <algorithm>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

PlugMaster::PlugBoundsListener::PlugBoundsListener(VELMOR::Hub* hub) : IControl(IRECT(0.f, 0.f, 1.f, 1.f), -1), Hub(hub) {
  SetIgnoreMouse(true);
}

void PlugMaster::PlugBoundsListener::Notify() {
  // The links are looked up at each call, so a master or callback set after the listener was
  // created is found; without one the call does nothing.
  if (Hub != nullptr && Hub->Master != nullptr && Hub->Master->BoundsCallback) Hub->Master->BoundsCallback();
}

// Content is created before Construct runs, because Construct hangs it under the plane; its first
// name is replaced there.
PlugMaster::PlugMaster(VELMOR::Hub* hub, const std::string& name)
    : Content(std::make_shared<LayoutManager::LayoutRect>("init")), Action([] {}) {
  Construct(hub, name);
}

void PlugMaster::Construct(VELMOR::Hub* hub, const std::string& name) {
  Hub = hub;
  Plane.Construct(hub, name, -1, nullptr, nullptr, nullptr, true);
  // The layout receives a plain pointer while Content keeps its own reference. The plane must be
  // constructed first, since its Layout is the parent here.
  if (hub != nullptr && hub->Layout != nullptr) hub->Layout->Attach(Content.get(), Plane.Layout.get());
  else Plane.Layout->AddChild(Content.get());
  RemoteFunctions();
  // These numbers serve when there is no hub; with a hub but no graphics context, the hub is asked
  // for the size.
  int w = 1200, h = 500;
  if (ikit::igfx::IGfx* g = hub != nullptr ? hub->Graphics() : nullptr) {
    // The scaled size is cut to whole units: 801 at a draw scale of 1.5 gives 1201.
    w = static_cast<int>(static_cast<float>(g->Width()) * g->GetDrawScale());
    h = static_cast<int>(static_cast<float>(g->Height()) * g->GetDrawScale());
  } else if (hub != nullptr) {
    hub->EditorSize(w, h);
  }
  const IRECT whole(0.f, 0.f, static_cast<float>(w), static_cast<float>(h));
  Plane.Layout->SetRect(whole, true);
  Plane.Cached = false;
  // Plane::Draw still does its bookkeeping for this plane, then leaves before any callback or
  // layer.
  Plane.DrawEnabled = false;
  Plane.DrawStyle = false;
  Content->Name = name + ":PlugBounds";
  // The content starts out equal to the whole plane; SetBounds sets them apart when ScaledContent
  // is on.
  Content->Rect = whole;
}

float PlugMaster::GetSizeUnit(float factor) const {
  // Measures the hub's master when there is one, so another instance on the same hub gets the same
  // unit.
  const PlugMaster* master = Hub != nullptr && Hub->Master != nullptr ? Hub->Master : this;
  // For content of 1200 by 500 the tall shape is limited by the height and comes out 80.9 by 500.
  // A quarter of the shorter side gives a unit of about 20.2 at factor 1.
  const IRECT fitted = FitRectInRect(master->Content->Rect, IRECT(0.f, 0.f, 100.f, 618.034f), 0.5, 0.5);
  const double side = std::min(static_cast<double>(fitted.W()), static_cast<double>(fitted.H()));
  return static_cast<float>(side * 0.25 * factor);
}

IRECT* PlugMaster::SetBounds(const IRECT* r) {
  // Null changes nothing and only asks for the content rectangle. The pointer refers to the live
  // member, so later changes show through it.
  if (r == nullptr) return &Content->Rect;
  Plane.Layout->SetRect(*r, true);
  if (!ScaledContent) {
    Content->SetRect(*r, true);
  } else {
    const double w = r->W(), h = r->H();
    const double w2 = w * ContentScale, h2 = h * ContentScale;
    // The free space is shared out by the alignment: 1000 by 500 at scale 0.8 gives 800 by 400,
    // and 0.5 places it 100 in and 50 down. An alignment of 0 keeps it at the left or top, 1 at
    // the right or bottom.
    const double l = r->L + (w - w2) * ContentAlignX, t = r->T + (h - h2) * ContentAlignY;
    Content->SetRect(IRECT(static_cast<float>(l), static_cast<float>(t), static_cast<float>(l + w2),
                           static_cast<float>(t + h2)),
                     true);
  }
  return &Content->Rect;
}

// Gives each list below one callback that does nothing, so none of them is empty after Construct.
// The drag callback needs its own form because it takes two more floats.
void PlugMaster::RemoteFunctions() {
  auto mouse = [](ikit::igfx::IControl*, VELMOR::Plane*, const IRECT&, float, float, const ikit::igfx::IMouseMod&) {};
  auto drag = [](ikit::igfx::IControl*, VELMOR::Plane*, const IRECT&, float, float, float, float,
                 const ikit::igfx::IMouseMod&) {};
  auto gfx = [](ikit::igfx::IGfx*, ikit::igfx::IControl*, VELMOR::Plane*, const IRECT&) {};
  VELMOR::Plane::Append(Plane.RemoteMouseDownFuncs, mouse);
  VELMOR::Plane::Append(Plane.RemoteMouseUpFuncs, mouse);
  VELMOR::Plane::Append(Plane.RemoteMouseDoubleFuncs, mouse);
  VELMOR::Plane::Append(Plane.RemoteMouseDragFuncs, drag);
  VELMOR::Plane::Append(Plane.RemoteMouseOverFuncs, mouse);
  VELMOR::Plane::Append(Plane.RemoteMouseOverOnceFuncs, mouse);
  VELMOR::Plane::Append(Plane.RemoteOnResizeFuncs, gfx);
  VELMOR::Plane::Append(Plane.RemoteMouseOutFuncs, gfx);
}

}  // namespace VELMOR
