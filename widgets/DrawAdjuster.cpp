// The draw adjuster: its parts, drawing, gestures and settings text (see the
// header).
// Thread: ui. Owns nothing beyond the adjuster's members.
#include "widgets/DrawAdjuster.h"

#include <algorithm>
#include <cmath>

#include "foundation/ColorFunctions.h"
#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Plane.h"
#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IFillStyle;
using ikit::igfx::IGfx;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

namespace {

// Limits for a dragged weight; the lower one keeps the content from being faded out altogether.
constexpr float kMinWeight = 0.1f;
constexpr float kMaxWeight = 1.f;

void FillPath(IGfx& g, const IPattern& pattern) { g.PathFill(pattern, IFillStyle()); }

}  // namespace

DrawAdjuster::DrawAdjuster()
    : OnColor(WebColor("#61c279")),
      OffColor(WebColor("#1f1551")),
      WeightBackground(WebColor("#1f1551")),
      ToggleBackground(WebColor("#494587")) {}

IRECT DrawAdjuster::WeightPart(const IRECT& r, float fraction) {
  return IRECT(r.L, r.T, r.L + r.W() * fraction, r.B);
}

IRECT DrawAdjuster::TogglePart(const IRECT& r, float fraction) {
  // Measured from the right edge with the remaining share, so it meets WeightPart at the same x: a
  // fraction of 0.7 over 0 to 100 gives 0 to 70 and 70 to 100.
  return IRECT(r.R - r.W() * (1.f - fraction), r.T, r.R, r.B);
}

IRECT DrawAdjuster::GetWeightRect(bool drawRect) const {
  return WeightPart(drawRect ? DrawRect : HitRect, WeightFraction);
}

IRECT DrawAdjuster::GetToggleRect(bool drawRect) const {
  return TogglePart(drawRect ? DrawRect : HitRect, WeightFraction);
}

void DrawAdjuster::Draw(IGfx& g, const IRECT& a, const IRECT& b) {
  DrawAdjusterSettings& st = Settings();
  // The mouse handlers test against these stored rectangles, so presses follow the layout of the
  // last Draw. Without a second rectangle the first serves for both drawing and hits.
  HitRect = a;
  DrawRect = IsNoRect(b) ? a : b;
  const IRECT w = GetWeightRect(true);
  const IRECT t = GetToggleRect(true);
  const float r = 0.2f * ShorterSide(DrawRect);

  g.PathClear();
  PathRoundedRect(g, w, r, 0.f, r, 0.f);
  FillPath(g, OrientedColor(WeightBackground, w));
  g.PathClear();
  PathRoundedRect(g, t, 0.f, r, 0.f, r);
  FillPath(g, OrientedColor(ToggleBackground, t));

  // Locked takes precedence over on and off, and it shows the bar below even when a round marker
  // is set.
  const IPattern marker = st.OnLocked ? LockedPattern : (st.IsOn ? OrientedColor(OnColor, t) : OrientedColor(OffColor, t));
  g.PathClear();
  if (RoundMarker && !st.OnLocked) {
    g.AddCircleToPath(t.MW(), t.MH(), 0.2f * ShorterSide(t));
  } else {
    const IRECT bar = SubRectByFraction(t, 0.3, 0.5, 0.5, 0.5);
    const float br = 0.1f * ShorterSide(t);
    g.AddRoundRectToPath(bar, br, br, br, br);
  }
  FillPath(g, marker);

  const ContentFunc* content = nullptr;
  float weight = 0.f;
  if (st.IsOn || st.OnLocked) {
    // Missing alternative or off content falls back to DrawMain. A locked adjuster counts as on
    // here, so it uses OnWeight even if IsOn is false.
    content = st.ModeA ? DrawMain : (DrawAlt != nullptr ? DrawAlt : DrawMain);
    weight = st.OnWeight;
  } else {
    content = DrawOff != nullptr ? DrawOff : DrawMain;
    weight = st.OffWeight;
  }
  if (content == nullptr || !*content) return;
  (*content)(g, w, IBlend(0, weight));
}

void DrawAdjuster::Toggle() {
  DrawAdjusterSettings& st = Settings();
  // Reports through OnToggle alone; OnChange and Changed are left to the caller.
  st.IsOn = !st.IsOn;
  if (OnToggle) OnToggle();
}

void DrawAdjuster::OnMouseDown(float x, float y) {
  DrawAdjusterSettings& st = Settings();
  PressedInWeight = false;
  Dragged = false;
  // While locked, a press anywhere counts as one in the weight part, so the toggle branch cannot
  // be reached.
  if (InsideInclusive(GetWeightRect(false), x, y) || st.OnLocked) {
    PressedInWeight = true;
  } else if (InsideInclusive(GetToggleRect(false), x, y)) {
    // The toggle part acts on the press itself. A release there without a drag then commits
    // nothing, so the state does not flip twice.
    st.IsOn = !st.IsOn;
    if (OnChange) OnChange();
    if (OnToggle) OnToggle();
    Changed = true;
  }
  PressSeen = true;
}

void DrawAdjuster::OnMouseDrag(const Plane& plane, float, float, float, float dy) {
  DrawAdjusterSettings& st = Settings();
  if (!plane.MovedBeyondClick || !PressedInWeight) return;
  // Switching on comes before the weight is chosen, so the same movement already changes OnWeight
  // instead of OffWeight.
  if (DragSwitchesOn && !st.IsOn && !st.OnLocked) Toggle();
  const float k = 4.f * SizeUnitOf(Hub, 1.f);
  if (k > 0.f && std::isfinite(dy)) {
    if (!st.IsOn && !st.OnLocked) {
      // A drag of four size units covers a weight of 1: with a unit of 10, moving up by 8 pixels
      // adds 8 / 40 = 0.2.
      st.OffWeight = std::clamp(st.OffWeight - dy / k, kMinWeight, kMaxWeight);
    } else if (!OnWeightFixed) {
      st.OnWeight = std::clamp(st.OnWeight - dy / k, kMinWeight, kMaxWeight);
    }
  }
  // Set even when OnWeightFixed kept the weight as it was, so that the release is not taken for a
  // click.
  Dragged = true;
  if (OnChange) OnChange();
}

void DrawAdjuster::OnMouseUp(float x, float y) {
  DrawAdjusterSettings& st = Settings();
  // A release that follows no press seen here is ignored.
  if (!PressSeen) return;
  const bool inWeight = InsideInclusive(GetWeightRect(false), x, y);
  // Outside the weight part only a drag or a locked press counts.
  const bool commit = inWeight || Dragged || st.OnLocked;
  if (commit) {
    if (!Dragged) {
      // A click without a drag either switches on and off, or first switches on and from then on
      // swaps between the main and alternative content. After a drag the weight is already stored,
      // so just the notification remains.
      if (ClickTogglesOnOff) {
        Toggle();
      } else if (!st.IsOn && !st.OnLocked) {
        Toggle();
      } else {
        st.ModeA = !st.ModeA;
      }
    }
    Changed = true;
    if (OnChange) OnChange();
  }
  // Cleared on every release that had a press, committed or not, so that the next gesture starts
  // fresh.
  PressedInWeight = false;
  PressSeen = false;
  Dragged = false;
}

}  // namespace VELMOR
