// Thread: ui. The effect frames' shared planes, views and icons; see
// EffectFrameParts.h.
#include "frames/EffectFrameParts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/effects/SaturatorCurve.h"
#include "engine/DeviceManager.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

namespace {

// Builds what the effect frames share: drawing planes added as table rows, mouse forwarding from
// one plane to another, and stateless painters for views and icons. A drawing row hooks itself
// into two callback chains, the plane's draw list and the device's update request, so an edit ends
// in a repaint. Forwarding puts handlers at the front of a plane's Pre lists, where they pass the
// event on and raise stop flags against the plane's own handling. The painters work in the units
// of a fixed drawing or value range and map them into the given rectangle, returning early when it
// is too small.
const IColor kViewBackground(255, 0x11, 0x0d, 0x2d);
const IColor kViewCurve(255, 255, 255, 255);
const IColor kCeilingLine(255, 0x0e, 0xb4, 0xa0);

// A stroked polyline; points outside the square are held on its edge.
void StrokeInside(IGfx& g, const std::vector<std::pair<float, float>>& points, const IRECT& square,
                  const IColor& color, float thickness) {
  // An empty list is possible: the clipper view drops points outside its square and may drop them
  // all.
  if (points.empty()) return;
  g.PathClear();
  bool first = true;
  for (auto [x, y] : points) {
    // x and y are clamped separately, so a curve that leaves the square runs along its border
    // until it comes back.
    x = std::clamp(x, square.L, square.R);
    y = std::clamp(y, square.T, square.B);
    if (first)
      g.PathMoveTo(x, y);
    else
      g.PathLineTo(x, y);
    first = false;
  }
  g.PathStroke(color, thickness);
}

}  // namespace

// Left and right come from the pitch axis, top and bottom from the view. A pitch plane without
// width, such as one not laid out yet, counts as absent. In the fallback a view 1000 wide gives a
// strip of 40, and one 150 wide gives 8 rather than 6.
IRECT WorkAreaOverlayStrip(const DeviceScreen& screen) {
  const IRECT v = screen.View.Rect;
  const DataPixelBridge* pitch = screen.View.Pitch;
  if (pitch != nullptr && pitch->Plane.Rect().W() > 0.f) return IRECT(pitch->Plane.Rect().L, v.T, pitch->Plane.Rect().R, v.B);
  return IRECT(v.L, v.T, v.L + std::max(0.04f * v.W(), 8.f), v.B);
}

// A rectangle of 300 x 100 at the origin gives 100..200 by 0..100. A negative width or height
// gives an empty square at the centre instead of an inverted one.
IRECT CentredSquare(const IRECT& r) {
  const float side = std::max(0.f, std::min(r.W(), r.H()));
  return IRECT(r.MW() - side / 2.f, r.MH() - side / 2.f, r.MW() + side / 2.f, r.MH() + side / 2.f);
}

std::shared_ptr<Plane> AddDrawingRow(DeviceFrame& frame, const std::string& key, double rows,
                                     std::function<void(IGfx&, const IRECT&)> draw) {
  ThumpkinDevice& device = frame.device;
  auto plane = std::make_shared<Plane>();
  plane->Construct(frame.manager.Hub, key, -1, nullptr, nullptr, nullptr, false);
  plane->DrawStyle = false;
  // The draw function lives in the plane's own list, so it holds a raw pointer; a shared one would
  // make the plane keep itself alive.
  Plane::Append(plane->RemoteDrawFuncs, [raw = plane.get(), draw = std::move(draw)](
                                            IGfx* g, ikit::igfx::IControl*, Plane*, const IRECT&) {
    if (g != nullptr) draw(*g, raw->Rect());
  });
  // The row height is set only when the table hands back a row; the plane is returned either way.
  if (auto row = frame.laneTable.AddVariable(key, plane, -1, nullptr, false)) row->Length = rows;
  // Every lane edit runs the device's update request: the view follows.
  std::function<void()> previous = device.requestUpdate;
  // The new request wraps the old one, so rows added earlier still get their redraws. Code that
  // later assigns requestUpdate without calling the previous function cuts all of them off. The
  // weak pointer lets the device's callback outlive the plane without touching it.
  device.requestUpdate = [previous, weak = std::weak_ptr<Plane>(plane)] {
    if (previous) previous();
    if (auto p = weak.lock()) p->Redraw();
  };
  return plane;
}

