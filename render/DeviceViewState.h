// DeviceViewState: how a device is shown on screen, kept with the device and
// in its state text (a loaded state shows as it was saved) but never read by
// the render: whether its side panel is open and how wide, how its rows are
// collapsed and the weight of a collapsed row, and the opacity of its
// controls while it is pinned but not selected. The frame that shows the
// device reads and changes it; the common state text (DeviceCommonBlock,
// ThumpkinDevice::StringToBaseState) writes and reads it.
// Thread: ui. A value.
#pragma once

namespace VELMOR {

struct DeviceViewState {
  bool SidePanelIsOpen = false;
  float SidePanelWidthPerc = 2.2f;  // written into the text, never read back from it
  int DeviceIsCollapsed = 0;        // rows below: 0 shown, 1 smaller, 2 hidden
  float collapsedRowWeight = 0.5f;  // not in the text
  float DeviceInactiveWeight = 0.5f;
};

}  // namespace VELMOR
