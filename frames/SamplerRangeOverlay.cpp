// The sampler's range overlay. Thread: ui (see SamplerRangeOverlay.h).
#include "frames/SamplerRangeOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/DeviceManager.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

const IColor kOverlayLine(255, 240, 240, 240);
const IColor kOverlayOrange(255, 255, 127, 0);

// All four edges count as inside, so adjoining zones share their border line; the order in HitTest
// decides who gets it.
bool Holds(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

}  // namespace

// With u = 20 and x = 100 the left triangle runs from its base at 88 to its tip at 70, the right
// one from 112 to 130, and both reach 7 pixels above and below y. The 24 pixels between the bases
// stay free for the marker line.
void DrawRangeHandle(IGfx& g, float x, float y, float u) {
  const float top = y - 0.35f * u, bottom = y + 0.35f * u;
  // Left box x - 1.5u .. x - 0.6u pointing left, right box pointing right.
  g.FillTriangle(kOverlayOrange, x - 0.6f * u, top, x - 0.6f * u, bottom, x - 1.5f * u, y);
  g.FillTriangle(kOverlayOrange, x + 0.6f * u, top, x + 0.6f * u, bottom, x + 1.5f * u, y);
}

SamplerRangeOverlay::SamplerRangeOverlay(SamplerDevice& sampler, DeviceManager& deviceManager, BezierChain& curve)
    : device(sampler), manager(deviceManager), chain(curve) {
  const IRECT view = manager.Screen.View.Rect;
  plane.Construct(manager.Hub, device.Name() + ":P_SampleControl", -1, &view, nullptr, nullptr, false);
  plane.DrawStyle = false;
  plane.SetIgnoreMouse(false);
  InstallHandlers();
}

// Looked up anew on each call and may be null, so each caller checks the result before using it.
DataPixelBridge* SamplerRangeOverlay::Time() const {
  return manager.TimeBridge();
}

Plane* SamplerRangeOverlay::ViewPortPlane() const {
  DataPixelBridge* time = Time();
  return time != nullptr ? &time->Plane : nullptr;
}

float SamplerRangeOverlay::SizeUnit() const { return SizeUnitOf(manager.Hub, 1.f); }

// When the view port is split along x, the limit moves right by the split's share of the width: a
// left edge of 100, a width of 800 and a fraction of 0.25 give 300.
float SamplerRangeOverlay::LeftLimit() const {
    const DeviceScreen::ViewPort& view = manager.Screen.View;
  return view.SplitAlongX ? view.Rect.L + view.SplitFraction * view.Rect.W() : view.Rect.L;
}

float SamplerRangeOverlay::RightLimit() const {
  return manager.Screen.View.SecondLeft;
}

float SamplerRangeOverlay::Top() const {
  return manager.Screen.View.Rect.T;
}

float SamplerRangeOverlay::Bottom() const {
  return manager.Screen.View.Rect.B;
}

// Without a scale the middle of the work area stands in, so the zones and the curve's rectangle
// still have a lower and an upper half.
float SamplerRangeOverlay::ZeroLine() const {
  const DataPixelBridge* scale = manager.Screen.View.Scale;
  if (scale == nullptr) return 0.5f * (Top() + Bottom());
  return static_cast<float>(scale->DataToPixel(0.5));
}

// The time axis takes positions as a fraction of Resolution: with a resolution of 44100, position
// 11025.7 truncates to 11025 and is looked up as 0.25. A missing or zero resolution maps to data
// 0, which avoids the division; a missing axis gives the plane's left edge.
float SamplerRangeOverlay::PixelOf(double position, bool truncate) const {
  const DataPixelBridge* time = Time();
  if (time == nullptr) return plane.Rect().L;
  const int n = time->Resolution != nullptr ? *time->Resolution : 0;
  const double p = truncate ? std::trunc(position) : position;
  return static_cast<float>(time->DataToPixel(n != 0 ? p / n : 0.0));
}

// The distance is laid off from the axis's start pixel and converted there, so the result is a
// length as long as that pixel stands for data 0. Callers pass a magnitude and put the sign back
// themselves. Without an axis or a resolution the result is 0 and a drag moves nothing.
double SamplerRangeOverlay::SamplesOf(double pixels) const {
  const DataPixelBridge* time = Time();
  if (time == nullptr || time->Resolution == nullptr) return 0.0;
  return *time->Resolution * time->PixelToData(time->GetStartPixel() + pixels);
}

