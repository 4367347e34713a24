// VELMOR::DataPixelBridge: view mathematics, mapping queries and the glide.
// Thread: ui. Owns what the header says.
#include "planes/DataPixelBridge.h"

#include "planes/SteadyClock.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// Length in milliseconds of the slowdown after a release. StepInertia uses it both for the decay
// curve and to decide when the glide ends.
constexpr double kGlideMs = 4000.0;
constexpr double kGoldenRatio = 1.618033988749895;
constexpr float kLowestFloat = std::numeric_limits<float>::lowest();

// True when no field is NaN or infinite. SetViewFromPixels tests every new view with it before
// storing, since one bad value in Current would spread to each later view derived from it.
bool Finite(const DataPixelBridgeView& v) {
  return std::isfinite(v.Z) && std::isfinite(v.PSP) && std::isfinite(v.PEP) && std::isfinite(v.DS) &&
         std::isfinite(v.DE);
}

}  // namespace

// The callbacks start as functions that do nothing, because the methods below call them without
// testing whether an owner has set one.
DataPixelBridge::DataPixelBridge()
    : OnViewChanged([] {}), OnReset([] {}), AdjustView([](View*) {}), OnRelease([](View*) {}),
      OnViewEdited([] {}) {}

IRECT DataPixelBridge::PlaneRect() const { return Plane.Layout->Rect; }

void DataPixelBridge::RequestRedraw() { Plane.Redraw(); }

// The order matters: the plane exists before handlers are appended to it, and Resolution points at
// a value before ResetView, whose Scroll skips placing the data while Resolution is null. The
// bridge owns the default of 100; Resolution is a plain pointer, so whatever it is later pointed
// at must outlive its use here.
void DataPixelBridge::Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const IRECT* rect,
                                const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager) {
  Hub = hub;
  Plane.Construct(hub, name, paramIdx, rect, style, parent, useLayoutManager);
  RemoteFunctions();
  Plane.DrawStyle = false;
  mOwnResolution = std::make_unique<int32_t>(100);
  Resolution = mOwnResolution.get();
  ResetView(true, false);
}

// Each handler with a body captures this, so the bridge must stay at the same address for as long
// as the plane can call them.
void DataPixelBridge::RemoteFunctions() {
  using ikit::igfx::IControl;
  using ikit::igfx::IGfx;
  VELMOR::Plane::Append(Plane.RemoteDrawFuncs, [](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) {});
  VELMOR::Plane::Append(Plane.RemoteMouseDownFuncs,
                        [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                          HandleMouseDown(x, y, mod);
                        });
  VELMOR::Plane::Append(Plane.RemoteMouseDragFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y,
                                                           float dx, float dy, const IMouseMod& mod) {
    HandleMouseDrag(x, y, dx, dy, mod);
  });
  VELMOR::Plane::Append(Plane.RemoteMouseUpFuncs,
                        [this](IControl*, VELMOR::Plane* p, const IRECT&, float, float, const IMouseMod& mod) {
                          // Position and velocity come from the plane's own tracking, not from the
                          // event's coordinates, which are ignored here.
                          HandleMouseUp(mod, p->MovedBeyondClick, p->X, p->Y, p->VelocityX, p->VelocityY);
                        });
  VELMOR::Plane::Append(Plane.RemoteMouseDoubleFuncs,
                        [this](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod& mod) {
                          HandleMouseDouble(mod);
                        });
  VELMOR::Plane::Append(Plane.RemoteMouseWheelFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float x,
                                                            float y, float d1, float d2, const IMouseMod& mod) {
    HandleMouseWheel(x, y, d1, d2, mod);
  });
  VELMOR::Plane::Append(Plane.RemoteMouseWheelEndFuncs,
                        [this](IControl*, VELMOR::Plane*, const IRECT&, float, float, float, float,
                               const IMouseMod&) { HandleMouseWheelEnd(); });
  VELMOR::Plane::Append(Plane.RemoteOnResizeFuncs,
                        [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { HandleResize(); });
}

double DataPixelBridge::Extent() const { return Horizontal ? PlaneRect().W() : PlaneRect().H(); }

std::string DataPixelBridge::GetViewState() const { return BridgeViewToText(Current); }

