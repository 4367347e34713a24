// libFuzzer target: the device tree text reader on arbitrary text, into the
// main chain or (odd sizes) the designer chain, over a tree that is there
// already. A refused text leaves that tree exactly as it was; an accepted one
// writes a text that reads back and writes the same text again.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "render/DeviceDSP.h"
#include "devices/models/DeviceKinds.h"
#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "planes/Hub.h"
#include "planes/PlaneStyle.h"

namespace {

using VELMOR::DeviceManager;
using VELMOR::ThumpkinDevice;

// A device of any type with one number of its own.
class FuzzDevice : public ThumpkinDevice {
 public:
  explicit FuzzDevice(Type kind) : mKind(kind) {}
  void Construct(VELMOR::DeviceHost* host, VELMOR::DeviceChain* chain) {
    auto processing = std::make_shared<VELMOR::DeviceDSP>();
    processing->isEffect = !(mKind == Oscillator || mKind == WaveDesigner || mKind == Sampler);
    const VELMOR::DeviceKind& kind = VELMOR::KindOf(mKind);
    ConstructDevice(kind, processing, host, chain, std::string(kind.tag));
  }
  std::string StateToString() override { return VELMOR::Tag("Knob", VELMOR::ToStringFixed(knob)); }
  void StringToState(VELMOR::StorageItem* item, const std::string& text) override {
    if (const VELMOR::StorageItem* k = item->Find("Knob")) knob = k->GetDouble(text);
  }
  double knob = 0.5;

 private:
  Type mKind;
};

std::unique_ptr<DeviceManager> MakeChain(VELMOR::Hub& hub, bool designer) {
  auto chain = std::make_unique<DeviceManager>();
  VELMOR::DeviceKinds kinds = VELMOR::ThumpkinDeviceKinds();
  for (VELMOR::DeviceKind& kind : kinds.list)
    kind.create = [type = kind.type](VELMOR::DeviceHost* host, VELMOR::DeviceChain* in) {
      auto device = std::make_shared<FuzzDevice>(type);
      device->Construct(host, in);
      return std::static_pointer_cast<ThumpkinDevice>(device);
    };
  chain->Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), designer, std::move(kinds));
  return chain;
}

bool Load(DeviceManager& chain, const std::string& text) {
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  return chain.StringToDevices(text, root.Find("TH-Devices"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VELMOR::Hub hub;
  static std::unique_ptr<DeviceManager> chains[2] = {MakeChain(hub, false), MakeChain(hub, true)};
  static std::unique_ptr<DeviceManager> readers[2] = {MakeChain(hub, false), MakeChain(hub, true)};
  DeviceManager& chain = *chains[size % 2];
  DeviceManager& reader = *readers[size % 2];

  // The tree that a refused text must leave alone.
  chain.DeleteAllDevices();
  ThumpkinDevice* first = chain.AddDeviceOfType(ThumpkinDevice::EQ, -1, nullptr, false);
  chain.AddDeviceOfType(ThumpkinDevice::Tool, -1, first, false);
  const std::string before = chain.DevicesToString();

  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!Load(chain, text)) {
    if (chain.DevicesToString() != before) std::abort();
    return 0;
  }
  const std::string written = chain.DevicesToString();
  if (!Load(reader, written)) std::abort();
  if (reader.DevicesToString() != written) std::abort();
  return 0;
}