// Depends on the modifier as well as on the current zoom and scroll, so it is run again before
// each draw, hover test and press. With a left limit of 100 and a start at pixel 60, startOverflow
// becomes -40 and the marker is placed at 100.
void SamplerRangeOverlay::UpdateMarkers() {
  const float xs = PixelOf(device.Modifier.DestStart, true);
  const float xe = PixelOf(device.Modifier.DestEnd, true);
  const float left = LeftLimit(), right = RightLimit();
  startOverflow = xs < left ? xs - left : 0.0;
  endOverflow = xe > right ? xe - right : 0.0;
  startHandleX = std::max(left, xs);
  endHandleX = std::min(right, xe);
  UpdateZones();
}

// The side margin follows the gap between the markers. With u = 20, a gap of 1000 gives 10, half
// of u, so the zone ends where the grab strips begin. A gap of 100 gives 5, so the zone reaches 5
// pixels into each strip and, being tested first, takes those presses.
IRECT SamplerRangeOverlay::MoveZoneRect() const {
  const float u = SizeUnit();
  const float gap = endHandleX - startHandleX;
  const float margin = u < 0.05f * gap ? 0.5f * u : 0.05f * gap;
  const float y0 = ZeroLine(), g = LowerMiddle();
  const float inset = 0.05f * (g - y0);
  return IRECT(startHandleX + margin, y0 + inset, endHandleX - margin, g - inset);
}

// Each rectangle sits at its Zone value minus one; HitTest relies on that order. The strips are
// one size unit wide, centred on the drawn markers, not on positions out of view.
void SamplerRangeOverlay::UpdateZones() {
  halfGrabWidth = SizeUnit() / 2.f;
  const float h = halfGrabWidth, sx = startHandleX, ex = endHandleX;
  const float y0 = ZeroLine(), g = LowerMiddle(), b = Bottom();
  zoneRects[0] = MoveZoneRect();
  zoneRects[1] = IRECT(sx - h, g, sx + h, b);
  zoneRects[2] = IRECT(ex - h, g, ex + h, b);
  zoneRects[3] = IRECT(sx - h, y0, sx + h, g);
  zoneRects[4] = IRECT(ex - h, y0, ex + h, g);
}

// The first match wins, which settles overlaps: on the line shared by both halves a trim strip
// beats the stretch strip above it, and when the two markers nearly touch, the start's strip beats
// the end's of the same half.
int SamplerRangeOverlay::HitTest(float x, float y) const {
  for (size_t i = 0; i < zoneRects.size(); ++i)
    if (Holds(zoneRects[i], x, y)) return static_cast<int>(i) + 1;
  return None;
}

// Uses the unclamped, untruncated positions, unlike the markers: the curve keeps the sample's full
// span when part of it is scrolled out of view, so its shape isn't squeezed into the visible part.
void SamplerRangeOverlay::UpdateCurveRect() {
  if (chain.Plane.Layout == nullptr) return;
  float top = Top();
  const DeviceScreen& screen = manager.Screen;
  if (screen.View.Scale != nullptr) top = screen.View.Scale->GetDataRect(true).T;
  // Pixels grow downwards, so the larger value is the lower line; this keeps the curve from
  // reaching above the split line.
  top = std::max(top, screen.SplitLine());
  const IRECT r(PixelOf(device.Modifier.DestStart, false), top, PixelOf(device.Modifier.DestEnd, false), ZeroLine());
  chain.Plane.Layout->SetRect(r, true);
}

