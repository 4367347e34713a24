// What the effect devices' frames share: a drawing plane added as a row of
// the device's lane table (redrawn whenever a lane of the device changes),
// the transfer-curve views of the saturator and the clipper, and the
// vector header icons of the effect devices, each fitted into a rectangle.
// Thread: ui. Owns nothing: the planes belong to their table rows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devices/effects/ClipCurve.h"
#include "engine/DeviceFrame.h"
#include "engine/DeviceScreen.h"
#include "render/ThumpkinDevice.h"
#include "foundation/IRECT.h"
#include "planes/Plane.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

// A plane named `key` at the end of the frame's lane table, `rows` rows
// high, painting no background, drawn by `draw` into its rectangle; every
// change of the device's lanes redraws it.
std::shared_ptr<Plane> AddDrawingRow(DeviceFrame& frame, const std::string& key, double rows,
                                     std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&)> draw);

// Whether a plane's own handlers still see the right-button gestures it
// hands on. A curve editor keeps them: it ignores right presses and drags
// itself and opens its context menu on a right click (a release without a
// drag), while the drags pan and zoom the view.
enum class OwnRightButton { Skipped, Kept };

// Right-button gestures that start inside `plane` (press, drags, release,
// double-click) go to the work area's view port (the plane of the device
// manager's time bridge), so they pan and zoom the work area as if the plane
// were not there; the plane's own handlers skip them unless `own` keeps them.
void ForwardRightButtonToViewPort(Plane& plane, DeviceManager& manager, OwnRightButton own = OwnRightButton::Skipped);
// The same towards any plane; nothing is forwarded while target gives null.
void ForwardRightButtonTo(Plane& plane, std::function<Plane*()> target, OwnRightButton own = OwnRightButton::Skipped);
// The wheel over `plane` zooms and scrolls the work area (the plane of the
// device manager's time bridge) instead of running the plane's own handlers.
void ForwardWheelToViewPort(Plane& plane, DeviceManager& manager);

// The saturator's transfer view: T(x) / max(T(1), 0.1) over x and y in
// -2..2 in the largest square inside r, in the curve colour on a rounded
// background.
void DrawSaturatorView(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, double a, double k, double p, double e,
                       const ikit::igfx::IColor& background, const ikit::igfx::IColor& curve);
// The clipper's view: the curve over inputs 0..2 with the ceiling's input
// at the square's centre, and the ceiling line.
void DrawClipperView(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, ClipCurve curve);

// The header icons: line drawings in white fitted into r, centred.
void DrawSaturatorIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
void DrawClipperIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
void DrawDisperserIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
void DrawDistortionIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);

// The room's picture: three crescents either side of the centre, larger with
// the size position s and further out with the time position t (both 0..1),
// on a rounded background of that colour when one is given.
void DrawRoomPicture(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, float s, float t,
                     const ikit::igfx::IColor* background);

// The work area's overlay strip at its left edge, where the pitch labels and
// the oscillator's keyboard go: the pitch axis's plane over the view's
// height, or without one a strip of 4 % of the view's width (8 at least).
ikit::igfx::IRECT WorkAreaOverlayStrip(const DeviceScreen& screen);

// The largest square inside r, centred in it.
ikit::igfx::IRECT CentredSquare(const ikit::igfx::IRECT& r);

}  // namespace VELMOR
