// AdjusterSettings: the five stored settings of a draw adjuster (on, mode,
// the two weights, locked) and their tag text, as every device keeps them
// for its oscillogram and every automation lane for its curve. The widget
// that draws and drags an adjuster keeps the same fields under the same
// names; until devices carry that widget, they carry these settings.
// Thread: ui. Owns nothing.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Storage.h"

namespace VELMOR {

struct AdjusterSettings {
  bool IsOn = true;
  bool ModeA = true;
  float OnWeight = 1.0f;   // content opacity while on or locked
  float OffWeight = 0.1f;  // content opacity while off
  bool OnLocked = false;
  bool RoundMarker = true;  // the lamp look; the lock look when false (not stored)

  // "ModeA", "OnWeight", "OffWeight", "IsOn", "OnLocked", in this order,
  // without an enclosing element.
  std::string WriteState() const;
  // Reads the five elements found among the children of `item` (the parsed
  // text is `text`); a missing one, or a number that is not finite or (for
  // the weights) no float, leaves its field as it was. Values are not
  // clamped. Content that is not a number throws std::invalid_argument or
  // std::out_of_range, after the fields before it were set: callers of
  // outside input catch it.
  void ReadState(const StorageItem& item, std::string_view text);
};

}  // namespace VELMOR
