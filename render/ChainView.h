// ChainView: what a chain of devices (ChainModel) tells the view that shows
// it on screen (the device manager's table): a device came into the tree or
// is leaving it, the tree's shape changed, the selection moved, and what the
// devices' stored oscillogram views and a finished render need of the screen.
// Thread: ui. Owns nothing.
#pragma once

namespace VELMOR {

class ThumpkinDevice;

class ChainView {
 public:
  // A device came into the tree (its place follows with TreeChanged): the
  // view builds what shows it.
  virtual void DeviceShown(ThumpkinDevice& device) = 0;
  // A device is leaving the tree (with everything below it, each told): the
  // view lets go of what shows it before the chain lets the device go.
  virtual void DeviceLeaving(ThumpkinDevice& device) = 0;
  // The tree's shape changed (devices added, removed or moved, a current
  // band switched, a tree read): the view follows it once; `replaced`: the
  // whole tree was replaced (a tree read or every device deleted).
  virtual void TreeChanged(bool replaced) = 0;
  // The selection moved from `previous` (null: none) to `selected`; `scroll`
  // brings it into view.
  virtual void SelectionChanged(ThumpkinDevice* previous, ThumpkinDevice& selected, bool scroll) = 0;

  // Oscillograms are handled the advanced way (stored views show a lock).
  virtual bool AdvancedOscillograms() const = 0;
  // A device's stored views or their look changed: the view redraws.
  virtual void ViewsChanged() = 0;
  // Stored views were applied: the view redraws and refreshes the oscillograms.
  virtual void ViewsApplied() = 0;
  // A render finished (its devices took their outputs): the oscillograms follow.
  virtual void RenderFinished() = 0;
  // A result was handed to the audio side: the view redraws.
  virtual void RenderPublished() = 0;

 protected:
  ~ChainView() = default;
};

}  // namespace VELMOR