// The time bridge is looked up anew at each event, so one that appears or changes later is picked
// up. The manager is held by reference and must outlive the plane's handlers.
void ForwardRightButtonToViewPort(Plane& plane, DeviceManager& manager, OwnRightButton own) {
  ForwardRightButtonTo(
      plane,
      [&manager]() -> Plane* {
        DataPixelBridge* time = manager.TimeBridge();
        return time != nullptr ? &time->Plane : nullptr;
      },
      own);
}

void ForwardWheelToViewPort(Plane& plane, DeviceManager& manager) {
  using ikit::igfx::IControl;
  using ikit::igfx::IMouseMod;
  // Inserted at the front so that it runs before the handlers already in the list and can stop
  // them.
  plane.RemotePreMouseWheelFuncs.insert(
      plane.RemotePreMouseWheelFuncs.begin(),
      std::make_shared<PlaneDragFunc>([&plane, &manager](IControl* c, Plane*, const IRECT&, float x, float y, float d,
                                                          float, const IMouseMod& mod) {
        DataPixelBridge* time = manager.TimeBridge();
        // Without a time bridge no flag is raised, so the plane's own wheel handlers run as usual.
        if (time == nullptr) return;
        // The count includes this handler, so more than one means there are others left to stop.
        if (plane.RemotePreMouseWheelFuncs.size() > 1) plane.StopRemotePreMouseWheelFuncs = true;
        plane.StopRemoteMouseWheelFuncs = true;
        time->Plane.MouseWheel(c, time->Plane.Rect(), x, y, d, mod);
      }));
}

// A press decides whether the whole gesture is forwarded; drags and the release then follow that
// decision. The plane and the target function are used at event time, so whatever the target
// function refers to has to live as long as these handlers.
void ForwardRightButtonTo(Plane& plane, std::function<Plane*()> target, OwnRightButton own) {
  using ikit::igfx::IControl;
  using ikit::igfx::IMouseMod;
  // Shared between the press, drag and release handlers, which are separate closures and must see
  // the same value.
  auto forwarding = std::make_shared<bool>(false);
  // Stops the plane's own handling of this event, unless it keeps it: the
  // rest of its Pre list (when there is a rest: a flag left set would skip
  // the next event's first handler) and its main list.
  const auto stop = [own](const auto& pre, bool& stopPre, bool& stopMain) {
    if (own == OwnRightButton::Kept) return;
    if (pre.size() > 1) stopPre = true;
    stopMain = true;
  };
  plane.RemotePreMouseDownFuncs.insert(
      plane.RemotePreMouseDownFuncs.begin(),
      std::make_shared<PlaneMouseFunc>([&plane, forwarding, target, stop](IControl* c, Plane*, const IRECT&, float x,
                                                                          float y, const IMouseMod& mod) {
        Plane* view = target();
        // Other buttons, and presses outside the plane, fall through to the plane's own handlers
        // with no flag raised.
        if (view == nullptr || !mod.R || !plane.Rect().Contains(x, y)) return;
        *forwarding = true;
        stop(plane.RemotePreMouseDownFuncs, plane.StopRemotePreMouseDownFuncs, plane.StopRemoteMouseDownFuncs);
        view->MouseDown(c, view->Rect(), x, y, mod);
      }));
  plane.RemotePreMouseDragFuncs.insert(
      plane.RemotePreMouseDragFuncs.begin(),
      std::make_shared<PlaneDragFunc>([&plane, forwarding, target, stop](IControl* c, Plane*, const IRECT&, float x,
                                                                         float y, float dx, float dy,
                                                                         const IMouseMod& mod) {
        Plane* view = target();
        // Neither the button nor the position is tested again, so a pan goes on when the pointer
        // leaves the plane.
        if (view == nullptr || !*forwarding) return;
        stop(plane.RemotePreMouseDragFuncs, plane.StopRemotePreMouseDragFuncs, plane.StopRemoteMouseDragFuncs);
        view->MouseDrag(c, view->Rect(), x, y, dx, dy, mod);
      }));
  plane.RemotePreMouseUpFuncs.insert(
      plane.RemotePreMouseUpFuncs.begin(),
      std::make_shared<PlaneMouseFunc>([&plane, forwarding, target, stop](IControl* c, Plane*, const IRECT&, float x,
                                                                          float y, const IMouseMod& mod) {
        Plane* view = target();
        // The flag is tested before the target, so a gesture ends here even if the target vanished
        // during the drag. Otherwise the flag would stay set and later drags of another button
        // would be forwarded.
        if (!*forwarding) return;
        *forwarding = false;
        stop(plane.RemotePreMouseUpFuncs, plane.StopRemotePreMouseUpFuncs, plane.StopRemoteMouseUpFuncs);
        if (view != nullptr) view->MouseUp(c, view->Rect(), x, y, mod);
      }));
  plane.RemotePreMouseDoubleFuncs.insert(
      plane.RemotePreMouseDoubleFuncs.begin(),
      std::make_shared<PlaneMouseFunc>([&plane, target, stop](IControl* c, Plane*, const IRECT&, float x, float y,
                                                              const IMouseMod& mod) {
        Plane* view = target();
        // A double-click does not use the gesture flag, so it repeats the tests of the press.
        if (view == nullptr || !mod.R || !plane.Rect().Contains(x, y)) return;
        stop(plane.RemotePreMouseDoubleFuncs, plane.StopRemotePreMouseDoubleFuncs, plane.StopRemoteMouseDoubleFuncs);
        view->MouseDouble(c, view->Rect(), x, y, mod);
      }));
}

