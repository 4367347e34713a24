// The frame of every kind of device, one line each:
//   frames[ThumpkinDevice::<Type>] = DeviceManager::FrameOf<<Name>Frame>();
// with the frame from devices/frames/<Name>Frame.h (its model, built by the
// kind's record, is devices/models/<Name>Device.h's).
// Thread: ui.
#include "devices/frames/DeviceTypes.h"

#include "devices/frames/ClipperFrame.h"
#include "devices/frames/DisperserFrame.h"
#include "devices/frames/DistortionFrame.h"
#include "devices/frames/DistortionWaveTableLink.h"
#include "devices/frames/EQFrame.h"
#include "devices/frames/EnvelopeFrame.h"
#include "devices/frames/FilterFrame.h"
#include "devices/frames/MultibandFrame.h"
#include "devices/frames/OscillatorFrame.h"
#include "devices/frames/OscillatorWaveTableLink.h"
#include "devices/frames/PitchFrame.h"
#include "devices/frames/RoomFrame.h"
#include "devices/frames/SamplerFrame.h"
#include "devices/frames/SaturatorFrame.h"
#include "devices/frames/ToolFrame.h"
#include "devices/frames/WaveDesignerFrame.h"
#include "devices/frames/WaveSelectorFrame.h"

namespace VELMOR {

// Builds the tables that tell a device manager which frame shows each device type and which extra
// part goes with it, and installs them together with the kinds. Both tables are indexed by the
// ThumpkinDevice type value. A part maker tests the class of the device it is handed before it
// builds a link, so the table entry alone does not decide whether a part comes about.
DeviceManager::DeviceFrames ThumpkinDeviceFrames() {
  DeviceManager::DeviceFrames frames;
  frames[ThumpkinDevice::Oscillator] = DeviceManager::FrameOf<OscillatorFrame>();
  frames[ThumpkinDevice::Envelope] = DeviceManager::FrameOf<EnvelopeFrame>();
  frames[ThumpkinDevice::Pitch] = DeviceManager::FrameOf<PitchFrame>();
  frames[ThumpkinDevice::EQ] = DeviceManager::FrameOf<EQFrame>();
  frames[ThumpkinDevice::Sampler] = DeviceManager::FrameOf<SamplerFrame>();
  frames[ThumpkinDevice::WaveDesigner] = DeviceManager::FrameOf<WaveDesignerFrame>();
  frames[ThumpkinDevice::WaveSelector] = DeviceManager::FrameOf<WaveSelectorFrame>();
  frames[ThumpkinDevice::Saturator] = DeviceManager::FrameOf<SaturatorFrame>();
  frames[ThumpkinDevice::Clipper] = DeviceManager::FrameOf<ClipperFrame>();
  frames[ThumpkinDevice::Room] = DeviceManager::FrameOf<RoomFrame>();
  frames[ThumpkinDevice::Disperser] = DeviceManager::FrameOf<DisperserFrame>();
  frames[ThumpkinDevice::Filter] = DeviceManager::FrameOf<FilterFrame>();
  frames[ThumpkinDevice::Distortion] = DeviceManager::FrameOf<DistortionFrame>();
  frames[ThumpkinDevice::Multiband] = DeviceManager::FrameOf<MultibandFrame>();
  frames[ThumpkinDevice::Tool] = DeviceManager::FrameOf<ToolFrame>();
  return frames;
}

namespace {

// The part of a device that its link class L keeps (L::Model, as its kind
// builds it; nothing for a device of another class).
template <class L>
DeviceManager::PartMaker PartOf() {
  // The lambda captures nothing, since L is fixed at compile time, so a maker holds no device or
  // manager. The result is a shared_ptr<void>, yet it still destroys the link as an L, because
  // make_shared fixed the deleter before the type was dropped.
  return [](ThumpkinDevice& device, DeviceManager& manager) -> std::shared_ptr<void> {
    // The pointer form of dynamic_cast gives null for another class instead of throwing, so the
    // link's constructor runs only with a model of its own type.
    if (auto* model = dynamic_cast<typename L::Model*>(&device)) return std::make_shared<L>(*model, manager);
    return nullptr;
  };
}

}  // namespace

std::array<DeviceManager::PartMaker, ThumpkinDevice::kTypeCount + 1> ThumpkinDeviceParts() {
  // One entry more than kTypeCount, so kTypeCount itself is still a valid index. Just the two
  // types with a wave-table link are assigned below.
  std::array<DeviceManager::PartMaker, ThumpkinDevice::kTypeCount + 1> parts;
  parts[ThumpkinDevice::Oscillator] = PartOf<OscillatorWaveTableLink>();
  parts[ThumpkinDevice::Distortion] = PartOf<DistortionWaveTableLink>();
  return parts;
}

void UseThumpkinDevices(DeviceManager& manager) {
  // Each assignment replaces whatever the field held before. The three belong together: a type
  // value must mean the same device in the kinds, the frames and the parts.
  manager.Chain.Kinds = ThumpkinDeviceKinds();
  manager.Frames = ThumpkinDeviceFrames();
  manager.DeviceParts = ThumpkinDeviceParts();
}

}  // namespace VELMOR
