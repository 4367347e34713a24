// WaveEditState: the wave-table switch's edit state as the state text keeps
// it ("WaveTableEditState"): the type of the device whose wave is designed
// ("DeviceType", written with a target only), the device's index among the
// main chain's listed devices of that type ("CEWT") and the wave's index in
// its table ("CEW"), -1 both without a target, and whether the wave designer
// is open ("WaveDesignerIsOpen"). The switch on screen writes and reads its
// state in this text; a core without an editor keeps the state it read.
// Thread: any (pure). Owns its values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace VELMOR {

struct WaveEditState {
  // The "WaveTableEditState" element.
  std::string Text() const;
  // What the element holds (or a text holding it): an element that is
  // missing leaves its field as it starts here (no type, -1, nothing said of
  // the designer); nothing comes back when a present number is not a finite
  // whole number in the int range.
  static std::optional<WaveEditState> Read(std::string_view text);

  std::optional<int> DeviceType;
  int Device = -1;
  int Wave = -1;
  std::optional<bool> DesignerOpen;  // written as 0 when nothing was said
};

}  // namespace VELMOR