void DrawSaturatorView(IGfx& g, const IRECT& r, double a, double k, double p, double e, const IColor& background,
                       const IColor& curve) {
  const IRECT s = CentredSquare(r);
  const int n = static_cast<int>(s.W());
  // Below two pixels the sample step would divide by n - 1 = 0.
  if (n < 2) return;
  g.FillRoundRect(background, s, 0.2f * s.W());
  // Dividing by the output at input 1 makes the curve pass through (1, 1) whatever the drive. The
  // floor of 0.1 keeps a tiny, zero or negative output from blowing the curve up or flipping it.
  const double norm = std::max(SaturatorTransfer(1.0, a, k, p, e), 0.1);
  std::vector<std::pair<float, float>> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // One sample per pixel column, from -2 at i = 0 to 2 at i = n - 1; with n = 101, i = 50 gives
    // 0.
    const float x = 4.f * float(i) / float(n - 1) - 2.f;
    const float y = static_cast<float>(SaturatorTransfer(x, a, k, p, e) / norm);
    // Screen y grows downwards, hence 2 - y: the point (1, 1) lands three quarters across and one
    // quarter down.
    points.emplace_back(s.L + s.W() * (x + 2.f) / 4.f, s.T + s.W() * (2.f - y) / 4.f);
  }
  StrokeInside(g, points, s, curve, 1.f);
}

void DrawClipperView(IGfx& g, const IRECT& r, ClipCurve curve) {
  const IRECT s = CentredSquare(r);
  const int n = static_cast<int>(s.W());
  if (n < 2) return;
  g.FillRoundRect(kViewBackground, s, 0.2f * s.W());
  const float h = static_cast<float>(curve.ceiling);
  // The value at the top edge. Ceilings below 0.495 scale the view with them, so their line stays
  // 67 % of the way down; a ceiling of 1 gives 1.5 and a line one third down. Above 1.5 the top
  // follows the ceiling, and the small addition keeps the divisor in yAt above zero when the
  // ceiling is 0.
  const float top = std::max(h + 1e-6f, std::min(h / 0.33f, 1.5f));
  // Moves the curve sideways until the input equal to the ceiling is at the centre. In a square
  // 200 wide a ceiling of 0.5 would sit at 50, so the shift is +50; a ceiling of 1 needs none.
  const float shift = s.MW() - (s.L + s.W() * h / 2.f);
  const auto yAt = [&](float value) { return s.T + s.W() * std::clamp((top - value) / top, 0.f, 1.f); };
  g.DrawLine(kCeilingLine, s.L, yAt(h), s.R, yAt(h), nullptr, 2.f);
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < n; ++i) {
    const float x = 2.f * float(i) / float(n - 1);
    const float px = s.L + s.W() * x / 2.f + shift;
    // Shifted points outside the square are dropped, since StrokeInside would pile them up on the
    // edge as a vertical line.
    if (px < s.L || px > s.R) continue;
    const float y = static_cast<float>(curve.Evaluate(x));
    points.emplace_back(px, yAt(std::clamp(y, 0.f, top)));
  }
  StrokeInside(g, points, s, kViewCurve, 2.f);
}

