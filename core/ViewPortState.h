// ViewPortState: a work area's view as the state text keeps it: the view of
// the time axis ("DPB") and of the amplitude axis ("SPB"). A core without an
// editor starts with the views a view port on screen starts with (Start:
// its two bridges reset on the default layout's planes), keeps the views it
// read and writes them back as a view port on screen does; the view ports on
// screen write theirs in the same text (Text) and clamp their time axis as
// the start views are clamped (ClampTime).
// Thread: ui (any for the pure Text). Owns its two views.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/DataPixelBridgeView.h"
#include "foundation/Storage.h"

namespace VELMOR {

struct ViewPortState {
  // The time axis keeps its data start at most this far into the plane and
  // its data end at least this far from the plane's end (fractions of the
  // plane's width); its reset leaves these margins.
  static constexpr float kTimeStartLimit = 0.125f;
  static constexpr float kTimeEndLimit = 0.05f;
  // The amplitude axis's margins at both ends and its own step count.
  static constexpr float kAmplitudeMargin = 0.05f;
  static constexpr int32_t kAmplitudeSteps = 100;

  // The two axes as a view port starts them: the work area's plane and the
  // scale strip at its right edge in the default layout's 1200 x 500 space.
  static BridgeAxis TimeAxis();
  static BridgeAxis AmplitudeAxis();
  // The views a view port starts with over a chain of `timeSteps` steps (its
  // signal length as the view port is built).
  static ViewPortState Start(int32_t timeSteps);
  // The time axis's clamp: a data start later than `startLimit` moves back
  // to it; then a data end earlier than 1 - `endLimit` moves up to it; the
  // width (end - start, single precision) is kept.
  static void ClampTime(double& start, double& end, float startLimit, float endLimit);

  // The two axes' elements, as a view port writes its views.
  static std::string Text(const DataPixelBridgeView& time, const DataPixelBridgeView& amplitude);
  // The elements of the views known (none known: empty).
  std::string Text() const;
  // Each axis whose element is in `item` (whose text is `text`) and reads
  // takes its view (a number it lacks stays the axis's); the others stay.
  void Read(const StorageItem& item, std::string_view text);

  std::optional<DataPixelBridgeView> Time;
  std::optional<DataPixelBridgeView> Amplitude;
};

}  // namespace VELMOR
