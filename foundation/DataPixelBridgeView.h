// VELMOR::DataPixelBridgeView: the five numbers of a data-to-pixel view and
// their tag text ("Z", "PSP", "PEP", "DS", "DE"), which owners keep in the
// plug-in state and in presets.
// Thread: any (pure). Owns nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Storage.h"

namespace VELMOR {

struct DataPixelBridgeView {
  double Z = 1.0;    // data length in pixels / plane extent along the axis
  double PSP = 0.0;  // data start (u = 0) as a fraction of the extent from the axis start
  double PEP = 1.0;  // data end (u = 1), same measure
  double DS = 0.0;   // data position at the plane's low edge
  double DE = 1.0;   // data position at the plane's high edge

  bool operator==(const DataPixelBridgeView&) const = default;
};

// The five tags in order, numbers in fixed notation with 16 decimals trimmed
// (a zero is written as 0); no enclosing element.
std::string BridgeViewToText(const DataPixelBridgeView& view);

// Reads the five tags of `node` (whose text is `text`). A missing "Z" reads
// as 1, a missing other tag keeps the value of `previous`. Nothing comes back
// when a present tag is not a number, when a value is not finite, when the end
// does not lie after the start, or when the zoom is not positive: the caller
// then keeps its view.
std::optional<DataPixelBridgeView> BridgeViewFromText(const StorageItem& node, std::string_view text,
                                                      const DataPixelBridgeView& previous);

}  // namespace VELMOR
