// The global phase-start handle: its plane, drawing and drag.
// Thread: ui.
#include "app/GlobalPhaseHandle.h"

#include <algorithm>

#include "graphics/IGfx.h"
#include "planes/PlaneRows.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {
constexpr IColor kPhaseLetter(255, 0x20, 0x0f, 0x3e);
constexpr IColor kPhaseHandle(255, 190, 180, 255);
}  // namespace

// The width is read back from the same layout that Update writes to, so it stays the same from one
// move to the next; only the left and right edges follow the phase. At pixel 300 with a width of
// 11 they are 294.5 and 305.5.
IRECT GlobalPhaseHandle::Rect() const {
  const IRECT laid = Handle.Layout->Rect;
  const float w = laid.W() > 0.f ? laid.W() : 11.f;
  const auto x = static_cast<float>(mView.Data.DataToPixel(mContext.State().GPhaseStartPerc));
  return IRECT(x - 0.5f * w, laid.T, x + 0.5f * w, laid.B);
}

void GlobalPhaseHandle::Update() {
  // Asked for on each call and not kept, because the context gives null until the core has built
  // the chain. Without a chain nothing counts as selected, and the global flag alone decides.
  const DeviceManager* main = mContext.MainChain();
  const ThumpkinDevice* selected = main != nullptr ? main->GetSelectedDevice() : nullptr;
  const bool hidden = !mContext.State().UseGlobalPhase ||
                      (selected != nullptr && WorkAreaOf(*selected) == DeviceKind::WorkArea::Spectrum);
  Handle.Hide(hidden);
  Handle.Layout->SetRect(Rect(), true);
  Handle.Redraw();
}

// Expects the core's ApplyGlobalPhase hook to be in place already, since it wraps that hook in its
// own. A second call would wrap the wrapper and update the handle twice per load.
void GlobalPhaseHandle::Construct() {
  // The drawing function captures this reference, which names the state object itself and so
  // remains usable after Construct returns, as long as the core's state lives.
  PlugState& state = mContext.State();
  const auto grab = [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    mGrabbed = InsideInclusive(Rect(), x, y);
    // Each press starts as a click; only Drag turns it into a drag.
    mDragged = false;
  };
  const PlaneRow rows[] = {
      {.plane = Handle,
       .key = "Plane:GPhaseStart",
       .parent = mContext.Hub.Master->GetContentRect(),
       .flags = PlaneRow::kNoStyle | PlaneRow::kDoubleAsClick | PlaneRow::kHidden,
       .toolTip = "Phase Adjuster:<br>- Drag: Adjusts the zero crossing<br>- Click: Inverts the phase",
       .draw =
           [&state](IGfx* g, IControl*, Plane*, const IRECT& r) {
             if (g == nullptr) return;
             const float radius = 0.1f * 1.618034f * std::min(r.W(), r.H());
             ikit::igfx::IText letter = DefaultTextStyle();
             letter.mSize = 12.f;
             if (state.GPhaseStartInverted) {
               g->FillRoundRect(kPhaseHandle, r, radius);
               letter.mFGColor = kPhaseLetter;
             } else {
               g->FillRoundRect(kPhaseLetter, r, radius);
               g->DrawRoundRect(kPhaseHandle, r, radius);
               letter.mFGColor = kPhaseHandle;
             }
             g->BackendDrawText(letter, "P", r);
           },
       .press = grab,
       .click = [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Release(); }},
  };
  // Press, click and drawing come with the row. Hover and drag are appended to the plane
  // afterwards.
  BuildPlanes(&mContext.Hub, rows);
  Plane::Append(Handle.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                    const IMouseMod&) { mGrabbed = InsideInclusive(Rect(), x, y); });
  Plane::Append(Handle.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float, float, float, const IMouseMod&) { Drag(x); });
  // A loaded state's global phase becomes every oscillator's own phase (the
  // core's hook); the handle follows.
  state.hooks.ApplyGlobalPhase = [this, core = state.hooks.ApplyGlobalPhase](double start, bool inverted) {
    // The core writes the oscillators' phases first, and only then is the handle brought into line
    // with the loaded state.
    core(start, inverted);
    Update();
  };
}

// Ignores movements that did not begin on the handle. Otherwise each step stores the new start and
// requests a render, but leaves the undo entry to Release.
void GlobalPhaseHandle::Drag(float x) {
  if (!mGrabbed) return;
  mDragged = true;
  mView.Interaction = 1;  // a drag of the work area's time axis from outside
  PlugState& state = mContext.State();
  const double p = std::clamp(mView.Data.PixelToData(x), 0.0, 1.0);
  // Comes after the drag and the interaction are marked, so even a drag that changes nothing ends
  // as a drag: Release then clears the interaction and leaves the inversion alone.
  if (p == state.GPhaseStartPerc) return;
  state.GPhaseStartPerc = p;
  PhaseChanged();
  Update();
}

// Ends what the press began. A drag is committed once and rendered again with the interaction
// cleared; a press without movement flips the inversion, so two clicks restore the sound.
void GlobalPhaseHandle::Release() {
  if (!mGrabbed) return;
  if (mDragged) {
    mContext.CommitState();
    // Cleared before the render is requested, so the request is made with the drag already over.
    mView.Interaction = 0;
    if (DeviceManager* main = mContext.MainChain()) main->Chain.processor.RequestRender();
  } else {
    PlugState& state = mContext.State();
    state.GPhaseStartInverted = !state.GPhaseStartInverted;
    PhaseChanged();
    mContext.CommitState();
  }
  // Without this reset, a later drag or release event could still act on the old grab.
  mDragged = mGrabbed = false;
  Update();
}

// Marks the oscillators before asking for the render, so that the request finds them out of date.
// Without a chain the changed state is kept and nothing is rendered.
void GlobalPhaseHandle::PhaseChanged() {
  DeviceManager* main = mContext.MainChain();
  if (main == nullptr) return;
  // The oscillators read the global phase; they are brought up to date.
  for (ThumpkinDevice* device : main->GetDevicesOfType<ThumpkinDevice>(ThumpkinDevice::Oscillator))
    device->needsUpdate = true;
  main->Chain.processor.RequestRender();
}

void GlobalPhaseHandle::Attach(IGfx* g, int zIndex) {
  Handle.Attach(g, zIndex);
  // Needed after attaching, because the row builds the plane hidden and Update decides whether it
  // may be seen.
  Update();
}

}  // namespace VELMOR
