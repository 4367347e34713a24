// The frame of every kind of device, one line each:
//   frames[ThumpkinDevice::<Type>] = DeviceManager::FrameOf<<Name>Frame>();
// with the frame from frames/<Name>Frame.h (its model, built by the
// kind's record, is devices/models/<Name>Device.h's).
// Thread: ui.
#include "frames/DeviceTypes.h"

#include "frames/ClipperFrame.h"
#include "frames/DisperserFrame.h"
#include "frames/DistortionFrame.h"
#include "frames/DistortionWaveTableLink.h"
#include "frames/EQFrame.h"
#include "frames/EnvelopeFrame.h"
#include "frames/FilterFrame.h"
#include "frames/MultibandFrame.h"
#include "frames/OscillatorFrame.h"
#include "frames/OscillatorWaveTableLink.h"
#include "frames/PitchFrame.h"
#include "frames/RoomFrame.h"
#include "frames/SamplerFrame.h"
#include "frames/SaturatorFrame.h"
#include "frames/ToolFrame.h"
#include "frames/WaveDesignerFrame.h"
#include "frames/WaveSelectorFrame.h"

namespace VELMOR {

// Builds the tables, indexed by device type value, from which a device manager makes its devices,
// their frames and the parts kept beside them. One function fills the frame table, another the
// part table, and the last hands both to a manager together with the kinds' records. A type value
// picks the entry in each table, so a new kind needs its entries under the same value everywhere.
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
  // The result is a shared_ptr<void> so that one maker type serves every link class; the pointer
  // still remembers how to destroy an L.
  return [](ThumpkinDevice& device, DeviceManager& manager) -> std::shared_ptr<void> {
    // The cast gives null for a device of another class, so L is constructed only with the model
    // type it expects.
    if (auto* model = dynamic_cast<typename L::Model*>(&device)) return std::make_shared<L>(*model, manager);
    return nullptr;
  };
}

}  // namespace

std::array<DeviceManager::PartMaker, ThumpkinDevice::kTypeCount + 1> ThumpkinDeviceParts() {
  // Type values index the array directly, and the extra element makes kTypeCount itself a valid
  // index.
  std::array<DeviceManager::PartMaker, ThumpkinDevice::kTypeCount + 1> parts;
  parts[ThumpkinDevice::Oscillator] = PartOf<OscillatorWaveTableLink>();
  parts[ThumpkinDevice::Distortion] = PartOf<DistortionWaveTableLink>();
  return parts;
}

// Each assignment replaces a whole table, so entries set on the manager earlier are lost. Nothing
// here rebuilds devices that exist already, so call this before the manager builds any.
void UseThumpkinDevices(DeviceManager& manager) {
  manager.Chain.Kinds = ThumpkinDeviceKinds();
  manager.Frames = ThumpkinDeviceFrames();
  manager.DeviceParts = ThumpkinDeviceParts();
}

}  // namespace VELMOR
