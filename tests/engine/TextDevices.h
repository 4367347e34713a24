// A device of any type for the tree text, clipboard and tree-edit tests,
// built like the real devices (a Construct with hub, main object, bridge and
// manager): its own state is one element "Knob" (a number), and it records
// the element names its own reader was handed. Oscillators, wave designers
// and samplers are sources, the rest effects. RegisterKnobDevices gives a
// manager a creator for every type, as the main object does with the real
// classes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "devices/models/DeviceKinds.h"
#include "foundation/StringUtils.h"

namespace enginetest {

class KnobDevice : public ThumpkinDevice {
 public:
  explicit KnobDevice(Type kind) : mKind(kind) {}

  void Construct(VELMOR::DeviceHost* host, VELMOR::DeviceChain* chainIn) {
    static int count = 0;
    const bool source = mKind == Oscillator || mKind == WaveDesigner || mKind == Sampler;
    std::shared_ptr<DeviceDSP> processing;
    if (source)
      processing = std::make_shared<ConstantSourceDsp>(0.5, 0.5);
    else
      processing = std::make_shared<GainEffectDsp>(1.0);
    processing->laneStates.clear();  // the lanes bring their own states
    const VELMOR::DeviceKind& kind = VELMOR::KindOf(mKind);
    ConstructDevice(kind, processing, host, chainIn, std::string(kind.tag) + "#" + std::to_string(++count));
  }

  std::string StateToString() override { return VELMOR::Tag("Knob", VELMOR::ToStringFixed(knob)); }
  void StringToState(VELMOR::StorageItem* item, const std::string& text) override {
    seen.clear();
    seenText = text;
    for (const auto& child : item->children) seen.emplace_back(child->BareName());
    // Throws on a knob that is no number, as a device reader may.
    if (const VELMOR::StorageItem* k = item->Find("Knob")) knob = k->GetDouble(text);
  }

  double knob = 0.5;
  std::vector<std::string> seen;
  std::string seenText;  // the text the device's own reader was given

 private:
  Type mKind;
};

// Every kind of the plug-in, each made as a knob device, as the main object
// hands the real kinds to Construct.
inline VELMOR::DeviceKinds KnobKinds() {
  VELMOR::DeviceKinds kinds = VELMOR::ThumpkinDeviceKinds();
  for (VELMOR::DeviceKind& kind : kinds.list)
    kind.create = [type = kind.type](VELMOR::DeviceHost* host, VELMOR::DeviceChain* chain) {
      auto device = std::make_shared<KnobDevice>(type);
      device->Construct(host, chain);
      return std::static_pointer_cast<ThumpkinDevice>(device);
    };
  return kinds;
}

inline void RegisterKnobDevices(DeviceManager& manager) { manager.Chain.Kinds = KnobKinds(); }

inline KnobDevice* Knob(ThumpkinDevice* device) { return static_cast<KnobDevice*>(device); }

// Reads a "TH-Devices" text as a state load does: through its item (the
// whole text when there is none).
inline bool LoadTree(DeviceManager& manager, const std::string& text) {
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  return manager.StringToDevices(text, root.Find("TH-Devices"));
}

// A manager with creators for every type (the main chain, or the designer
// chain).
class TreeFixture : public ManagerFixture {
 protected:
  explicit TreeFixture(bool designer = false) : ManagerFixture(designer) { RegisterKnobDevices(manager); }

  ThumpkinDevice* Add(ThumpkinDevice::Type type, ThumpkinDevice* parent = nullptr, int position = -1) {
    return manager.AddDeviceOfType(type, position, parent, false);
  }
  // The device tree as (depth, tag) pairs in flat order, for comparisons.
  std::vector<std::string> Shape() {
    manager.Table.UpdateVarRects();
    std::vector<std::string> shape;
    for (ThumpkinDevice* device : manager.GetListedDevices()) {
      int depth = 0;
      for (ThumpkinDevice* up = manager.GetParent(device); up != nullptr; up = manager.GetParent(up)) ++depth;
      shape.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + device->TypeToTag());
    }
    return shape;
  }
};

}  // namespace enginetest