// Refreshes markers and zones first, so that the lines, the highlight and the next hit test agree
// after a zoom or scroll. The curve's rectangle is brought up to date at the end for the same
// reason.
void SamplerRangeOverlay::Draw(IGfx& g) {
  if (device.CurrentSample == nullptr) return;
  UpdateMarkers();
  const float u = SizeUnit();
  const float sx = startHandleX, ex = endHandleX;
  const float y0 = ZeroLine(), mid = LowerMiddle(), b = Bottom();
  // Solid start, solid end, dotted start, dotted end.
  IColor colors[4] = {kOverlayLine, kOverlayLine, kOverlayLine, kOverlayLine};
  float widths[4] = {0.05f * u, 0.05f * u, 0.05f * u, 0.05f * u};
  // Maps the zone to its line's index in the arrays above: the stretch zones light the solid upper
  // lines, the trim zones the dotted lower ones. Move and None give -1 and light no line.
  const int lit = hoverZone == StretchStart ? 0 : hoverZone == StretchEnd ? 1 : hoverZone == TrimStart ? 2
                  : hoverZone == TrimEnd                                    ? 3
                                                                            : -1;
  if (lit >= 0) {
    colors[lit] = kOverlayOrange;
    widths[lit] = 0.1f * u;
  }
  if (hoverZone == Move) {
    const IRECT& r = zoneRects[0];
    g.FillRoundRect(kOverlayOrange, r, 0.2f * std::min(r.W(), r.H()));
  }
  // The arrows follow the pointer's height but stay on the marker's x.
  float pointerX = 0.f, pointerY = 0.f;
  g.GetMouseLocation(pointerX, pointerY);
  if (hoverZone == TrimStart || hoverZone == StretchStart) DrawRangeHandle(g, sx, pointerY, u);
  if (hoverZone == TrimEnd || hoverZone == StretchEnd) DrawRangeHandle(g, ex, pointerY, u);
  g.DrawLine(colors[0], sx, y0, sx, mid, nullptr, widths[0]);
  g.DrawLine(colors[1], ex, y0, ex, mid, nullptr, widths[1]);
  g.DrawDottedLine(colors[2], sx, mid, sx, b, nullptr, widths[2], 4.f);
  g.DrawDottedLine(colors[3], ex, mid, ex, b, nullptr, widths[3], 4.f);
  UpdateCurveRect();
}

void SamplerRangeOverlay::MouseOver(float x, float y, const IMouseMod& mod) {
  // During a drag the zone stays as it was at the press; testing again would switch the edit
  // whenever the pointer crossed another zone.
  if (!dragging) {
    if (device.CurrentSample != nullptr) {
      UpdateMarkers();
      hoverZone = HitTest(x, y);
    } else {
      hoverZone = None;
    }
  }
  if (hoverZone != None) {
    // Drops the curve's own hover state, so that a curve point and a zone aren't highlighted
    // together.
    chain.Mode = kCurveModeIdle;
    chain.Hovered = nullptr;
    chain.Redraw();
  } else if (!dragging) {
    chain.Plane.MouseOver(chain.Plane.Control, chain.Plane.Rect(), x, y, mod);
  }
  plane.Redraw();
}

bool SamplerRangeOverlay::Press(float x, float y, const IMouseMod& mod) {
  // Tested before the zones, so a right press on a marker edits nothing. It returns true although
  // no zone is held.
  if (mod.R) {
    rightGesture = true;
    hoverZone = None;
    if (Plane* view = ViewPortPlane()) view->MouseDown(view->Control, view->Rect(), x, y, mod);
    return true;
  }
  rightGesture = false;
  if (device.CurrentSample != nullptr) {  // the zone under the press, even without a hover before it
    UpdateMarkers();
    hoverZone = HitTest(x, y);
  }
  if (hoverZone != None) {
    // Marks an edge whose overflow is still to be folded in by the first DragBy. Move is left out,
    // since it shifts the whole sample and needs no edge at the limit.
    edgeGrabbed = hoverZone != Move;
    dragging = true;
    return true;
  }
  chain.Plane.MouseDown(chain.Plane.Control, chain.Plane.Rect(), x, y, mod);
  return false;
}

// The overflow is applied as a source edge shift for the stretch zones too. With a start 40 pixels
// left of the limit, the start edge is shifted right by the samples worth 40 pixels; an end beyond
// its limit is shifted left. Clearing the overflows and the flag keeps later steps of the same
// drag from trimming again.
void SamplerRangeOverlay::CorrectFirstMove() {
  // The grabbed marker was drawn at its limit: its edge comes there first.
  SampleModifier& m = device.Modifier;
  if ((hoverZone == TrimStart || hoverZone == StretchStart) && startOverflow != 0.0)
    m.Shift(SamplesOf(std::fabs(startOverflow)), SampleModifier::kSourceEdge, true);
  if ((hoverZone == TrimEnd || hoverZone == StretchEnd) && endOverflow != 0.0)
    m.Shift(-SamplesOf(std::fabs(endOverflow)), SampleModifier::kSourceEdge, false);
  startOverflow = endOverflow = 0.0;
  edgeGrabbed = false;
}

