// Tag text of a data-to-pixel view. Thread: any. Owns nothing.
#include "foundation/DataPixelBridgeView.h"

#include <cmath>
#include <limits>

#include "foundation/StringUtils.h"

namespace VELMOR {

std::string BridgeViewToText(const DataPixelBridgeView& view) {
  return Tag("Z", ToStringFixed(view.Z)) + Tag("PSP", ToStringFixed(view.PSP)) + Tag("PEP", ToStringFixed(view.PEP)) +
         Tag("DS", ToStringFixed(view.DS)) + Tag("DE", ToStringFixed(view.DE));
}

std::optional<DataPixelBridgeView> BridgeViewFromText(const StorageItem& node, std::string_view text,
                                                      const DataPixelBridgeView& previous) {
  constexpr double kInvalid = std::numeric_limits<double>::quiet_NaN();
  auto read = [&](std::string_view name, double missing) {
    const StorageItem* item = node.Find(name);
    return item == nullptr ? missing : item->GetFiniteDouble(text, kInvalid);
  };
  DataPixelBridgeView view;
  view.Z = read("Z", 1.0);
  view.PSP = read("PSP", previous.PSP);
  view.PEP = read("PEP", previous.PEP);
  view.DS = read("DS", previous.DS);
  view.DE = read("DE", previous.DE);
  for (double v : {view.Z, view.PSP, view.PEP, view.DS, view.DE}) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  // The text keeps 16 decimals: a zoom or a span smaller than this would be
  // written as 0 (or its ends as one number) and the view would not read back.
  constexpr double kSmallestSpan = 1e-12;
  if (!(view.PEP - view.PSP >= kSmallestSpan) || !(view.Z >= kSmallestSpan)) return std::nullopt;
  return view;
}

}  // namespace VELMOR