void DrawSaturatorIcon(IGfx& g, const IRECT& r) {
  // A 52 x 14 drawing: a curve that rises steeply and flattens out.
  const float scale = std::min(r.W() / 52.f, r.H() / 14.f);
  if (scale <= 0.f) return;
  // The origin is set back by half the drawing, 26 x 7 units, to centre it. A rectangle of 104 x
  // 56 gives scale 2, limited by the width.
  const float x0 = r.MW() - 26.f * scale, y0 = r.MH() - 7.f * scale;
  const auto X = [&](float x) { return x0 + x * scale; };
  const auto Y = [&](float y) { return y0 + y * scale; };
  g.PathClear();
  g.PathMoveTo(X(0.5f), Y(13.054f));
  g.PathCubicBezierTo(X(3.375f), Y(8.865f), X(9.124f), Y(0.487f), X(16.937f), Y(0.515f));
  g.PathCubicBezierTo(X(28.037f), Y(0.554f), X(50.462f), Y(0.467f), X(50.51f), Y(0.515f));
  g.PathStroke(kViewCurve, 1.f);
}

void DrawClipperIcon(IGfx& g, const IRECT& r) {
  // A pair of scissors, 0.7 of the fitted size: two rings and two crossed blades.
  const float side = 0.7f * std::min(r.W() / 111.f, r.H() / 57.f);
  if (side <= 0.f) return;
  const float cx = r.MW(), cy = r.MH();
  const auto X = [&](float x) { return cx + (x - 55.5f) * side; };
  const auto Y = [&](float y) { return cy + (y - 28.5f) * side; };
  const float ring = 11.f * side;
  // Rings and blades mirror each other about y = 28.5, the middle of the 57-unit drawing: 12 pairs
  // with 45, 16 with 41 and 52 with 5.
  for (float ringY : {12.f, 45.f}) {
    g.PathClear();
    g.PathArc(X(14.f), Y(ringY), ring, 0.f, 360.f);
    g.PathStroke(kViewCurve, 4.f * side);
  }
  for (auto [fromY, toY] : {std::pair{16.f, 52.f}, std::pair{41.f, 5.f}}) {
    g.PathClear();
    g.PathMoveTo(X(24.f), Y(fromY));
    g.PathLineTo(X(108.f), Y(toY));
    // The third corner lies 6 units back towards the other blade's side, up for the falling blade
    // and down for the rising one, which gives each a pointed tip.
    g.PathLineTo(X(100.f), Y(toY + (toY > fromY ? -6.f : 6.f)));
    g.PathClose();
    g.PathFill(kViewCurve);
  }
}

void DrawDisperserIcon(IGfx& g, const IRECT& r) {
  // A 52 x 14 drawing: a wave whose swings drift apart.
  const float scale = std::min(r.W() / 52.f, r.H() / 14.f);
  if (scale <= 0.f) return;
  const float x0 = r.MW() - 26.f * scale, y0 = r.MH() - 7.f * scale;
  const auto X = [&](float x) { return x0 + x * scale; };
  const auto Y = [&](float y) { return y0 + y * scale; };
  g.PathClear();
  g.PathMoveTo(X(1.f), Y(13.f));
  // The control points either side of each joint share its y, so the tangents are level there and
  // the wave has no kinks.
  g.PathCubicBezierTo(X(6.f), Y(11.f), X(10.f), Y(8.f), X(16.f), Y(8.f));
  g.PathCubicBezierTo(X(21.f), Y(8.f), X(24.f), Y(11.f), X(28.f), Y(11.f));
  g.PathCubicBezierTo(X(33.f), Y(11.f), X(36.f), Y(7.f), X(40.f), Y(7.f));
  g.PathCubicBezierTo(X(44.f), Y(7.f), X(48.f), Y(9.f), X(51.f), Y(9.f));
  g.PathStroke(kViewCurve, 1.f);
}

