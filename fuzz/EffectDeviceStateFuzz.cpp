// libFuzzer target: the own state readers of the effect devices on
// arbitrary text. No reader throws; what a device writes after any text
// reads back into a second device of its type and writes the same text
// again. The devices are built once per process (a device is slow to build
// and its reader leaves nothing behind that the next input could not set):
// two of each type, in one device manager. The input's size picks the type;
// every input is also read by the tool, whose render then runs on it: it
// makes no more values than its output holds and none that is not finite.
// Thread: any (the fuzzer's one thread).
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "devices/models/ToolDevice.h"
#include "engine/DeviceManager.h"
#include "foundation/Storage.h"
#include "frames/DeviceTypes.h"
#include "planes/Hub.h"
#include "planes/PlaneStyle.h"
#include "render/ThumpkinDevice.h"

namespace {

using VELMOR::DeviceManager;
using VELMOR::ThumpkinDevice;

constexpr std::array kEffectTypes = {ThumpkinDevice::EQ, ThumpkinDevice::Saturator, ThumpkinDevice::Clipper,
                                     ThumpkinDevice::Room, ThumpkinDevice::Disperser, ThumpkinDevice::Filter,
                                     ThumpkinDevice::Distortion, ThumpkinDevice::Multiband};

struct Pair {
  ThumpkinDevice* device = nullptr;
  ThumpkinDevice* fresh = nullptr;
};

void ReadInto(ThumpkinDevice& device, const std::string& text) {
  VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  device.StringToState(&root, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VELMOR::Hub hub;
  static std::unique_ptr<DeviceManager> chain = [] {
    auto made = std::make_unique<DeviceManager>();
    made->Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), false, VELMOR::ThumpkinDeviceKinds(), VELMOR::ThumpkinDeviceFrames());
    made->DeleteAllDevices();
    return made;
  }();
  static std::array<Pair, kEffectTypes.size()> pairs = [] {
    std::array<Pair, kEffectTypes.size()> made;
    for (size_t i = 0; i < kEffectTypes.size(); ++i) {
      made[i].device = chain->AddDeviceOfType(kEffectTypes[i], -1, nullptr, false);
      made[i].fresh = chain->AddDeviceOfType(kEffectTypes[i], -1, nullptr, false);
      if (made[i].device == nullptr || made[i].fresh == nullptr) std::abort();
    }
    return made;
  }();
  static Pair tools = [] {
    Pair made{chain->AddDeviceOfType(ThumpkinDevice::Tool, -1, nullptr, false),
              chain->AddDeviceOfType(ThumpkinDevice::Tool, -1, nullptr, false)};
    if (made.device == nullptr || made.fresh == nullptr) std::abort();
    return made;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const Pair& pair : {pairs[size % pairs.size()], tools}) {
    ReadInto(*pair.device, text);
    const std::string written = pair.device->StateToString();
    ReadInto(*pair.fresh, written);
    if (pair.fresh->StateToString() != written) std::abort();
  }
  auto* tool = tools.device->As<VELMOR::ToolDevice>();
  tool->SyncDeviceState();
  VELMOR::ToolDSP& dsp = *tool->processing;
  constexpr size_t kToolLength = 300;
  dsp.dryLeft.assign(kToolLength, 0.5);
  dsp.dryRight = dsp.wetLeft = dsp.wetRight = dsp.dryLeft;
  dsp.render();
  if (dsp.wetLeft.size() != kToolLength || dsp.wetRight.size() != kToolLength) std::abort();
  if (dsp.pieceLeft.size() > kToolLength) std::abort();
  for (double v : dsp.wetLeft) {
    if (!std::isfinite(v)) std::abort();
  }
  return 0;
}
