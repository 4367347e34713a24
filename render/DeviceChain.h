// DeviceChain: what a device model asks of the chain it sits in, without
// anything on screen: the devices of a type, a device's place in the tree
// (parent, top level, child, selected; selecting it), the kick's and the
// tail's length (and the kick's as its devices' curves keep it), the host rate, the solo state and the render's abort
// test, whether the chain designs a wave and for which device, and the current band of a multiband. The chain model
// (ChainModel) implements it; a model reaches it as ThumpkinDevice::chain. Thread: ui. Owns nothing.
#pragma once

#include <atomic>
#include <vector>

namespace VELMOR {

class CurveDataBridge;
class ThumpkinDevice;

class DeviceChain {
 public:
  virtual ~DeviceChain() = default;

  // The listed devices of one type (a ThumpkinDevice::Type), in display order.
  virtual std::vector<ThumpkinDevice*> ListDevicesOfType(int type) const = 0;
  // The same under their concrete class T (devices of another class are skipped).
  template <class T>
  std::vector<T*> GetDevicesOfType(int type) const {
    std::vector<T*> result;
    for (ThumpkinDevice* device : ListDevicesOfType(type))
      if (T* typed = dynamic_cast<T*>(device)) result.push_back(typed);
    return result;
  }
  // The device of the parent row; null for a top-level device.
  virtual ThumpkinDevice* GetParent(const ThumpkinDevice* device) const = 0;
  // The device's row has depth 0 (false without a row); the row may come
  // from a cache.
  virtual bool IsTopLevel(const ThumpkinDevice* device) = 0;
  // The device's row lies below another device's.
  virtual bool IsChild(const ThumpkinDevice* device) const = 0;
  // The device's row is the selected one.
  virtual bool IsSelected(const ThumpkinDevice* device) const = 0;
  // Selects the device, or with null the current or else the first device.
  virtual void SelectDevice(ThumpkinDevice* device, bool scroll) = 0;
  // Which of the device's sub-chains is current (0 without sub-chains).
  virtual int CurrentSubChain(const ThumpkinDevice* device) const = 0;
  // The devices of the flat row list (the laid-out rows), in display order.
  virtual std::vector<ThumpkinDevice*> GetListedDevices() const = 0;

  // Oscillograms are handled the advanced way (stored views show a lock).
  virtual bool AdvancedOscillograms() const = 0;
  // A device's stored views or their look changed: the chain redraws.
  virtual void ViewsChanged() = 0;
  // Stored views were applied to the chain's devices: the chain redraws and
  // refreshes the device oscillograms.
  virtual void ViewsApplied() = 0;

  virtual int GetSignalLength() const = 0;  // samples of the kick
  // The kick's length as the curves of the chain's devices keep it in their
  // texts (and rescale a stored curve by), as their editors on screen do;
  // null: they keep none.
  virtual const CurveDataBridge* CurveLength() const { return nullptr; }
  virtual void SetSignalLength(int samples) = 0;
  virtual int GetTailLength() const = 0;     // samples rendered after it
  virtual double GetSampleRate() const = 0;  // host rate in Hz; 0 or less when unknown
  // Some device of the chain is soloed.
  virtual bool SoloIsActive() const = 0;
  // render (the worker) or ui: the chain's render is being stopped; a device's
  // processing asks it and gives up.
  virtual bool RenderAborted() = 0;
  // A flag raised whenever RenderAborted may answer true, which the devices'
  // stop tests read first (null: RenderAborted is asked every time).
  virtual const std::atomic<bool>* RenderAbortRaised() const { return nullptr; }

  // The designer chain: it designs the wave of an oscillator or distortion.
  virtual bool IsDesigner() const = 0;
  // The designer chain's device whose wave it designs, while it exists; null otherwise.
  virtual ThumpkinDevice* GetFlatPosFromDevice() = 0;
};

}  // namespace VELMOR
