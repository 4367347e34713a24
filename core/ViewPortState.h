// ViewPortState: a work area's view as the state text keeps it: the view of
// the time axis ("DPB") and of the amplitude axis ("SPB"), each known once a
// text brought it. A core without an editor keeps the views it read and
// writes them back as a view port on screen does; the view ports on screen
// write theirs in the same text (Text).
// Thread: ui (any for the pure Text). Owns its two views.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/DataPixelBridgeView.h"
#include "foundation/Storage.h"

namespace VELMOR {

struct ViewPortState {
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