// False means the text gave no view and Current is untouched. On success no callback runs, so a
// caller that needs listeners to follow must tell them itself.
bool DataPixelBridge::SetViewState(const StorageItem& node, std::string_view text) {
  const std::optional<View> view = BridgeViewFromText(node, text, Current);
  if (!view) return false;
  // The gesture limits follow the resolution and the plane's size, which may
  // differ from those the view was saved with (an owner often restores its
  // view before it sets its resolution): a zoom beyond them is brought to the
  // nearer limit about the plane's middle rather than refused.
  constexpr double kSlack = 1e-9;
  const double low = MinGestureZoom();
  const double high = MaxGestureZoom();
  // The relative slack lets a zoom that sits on a limit, give or take rounding, keep its exact
  // saved ends instead of being rebuilt.
  if (view->Z < low * (1.0 - kSlack) || view->Z > high * (1.0 + kSlack)) {
    Current = WithZoomAboutTheMiddle(*view, std::clamp(view->Z, low, high));
  } else {
    Current = *view;
  }
  return true;
}

DataPixelBridge::View DataPixelBridge::WithZoomAboutTheMiddle(const View& view, double zoom) const {
  // Positions along the plane are fractions of its extent; the data spans
  // PSP ... PEP. The data position under the middle (0.5) stays.
  // The new span is the zoom itself (the data's length in plane extents):
  // a text may carry a zoom that disagrees with its ends, and scaling its
  // span by zoom / Z would then give ends too close together (or too far
  // apart) to be written and read back.
  const double span = view.PEP - view.PSP;
  // With PSP 0, PEP 2 and a new zoom of 1, the middle is data position 0.25. The new ends are 0.25
  // and 1.25, and the plane's edges then show data from -0.25 to 0.75.
  const double middle = (0.5 - view.PSP) / span;
  const double newSpan = zoom;
  View v = view;
  v.Z = zoom;
  v.PSP = 0.5 - middle * newSpan;
  v.PEP = v.PSP + newSpan;
  // The data positions at the plane's two edges (a vertical bridge that runs
  // downwards has its low edge at the bottom, where the axis ends).
  const double atAxisStart = -v.PSP / newSpan;
  const double atAxisEnd = (1.0 - v.PSP) / newSpan;
  const bool lowEdgeAtAxisEnd = !Horizontal && !Inverted;
  v.DS = lowEdgeAtAxisEnd ? atAxisEnd : atAxisStart;
  v.DE = lowEdgeAtAxisEnd ? atAxisStart : atAxisEnd;
  return v;
}

// Margins are fractions of the plane's extent, not pixels.
void DataPixelBridge::SetMargins(float margin) {
  MarginStart = margin;
  MarginEnd = margin;
}

// Together with MaxGestureZoom this puts MinZoom and the resolution limit in order, whichever is
// larger, so low never exceeds high, as std::clamp requires. With Resolution 1000, width 500 and
// ZoomInLimit 0.5 the limit is 4; a MinZoom of 1 then gives the range 1 to 4.
double DataPixelBridge::MinGestureZoom() const {
  const double w = PlaneRect().W();
  if (Resolution == nullptr || w <= 0.0) return std::min<double>(MinZoom, std::numeric_limits<double>::max());
  const double limit = (*Resolution / w) / ZoomInLimit;
  return std::min<double>(MinZoom, limit);
}

double DataPixelBridge::MaxGestureZoom() const {
  const double w = PlaneRect().W();
  // Without a resolution or a width there is no limit to derive, so the upper bound is left open.
  if (Resolution == nullptr || w <= 0.0) return std::numeric_limits<double>::max();
  const double limit = (*Resolution / w) / ZoomInLimit;
  return std::max<double>(MinZoom, limit);
}

// --- mapping queries -------------------------------------------------------

double DataPixelBridge::GetStartPixel() const {
  const IRECT p = PlaneRect();
  if (Horizontal) return p.L + p.W() * Current.PSP;
  // An inverted bridge measures its fractions upwards from the bottom. On a plane from 100 to 300,
  // a PSP of 0.25 is pixel 250 when inverted and 150 when not.
  return Inverted ? p.B - p.H() * Current.PSP : p.T + p.H() * Current.PSP;
}

double DataPixelBridge::GetEndPixel() const {
  const IRECT p = PlaneRect();
  if (Horizontal) return p.L + p.W() * Current.PEP;
  return Inverted ? p.B - p.H() * Current.PEP : p.T + p.H() * Current.PEP;
}

