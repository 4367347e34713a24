// The state text of a curve (tag text inside its owner's state): the chain's
// element with its settings, its bridge's data size and one "splinepoint"
// element per point. Reading is all or nothing: a text with an unreadable
// number (not a number, NaN, infinite, beyond any curve's range) or cut short
// is refused and the chain keeps its points.
// Thread: ui (reads and writes a live chain). Owns nothing.
#pragma once

#include "render/BezierChainModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace VELMOR {

class CurveText
{
public:
  // Numbers beyond this magnitude are no curve's: on reading they count as
  // bad numbers.
  static constexpr double kLargestNumber = 1e12;

  static std::string ChainToString(const BezierChainModel& chain);
  static std::string PointToString(const BezierSplinePoint& p);
  // The point of one "splinepoint" element's content; missing elements and
  // bad numbers (none, not finite, beyond kLargestNumber) keep a new point's
  // defaults. Nothing when the content is not made of whole elements.
  static std::optional<BezierSplinePoint> StringToPoint(std::string_view content);
  // Replaces the chain's points (and LogScale when the text has it) from the
  // text; false, with the chain unchanged, when the text is not made of
  // whole elements (a bad number keeps its field's default). With crop the
  // heights are held within 0 to 1 (noted) before the chain is cropped.
  static bool StringToChain(BezierChainModel& chain, std::string_view text, bool notify, bool crop);
};

} // namespace VELMOR
