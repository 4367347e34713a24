// DeviceCommonBlock: the common part of a device's state text as values,
// and its writer. A device writes it from its own fields
// (ThumpkinDevice::BaseStateToString); the built-in default trees are
// written from their listed settings through the same writer.
// Thread: any (pure). Owns its texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "render/DeviceViewState.h"

namespace VELMOR {

struct DeviceCommonBlock {
  bool IsSelected = false;
  std::string DeviceID;
  int DeviceSignalLength = 0;
  std::vector<std::pair<std::string, std::string>> Lanes;  // key and lane text, in lane order
  std::string AdjusterText;                                // the oscillogram adjuster's text
  int OSCColorIndex = 0;
  bool IsPinned = false;
  bool DeviceIsOn = true;
  bool DeviceIsSolo = false;
  DeviceViewState viewState;  // collapse, side panel and inactive weight
  std::string ViewsText;
  std::string DeviceText;  // the device's own elements, appended unchanged

  // "IsSelected", "DeviceID", "DeviceSignalLength", "TH-GeneralOptions"
  // (lanes, adjuster, colour, pin, on, solo, collapse, side panel, views,
  // inactive weight), then the device's own text.
  std::string Write() const;
};

}  // namespace VELMOR