double DataPixelBridge::GetClampedStartPixel() const {
  const IRECT p = PlaneRect();
  return Horizontal ? std::clamp<double>(GetStartPixel(), p.L, p.R) : std::clamp<double>(GetStartPixel(), p.T, p.B);
}

double DataPixelBridge::GetClampedEndPixel() const {
  const IRECT p = PlaneRect();
  return Horizontal ? std::clamp<double>(GetEndPixel(), p.L, p.R) : std::clamp<double>(GetEndPixel(), p.T, p.B);
}

// Unclamped, the rectangle may reach far outside the plane, which the mapping and zoom code relies
// on. Clamped, it is the visible part, and it has no length when the data lies wholly beyond one
// edge.
IRECT DataPixelBridge::GetDataRect(bool unclamped) const {
  const IRECT p = PlaneRect();
  const double start = unclamped ? GetStartPixel() : GetClampedStartPixel();
  const double end = unclamped ? GetEndPixel() : GetClampedEndPixel();
  if (Horizontal) return IRECT(static_cast<float>(start), p.T, static_cast<float>(end), p.B);
  // Inverted data starts at the lower edge, so start and end swap places to keep the top above the
  // bottom.
  if (Inverted) return IRECT(p.L, static_cast<float>(end), p.R, static_cast<float>(start));
  return IRECT(p.L, static_cast<float>(start), p.R, static_cast<float>(end));
}

// The inverse of DataToPixel. The result is not limited to 0 to 1: a pixel before or after the
// data gives a position outside that range. With data from pixel -100 to 300, pixel 100 gives 0.5.
double DataPixelBridge::PixelToData(double p) const {
  const IRECT d = GetDataRect(true);
  if (Horizontal) return (p - d.L) / d.W();
  const double u = (p - d.T) / d.H();
  return Inverted ? 1.0 - u : u;
}

double DataPixelBridge::DataToPixel(double u) const {
  const IRECT d = GetDataRect(true);
  if (Horizontal) return d.L + u * d.W();
  return d.T + (Inverted ? 1.0 - u : u) * d.H();
}

bool DataPixelBridge::IsScrollable() const {
  if (Horizontal) return false;
  // The reset view fills exactly that height; the slack keeps the margins'
  // float rounding from making it scrollable.
  return GetDataRect(true).H() > PlaneRect().H() * (1.0 - MarginStart - MarginEnd) + 1e-3;
}

IRECT DataPixelBridge::GetScrollThumbRect() const {
  // A horizontal bridge has no thumb; it gets an empty rectangle far outside any plane.
  if (Horizontal) return IRECT(kLowestFloat, kLowestFloat, kLowestFloat, kLowestFloat);
  const IRECT p = PlaneRect();
  const IRECT d = GetDataRect(true);
  double dw = d.W();
  double dh = d.H();
  // A zero size would divide by zero below.
  if (dw == 0.0) dw += 1e-6;
  if (dh == 0.0) dh += 1e-6;
  const double t0 = p.T + MarginStart * p.H();
  const double t1 = p.B - MarginEnd * p.H();
  const double left = p.L + (p.L - d.L) / dw * p.W();
  const double right = p.R + (p.R - d.R) / dw * p.W();
  // Each thumb edge is the share of the data hidden beyond that side, scaled to the track between
  // the margins. With a track from 0 to 100 and data from -100 to 300, the top is 25 and the
  // bottom 50: a quarter of the track for the visible quarter of the data.
  const double top = t0 + (t0 - d.T) / dh * (t1 - t0);
  const double bottom = t1 + (t1 - d.B) / dh * (t1 - t0);
  return IRECT(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
               static_cast<float>(bottom));
}

// --- changing the view -----------------------------------------------------

void DataPixelBridge::SetViewFromPixels(double a, double b, double c, double d, bool notify, bool raw) {
  // The callers here pass 0 and the resolution as a and b, and the pixels where the data should
  // start and end as c and d.
  if (Resolution == nullptr) return;
  const double n = *Resolution;
  View v = BridgeViewFromPixels(PlaneRect(), Horizontal, Inverted, Extent(), n, a, b, c, d, Current);
  // A plane without extent, or two pixels at one place, map nothing: the
  // view keeps its last sound value instead of turning into NaN.
  if (!Finite(v)) return;
  if (!raw) ClampView(v);
  // Tested again because ClampView hands the view to AdjustView, which may have changed it.
  if (!Finite(v)) return;
  Current = v;
  if (notify) OnViewChanged();
}

