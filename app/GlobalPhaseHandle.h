// VELMOR::GlobalPhaseHandle: the global phase-start handle
// ("Plane:GPhaseStart") over the work area. It shows while every oscillator
// starts at the one global phase and no EQ is selected, standing at the
// phase start on the main view's time axis; a drag moves the phase start
// within the data range (one undo entry on release), a click without
// movement inverts the phase. A loaded state's global phase becomes every
// oscillator's own phase through it.
// Thread: ui. Owns its plane; the context and the main view port are the
// main object's.
#pragma once

#include "app/EditorContext.h"
#include "app/ViewPort.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"

namespace VELMOR {

class GlobalPhaseHandle {
 public:
  GlobalPhaseHandle(const EditorContext& context, ViewPort& mainView) : mContext(context), mView(mainView) {}
  GlobalPhaseHandle(const GlobalPhaseHandle&) = delete;
  GlobalPhaseHandle& operator=(const GlobalPhaseHandle&) = delete;

  // Builds the handle (hidden) under the master plane's content and installs
  // the state's hook for a loaded global phase.
  void Construct();
  // The handle's rectangle: its laid-out height, centred on the phase start.
  ikit::igfx::IRECT Rect() const;
  // Shown or hidden by the state and the selection, and moved to the phase start.
  void Update();
  void Attach(ikit::igfx::IGfx* g, int zIndex);

  Plane Handle;  // "Plane:GPhaseStart"

 private:
  // The oscillators follow the global phase; the main chain renders.
  void PhaseChanged();
  void Drag(float x);
  void Release();

  const EditorContext& mContext;
  ViewPort& mView;
  bool mGrabbed = false, mDragged = false;
};

}  // namespace VELMOR
