// What the effect devices share: their own lanes made the way every effect
// lane is (a flat default curve at mid height, a value drag of 800 pixels
// over the whole range, the label taking 40 % of the row), and a lane's
// render copy as the effect kernels read it (EffectLane).
// Thread: ui for AddEffectLane; render for EffectLaneOf.
// Owns nothing: an EffectLane points into the lane state it was made from.
#pragma once

#include "devices/effects/EffectLane.h"
#include "render/ThumpkinDevice.h"
#include "render/LaneState.h"

namespace VELMOR {

// The lane's value drag covers its whole range over this many pixels.
inline constexpr int kEffectLaneDragPixels = 800;

// Adds one of an effect's own lanes: `options` as the device gives them
// (key, label, range, default, start value, unit, tooltip, converters) with
// the effect settings above.
inline LaneModel* AddEffectLane(ThumpkinDevice& device, ThumpkinDevice::LaneOptions options) {
  options.curveEnds = 0.5;
  options.labelFraction = 0.4;
  options.rowLength = 0.8;
  if (options.resolution <= 0) options.resolution = kEffectLaneDragPixels;
  return device.AddLane(options);
}

// A lane's render copy for a kernel: its constant (stored units), or its
// curve table mapped onto [low, high]; `fallback` when the lane is missing.
inline EffectLane EffectLaneOf(const LaneState* state, double low, double high, double fallback) {
  if (state == nullptr) return EffectLane::Fixed(fallback);
  if (state->ReadsConstant()) return EffectLane::Fixed(state->value);
  EffectLane lane = EffectLane::Curve(&state->table, low, high, state->value);
  // The memo counts its fills; a table made by none (never filled) has no version.
  lane.tableVersion = state->tableMemo.Fills();
  return lane;
}

}  // namespace VELMOR