void DataPixelBridge::ClampView(View& view) {
  // The length is taken before the view is moved, so sticking to the margin keeps it. With margins
  // of 0.1 and a length of 0.5 the data ends up from 0.1 to 0.6.
  const double d = view.PEP - view.PSP;
  KeepBridgeViewVisible(view, MinVisible);
  if (StickToMargin && d <= 1.0 - (MarginStart + MarginEnd)) {
    view.PSP = MarginStart;
    view.PEP = MarginStart + d;
  }
  // Runs last, so the owner's adjustment has the final word over the limits above.
  AdjustView(&view);
}

// Moves the data's start by a pixels and its end by b along the bridge's axis: equal values pan,
// different values change the length. Positive values move an inverted bridge upwards.
void DataPixelBridge::Scroll(float a, float b, bool notify) {
  if (a == 0.f && b == 0.f) {
    if (notify) OnViewChanged();
    return;
  }
  const IRECT d = GetDataRect(true);
  double start;
  double end;
  if (Horizontal) {
    start = d.L + a;
    end = d.R + b;
  } else if (Inverted) {
    start = d.B - a;
    end = d.T - b;
  } else {
    start = d.T + a;
    end = d.B + b;
  }
  // Notification is held back here and sent once below, so listeners hear of the call even when
  // the new view was refused.
  if (Resolution != nullptr) SetViewFromPixels(0.0, *Resolution, start, end, false, false);
  if (notify) OnViewChanged();
}

void DataPixelBridge::ResetView(bool notify, bool callReset) {
  InertiaActive = false;
  Current = View{};
  const double e = Extent();
  if (InitialZoom > 0.0) {
    // A fixed initial zoom keeps its length, so both ends shift by the start margin. In the other
    // branch each end moves inwards by its own margin: an extent of 200 with margins of 0.1 gives
    // 20 and -20.
    Current.Z = Current.PEP = Current.DE = InitialZoom;
    Scroll(static_cast<float>(e * MarginStart), static_cast<float>(e * MarginStart), notify);
  } else {
    Scroll(static_cast<float>(e * MarginStart), static_cast<float>(-e * MarginEnd), notify);
  }
  if (callReset) OnReset();
}

void DataPixelBridge::CenterView() {
  const IRECT p = PlaneRect();
  const IRECT d = GetDataRect(true);
  // Moving both ends by the same amount keeps the zoom. With a plane from 0 to 400 and data from
  // 50 to 250 the shift is 50, giving 100 to 300.
  const float x = (p.MW() - d.W() / 2.f) - d.L;
  Scroll(x, x, true);
}

void DataPixelBridge::ZoomToRange(double a, double b) {
  // Maps each half of the data onto 0 to 1, so both halves are measured from their own start: 0.25
  // and 0.75 both become 0.5.
  auto fold = [](double u) { return (u > 0.5 ? u - 0.5 : u) * 2.0; };
  const double c1 = fold(PixelToData(a));
  const double c2 = fold(PixelToData(b));
  // The relative growth of the data's length, half of it added at each end. Folded positions 0.5
  // and 1 give 1, so data 400 pixels long moves by 200 at both ends and becomes 800.
  const double f = (c2 - c1) / c1;
  const IRECT d = GetDataRect(true);
  const double x = (Horizontal ? d.W() : d.H()) * 0.5 * f;
  // A folded first position of zero makes the quotient infinite or NaN; the view then stays as it
  // is.
  if (!std::isfinite(x)) return;
  Scroll(static_cast<float>(-x), static_cast<float>(x), true);
}

// Remembers which data position lies under the pointer, as a fraction of the data's rectangle.
// ZoomAt reads it, so a gesture must set it first.
void DataPixelBridge::SetAnchor(float x, float y) {
  const IRECT d = GetDataRect(true);
  AnchorX = (x - d.L) / static_cast<double>(d.W());
  const double ay = (y - d.T) / static_cast<double>(d.H());
  AnchorY = Inverted ? 1.0 - ay : ay;
}

