// libFuzzer target: the own state readers of the oscillator, envelope, pitch
// and sampler devices (in a main chain) and of the wave designer and wave
// selector (in a designer chain) on arbitrary text. No reader throws; what a device
// writes after any text reads back into a fresh device of its type and
// writes the same text again.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "engine/DeviceManager.h"
#include "foundation/Storage.h"
#include "frames/DeviceTypes.h"
#include "planes/Hub.h"
#include "planes/PlaneStyle.h"
#include "render/ThumpkinDevice.h"

namespace {

using VELMOR::DeviceManager;
using VELMOR::ThumpkinDevice;

constexpr ThumpkinDevice::Type kFuzzTypes[] = {ThumpkinDevice::Oscillator, ThumpkinDevice::Envelope,
                                               ThumpkinDevice::Pitch,      ThumpkinDevice::Sampler,
                                               ThumpkinDevice::WaveDesigner, ThumpkinDevice::WaveSelector};
constexpr size_t kMainChainTypes = 4;  // the first four; the rest live in designer chains

std::unique_ptr<DeviceManager> MakeChain(VELMOR::Hub& hub, bool designer) {
  auto made = std::make_unique<DeviceManager>();
  made->Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), designer, VELMOR::ThumpkinDeviceKinds(), VELMOR::ThumpkinDeviceFrames());
  return made;
}

void ReadInto(ThumpkinDevice& device, const std::string& text) {
  VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  device.StringToState(&root, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VELMOR::Hub hub;
  static std::unique_ptr<DeviceManager> mainChain = MakeChain(hub, false);
  static std::unique_ptr<DeviceManager> designerChain = MakeChain(hub, true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t pick = size % std::size(kFuzzTypes);
  const ThumpkinDevice::Type type = kFuzzTypes[pick];
  DeviceManager* chain = pick < kMainChainTypes ? mainChain.get() : designerChain.get();
  chain->DeleteAllDevices();
  ThumpkinDevice* device = chain->AddDeviceOfType(type, -1, nullptr, false);
  ThumpkinDevice* fresh = chain->AddDeviceOfType(type, -1, nullptr, false);
  if (device == nullptr || fresh == nullptr) std::abort();
  ReadInto(*device, text);
  const std::string written = device->StateToString();
  ReadInto(*fresh, written);
  if (fresh->StateToString() != written) std::abort();
  return 0;
}