void DrawDistortionIcon(IGfx& g, const IRECT& r) {
  // A 350 x 230 drawing: two bent uprights crossed by two bent bars.
  const float scale = std::min(r.W() / 350.f, r.H() / 230.f);
  if (scale <= 0.f) return;
  const float x0 = r.MW() - 175.f * scale, y0 = r.MH() - 115.f * scale;
  const auto X = [&](float x) { return x0 + x * scale; };
  const auto Y = [&](float y) { return y0 + y * scale; };
  // The stroke scales with the drawing, unlike the fixed 1-pixel lines of the saturator and
  // disperser icons.
  const float width = 13.33f * scale;
  for (float x : {120.f, 230.f}) {
    g.PathClear();
    g.PathMoveTo(X(x - 20.f), Y(10.f));
    g.PathCubicBezierTo(X(x + 30.f), Y(80.f), X(x - 30.f), Y(150.f), X(x + 20.f), Y(220.f));
    g.PathStroke(kViewCurve, width);
  }
  for (float y : {80.f, 150.f}) {
    g.PathClear();
    g.PathMoveTo(X(10.f), Y(y + 15.f));
    g.PathCubicBezierTo(X(120.f), Y(y - 25.f), X(230.f), Y(y + 25.f), X(340.f), Y(y - 15.f));
    g.PathStroke(kViewCurve, width);
  }
}

namespace {

// One crescent of a 50 x 200 drawing fitted into box, opening to the right
// (or to the left when mirrored).
void FillCrescent(IGfx& g, const IRECT& box, bool mirrored) {
  const float scale = std::min(box.W() / 50.f, box.H() / 200.f);
  if (scale <= 0.f) return;
  const float x0 = box.MW() - 25.f * scale, y0 = box.MH() - 100.f * scale;
  // Mirroring replaces x by 50 - x, so the tips at 42 move to 8 within the same box.
  const auto X = [&](float x) { return mirrored ? x0 + (50.f - x) * scale : x0 + x * scale; };
  const auto Y = [&](float y) { return y0 + y * scale; };
  g.PathClear();
  g.PathMoveTo(X(42.f), Y(180.f));
  // The outer edge runs from the bottom tip to the top one and the inner edge returns. Halfway
  // they are at x = 7.5 and 28.5, so the crescent is 21 units thick there and closes to points at
  // both ends.
  g.PathCubicBezierTo(X(-4.f), Y(140.f), X(-4.f), Y(60.f), X(42.f), Y(20.f));
  g.PathCubicBezierTo(X(24.f), Y(60.f), X(24.f), Y(140.f), X(42.f), Y(180.f));
  g.PathClose();
  g.PathFill(IColor(255, 0xfa, 0xfa, 0xfa));
}

}  // namespace

void DrawRoomPicture(IGfx& g, const IRECT& r, float s, float t, const IColor* background) {
  if (r.W() <= 0.f || r.H() <= 0.f) return;
  s = std::clamp(s, 0.f, 1.f);
  t = std::clamp(t, 0.f, 1.f);
  if (background != nullptr) g.FillRoundRect(*background, r, 0.2f * std::min(r.W(), r.H()));
  // Size position 0 still draws at half scale, and 1 fills the slots.
  const float grow = 0.5f + 0.5f * s;
  // The side margin shrinks from 15 % of the width at t = 0 to nothing at t = 1, which spreads the
  // crescents outwards.
  const float margin = 0.15f * (1.f - t);
  const float cx = r.MW(), cy = r.MH();
  const float left = r.L + margin * r.W(), right = r.L + (1.f - margin) * r.W();
  const auto crescent = [&](float slotL, float slotW, float f, bool mirrored) {
    const float w = f * slotW * grow, h = f * r.H() * grow;
    const float mx = slotL + slotW / 2.f;
    FillCrescent(g, IRECT(mx - w / 2.f, cy - h / 2.f, mx + w / 2.f, cy + h / 2.f), mirrored);
  };
  // Each half is cut into three equal slots, the outermost holding the largest crescent and the
  // inner ones 2/3 and 1/3 of it. With a width of 300 from 0 and t = 0, left is 45 and the slots
  // start at 45, 80 and 115.
  const float a = (cx - left) / 3.f;
  for (int j = 0; j < 3; ++j) crescent(left + float(j) * a, a, 1.f - float(j) / 3.f, false);
  const float b = (right - cx) / 3.f;
  // Slots are counted from the right edge inwards here, so i = 0 is again the outermost and
  // largest.
  for (int i = 0; i < 3; ++i) crescent(cx + float(2 - i) * b, b, 1.f - float(i) / 3.f, true);
}

}  // namespace VELMOR