// Puts the anchored data position under the given pixel at the new zoom, so a moving pointer pans
// and the amount zooms in the same call. It does not notify; callers do.
void DataPixelBridge::ZoomAt(float x, float y, float amount, float hAmount) {
  if (Locked || Resolution == nullptr) return;
  double e;
  if (InitialZoom > 0.0) {
    // A fixed initial zoom overrides the amounts, and the gesture can only pan.
    e = InitialZoom;
  } else {
    double a = Horizontal ? hAmount : amount;
    if (InvertZoom) a = -a;
    // The amount is a percentage of the current zoom: 10 at zoom 2 gives 2.2.
    e = Current.Z + a * Current.Z / 100.0;
    e = std::clamp(e, MinGestureZoom(), MaxGestureZoom());
  }
  const double span = Extent() * e;
  double start;
  double end;
  if (Horizontal) {
    // With the pointer at 300, an anchor of 0.25 and a span of 800, the data runs from 100 to 900.
    start = x - AnchorX * span;
    end = x + (1.0 - AnchorX) * span;
  } else if (Inverted) {
    start = y + AnchorY * span;
    end = y - (1.0 - AnchorY) * span;
  } else {
    start = y - AnchorY * span;
    end = y + (1.0 - AnchorY) * span;
  }
  SetViewFromPixels(0.0, *Resolution, start, end, false, false);
}

// --- glide -----------------------------------------------------------------

void DataPixelBridge::StartInertia(float x, float y, double vx, double vy, bool notify) {
  SetAnchor(x, y);
  InertiaActive = true;
  InertiaX = x;
  InertiaY = y;
  VelocityX = vx;
  VelocityY = vy;
  DecayClock.Restart(kGlideMs);
  StepClock.Start();
  mGlideHeld = false;
  if (notify) OnViewChanged();
}

// True when the data is shorter than the space between the margins: with margins of 0.1, at any
// zoom under 0.8.
bool DataPixelBridge::BelowFittedView() const { return Current.Z < 1.0 - MarginStart - MarginEnd; }

void DataPixelBridge::StepInertia() {
  if (!InertiaActive) {
    // A hold request made while nothing glides is dropped, so that it cannot affect the next
    // glide.
    HoldGlide = false;
    return;
  }
  if (SnapBack && BelowFittedView()) {
    ResetView(true, true);
    InertiaActive = false;
    HoldGlide = false;
    return;
  }
  // Once held, the glide stays held until StartInertia runs again: it keeps full speed and does
  // not time out.
  if (HoldGlide) mGlideHeld = true;
  DecayClock.SetDuration(kGlideMs);
  const int64_t nowNs = SteadyNowNs();
  const double elapsedMs = static_cast<double>(DecayClock.ElapsedMs());
  double g = 1.0;
  // The speed factor falls from 1 to 0 over the glide; at 2000 ms it is 0.5 to the power 1.618,
  // about 0.33. The lower bound of zero matters because a negative base with a fractional exponent
  // gives NaN.
  if (!mGlideHeld && elapsedMs > 0.0) g = std::pow(std::max(0.0, 1.0 - elapsedMs / kGlideMs), kGoldenRatio);
  // Nanoseconds to milliseconds. A clock that has not started counts as no time passed, so the
  // view does not jump.
  const double dt = StepClock.StartTime == 0 ? 0.0 : (nowNs - StepClock.StartTime) / 1e6;
  if (Horizontal) InertiaX += dt * VelocityX * g;
  else InertiaY += dt * VelocityY * g;
  // Amounts of zero leave the zoom alone; only the moved pointer shifts the view.
  ZoomAt(static_cast<float>(InertiaX), static_cast<float>(InertiaY), 0.f, 0.f);
  OnViewChanged();
  // Restarted at each step, so the next one covers only the time since this one.
  StepClock.Start();
  if (elapsedMs >= kGlideMs && !mGlideHeld) InertiaActive = false;
  RequestRedraw();
}

// Compares with the view saved when the gesture began. The zoom must change by more than 1% of its
// old value (0.02 at zoom 2), or an end by more than 0.01 of the plane's extent, so tiny movements
// do not count as edits.
void DataPixelBridge::CheckViewEdited() {
  if (std::fabs(Current.Z - Saved.Z) > 0.01 * std::fabs(Saved.Z) || std::fabs(Current.PSP - Saved.PSP) > 0.01 ||
      std::fabs(Current.PEP - Saved.PEP) > 0.01) {
    OnViewEdited();
  }
}

