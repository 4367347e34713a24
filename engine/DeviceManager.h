// DeviceManager: one tree of devices (the table "VT_Devices", whose rows own
// the devices), the state around it (signal length, solo, pending requests)
// and the processor that renders it. The main object owns two: the main
// chain, whose result the notes play, and the designer chain, which renders
// the wave designed for a wave table. Both are driven from the main
// object's idle step; every structural change stops the render first.
// The main object reaches into the manager through the hooks below (the
// engine does not see the main object's types).
// Thread: ui; only the processor's flags and slots cross threads (see
// RenderProcessor.h).
// Owns its table (and through its rows the devices) and its processor; the
// hub, the main object and the designer chain are observed, the owner device
// of a designer chain is held weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/RenderClient.h"
#include "engine/RenderProcessor.h"
#include "engine/ThumpkinDevice.h"
#include "planes/PlaneStyle.h"
#include "planes/VarTable.h"

namespace VELMOR {

class Hub;
class VelmorThumpkin;

class DeviceManager : public RenderClient {
 public:
  using Processor = RenderProcessor;
  using Row = std::shared_ptr<VarTable::Var>;
  static constexpr int kTailLength = 2001;

  DeviceManager();
  // Stops the render (waiting for a running worker) before the tree goes.
  ~DeviceManager() override;
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // Builds the device table and takes the main object's hub, the style new
  // devices copy and whether this is the designer chain.
  void Construct(VelmorThumpkin* main, VELMOR::Hub* hub, PlaneStyle style, bool designer);
  // Main chain: the designer chain whose worker runs first. While it runs,
  // this chain takes no request; stopping this chain stops it first.
  void HoldBackBehind(DeviceManager& designer);

  // The idle step: refresh and lay out the table, every device's idle step,
  // and one render request for the devices whose needsUpdate is set.
  void OnIdle();
  // Whether the user changed anything since the last call; reports at most
  // one device per call (the rest on later calls).
  bool GetUserInteracted();
  void TerminateProcessThread();
  void SetAllDevicesNeedsUpdate();
  void UpdateDeviceList();
  // Every device's oscillogram buffer from its last output.
  void CopyAudioToDataDrawers();

  void ResetAllSoloStates();
  void UpdateSoloActive();
  // Solos or unsolos the device and its whole subtree.
  void SetDeviceSolo(ThumpkinDevice* device, bool value);
  // A device added or moved below a soloed parent becomes soloed.
  void UpdateSoloAndOnOffStateforMovedOrAddedDevice(ThumpkinDevice* device);
  // Switches every device off (editor open or not).
  void SetAllDevicesOnOff();

  // Lookups between devices and table rows.
  static ThumpkinDevice* GetDevice(const Row& row);
  static ThumpkinDevice* GetDevice(const std::weak_ptr<VarTable::Var>& row) { return GetDevice(row.lock()); }
  // The row that shows the device, searched through every sub-chain.
  Row GetVariableByDevice(const ThumpkinDevice* device) const;
  // The device of the parent row; null for a top-level device.
  ThumpkinDevice* GetParent(const ThumpkinDevice* device) const;
  // Every descendant through current sub-chains, depth first, parents first.
  std::vector<ThumpkinDevice*> GetDeviceChildren(const ThumpkinDevice* device) const;
  ThumpkinDevice* GetSelectedDevice() const;
  // The devices of the flat row list (the laid-out rows), in display order.
  std::vector<ThumpkinDevice*> GetListedDevices() const;
  // Every device of the tree, current sub-chains or not, depth first.
  std::vector<ThumpkinDevice*> GetAllDevices() const;

  // The concrete devices of one type, in flat-list order.
  template <class T>
  std::vector<T*> GetDevicesOfType(ThumpkinDevice::Type type) const {
    std::vector<T*> result;
    for (ThumpkinDevice* device : GetListedDevices())
      if (device->type == type) result.push_back(static_cast<T*>(device->derived));
    return result;
  }
  // Whether that sampler (its concrete pointer) is still listed.
  bool IsSamplerInChain(const void* sampler) const;
  int CountDeviceRows() const;
  // Designer chain: the oscillator or distortion whose wave it designs,
  // while that device exists; null otherwise (and forgotten then).
  ThumpkinDevice* GetFlatPosFromDevice();

  // RenderClient.
  int GetSignalLength() const override { return SignalLength; }
  int GetTailLength() const override { return TailLength; }
  double GetSampleRate() const override;
  void SaveDeviceStates() override;
  void BuildProcessingChain(ChainProcessor::ProcItem& root) override;
  bool DevicesStatesAreEqual() override;
  void RequestTaken() override;
  void ResultFinished(const std::vector<double>& left, const std::vector<double>& right, double peak) override;
  void ResultPublished() override;
  void RenderSettled() override;

  // Hooks of the main object; none is ever empty.
  std::function<void()> OnRequestTaken = [] {};      // the view port shows this chain's length again
  std::function<void(double)> OnPeak = [](double) {};  // main chain: the peak of a finished result
  std::function<void(const std::vector<double>&)> OnOverview = [](const std::vector<double>&) {};
  std::function<void()> OnResultPublished = [] {};   // rescaling, markers, new-render flag, redraws
  std::function<void()> OnRenderSettled = [] {};     // the published result is current

  VELMOR::Hub* Hub = nullptr;
  VelmorThumpkin* Main = nullptr;
  std::weak_ptr<ThumpkinDevice> Owner;  // designer chain only
  DeviceManager* Designer = nullptr;    // main chain only
  VarTable Table;
  int SignalLength = 100;
  int AttachIndex = 10;
  const int TailLength = kTailLength;
  bool SoloActive = false;
  PlaneStyle DeviceStyle;
  bool IsDesignerChain = false;
  bool InteractionPending = false;    // raised from outside the tree; consumed by GetUserInteracted
  bool TableUserInteraction = false;  // raised by the table's add rows; consumed likewise
  Processor processor;

 private:
  void BuildItems(ChainProcessor::ProcItem& parent, const VarTable::Var& row) const;

  std::vector<double> mOverview;
};

}  // namespace VELMOR
