// A device's own lanes, defined once: a table with one entry a lane, in the
// order the device adds them, which both halves of the device read. The
// model adds a lane for every entry (AddTableLanes, AddEffectTableLanes), so
// the lane's key, caption, shown range, default, start value, unit and
// converters are the entry's; the processing part reads its own lane k
// through entry k (EffectLaneAt, GeneratorLaneAt), so the stored values a
// curve spans and the value it renders without the lane come from the same
// place. A device names its entries with an enum of its own.
// Thread: any for the tables (constant once made); ui for the adders; render
// for the readers.
// Owns nothing: a lane read points into the lane state it was made from.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "devices/generators/GeneratorLane.h"
#include "devices/models/EffectLanes.h"

namespace VELMOR {

struct LaneEntry {
  // How the model adds the lane.
  LaneOptions options{};
  // The stored values a curve's heights 0 and 1 stand for where an effect
  // kernel reads the curve; empty: the lane's range, options.low and
  // options.high (a lane whose converters are the identity).
  std::optional<std::pair<double, double>> curveRange{};

  double CurveLow() const { return curveRange ? curveRange->first : options.low; }
  double CurveHigh() const { return curveRange ? curveRange->second : options.high; }
  // What the processing part renders when it has no such lane (a part that
  // no device filled): the lane's start value in stored units.
  double StoredStart() const { return options.fromDisplay(options.start.value_or(options.def)); }
};

// An entry with its key, caption, shown range, default, unit and, when
// given, tooltip title; the other options as LaneOptions has them.
inline LaneEntry RangeLane(const char* key, const char* label, double low, double high, double def,
                           const char* unit = "", const char* tip = nullptr) {
  LaneEntry entry;
  entry.options.key = key;
  entry.options.label = label;
  entry.options.low = low;
  entry.options.high = high;
  entry.options.def = def;
  entry.options.unit = unit;
  if (tip != nullptr) entry.options.toolTipTitle = tip;
  return entry;
}

// The entry with the skin colour key of its lane's colour.
inline LaneEntry WithColorKey(LaneEntry entry, const char* colorKey) {
  entry.options.colorKey = colorKey;
  return entry;
}

// Fills what a table cannot know of entry k's options, such as converters
// that read the instance (ui, while the lanes are added).
using LaneCompletion = std::function<void(size_t k, LaneOptions& options)>;

// Adds a lane for every entry of `table`, in order, and stores each in the
// model's member of the same place in `into`.
template <size_t N>
void AddTableLanes(ThumpkinDevice& device, const std::array<LaneEntry, N>& table,
                   const std::array<LaneModel**, N>& into, const LaneCompletion& complete = {}) {
  for (size_t k = 0; k < N; ++k) {
    LaneOptions options = table[k].options;
    if (complete) complete(k, options);
    *into[k] = device.AddLane(options);
  }
}

// The same for an effect: a spacer row after the common lanes, then every
// entry as an effect lane (AddEffectLane).
template <size_t N>
void AddEffectTableLanes(ThumpkinDevice& device, const std::array<LaneEntry, N>& table,
                         const std::array<LaneModel**, N>& into) {
  device.AddLaneSpacer();
  for (size_t k = 0; k < N; ++k) *into[k] = AddEffectLane(device, table[k].options);
}

// Own lane k's render copy as an effect kernel reads it: its constant, or
// its curve mapped onto entry k's curve range; entry k's start value when
// the processing part has no lane k.
inline EffectLane EffectLaneAt(const DeviceDSP& dsp, std::span<const LaneEntry> table, size_t k) {
  const LaneEntry& entry = table[k];
  return EffectLaneOf(dsp.OwnLane(k), entry.CurveLow(), entry.CurveHigh(), entry.StoredStart());
}

// Own lane k's render copy as a generator core reads it: its constant, or
// its curve heights as they are; entry k's start value without lane k.
inline GeneratorLane GeneratorLaneAt(const DeviceDSP& dsp, std::span<const LaneEntry> table, size_t k) {
  const LaneState* state = dsp.OwnLane(k);
  if (state == nullptr) return GeneratorLane::Fixed(table[k].StoredStart());
  if (state->ReadsConstant()) return GeneratorLane::Fixed(state->value);
  return GeneratorLane::Table(state->table);
}

}  // namespace VELMOR