bool DataPixelBridge::IsDefaultView(float tolerance) {
  const View now = Current;
  // Builds the reset view in Current just to measure it, without OnViewChanged or OnReset, then
  // puts the real view back.
  ResetView(false, false);
  const IRECT r0 = GetDataRect(true);
  Current = now;
  const IRECT rn = GetDataRect(true);
  const double lo = 1.0 - tolerance;
  const double hi = 1.0 + tolerance;
  if (!Horizontal) {
    // A vertical bridge compares length only, so a scrolled view of the default height still
    // counts as default.
    const double ratio = rn.H() / static_cast<double>(r0.H());
    return lo <= ratio && ratio <= hi;
  }
  // A horizontal view also passes when it lies wholly inside the default rectangle widened by the
  // tolerance. For a default of 0 to 400 and a tolerance of 0.1 that is -20 to 420.
  const double half = (1.0 + tolerance) * r0.W() / 2.0;
  const double centre = r0.MW();
  if (rn.L >= centre - half && rn.R <= centre + half && rn.T >= r0.T && rn.B <= r0.B) return true;
  const double ratio = rn.W() / static_cast<double>(r0.W());
  return lo <= ratio && ratio <= hi;
}

// --- gestures --------------------------------------------------------------

bool DataPixelBridge::GestureAllowed(const IMouseMod& mod) const { return (mod.L && DragLeft) || (mod.R && DragRight); }

void DataPixelBridge::HandleMouseDown(float x, float y, const IMouseMod& mod) {
  if (!GestureAllowed(mod)) return;
  Saved = Current;
  SetAnchor(x, y);
  InertiaActive = false;
}

void DataPixelBridge::HandleMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  if (!GestureAllowed(mod)) return;
  // The sideways movement is passed as the vertical bridge's zoom amount and the up-and-down
  // movement as the horizontal one's, so movement along the axis pans and movement across it
  // zooms.
  ZoomAt(x, y, dX, dY);
  OnViewChanged();
  RequestRedraw();
}

void DataPixelBridge::HandleMouseUp(const IMouseMod& mod, bool movedBeyondClick, float x, float y, double vx,
                                    double vy) {
  if (GestureAllowed(mod) && movedBeyondClick) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // The limits turn an infinite velocity into a finite one. Notification is off because
    // OnViewChanged follows below.
    StartInertia(x, y, std::clamp(vx, -kMax, kMax), std::clamp(vy, -kMax, kMax), false);
  }
  // Comes after StartInertia because ResetView also stops the glide that was just started.
  if (SnapBack && BelowFittedView()) ResetView(true, true);
  // The owner receives the live view and may change it, so this precedes the notification and the
  // edit check.
  OnRelease(&Current);
  OnViewChanged();
  RequestRedraw();
  CheckViewEdited();
}

void DataPixelBridge::HandleMouseDouble(const IMouseMod& mod) {
  // Saved before the reset, so that the edit check compares the reset view with the one it
  // replaced.
  Saved = Current;
  if (GestureAllowed(mod)) ResetView(true, true);
  CheckViewEdited();
}

void DataPixelBridge::HandleMouseWheel(float x, float y, float d1, float d2, const IMouseMod& mod) {
  // Only the first wheel event of a series saves the view; HandleMouseWheelEnd then judges the
  // whole series as one edit.
  if (!WheelSaved) {
    Saved = Current;
    WheelSaved = true;
  }
  if (WheelZoom && WheelZoomAllowed) {
    const float s = WheelStep * d2 * 0.5f;
    if (mod.S) {
      Scroll(s, s, true);
    } else {
      SetAnchor(x, y);
      // On a vertical bridge s pans and d1 zooms; on a horizontal one -s is the zoom amount, about
      // the pointer's position.
      ZoomAt(x, y + s, d1, -s);
    }
    OnViewChanged();
  }
  if (WheelScroll) Scroll(d1, d1, true);
}

void DataPixelBridge::HandleMouseWheelEnd() {
  if (SnapBack && BelowFittedView()) ResetView(true, true);
  if (WheelSaved) {
    WheelSaved = false;
    CheckViewEdited();
  }
}

void DataPixelBridge::HandleResize() {
  // Current holds fractions of the plane and so scales with it; the clamped copy is thrown away.
  View copy = Current;
  ClampView(copy);  // lets AdjustView see the view at the new size
}

}  // namespace VELMOR
