// DeviceKind: one kind of device as the whole system knows it: the type
// number and element tag its states and texts store, the name on its header,
// its row in the add-device menu, the chains that take it, its header's
// colours, what its drawing over the work area shows, its band sub-chains,
// whether it reads the oscillator above it, and the creator of its model.
// DeviceKinds is a list of them, in the add-device menu's order; the list of
// every kind of the plug-in (ThumpkinDeviceKinds, devices/models) is the one
// place a kind is described, and the frame each kind is shown with is
// registered beside it on screen (frames/DeviceTypes.cpp).
// Thread: any (records are built once and only read; a chain's copy is its
// own). Owns its records.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/ThumpkinDevice.h"

namespace VELMOR {

class DeviceChain;
class DeviceHost;

struct DeviceKind {
  // Builds the model with its host and chain (its Construct); null when it cannot.
  using Creator = std::function<std::shared_ptr<ThumpkinDevice>(DeviceHost*, DeviceChain*)>;
  // The chains that take the kind.
  enum Chains : unsigned { kMainChain = 1u, kDesignerChain = 2u, kBothChains = 3u };
  // The add-device menu's section of the kind, in this order with a line
  // between each (a white one before the tools); none: the menu offers it not.
  enum class MenuSection { None, Sources, Effects, Tools };
  // What the device's drawing over the work area shows, and with it which of
  // the work area's time grid, decibel lines and labels and global phase
  // marker are shown while it is selected.
  enum class WorkArea {
    Level,     // a level over time: all of them
    Pitch,     // a pitch over time: the grid and the phase marker only
    Spectrum,  // a spectrum: the decibel labels only
  };

  ThumpkinDevice::Type type = ThumpkinDevice::None;  // stored in states
  std::string_view tag;        // its element in texts ("TH-OSC")
  std::string_view name;       // its header's label and the prefix of its planes' names ("OSC")
  std::string_view caption;    // its add-menu row ("Oscillator")
  std::string_view hoverName;  // the add-menu row's hover log line ("OSC")
  MenuSection section = MenuSection::None;
  unsigned chains = kBothChains;
  // The header's gradient (two web colours); null: the common colour.
  std::array<const char*, 2> headerColors{};
  WorkArea workArea = WorkArea::Level;
  // Its sub-chains of devices, the first current (a multiband's bands);
  // none: one unnamed chain.
  std::vector<std::string_view> bands;
  // Below an oscillator it reads that oscillator (ThumpkinDevice::parentOscillator).
  bool followsOscillator = false;
  Creator create;

  bool TakenBy(bool designerChain) const { return (chains & (designerChain ? kDesignerChain : kMainChain)) != 0; }
};

// What the device's drawing over the work area shows (a level without a kind).
inline DeviceKind::WorkArea WorkAreaOf(const ThumpkinDevice& device) {
  return device.kind != nullptr ? device.kind->workArea : DeviceKind::WorkArea::Level;
}

class DeviceKinds {
 public:
  DeviceKinds() = default;
  explicit DeviceKinds(std::vector<DeviceKind> kinds) : list(std::move(kinds)) {}

  // The kind of that type or with that exact (case-sensitive) tag; null: none.
  const DeviceKind* Find(int type) const;
  DeviceKind* Find(int type);
  const DeviceKind* FindTag(std::string_view tag) const;
  // The tag of a type ("" for none) and the type of a tag (None for none).
  std::string Tag(int type) const;
  ThumpkinDevice::Type TypeOf(std::string_view tag) const;

  std::vector<DeviceKind> list;  // in the add-device menu's order
};

}  // namespace VELMOR