void SamplerRangeOverlay::DragBy(float x, float y, float dx, float dy, const IMouseMod& mod) {
  // The remembered flag keeps a gesture begun with the right button at the view port even if a
  // later event no longer reports that button.
  if (mod.R || rightGesture) {
    if (Plane* view = ViewPortPlane()) view->MouseDrag(view->Control, view->Rect(), x, y, dx, dy, mod);
    hoverZone = None;
    UpdateCurveRect();
    return;
  }
  // Must come before this step's own shift, which then starts from the edge at the limit where the
  // marker was drawn.
  if (edgeGrabbed) CorrectFirstMove();
  // SamplesOf takes a distance, so the direction is put back afterwards: dx = -8 gives minus the
  // samples worth 8 pixels.
  const double d = dx == 0.f ? 0.0 : std::copysign(SamplesOf(std::fabs(dx)), static_cast<double>(dx));
  SampleModifier& m = device.Modifier;
  // Shift's last argument picks the edge, true for the start and false for the end. Trims act on
  // the source edge, stretches on the destination edge.
  switch (hoverZone) {
    case Move: m.Shift(d, SampleModifier::kMove, false); break;
    case TrimStart: m.Shift(d, SampleModifier::kSourceEdge, true); break;
    case TrimEnd: m.Shift(d, SampleModifier::kSourceEdge, false); break;
    case StretchStart: m.Shift(d, SampleModifier::kDestEdge, true); break;
    case StretchEnd: m.Shift(d, SampleModifier::kDestEdge, false); break;
    default: break;
  }
  if (hoverZone != None) {
    // A purely vertical step has d = 0 and doesn't count as a change, so a press that moves
    // nothing sideways won't mark the device as interacted on release.
    if (d != 0.0) m.Changed = true;
    device.needsUpdate = true;
    onEdited();
  } else {
    chain.Plane.MouseDrag(chain.Plane.Control, chain.Plane.Rect(), x, y, dx, dy, mod);
  }
  UpdateCurveRect();
  plane.Redraw();
}

void SamplerRangeOverlay::Release(float x, float y, const IMouseMod& mod) {
  if (rightGesture) {
    if (Plane* view = ViewPortPlane()) view->MouseUp(view->Control, view->Rect(), x, y, mod);
    rightGesture = false;
  }
  // The curve gets the release if it is in a gesture of its own; after a zone drag it is normally
  // idle and is left alone.
  if (chain.Mode != kCurveModeIdle) chain.Plane.MouseUp(chain.Plane.Control, chain.Plane.Rect(), x, y, mod);
  // Changed must be read before it is cleared below. It gathers over the whole drag, so interacted
  // is set once per gesture, not per step.
  if (device.Modifier.Changed) device.interacted = true;
  device.Modifier.Changed = false;
  dragging = false;
  edgeGrabbed = false;
  plane.Redraw();
}

// Acts on the zone found by the last hover or press, without a new hit test. On a trim or stretch
// zone a left double click edits nothing.
void SamplerRangeOverlay::DoubleClick(float x, float y, const IMouseMod& mod) {
  if (mod.R) {
    if (Plane* view = ViewPortPlane()) view->MouseDouble(view->Control, view->Rect(), x, y, mod);
    return;
  }
  if (hoverZone == None) {
    chain.Plane.MouseDouble(chain.Plane.Control, chain.Plane.Rect(), x, y, mod);
  } else if (hoverZone == Move) {
    device.ResetSample();
    onEdited();
  }
  plane.Redraw();
}

// The handlers capture this, so the overlay must stay at the same address for as long as its plane
// can run them.
void SamplerRangeOverlay::InstallHandlers() {
  Plane::Append(plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) Draw(*g);
  });
  Plane::Append(plane.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                   const IMouseMod& mod) { MouseOver(x, y, mod); });
  Plane::Append(plane.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                   const IMouseMod& mod) { Press(x, y, mod); });
  Plane::Append(plane.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, float dx,
                                                   float dy, const IMouseMod& mod) { DragBy(x, y, dx, dy, mod); });
  Plane::Append(plane.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                 const IMouseMod& mod) { Release(x, y, mod); });
  Plane::Append(plane.RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                     const IMouseMod& mod) { DoubleClick(x, y, mod); });
  // The wheel zooms and scrolls the work area (the curve beneath hands it on too).
  Plane::Append(plane.RemoteMouseWheelFuncs, [this](IControl* control, Plane*, const IRECT&, float x, float y,
                                                    float d, float, const IMouseMod& mod) {
    // The view port's zoom or scroll moves the pixels of the sample's ends, so the curve's
    // rectangle is laid out again right after it.
    if (Plane* view = ViewPortPlane()) view->MouseWheel(control, view->Rect(), x, y, d, mod);
    UpdateCurveRect();
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    hoverZone = None;
    plane.Redraw();
  });
}

}  // namespace VELMOR
