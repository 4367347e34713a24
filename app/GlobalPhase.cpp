// The global phase-start handle ("Plane:GPhaseStart") over the work area:
// shown while every oscillator starts at the one global phase; a drag moves
// the phase start within the data range (one undo entry on release), a
// click without movement inverts the phase.
// Thread: ui.
#include <algorithm>

#include "app/VelmorThumpkin.h"
#include "devices/models/OscillatorDevice.h"
#include "graphics/IGfx.h"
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

// Centres the handle on the phase start and keeps the laid-out top, bottom and width, with 11 as
// the width if the layout has none yet. A phase start at pixel 600 and a width of 11 give 594.5 to
// 605.5.
IRECT VelmorThumpkin::GlobalPhaseRect() const {
  const IRECT laid = GlobalPhaseStart.Layout->Rect;
  const float w = laid.W() > 0.f ? laid.W() : 11.f;
  const auto x = static_cast<float>(CDCVP.Data.DataToPixel(State.GPhaseStartPerc));
  return IRECT(x - 0.5f * w, laid.T, x + 0.5f * w, laid.B);
}

// To be called after any change to the phase start, the global flag or the selection. The handle
// is hidden while each oscillator has its own phase, and also while the selected device uses the
// spectrum work area.
void VelmorThumpkin::UpdateGlobalPhaseMarker() {
  const ThumpkinDevice* selected = MainChain ? MainChain->GetSelectedDevice() : nullptr;
  const bool hidden =
      !State.UseGlobalPhase || (selected != nullptr && WorkAreaOf(*selected) == DeviceKind::WorkArea::Spectrum);
  GlobalPhaseStart.Hide(hidden);
  // Done for a hidden handle too, so that it is in the right place when it is next shown.
  GlobalPhaseStart.Layout->SetRect(GlobalPhaseRect(), true);
  GlobalPhaseStart.Redraw();
}

// Builds the plane hidden and ties its mouse steps together through mPhaseGrabbed and
// mPhaseDragged: the press decides whether the handle was hit, a drag marks movement, and the
// release chooses between ending a drag and inverting.
void VelmorThumpkin::SetupGlobalPhase() {
  Plane& h = GlobalPhaseStart;
  h.Construct(&mHub, "Plane:GPhaseStart", -1, nullptr, nullptr, mHub.Master->GetContentRect(), true);
  h.DrawStyle = false;
  h.SetDblAsSingleClick(true);
  h.SetToolTip("Phase Adjuster:<br>- Drag: Adjusts the zero crossing<br>- Click: Inverts the phase");
  Plane::Append(h.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    // The corners follow the shorter side: a handle 11 wide and 19.8 high gets a radius of about
    // 1.78.
    const float radius = 0.1f * 1.618034f * std::min(r.W(), r.H());
    ikit::igfx::IText letter = DefaultTextStyle();
    letter.mSize = 12.f;
    if (State.GPhaseStartInverted) {
      g->FillRoundRect(kPhaseHandle, r, radius);
      letter.mFGColor = kPhaseLetter;
    } else {
      g->FillRoundRect(kPhaseLetter, r, radius);
      g->DrawRoundRect(kPhaseHandle, r, radius);
      letter.mFGColor = kPhaseHandle;
    }
    g->BackendDrawText(letter, "P", r);
  });
  Plane::Append(h.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    mPhaseGrabbed = InsideInclusive(GlobalPhaseRect(), x, y);
  });
  Plane::Append(h.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    mPhaseGrabbed = InsideInclusive(GlobalPhaseRect(), x, y);
    mPhaseDragged = false;
  });
  Plane::Append(h.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float, float, float, const IMouseMod&) {
                  if (!mPhaseGrabbed) return;
                  // Set before the test for an unchanged value, so a drag that is held at the end
                  // of the range, or comes back to its start, is still a drag and does not invert
                  // the phase on release.
                  mPhaseDragged = true;
                  CDCVP.Interaction = 1;  // a drag of the work area's time axis from outside
                  // Keeps the start within the data range when the pointer leaves it: a value of
                  // -0.05 becomes 0, and 1.2 becomes 1.
                  const double p = std::clamp(CDCVP.Data.PixelToData(x), 0.0, 1.0);
                  // Without a change there is nothing to render, as when the pointer moves on
                  // beyond the end of the range.
                  if (p == State.GPhaseStartPerc) return;
                  State.GPhaseStartPerc = p;
                  GlobalPhaseChanged();
                  UpdateGlobalPhaseMarker();
                });
  Plane::Append(h.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    if (!mPhaseGrabbed) return;
    if (mPhaseDragged) {
      // The drag steps change the state without committing it, so the whole movement becomes a
      // single undo entry here.
      CommitState();
      CDCVP.Interaction = 0;
      if (MainChain) MainChain->Chain.processor.RequestRender();
    } else {
      State.GPhaseStartInverted = !State.GPhaseStartInverted;
      GlobalPhaseChanged();
      CommitState();
    }
    mPhaseDragged = mPhaseGrabbed = false;
    UpdateGlobalPhaseMarker();
  });
  h.Hide(true);
  // A loaded state's global phase becomes every oscillator's own phase (the
  // load leaves the global flag off and renders).
  State.hooks.ApplyGlobalPhase = [this](double start, bool inverted) {
    // Without a chain there are no oscillators to write to, but the marker below is still updated.
    if (MainChain)
      for (ThumpkinDevice* device : MainChain->GetDevicesOfType<ThumpkinDevice>(ThumpkinDevice::Oscillator)) {
        auto* oscillator = device->As<OscillatorDevice>();
        if (oscillator == nullptr) continue;
        oscillator->PhaseStartPerc = start;
        oscillator->PhaseStartInverted = inverted;
        // Marks the oscillator as out of date after its phase was written; no render is requested
        // from here.
        oscillator->needsUpdate = true;
      }
    UpdateGlobalPhaseMarker();
  };
}

void VelmorThumpkin::GlobalPhaseChanged() {
  if (!MainChain) return;
  // The oscillators read the global phase; they are brought up to date.
  for (ThumpkinDevice* device : MainChain->GetDevicesOfType<ThumpkinDevice>(ThumpkinDevice::Oscillator))
    device->needsUpdate = true;
  // One request after the loop covers all the oscillators marked above.
  MainChain->Chain.processor.RequestRender();
}

void VelmorThumpkin::AttachGlobalPhase(ikit::igfx::IGfx* g) {
  GlobalPhaseStart.Attach(g, ZI[ZIndexes::kMasterOut].Index());
  // The plane was built hidden, so this is what first shows it when the global phase is in use.
  UpdateGlobalPhaseMarker();
}

}  // namespace VELMOR
