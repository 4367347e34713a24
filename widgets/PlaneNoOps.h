// Installing callbacks that do nothing: widgets fill the main lists of the
// events they leave alone, so that each event's list has the same number of
// entries the widget documents, however its plane is later extended.
// Thread: ui (while a widget installs its callbacks). Owns nothing.
#pragma once

#include <initializer_list>

#include "planes/Plane.h"

namespace VELMOR {

// Appends one callback that does nothing to the main list of each event, in
// the order given.
inline void AppendNoOps(Plane& plane, std::initializer_list<PlaneEvent> events) {
  using ikit::igfx::IControl;
  using ikit::igfx::IGfx;
  using ikit::igfx::IMouseMod;
  const auto view = [](IGfx*, IControl*, Plane*, const IRECT&) {};
  const auto mouse = [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {};
  const auto drag = [](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {};
  const auto key = [](IGfx*, IControl*, Plane*, float, float, const ikit::igfx::IKeyPress&) {};
  for (const PlaneEvent event : events) {
    switch (event) {
      case PlaneEvent::Draw: Plane::Append(plane.RemoteDrawFuncs, view); break;
      case PlaneEvent::MouseDown: Plane::Append(plane.RemoteMouseDownFuncs, mouse); break;
      case PlaneEvent::MouseUp: Plane::Append(plane.RemoteMouseUpFuncs, mouse); break;
      case PlaneEvent::MouseDouble: Plane::Append(plane.RemoteMouseDoubleFuncs, mouse); break;
      case PlaneEvent::MouseOver: Plane::Append(plane.RemoteMouseOverFuncs, mouse); break;
      case PlaneEvent::MouseOverOnce: Plane::Append(plane.RemoteMouseOverOnceFuncs, mouse); break;
      case PlaneEvent::MouseDrag: Plane::Append(plane.RemoteMouseDragFuncs, drag); break;
      case PlaneEvent::MouseWheelStart: Plane::Append(plane.RemoteMouseWheelStartFuncs, drag); break;
      case PlaneEvent::MouseWheel: Plane::Append(plane.RemoteMouseWheelFuncs, drag); break;
      case PlaneEvent::MouseWheelEnd: Plane::Append(plane.RemoteMouseWheelEndFuncs, drag); break;
      case PlaneEvent::OnResize: Plane::Append(plane.RemoteOnResizeFuncs, view); break;
      case PlaneEvent::OnRescale: Plane::Append(plane.RemoteOnRescaleFuncs, view); break;
      case PlaneEvent::MouseOut: Plane::Append(plane.RemoteMouseOutFuncs, view); break;
      case PlaneEvent::OnKeyDown: Plane::Append(plane.RemoteOnKeyDownFuncs, key); break;
    }
  }
}

}  // namespace VELMOR
