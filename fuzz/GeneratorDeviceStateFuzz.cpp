// libFuzzer target: the own state readers of the oscillator, envelope, pitch
// and sampler devices on arbitrary text. No reader throws; what a device
// writes after any text reads back into a fresh device of its type and
// writes the same text again.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "devices/frames/DeviceTypes.h"
#include "engine/DeviceManager.h"
#include "engine/ThumpkinDevice.h"
#include "foundation/Storage.h"
#include "planes/Hub.h"
#include "planes/PlaneStyle.h"

namespace {

using VELMOR::DeviceManager;
using VELMOR::ThumpkinDevice;

constexpr ThumpkinDevice::Type kFuzzTypes[] = {ThumpkinDevice::Oscillator, ThumpkinDevice::Envelope,
                                               ThumpkinDevice::Pitch, ThumpkinDevice::Sampler};

void ReadInto(ThumpkinDevice& device, const std::string& text) {
  VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  device.StringToState(&root, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VELMOR::Hub hub;
  static std::unique_ptr<DeviceManager> chain = [] {
    auto made = std::make_unique<DeviceManager>();
    made->Construct(nullptr, &hub, VELMOR::PlaneStyle(), false, VELMOR::ThumpkinDeviceCreators());
    return made;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ThumpkinDevice::Type type = kFuzzTypes[size % 4];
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
