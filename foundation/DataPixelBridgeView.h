// VELMOR::DataPixelBridgeView: the five numbers of a data-to-pixel view and
// their tag text ("Z", "PSP", "PEP", "DS", "DE"), which owners keep in the
// plug-in state and in presets; and the view a bridge resets to, computed
// without the bridge (an instance with no editor starts its views with it).
// Thread: any (pure). Owns nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/IRECT.h"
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

// What the reset of a bridge reads of it: its plane's rectangle, its
// direction and its margins (fractions of the plane's extent along the axis
// that stay free at the data's start and end), its least visible part.
struct BridgeAxis {
  ikit::igfx::IRECT Plane;
  bool Horizontal = true;
  bool Inverted = true;  // a vertical axis whose data runs upwards
  float MarginStart = 0.1f;
  float MarginEnd = 0.1f;
  float MinVisible = 0.25f;
};

// A bridge's least-visible clamp: the data keeps covering at least
// `minVisible` of the plane (a span narrower than that keeps at least half
// of it on the plane); the view moves, its span kept.
void KeepBridgeViewVisible(DataPixelBridgeView& view, double minVisible);

// The view that maps data steps a ... b (of n) onto pixels c ... d along an
// axis of `plane`, whose extent along the axis is `extent`; the bridge's own
// mapping and its reset's. NaN fields come back when nothing maps (a plane
// without extent, two pixels at one place): the caller keeps its view.
DataPixelBridgeView BridgeViewFromPixels(const ikit::igfx::IRECT& plane, bool horizontal, bool inverted, double extent,
                                         double n, double a, double b, double c, double d,
                                         const DataPixelBridgeView& current);

// The view a bridge over `axis` with `steps` data steps takes when it is
// reset (no initial zoom): the data scrolled in from both ends by the
// margins, kept visible, then given to `adjust` (the owner's clamp, may be
// empty). The same arithmetic in the same order as the bridge's, so that
// the view's text is the same byte for byte. A plane without extent keeps
// the default view.
DataPixelBridgeView ResetBridgeView(const BridgeAxis& axis, int32_t steps,
                                    const std::function<void(DataPixelBridgeView&)>& adjust);

}  // namespace VELMOR
