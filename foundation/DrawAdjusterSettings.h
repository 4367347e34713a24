// VELMOR::DrawAdjusterSettings: the five settings of a draw adjuster that its
// owner keeps in its state text (on/off, the mode, the two weights, the lock)
// and their text. The adjuster on screen (widgets/DrawAdjuster) derives from
// it; a model that stores the settings without drawing them holds this.
// Thread: any (a plain value; one thread at a time). Owns nothing.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Storage.h"

namespace VELMOR {

struct DrawAdjusterSettings {
  bool IsOn = true;
  bool ModeA = true;
  float OnWeight = 1.f;
  float OffWeight = 0.1f;
  bool OnLocked = false;

  // "ModeA", "OnWeight", "OffWeight", "IsOn", "OnLocked", without an
  // enclosing element.
  std::string WriteState() const;
  // Sets each field whose element is present in `node` (the parsed tag text
  // of `text`); missing elements leave their field. An element that is not
  // a finite number leaves its field too and makes the result false.
  bool ReadState(const StorageItem& node, std::string_view text);
};

}  // namespace VELMOR
