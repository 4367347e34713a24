// DeviceViews: the oscillogram views a device stores (for every device of
// its manager, that device's id and oscillogram adjuster text), captured
// when the user sets the views up and applied again when the device is
// selected; written with the device's common state.
// Thread: ui. Owns its list; the device (and through it the chain) is
// observed: the views are a member of that device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Storage.h"

namespace VELMOR {

class ThumpkinDevice;

class DeviceViews {
 public:
  struct View {
    std::string DeviceID;
    std::string AdjusterText;  // the device's oscillogram adjuster text
  };

  explicit DeviceViews(ThumpkinDevice* owner) : device(owner) {}
  DeviceViews(const DeviceViews&) = delete;
  DeviceViews& operator=(const DeviceViews&) = delete;

  // A "View" element per view, each a "DeviceID" and a "DrawAdj" element;
  // empty for no views.
  std::string ToString() const;
  // Replaces the list by every "View" of the item's subtree (depth first);
  // a missing id or adjuster text is empty. Reads no numbers.
  void FromString(const StorageItem& item, std::string_view text);
  // Views are stored and the main object handles oscillograms the advanced
  // way: the owner's oscillogram adjuster shows the lock look, else the lamp.
  bool ShowsLock() const;
  // Tells the owner's frame (which gives its adjuster that look) and the
  // chain (which redraws).
  void UpdateLock();
  // Stores the view of every listed device of the chain, in display order.
  void Capture();
  // Applies every stored view to the devices with its id (ids without a
  // device are skipped), then refreshes the device oscillograms.
  void Restore();
  // Reads the view's adjuster text into `target`'s adjuster when the ids
  // match; values that cannot be read keep their fields (logged).
  void ApplyView(ThumpkinDevice* target, const View& view);

  ThumpkinDevice* device;
  std::vector<View> list;
};

}  // namespace VELMOR
